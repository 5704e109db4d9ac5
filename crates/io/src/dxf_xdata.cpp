#include "dxf_xdata.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plinwark_doc/array_json.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_io::dxf_ext {

namespace {

using plinwark_color::Color;
using plinwark_doc::entity::AssocSnap;
using plinwark_doc::entity::DimAssoc;
using plinwark_doc::entity::DimBreak;
using plinwark_doc::entity::DimKind;
using plinwark_doc::entity::DimMarks;
using plinwark_doc::entity::Handle;
using plinwark_doc::entity::Inspection;
using plinwark_doc::entity::JoggedRadius;
using plinwark_dxf::Value;
using plinwark_geom::Vec3;
namespace unicode = plinwark_support::unicode;
namespace json = plinwark_support::json;

constexpr std::int64_t I32_MAX = std::numeric_limits<std::int32_t>::max();

// ------------------------------------------------------------ tag making

Tag text(std::int32_t code, std::string s) { return Tag{code, Value{Value::Str{std::move(s)}}}; }
Tag real(std::int32_t code, double v) { return Tag{code, Value{Value::Real{std::isfinite(v) ? v : 0.0}}}; }
Tag integer(std::int32_t code, std::int64_t v) { return Tag{code, Value{Value::Int{v}}}; }

Tag open_brace() { return text(1002, "{"); }
Tag close_brace() { return text(1002, "}"); }

void push_point(std::vector<Tag>& out, const Vec3& p) {
    out.push_back(real(1010, p.x));
    out.push_back(real(1020, p.y));
    out.push_back(real(1030, p.z));
}

// 1000 NAME, 1002 "{", the items, 1002 "}".
std::vector<Tag> named_list(std::string_view name, std::vector<Tag> items) {
    std::vector<Tag> out;
    out.reserve(items.size() + 3);
    out.push_back(text(1000, std::string(name)));
    out.push_back(open_brace());
    for (Tag& t : items) out.push_back(std::move(t));
    out.push_back(close_brace());
    return out;
}

void append(std::vector<Tag>& out, std::vector<Tag> items) {
    for (Tag& t : items) out.push_back(std::move(t));
}

// ---------------------------------------------------------- tag reading

bool is_brace(const Tag& t, std::string_view brace) { return t.code == 1002 && unicode::trim(t.str()) == brace; }

// A tag's real when it is usable: a stored real must be finite; other values
// read as Tag::f64 reads them.
std::optional<double> finite_real(const Tag& t) {
    if (const auto* r = t.value.get_if<Value::Real>()) {
        if (!std::isfinite(r->value)) return std::nullopt;
        return r->value;
    }
    return t.f64();
}

// A point at tags[i .. i + 2]: codes 1010, 1020, 1030 with finite values.
std::optional<Vec3> point_at(std::span<const Tag> tags, std::size_t i) {
    if (i + 3 > tags.size()) return std::nullopt;
    if (tags[i].code != 1010 || tags[i + 1].code != 1020 || tags[i + 2].code != 1030) return std::nullopt;
    auto x = finite_real(tags[i]);
    auto y = finite_real(tags[i + 1]);
    auto z = finite_real(tags[i + 2]);
    if (!x || !y || !z) return std::nullopt;
    return Vec3{*x, *y, *z};
}

const Tag* first_with(std::span<const Tag> tags, std::int32_t code) {
    for (const Tag& t : tags) {
        if (t.code == code) return &t;
    }
    return nullptr;
}

std::span<const Tag> head(std::span<const Tag> tags, std::size_t n) { return tags.first(std::min(n, tags.size())); }

// ----------------------------------------------------------- text cuts

// Rewrites every escaped backslash pair of a JSON text as \u005c.
std::string rewrite_backslash_pairs(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            if (s[i + 1] == '\\') {
                out += "\\u005c";
            } else {
                out += s[i];
                out += s[i + 1];
            }
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Length in bytes of the UTF-8 character that starts at s[i]; stray
// continuation bytes travel with the character before them.
std::size_t char_len(std::string_view s, std::size_t i) {
    std::size_t n = 1;
    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
    return n;
}

// Weight of a character by its lead byte: ASCII 1, the rest of the Basic
// Multilingual Plane (two- and three-byte forms) 7, beyond it 14.
std::size_t char_weight(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xF0) return 7;
    return 14;
}

// Cuts a text into pieces of at most `budget`, each character weighing
// `weight(lead byte)`.
template <class Weight>
std::vector<std::string> cut(std::string_view s, std::size_t budget, Weight weight) {
    std::vector<std::string> out;
    std::string cur;
    std::size_t used = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = char_len(s, i);
        const std::size_t w = weight(static_cast<unsigned char>(s[i]));
        if (used + w > budget && !cur.empty()) {
            out.push_back(std::move(cur));
            cur.clear();
            used = 0;
        }
        cur.append(s.substr(i, n));
        used += w;
        i += n;
    }
    if (!cur.empty()) out.push_back(std::move(cur));
    return out;
}

// ------------------------------------------------------- association

bool is_point_name(std::string_view s) { return s == "defpt" || s == "p13" || s == "p14" || s == "p15" || s == "p16"; }

std::optional<DimAssoc> read_one_assoc(std::span<const Tag> group) {
    const Tag* name = first_with(group, 1000);
    if (name == nullptr) return std::nullopt;
    const std::string point(unicode::trim(name->str()));
    if (!is_point_name(point)) return std::nullopt;

    // Only the first two valid handles matter: the entity, and the second
    // entity of an intersection.
    std::vector<Handle> handles;
    for (const Tag& t : group) {
        if (t.code != 1005) continue;
        if (auto h = Handle::parse_hex(unicode::trim(t.str()))) handles.push_back(*h);
        if (handles.size() == 2) break;
    }
    if (handles.empty()) return std::nullopt;

    const Tag* snap_tag = first_with(group, 1070);
    if (snap_tag == nullptr) return std::nullopt;
    const std::int64_t index = snap_tag->value.as_i64();
    if (index < 0 || index > 6) return std::nullopt;

    AssocSnap snap = AssocSnap::plain(static_cast<AssocSnap::Kind>(index));
    switch (snap.kind) {
        case AssocSnap::Kind::OnCircle: {
            const Tag* a = first_with(group, 1040);
            if (a == nullptr) return std::nullopt;
            auto angle = finite_real(*a);
            if (!angle) return std::nullopt;
            snap = AssocSnap::on_circle(*angle);
            break;
        }
        case AssocSnap::Kind::Intersection:
            if (handles.size() < 2) return std::nullopt;
            snap = AssocSnap::intersection(handles[1].value);
            break;
        case AssocSnap::Kind::Vertex: {
            const Tag* v = first_with(group, 1071);
            if (v == nullptr) return std::nullopt;
            const std::int64_t n = v->value.as_i64();
            if (n < 0) return std::nullopt;
            snap = AssocSnap::vertex(static_cast<std::uint64_t>(n));
            break;
        }
        default:
            break;
    }
    return DimAssoc{point, handles.front(), snap};
}

}  // namespace

// ------------------------------------------------------------- lookups

std::span<const Tag> xdata(std::span<const Tag> tags, std::string_view app) {
    std::size_t i = 0;
    while (i < tags.size() &&
           !(tags[i].code == 1001 && unicode::eq_ignore_ascii_case(unicode::trim(tags[i].str()), app))) {
        ++i;
    }
    if (i == tags.size()) return {};
    const std::size_t begin = i + 1;
    std::size_t end = begin;
    while (end < tags.size() && tags[end].code != 1001) ++end;
    return tags.subspan(begin, end - begin);
}

std::span<const Tag> xdata_list(std::span<const Tag> group, std::string_view name) {
    std::size_t i = 0;
    while (i < group.size() &&
           !(group[i].code == 1000 && unicode::eq_ignore_ascii_case(unicode::trim(group[i].str()), name))) {
        ++i;
    }
    if (i + 1 >= group.size() || !is_brace(group[i + 1], "{")) return {};
    const std::size_t begin = i + 2;
    std::size_t depth = 0;
    std::size_t end = begin;
    for (; end < group.size(); ++end) {
        const Tag& t = group[end];
        if (t.code != 1002) continue;
        const std::string raw = t.str();
        const std::string_view v = unicode::trim(raw);
        if (v == "{") {
            ++depth;
        } else if (v == "}") {
            if (depth == 0) break;
            --depth;
        }
    }
    return group.subspan(begin, end - begin);
}

// ------------------------------------------------------ JSON chunk scheme

std::vector<std::string> json_chunks(std::string_view json_text) {
    return cut(rewrite_backslash_pairs(json_text), CHUNK_CHARS, [](unsigned char) { return std::size_t{1}; });
}

std::string xrecord_text(std::span<const Tag> record) {
    std::string out;
    for (const Tag& t : record) {
        if (t.code != 1 && t.code != 3) continue;
        if (out.size() > MAX_RECORD_TEXT_BYTES) break;
        out += t.str();
    }
    return out;
}

std::optional<std::string> xrecord_json_text(std::span<const Tag> record) {
    std::string s = xrecord_text(record);
    if (s.size() > MAX_RECORD_TEXT_BYTES) return std::nullopt;
    return s;
}

// -------------------------------------------------------------- builders

std::vector<Tag> assoc_xdata(std::span<const DimAssoc> assoc) {
    std::vector<Tag> items;
    for (const DimAssoc& a : assoc) {
        items.push_back(open_brace());
        items.push_back(text(1000, a.point));
        items.push_back(text(1005, a.handle.hex()));
        items.push_back(integer(1070, static_cast<std::int64_t>(a.snap.kind)));
        switch (a.snap.kind) {
            case AssocSnap::Kind::OnCircle:
                items.push_back(real(1040, a.snap.angle));
                break;
            case AssocSnap::Kind::Intersection:
                items.push_back(text(1005, Handle(a.snap.other).hex()));
                break;
            case AssocSnap::Kind::Vertex:
                items.push_back(
                    integer(1071, static_cast<std::int64_t>(std::min<std::uint64_t>(a.snap.index, I32_MAX))));
                break;
            default:
                break;
        }
        items.push_back(close_brace());
    }
    return named_list("ASSOC", std::move(items));
}

std::vector<Tag> marks_xdata(const DimMarks& marks) {
    std::vector<Tag> items;
    if (marks.jogLine) {
        items.push_back(text(1000, "JOGLINE"));
        push_point(items, *marks.jogLine);
    }
    if (marks.jogged) {
        items.push_back(text(1000, "JOGGED"));
        push_point(items, marks.jogged->center);
        push_point(items, marks.jogged->jog);
    }
    const std::size_t breaks = std::min(marks.breaks.size(), MAX_BREAKS_WRITTEN);
    for (std::size_t i = 0; i < breaks; ++i) {
        const DimBreak& b = marks.breaks[i];
        items.push_back(text(1000, "BREAK"));
        push_point(items, b.at);
        items.push_back(real(1040, b.size));
        items.push_back(integer(1070, b.auto_ ? 1 : 0));
    }
    if (marks.inspect) {
        items.push_back(text(1000, "INSPECT"));
        items.push_back(integer(1070, marks.inspect->shape));
        items.push_back(text(1000, marks.inspect->label));
        items.push_back(text(1000, marks.inspect->rate));
    }
    if (items.empty()) return {};
    return named_list("MARKS", std::move(items));
}

std::vector<Tag> arclen_xdata(const Vec3& p) {
    std::vector<Tag> items;
    push_point(items, p);
    return named_list("ARCLEN", std::move(items));
}

std::vector<Tag> frozen_xdata(std::span<const std::string> layers) {
    std::vector<Tag> items;
    items.reserve(layers.size());
    for (const std::string& name : layers) items.push_back(text(1000, name));
    return named_list("VPFROZEN", std::move(items));
}

std::vector<Tag> layer_colors_xdata(std::span<const std::pair<std::string, Color>> colors) {
    std::vector<Tag> items;
    items.reserve(colors.size() * 2);
    for (const auto& [layer, color] : colors) {
        items.push_back(text(1000, layer));
        items.push_back(text(1000, color.name()));
    }
    return named_list("VPCOLORS", std::move(items));
}

std::vector<Tag> array_xdata(const plinwark_doc::array::ArrayParams& params) {
    std::string serialised;
    json::StringSink sink{serialised};
    if (!json::write_text(params, sink)) return {};
    const std::string rewritten = rewrite_backslash_pairs(serialised);
    std::vector<Tag> items;
    for (std::string& piece : cut(rewritten, ARRAY_ITEM_WEIGHT, char_weight)) {
        items.push_back(text(1000, std::move(piece)));
    }
    return named_list("ARRAY", std::move(items));
}

std::vector<Tag> dimension_items(const plinwark_doc::entity::Dimension& dim) {
    std::vector<Tag> out;
    if (dim.kind.kind == DimKind::Kind::ArcLength) append(out, arclen_xdata(dim.p15));
    if (!dim.assoc.empty()) append(out, assoc_xdata(dim.assoc));
    append(out, marks_xdata(dim.marks));
    return out;
}

std::vector<Tag> viewport_items(const plinwark_doc::entity::Viewport& vp) {
    std::vector<Tag> out;
    if (!vp.frozenLayers.empty()) append(out, frozen_xdata(vp.frozenLayers));
    if (!vp.layerColors.empty()) append(out, layer_colors_xdata(vp.layerColors));
    return out;
}

// --------------------------------------------------------------- readers

std::vector<DimAssoc> read_assoc(std::span<const Tag> list) {
    std::vector<DimAssoc> out;
    std::size_t i = 0;
    while (i < list.size() && out.size() < MAX_ASSOCIATIONS) {
        if (!is_brace(list[i], "{")) {
            ++i;
            continue;
        }
        // The group runs to the next 1002 tag, whatever its text.
        const std::size_t begin = i + 1;
        std::size_t end = begin;
        while (end < list.size() && list[end].code != 1002) ++end;
        if (auto a = read_one_assoc(list.subspan(begin, end - begin))) out.push_back(std::move(*a));
        i = end + 1;
    }
    return out;
}

DimMarks read_marks(std::span<const Tag> list) {
    const std::span<const Tag> tags = head(list, MAX_MARKS_TAGS);
    DimMarks marks;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const Tag& t = tags[i];
        if (t.code != 1000) continue;
        const std::string name = t.str();
        if (name == "BREAK") {
            auto at = point_at(tags, i + 1);
            if (!at || i + 4 >= tags.size() || tags[i + 4].code != 1040) continue;
            auto size = finite_real(tags[i + 4]);
            if (!size || !(*size > 0.0)) continue;
            const bool is_auto = i + 5 < tags.size() && tags[i + 5].code == 1070 && tags[i + 5].value.as_i64() != 0;
            marks.breaks.push_back(DimBreak{*at, *size, is_auto});
        } else if (name == "JOGGED") {
            auto center = point_at(tags, i + 1);
            auto jog = point_at(tags, i + 4);
            if (center && jog) marks.jogged = JoggedRadius{*center, *jog};
        } else if (name == "JOGLINE") {
            if (auto p = point_at(tags, i + 1)) marks.jogLine = *p;
        } else if (name == "INSPECT") {
            if (i + 3 >= tags.size() || tags[i + 1].code != 1070 || tags[i + 2].code != 1000 ||
                tags[i + 3].code != 1000) {
                continue;
            }
            const std::int64_t shape = tags[i + 1].value.as_i64();
            if (shape < 0 || shape > 2) continue;
            marks.inspect = Inspection{static_cast<std::uint8_t>(shape), tags[i + 2].str(), tags[i + 3].str()};
        }
    }
    return marks;
}

std::optional<Vec3> read_arclen(std::span<const Tag> list) {
    const Tag* xt = first_with(list, 1010);
    const Tag* yt = first_with(list, 1020);
    if (xt == nullptr || yt == nullptr) return std::nullopt;
    auto x = finite_real(*xt);
    auto y = finite_real(*yt);
    if (!x || !y) return std::nullopt;
    double z = 0.0;
    if (const Tag* zt = first_with(list, 1030)) z = finite_real(*zt).value_or(0.0);
    return Vec3{*x, *y, z};
}

std::vector<std::string> read_frozen(std::span<const Tag> list) {
    std::vector<std::string> out;
    for (const Tag& t : head(list, MAX_FROZEN_TAGS)) {
        if (t.code == 1000) out.push_back(t.str());
    }
    return out;
}

std::vector<std::pair<std::string, Color>> read_layer_colors(std::span<const Tag> list) {
    std::vector<std::string> texts;
    for (const Tag& t : head(list, MAX_COLOR_TAGS)) {
        if (t.code == 1000) texts.push_back(t.str());
    }
    std::vector<std::pair<std::string, Color>> out;
    for (std::size_t i = 0; i + 1 < texts.size(); i += 2) {
        if (auto c = Color::parse(texts[i + 1])) out.emplace_back(std::move(texts[i]), *c);
    }
    return out;
}

std::optional<plinwark_doc::array::ArrayParams> read_array(std::span<const Tag> list) {
    std::string joined;
    for (const Tag& t : head(list, MAX_ARRAY_TAGS)) {
        if (t.code == 1000) joined += t.str();
    }
    auto parsed = json::from_text<plinwark_doc::array::ArrayParams>(joined);
    if (!parsed) return std::nullopt;
    return std::move(*parsed);
}

}  // namespace plinwark_io::dxf_ext
