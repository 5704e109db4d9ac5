// Multiline styles (MLSTYLE): listing, creating or changing, deleting and
// renaming them. A style that multilines are drawn with keeps its name and
// everything but its description.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "cmd/draw/common.hpp"
#include "cmd/draw2/common.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/entity/json_records.hpp"
#include "plinwark_engine/cmd/draw2/draw2.hpp"
#include "plinwark_engine/cmd/draw2/mline.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::draw2::mline {

namespace {

namespace ent = plinwark_doc::entity;
namespace hdr = plinwark_doc::header;
namespace uni = plinwark_support::unicode;
namespace json = plinwark_support::json;

constexpr std::string_view STYLE_CMD = "mlstyle";
constexpr std::string_view FORBIDDEN = "<>/\\\":;?*|,=`";
constexpr std::size_t MAX_NAME_CHARS = 31;
constexpr std::size_t MAX_DESCRIPTION_CHARS = 255;
constexpr double MAX_OFFSET = 1e12;

// Unicode characters in UTF-8 text: every byte that does not continue one.
std::size_t char_count(std::string_view text) {
    return static_cast<std::size_t>(
        std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U; }));
}

// The text cut after its first n characters.
std::string first_chars(std::string_view text, std::size_t n) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0U) == 0x80U) continue;
        if (seen == n) return std::string(text.substr(0, i));
        ++seen;
    }
    return std::string(text);
}

bool valid_name(std::string_view name) {
    const std::size_t n = char_count(name);
    return n >= 1 && n <= MAX_NAME_CHARS && name.find_first_of(FORBIDDEN) == std::string_view::npos;
}

std::string current_name(const plinwark_doc::Drawing& d) { return d.header.str("CMLSTYLE", "STANDARD"); }

EngineError style_missing(std::string_view name) {
    return other(fmt::format("Cannot find multiline style \"{}\".", uni::trim(name)));
}

// The style with the description left out, for the in-use comparison.
MLineStyle without_description(MLineStyle s) {
    s.description.clear();
    return s;
}

std::expected<std::vector<ent::MLineElement>, EngineError> elements_param(const Json& value) {
    if (!value.is_array()) return std::unexpected(bad(STYLE_CMD, "`elements` must be an array"));
    const auto& list = value.as_array();
    if (list.empty() || list.size() > ent::MLINE_MAX_ELEMENTS) {
        return std::unexpected(bad(STYLE_CMD, fmt::format("a style has 1 to {} elements", ent::MLINE_MAX_ELEMENTS)));
    }
    std::vector<ent::MLineElement> out;
    out.reserve(list.size());
    for (const Json& item : list) {
        const Json* off = item.is_object() ? item.find("offset") : nullptr;
        if (off == nullptr || !off->is_number() || !std::isfinite(off->as_double()) ||
            !(std::abs(off->as_double()) < MAX_OFFSET)) {
            return std::unexpected(bad(STYLE_CMD, "each element needs a finite `offset`"));
        }
        ent::MLineElement el{off->as_double(), ent::Color::by_layer(), "ByLayer"};
        if (const Json* c = item.find("color"); c != nullptr && !c->is_null()) {
            const std::optional<ent::Color> color = color_value(*c);
            if (!color) return std::unexpected(bad(STYLE_CMD, fmt::format("unknown colour {}", json::print(*c))));
            el.color = *color;
        }
        if (const Json* lt = item.find("linetype"); lt != nullptr && lt->is_string()) {
            const std::string_view t = uni::trim(lt->as_string());
            if (!t.empty()) el.linetype = std::string(t);
        }
        out.push_back(std::move(el));
    }
    return out;
}

Ran listing(const Session& session) {
    const plinwark_doc::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    return styles_value(*d);
}

Ran delete_style(Session& session, std::string_view name) {
    const plinwark_doc::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    const MLineStyle* found = ent::mline_style(d->mline_styles, name);
    if (found == nullptr) return std::unexpected(style_missing(name));
    const std::string stored = found->name;
    if (uni::eq_ignore_ascii_case(stored, "STANDARD") || uni::eq_ignore_ascii_case(stored, current_name(*d))) {
        return std::unexpected(
            other(fmt::format("The STANDARD and the current multiline style can't be deleted ({}).", stored)));
    }
    if (mline_in_use(*d, stored)) {
        return std::unexpected(other(fmt::format("Multiline style {} is in use and can't be deleted.", stored)));
    }
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    auto w = session.doc_mut();
    if (!w) return std::unexpected(w.error());
    std::erase_if((*w)->mline_styles,
                  [&](const MLineStyle& s) { return uni::eq_ignore_ascii_case(s.name, uni::trim(stored)); });
    return listing(session);
}

Ran rename_style(Session& session, std::string_view name, std::string_view renamed) {
    const std::string_view to = uni::trim(renamed);
    const std::size_t n = char_count(to);
    if (n < 1 || n > MAX_NAME_CHARS) {
        return std::unexpected(bad(STYLE_CMD, "`rename` needs a name of up to 31 characters"));
    }
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    const plinwark_doc::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    const MLineStyle* found = ent::mline_style(d->mline_styles, name);
    if (found == nullptr) return std::unexpected(style_missing(name));
    const std::string stored = found->name;
    if (uni::eq_ignore_ascii_case(stored, "STANDARD")) {
        return std::unexpected(other("The STANDARD multiline style can't be renamed."));
    }
    if (const MLineStyle* other_style = ent::mline_style(d->mline_styles, to);
        other_style != nullptr && !uni::eq_ignore_ascii_case(other_style->name, stored)) {
        return std::unexpected(other(fmt::format("A multiline style named {} already exists.", to)));
    }
    if (mline_in_use(*d, stored)) {
        return std::unexpected(other(fmt::format("Multiline style {} is in use and can't be renamed.", stored)));
    }
    const bool was_current = uni::eq_ignore_ascii_case(current_name(*d), stored);
    auto w = session.doc_mut();
    if (!w) return std::unexpected(w.error());
    for (MLineStyle& s : (*w)->mline_styles) {
        if (s.name == stored) {
            s.name = std::string(to);
            break;
        }
    }
    if (was_current) (*w)->header.set_str("CMLSTYLE", to);
    return listing(session);
}

Ran change_style(Session& session, const Json& params, std::string_view name) {
    std::optional<std::vector<ent::MLineElement>> elements;
    if (const Json* v = params.find("elements"); v != nullptr && !v->is_null()) {
        auto read = elements_param(*v);
        if (!read) return std::unexpected(read.error());
        elements = std::move(*read);
    }
    const plinwark_doc::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());

    const MLineStyle* existing = ent::mline_style(d->mline_styles, name);
    MLineStyle style;
    if (existing != nullptr) {
        style = *existing;
    } else {
        if (const std::optional<std::string_view> from = str_param(params, "copyFrom")) {
            const MLineStyle* base = ent::mline_style(d->mline_styles, *from);
            if (base == nullptr) return std::unexpected(style_missing(*from));
            style = *base;
        }
        style.name = std::string(name);
    }
    if (const std::optional<std::string_view> text = str_param(params, "description")) {
        style.description = first_chars(*text, MAX_DESCRIPTION_CHARS);
    }
    if (elements) style.elements = std::move(*elements);
    if (const Json* fill = params.find("fill"); fill != nullptr && !fill->is_null()) {
        if (fill->is_bool()) {
            if (!fill->as_bool()) {
                style.fill.reset();
            } else if (!style.fill) {
                style.fill = ent::Color::by_layer();
            }
        } else {
            const std::optional<ent::Color> color = color_value(*fill);
            if (!color) {
                return std::unexpected(bad(STYLE_CMD, fmt::format("unknown fill colour {}", json::print(*fill))));
            }
            style.fill = *color;
        }
    }
    if (const Json* joints = params.find("joints"); joints != nullptr && joints->is_bool()) {
        style.joints = joints->as_bool();
    }
    for (auto [key, caps] : {std::pair{"startCaps", &style.startCaps}, std::pair{"endCaps", &style.endCaps}}) {
        auto read = caps_param(params, key, *caps);
        if (!read) return std::unexpected(read.error());
        *caps = *read;
    }
    style = std::move(style).sanitized();
    if (existing != nullptr && without_description(*existing) != without_description(style) &&
        mline_in_use(*d, existing->name)) {
        return std::unexpected(other(fmt::format(
            "Multiline style {} is in use: its elements and properties can't be changed.", existing->name)));
    }
    const bool make_current = bool_or(params, "current", true);
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    auto w = session.doc_mut();
    if (!w) return std::unexpected(w.error());
    std::vector<MLineStyle>& styles = (*w)->mline_styles;
    const auto at = std::ranges::find_if(
        styles, [&](const MLineStyle& s) { return uni::eq_ignore_ascii_case(s.name, style.name); });
    const std::string stored = style.name;
    if (at != styles.end()) {
        *at = std::move(style);
    } else {
        styles.push_back(std::move(style));
    }
    if (make_current) (*w)->header.set_str("CMLSTYLE", stored);
    return listing(session);
}

}  // namespace

Json styles_value(const plinwark_doc::Drawing& drawing) {
    Json list = Json::array();
    for (const MLineStyle& s : drawing.mline_styles) list.push(json::to_value(s));
    Json out = Json::object();
    out.set("current", Json(current_name(drawing)));
    out.set("styles", std::move(list));
    return out;
}

bool mline_in_use(const plinwark_doc::Drawing& drawing, std::string_view name) {
    const auto uses = [&](const plinwark_doc::store::EntityStore& store) {
        for (const auto& e : store) {
            const auto* ml = e->kind.get_if<ent::KindId::MLine>();
            if (ml != nullptr && uni::eq_ignore_ascii_case(ml->style, name)) return true;
        }
        return false;
    };
    if (uses(drawing.model)) return true;
    for (const auto& layout : drawing.layouts) {
        if (uses(layout.entities)) return true;
    }
    for (const auto& [key, block] : drawing.blocks) {
        if (uses(block->entities)) return true;
    }
    return false;
}

std::expected<MLineCaps, EngineError> caps_param(const Json& params, std::string_view key, MLineCaps caps) {
    const Json* v = params.is_object() ? params.find(key) : nullptr;
    if (v == nullptr || v->is_null()) return caps;
    if (!v->is_object()) return std::unexpected(bad(STYLE_CMD, fmt::format("`{}` must be an object", key)));
    for (auto [member, flag] : {std::pair{"line", &caps.line}, std::pair{"outerArc", &caps.outerArc},
                                std::pair{"innerArcs", &caps.innerArcs}}) {
        if (const Json* b = v->find(member); b != nullptr && b->is_bool()) *flag = b->as_bool();
    }
    if (const Json* a = v->find("angle"); a != nullptr && a->is_number()) {
        const double deg = a->as_double();
        if (!(deg >= 10.0 && deg <= 170.0))
            return std::unexpected(bad(STYLE_CMD, "cap angles must be 10..170 degrees"));
        caps.angle = deg * DEG;
    }
    return caps;
}

std::optional<ent::Color> color_value(const Json& value) {
    if (value.is_string()) return ent::Color::parse(value.as_string());
    if (value.type() == Json::Type::UInt && value.as_uint() <= 65535U) {
        // As the number's text would read, of which only palette indices
        // are colours here.
        const std::uint64_t n = value.as_uint();
        if (n < 1 || n > 255) return std::nullopt;
        return ent::Color::parse(std::to_string(n));
    }
    return std::nullopt;
}

Ran run_mlstyle(Session& session, const Json& params) {
    if (const std::optional<std::string_view> d = str_param(params, "delete")) return delete_style(session, *d);
    const std::optional<std::string_view> given = str_param(params, "name");
    const std::string_view name = given ? uni::trim(*given) : std::string_view();
    if (name.empty()) return listing(session);
    if (!valid_name(name)) {
        return std::unexpected(
            bad(STYLE_CMD, fmt::format("style names have up to 31 characters and none of {}", FORBIDDEN)));
    }
    if (const std::optional<std::string_view> r = str_param(params, "rename")) return rename_style(session, name, *r);
    return change_style(session, params, name);
}

}  // namespace plinwark_engine::cmd::draw2::mline
