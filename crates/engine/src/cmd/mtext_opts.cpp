// Multiline text options: the record builder, the option sub-prompts and
// the JSON readers of columns and paragraph formats.

#include "cmd/mtext_opts.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "cmd/curves.hpp"
#include "cmd/draw/common.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_fonts/mtext/para.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::mtext_opts {

namespace {

namespace json = plinwark_support::json;
namespace ent = plinwark_doc::entity;
namespace para = plinwark_fonts::mtext::para;
namespace unicode = plinwark_support::unicode;

constexpr std::array<std::string_view, 9> ATTACH{"TL", "TC", "TR", "ML", "MC", "MR", "BL", "BC", "BR"};
constexpr std::string_view BAD_KEYWORD = "Invalid option keyword.";
constexpr std::string_view NEED_POSITIVE = "Requires a positive value.";
// Most list or tab entries read from JSON, and the largest value of a
// numeric paragraph option.
constexpr std::size_t MAX_HEIGHTS = 1000;
constexpr double MAX_PARA_VALUE = 1000.0;

EngineError msg(std::string_view text) { return EngineError::message(std::string(text)); }

std::uint8_t clamp_attach(std::uint8_t code) { return std::clamp<std::uint8_t>(code, 1, 9); }

Vec2 text_dir(double rotation) { return {std::cos(rotation), std::sin(rotation)}; }
Vec2 cross_dir(double rotation) { return {-std::sin(rotation), std::cos(rotation)}; }

// A typed distance, or a picked point's distance along (or across) the text
// direction from the first corner.
std::optional<double> value_of(const Input& in, Vec2 first, double rotation, bool across) {
    if (const auto* t = in.get<Input::Text>()) return units::parse_distance(t->text);
    if (const auto* p = in.get<Input::Point>()) {
        const Vec2 d = Vec2{p->x, p->y} - first;
        return std::abs(d.dot(across ? cross_dir(rotation) : text_dir(rotation)));
    }
    return std::nullopt;
}

bool is_static(const MTextOpts& opts) { return !opts.columns || opts.columns->type == ent::MTextColumnType::Static; }

std::string four(double v) { return fmt::format("{:.4f}", v); }

// The text of a Text or Keyword input.
std::optional<std::string> word_of(const Input& in) {
    if (const auto* t = in.get<Input::Text>()) return t->text;
    if (const auto* k = in.get<Input::Keyword>()) return k->text;
    return std::nullopt;
}

// The numeric paragraph option: absent, or a finite number of at most 1000
// in magnitude.
std::expected<std::optional<double>, EngineError> para_number(const json::Value& params, std::string_view key) {
    const json::Value* v = params.find(key);
    if (v == nullptr) return std::optional<double>{};
    if (!v->is_number() || !std::isfinite(v->as_double()) || std::abs(v->as_double()) > MAX_PARA_VALUE) {
        return std::unexpected(bad("mtext", fmt::format("`{}` must be a number", key)));
    }
    return std::optional<double>(v->as_double());
}

}  // namespace

// ---- the option record

MTextOpts MTextOpts::make(const Session& session) {
    MTextOpts o;
    o.height = draw::text_height(session);
    o.style = draw::text_style(session);
    return o;
}

MText MTextOpts::mtext(Vec2 first, std::optional<Vec2> second, std::string contents) const {
    MText m;
    Vec2 insert = first;
    double w = width.value_or(0.0);
    if (second) {
        const Vec2 d = *second - first;
        const double u = d.dot(text_dir(rotation));
        const double v = d.dot(cross_dir(rotation));
        const int i = clamp_attach(attach) - 1;
        const double lo_u = std::min(u, 0.0);
        const double hi_u = std::max(u, 0.0);
        const double lo_v = std::min(v, 0.0);
        const double hi_v = std::max(v, 0.0);
        const double hx = i % 3 == 0 ? lo_u : i % 3 == 1 ? (lo_u + hi_u) / 2.0 : hi_u;
        const double vy = i / 3 == 0 ? hi_v : i / 3 == 1 ? (lo_v + hi_v) / 2.0 : lo_v;
        insert = first + text_dir(rotation) * hx + cross_dir(rotation) * vy;
        w = std::abs(u);
    }
    m.insert = {insert.x, insert.y, 0.0};
    m.height = height;
    m.width = w;
    m.attach = clamp_attach(attach);
    m.rotation = rotation;
    m.style = style;
    m.contents = std::move(contents);
    m.lineSpacing = line_spacing;
    m.lineSpacingExact = line_spacing_exact;
    if (w > 0.0) m.columns = columns;
    return m;
}

// ---- words and numbers

std::optional<std::uint8_t> attach_code(std::string_view text) {
    const std::string upper = unicode::ascii_upper(unicode::trim(text));
    for (std::size_t i = 0; i < ATTACH.size(); ++i) {
        if (ATTACH[i] == upper) return static_cast<std::uint8_t>(i + 1);
    }
    return std::nullopt;
}

std::string_view attach_keyword(std::uint8_t code) { return ATTACH[clamp_attach(code) - 1]; }

std::string trim(double v) {
    std::string s = four(v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    while (!s.empty() && s.back() == '.') s.pop_back();
    if (s.empty() || s == "-") return "0";
    if (s == "-0") return "0";
    return s;
}

// ---- sub-prompts

std::optional<MTextAsk> ask_from_keyword(std::string_view k) {
    if (k == "Height") return MTextAsk::Height;
    if (k == "Justify") return MTextAsk::Justify;
    if (k == "Line spacing") return MTextAsk::LineSpacingType;
    if (k == "Rotation") return MTextAsk::Rotation;
    if (k == "Style") return MTextAsk::Style;
    if (k == "Width") return MTextAsk::Width;
    if (k == "Columns") return MTextAsk::ColumnType;
    return std::nullopt;
}

Prompt ask_prompt(MTextAsk ask, const MTextOpts& o, Vec2 first) {
    const Accept enter{.enter = true};
    const Accept measure{.point = true, .number = true, .enter = true};
    const Accept number{.number = true, .enter = true};
    auto at_first = [&](Prompt p) {
        p.base = first;
        return p;
    };
    switch (ask) {
        case MTextAsk::Height:
            return at_first(Prompt::make("Specify height", measure).with_default(four(o.height)));
        case MTextAsk::Justify:
            return Prompt::make("Enter justification", enter)
                .kw({"TL", "TC", "TR", "ML", "MC", "MR", "BL", "BC", "BR"})
                .with_default(attach_keyword(o.attach));
        case MTextAsk::LineSpacingType:
            return Prompt::make("Enter line spacing type", enter)
                .kw({"At least", "Exactly"})
                .with_default(o.line_spacing_exact ? "Exactly" : "At least");
        case MTextAsk::LineSpacingFactor:
            return Prompt::make("Enter line spacing factor or distance", number)
                .with_default(trim(o.line_spacing) + "x");
        case MTextAsk::Rotation:
            return at_first(
                Prompt::make("Specify rotation angle", measure).with_default(trim(o.rotation * 57.29577951308232)));
        case MTextAsk::Style:
            return Prompt::make("Enter style name", enter).kw({"?"}).with_default(o.style);
        case MTextAsk::Width:
            return at_first(Prompt::make("Specify width", measure));
        case MTextAsk::ColumnType:
            return Prompt::make("Enter column type", enter)
                .kw({"Dynamic", "Static", "No"})
                .with_default(!o.columns     ? "No"
                              : is_static(o) ? "Static"
                                             : "Dynamic");
        case MTextAsk::ColumnWidth: {
            Prompt p = at_first(Prompt::make(is_static(o) ? "Specify total width" : "Specify column width", measure));
            if (o.width && *o.width > 0.0) {
                p.with_default(four(is_static(o) ? std::max(*o.width, o.total_width) : *o.width));
            }
            return p;
        }
        case MTextAsk::ColumnCount: {
            const std::uint16_t n = o.columns ? o.columns->count : 0;
            return Prompt::make("Specify number of columns", number).with_default(std::to_string(n >= 3 ? n : 2));
        }
        case MTextAsk::ColumnGutter:
            return at_first(Prompt::make("Specify gutter width", measure)
                                .with_default(four(o.columns ? o.columns->gutter : o.height)));
        case MTextAsk::ColumnHeight: {
            Prompt p = at_first(Prompt::make("Specify column height", measure));
            if (o.columns && o.columns->height > 0.0) p.with_default(four(o.columns->height));
            return p;
        }
    }
    return Prompt::make("", enter);
}

std::expected<std::optional<MTextAsk>, EngineError> ask_input(MTextAsk ask, Session& session, const Input& in,
                                                              MTextOpts& o, Vec2 first) {
    using Next = std::optional<MTextAsk>;
    const bool enter = in.is<Input::Enter>();
    const bool keyword = in.is<Input::Keyword>();
    switch (ask) {
        case MTextAsk::Height: {
            if (enter) return Next{};
            if (keyword) return Next{ask};
            const std::optional<double> h = value_of(in, first, 0.0, false);
            const std::optional<double> picked =
                in.get<Input::Point>() != nullptr
                    ? std::optional<double>((Vec2{in.get<Input::Point>()->x, in.get<Input::Point>()->y} - first).len())
                    : h;
            if (!picked || !std::isfinite(*picked) || !(*picked > 0.0)) {
                return std::unexpected(msg("Requires a positive height."));
            }
            o.height = *picked;
            if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
            auto d = session.doc_mut();
            if (!d) return std::unexpected(std::move(d).error());
            (*d)->header.set("TEXTSIZE", plinwark_doc::header::HVal::real(o.height));
            return Next{};
        }
        case MTextAsk::Justify: {
            if (enter) return Next{};
            const std::optional<std::uint8_t> code = attach_code(word_of(in).value_or(""));
            if (!code) return std::unexpected(msg(BAD_KEYWORD));
            o.attach = *code;
            return Next{};
        }
        case MTextAsk::LineSpacingType: {
            if (enter) return Next{MTextAsk::LineSpacingFactor};
            const std::optional<std::string> w = word_of(in);
            if (!w) return std::unexpected(msg(BAD_KEYWORD));
            const std::string lower = unicode::ascii_lower(*w);
            if (lower == "a" || lower == "at" || lower == "at least") {
                o.line_spacing_exact = false;
            } else if (lower == "e" || lower == "exactly") {
                o.line_spacing_exact = true;
            } else {
                return std::unexpected(msg(BAD_KEYWORD));
            }
            return Next{MTextAsk::LineSpacingFactor};
        }
        case MTextAsk::LineSpacingFactor: {
            if (enter) return Next{};
            const auto* t = in.get<Input::Text>();
            if (t == nullptr) return Next{ask};
            const std::string_view text = unicode::trim(t->text);
            std::optional<double> factor;
            if (text.ends_with('x') || text.ends_with('X')) {
                factor = units::parse_number(text.substr(0, text.size() - 1));
            } else if (const std::optional<double> dist = units::parse_distance(text)) {
                factor = *dist / (o.height * 5.0 / 3.0);
            }
            if (!factor || !(*factor >= 0.249999999 && *factor <= 4.000000001)) {
                return std::unexpected(msg("Requires a factor between 0.25x and 4x, or a distance."));
            }
            o.line_spacing = *factor;
            return Next{};
        }
        case MTextAsk::Rotation: {
            if (enter) return Next{};
            if (keyword) return Next{ask};
            if (const auto* p = in.get<Input::Point>()) {
                o.rotation = curves::norm_angle(std::atan2(p->y - first.y, p->x - first.x));
                return Next{};
            }
            const auto* t = in.get<Input::Text>();
            const std::optional<double> a = t != nullptr ? session.angle_settings().direction(t->text) : std::nullopt;
            if (!a || !std::isfinite(*a)) return std::unexpected(msg("Requires an angle."));
            o.rotation = *a;
            return Next{};
        }
        case MTextAsk::Style: {
            if (enter) return Next{};
            const std::string name(unicode::trim(word_of(in).value_or("")));
            const plinwark_doc::Drawing* d = session.drawing();
            if (d == nullptr) return std::unexpected(EngineError::no_document());
            if (name == "?") {
                std::string names;
                for (const auto& s : d->text_styles) names += (names.empty() ? "" : ", ") + s.name;
                session.echo("Text styles: " + names);
                return Next{ask};
            }
            const auto* style = d->text_style(name);
            if (style == nullptr) return std::unexpected(msg(fmt::format("Cannot find text style \"{}\".", name)));
            o.style = style->name;
            return Next{};
        }
        case MTextAsk::Width: {
            if (enter) return Next{};
            if (keyword) return Next{ask};
            const std::optional<double> w = value_of(in, first, o.rotation, false);
            if (!w || !std::isfinite(*w) || *w < 0.0) return std::unexpected(msg("Requires a non-negative width."));
            o.width = *w;
            return Next{};
        }
        case MTextAsk::ColumnType: {
            if (enter) return Next{};
            const std::optional<std::string> w = word_of(in);
            if (!w) return std::unexpected(msg(BAD_KEYWORD));
            const std::string lower = unicode::ascii_lower(unicode::trim(*w));
            if (lower == "n" || lower == "no") {
                o.columns.reset();
                return Next{};
            }
            const bool dynamic = lower == "d" || lower == "dynamic";
            if (!dynamic && lower != "s" && lower != "static") return std::unexpected(msg(BAD_KEYWORD));
            MTextColumns c;
            if (o.columns) {
                c.gutter = o.columns->gutter;
                c.height = o.columns->height;
                c.count = o.columns->count;
                c.flowReversed = o.columns->flowReversed;
            } else {
                c.gutter = o.height;
                c.height = 0.0;
                c.count = 2;
                c.flowReversed = false;
            }
            c.heights.clear();
            c.type = dynamic ? ent::MTextColumnType::Dynamic : ent::MTextColumnType::Static;
            c.autoHeight = dynamic;
            o.columns = std::move(c);
            return Next{MTextAsk::ColumnWidth};
        }
        case MTextAsk::ColumnWidth: {
            std::optional<double> v;
            if (enter) {
                if (o.width && *o.width > 0.0) v = is_static(o) ? std::max(*o.width, o.total_width) : *o.width;
            } else {
                v = value_of(in, first, o.rotation, false);
            }
            if (!v || !std::isfinite(*v) || !(*v > 0.0)) return std::unexpected(msg(NEED_POSITIVE));
            if (!is_static(o)) {
                o.width = *v;
                return Next{MTextAsk::ColumnGutter};
            }
            o.total_width = *v;
            return Next{MTextAsk::ColumnCount};
        }
        case MTextAsk::ColumnCount: {
            std::optional<double> n;
            if (enter) {
                const std::uint16_t c = o.columns ? o.columns->count : 0;
                n = c >= 3 ? c : 2;
            } else if (const auto* t = in.get<Input::Text>()) {
                n = units::parse_distance(t->text);
            }
            if (!n || *n != std::floor(*n) || *n < 1.0 || *n > 100.0) {
                return std::unexpected(msg("Requires a whole number of columns from 1 to 100."));
            }
            if (o.columns) o.columns->count = static_cast<std::uint16_t>(*n);
            return Next{MTextAsk::ColumnGutter};
        }
        case MTextAsk::ColumnGutter: {
            std::optional<double> g;
            if (enter) {
                if (o.columns) g = o.columns->gutter;
            } else if (!keyword) {
                g = value_of(in, first, o.rotation, false);
            }
            if (!g || !std::isfinite(*g) || *g < 0.0)
                return std::unexpected(msg("Requires a gutter width of 0 or more."));
            if (is_static(o)) {
                const double n = o.columns ? std::max<double>(o.columns->count, 1.0) : 1.0;
                const double w = (o.total_width - (n - 1.0) * *g) / n;
                if (!(w > 0.0)) return std::unexpected(msg("The columns and gutters don't fit in the total width."));
                o.width = w;
            }
            if (o.columns) o.columns->gutter = *g;
            return Next{MTextAsk::ColumnHeight};
        }
        case MTextAsk::ColumnHeight: {
            if (enter) {
                if (o.columns && o.columns->height > 0.0) return Next{};
                return std::unexpected(msg(NEED_POSITIVE));
            }
            const std::optional<double> h = value_of(in, first, o.rotation, true);
            if (!h || !std::isfinite(*h) || !(*h > 0.0)) return std::unexpected(msg(NEED_POSITIVE));
            if (o.columns) o.columns->height = *h;
            return Next{};
        }
    }
    return Next{};
}

// ---- JSON readers

std::expected<std::optional<MTextColumns>, EngineError> json_columns(const json::Value& params, double default_gutter,
                                                                     double width) {
    constexpr std::string_view name = "mtext";
    const json::Value* cols = params.is_object() ? params.find("columns") : nullptr;
    if (cols == nullptr || cols->is_null()) return std::optional<MTextColumns>{};
    const json::Value* type = cols->is_object() ? cols->find("type") : nullptr;
    const std::string kind = unicode::ascii_lower(type != nullptr && type->is_string() ? type->as_string() : "static");
    bool dynamic = false;
    if (kind == "d" || kind == "dynamic") {
        dynamic = true;
    } else if (kind == "no" || kind == "none") {
        return std::optional<MTextColumns>{};
    } else if (kind != "s" && kind != "static") {
        return std::unexpected(bad(name, "`columns.type` must be static or dynamic"));
    }
    if (!(width > 0.0)) return std::unexpected(bad(name, "columns need a `width` (the width of one column)"));
    const auto member = [&](std::string_view key) { return cols->is_object() ? cols->find(key) : nullptr; };

    std::vector<double> heights;
    if (const json::Value* hs = member("heights"); hs != nullptr && hs->is_array()) {
        const auto& items = hs->as_array();
        for (std::size_t i = 0; i < items.size() && i < MAX_HEIGHTS; ++i) {
            if (items[i].is_number() && std::isfinite(items[i].as_double()) && items[i].as_double() > 0.0) {
                heights.push_back(items[i].as_double());
            }
        }
    }
    double height = 0.0;
    if (const json::Value* h = member("height");
        h != nullptr && h->is_number() && std::isfinite(h->as_double()) && h->as_double() >= 0.0) {
        height = h->as_double();
    } else if (!heights.empty()) {
        height = *std::max_element(heights.begin(), heights.end());
    }
    if (!(height > 0.0)) return std::unexpected(bad(name, "columns need a positive `height`"));

    std::uint64_t count = dynamic ? 1 : 2;
    if (const json::Value* c = member("count"); c != nullptr && c->type() == json::Value::Type::UInt)
        count = c->as_uint();
    count = std::clamp<std::uint64_t>(count, 1, 100);
    double gutter = default_gutter;
    if (const json::Value* g = member("gutter");
        g != nullptr && g->is_number() && std::isfinite(g->as_double()) && g->as_double() >= 0.0) {
        gutter = g->as_double();
    }
    const json::Value* rev = member("reversed");

    MTextColumns out;
    out.type = dynamic ? ent::MTextColumnType::Dynamic : ent::MTextColumnType::Static;
    out.count = static_cast<std::uint16_t>(count);
    out.gutter = gutter;
    out.height = height;
    out.autoHeight = dynamic && heights.empty();
    if (dynamic) out.heights = std::move(heights);
    out.flowReversed = rev != nullptr && rev->is_bool() && rev->as_bool();
    return std::optional<MTextColumns>(std::move(out));
}

std::expected<std::string, EngineError> json_paragraphs(const json::Value& params, std::string contents,
                                                        double height) {
    constexpr std::string_view name = "mtext";
    if (!params.is_object()) return contents;
    if (const json::Value* list = params.find("list")) {
        const std::string kind = list->is_string() ? unicode::ascii_lower(list->as_string()) : std::string();
        std::optional<para::ListStyle> style;
        if (kind == "bullet" || kind == "bullets") style = para::ListStyle::Bullet;
        if (kind == "number" || kind == "numbers" || kind == "numbered") style = para::ListStyle::Number;
        if (kind == "lower" || kind == "letter" || kind == "letters") style = para::ListStyle::Lower;
        if (kind == "upper") style = para::ListStyle::Upper;
        if (!style) return std::unexpected(bad(name, "`list` must be bullet, number, lower or upper"));
        auto indent = para_number(params, "indent");
        if (!indent) return std::unexpected(indent.error());
        std::vector<std::string> items;
        std::size_t from = 0;
        for (;;) {
            const std::size_t at = contents.find("\\P", from);
            items.push_back(contents.substr(from, at == std::string::npos ? std::string::npos : at - from));
            if (at == std::string::npos) break;
            from = at + 2;
        }
        return para::list_contents(items, *style, indent->value_or(3.0 * height));
    }
    para::ParaProps props;
    auto indent = para_number(params, "indent");
    if (!indent) return std::unexpected(indent.error());
    auto first = para_number(params, "firstIndent");
    if (!first) return std::unexpected(first.error());
    auto right = para_number(params, "rightIndent");
    if (!right) return std::unexpected(right.error());
    props.left_indent = indent->value_or(0.0) > 0.0 ? **indent : 0.0;
    props.first_indent = first->value_or(0.0);
    props.right_indent = right->value_or(0.0) > 0.0 ? **right : 0.0;
    if (const json::Value* align = params.find("align")) {
        const std::string a = align->is_string() ? unicode::ascii_lower(align->as_string()) : std::string();
        if (a == "l" || a == "left") {
            props.align = para::ParaAlign::Left;
        } else if (a == "c" || a == "center" || a == "centre") {
            props.align = para::ParaAlign::Center;
        } else if (a == "r" || a == "right") {
            props.align = para::ParaAlign::Right;
        } else if (a == "j" || a == "justify") {
            props.align = para::ParaAlign::Justify;
        } else if (a == "d" || a == "distributed") {
            props.align = para::ParaAlign::Distribute;
        } else {
            return std::unexpected(bad(name, "`align` must be left, center, right, justify or distributed"));
        }
    }
    if (const json::Value* tabs = params.find("tabs")) {
        if (!tabs->is_array()) return std::unexpected(bad(name, "`tabs` must be an array of numbers"));
        const auto& items = tabs->as_array();
        for (std::size_t i = 0; i < items.size() && i < para::MAX_TABS; ++i) {
            const json::Value& t = items[i];
            if (!t.is_number() || !std::isfinite(t.as_double()) || t.as_double() < 0.0 ||
                t.as_double() > MAX_PARA_VALUE) {
                return std::unexpected(bad(name, "`tabs` must be an array of numbers"));
            }
            props.tabs.push_back(para::TabStop{t.as_double(), para::TabKind::Left});
        }
        std::stable_sort(props.tabs.begin(), props.tabs.end(),
                         [](const para::TabStop& a, const para::TabStop& b) { return a.position < b.position; });
    }
    if (props == para::ParaProps{}) return contents;
    return props.code() + contents;
}

}  // namespace plinwark_engine::cmd::mtext_opts
