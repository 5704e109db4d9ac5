#include "dxf_dimvars.hpp"

#include <cmath>
#include <limits>

#include "plinwark_color/color.hpp"
#include "plinwark_color/json.hpp"
#include "plinwark_doc/dimstyle_json.hpp"
#include "plinwark_support/angle.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_io::dxf_dimvars {

namespace {

using plinwark_color::Color;
using plinwark_doc::tables::DimStyle;
using plinwark_dxf::Value;
namespace unicode = plinwark_support::unicode;

using plinwark_support::DEG_TO_RAD;
using plinwark_support::RAD_TO_DEG;

using plinwark_support::unicode::ascii_upper;

bool fits_i16(std::int64_t n) { return n >= -32768 && n <= 32767; }

// UTF-8 of one Unicode scalar value.
std::string utf8_of(std::uint32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return out;
}

// The code of the first character of UTF-8 text. A malformed lead byte is
// taken as the character of that byte's value.
std::uint32_t first_code_point(std::string_view text) {
    const auto b0 = static_cast<unsigned char>(text[0]);
    std::size_t len = 1;
    std::uint32_t cp = b0;
    if (b0 >= 0xF0) {
        len = 4;
        cp = b0 & 0x07u;
    } else if (b0 >= 0xE0) {
        len = 3;
        cp = b0 & 0x0Fu;
    } else if (b0 >= 0xC0) {
        len = 2;
        cp = b0 & 0x1Fu;
    }
    if (len == 1 || text.size() < len) return b0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0u) != 0x80u) return b0;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    return cp;
}

// The name a handle stands for in one of the reader's maps.
std::optional<json::Value> named(const HandleNames& names, const Tag& tag) {
    if (names.empty()) return std::nullopt;
    const auto it = names.find(ascii_upper(unicode::trim(tag.str())));
    if (it == names.end()) return std::nullopt;
    return json::Value(it->second);
}

// A block or linetype handle: empty or "0" names the default, the empty name.
std::optional<json::Value> named_or_default(const HandleNames& names, const Tag& tag) {
    const std::string text = tag.str();
    const auto key = unicode::trim(text);
    if (key.empty() || key == "0") return json::Value(std::string());
    return named(names, tag);
}

// The palette index 1-255 nearest to a true colour; the lowest index wins a tie.
std::int64_t nearest_index(plinwark_color::Rgb rgb) {
    const auto& pal = plinwark_color::palette();
    std::int64_t best = 1;
    std::int64_t best_d = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 1; i < pal.size(); ++i) {
        const std::int64_t dr = std::int64_t{pal[i].r} - rgb.r;
        const std::int64_t dg = std::int64_t{pal[i].g} - rgb.g;
        const std::int64_t db = std::int64_t{pal[i].b} - rgb.b;
        const std::int64_t d = dr * dr + dg * dg + db * db;
        if (d < best_d) {
            best_d = d;
            best = static_cast<std::int64_t>(i);
        }
    }
    return best;
}

Tag int_tag(std::int32_t code, std::int64_t v) { return Tag{code, Value{Value::Int{v}}}; }
Tag str_tag(std::int32_t code, std::string v) { return Tag{code, Value{Value::Str{std::move(v)}}}; }

}  // namespace

std::optional<DimVar> dim_field(std::int32_t code) {
    for (const auto& row : DIM_VARS) {
        if (row.code == code) return row;
    }
    return std::nullopt;
}

std::optional<DimVar> dim_field_of(std::string_view member) {
    for (const auto& row : DIM_VARS) {
        if (row.member == member) return row;
    }
    return std::nullopt;
}

std::optional<json::Value> decode(DimKind kind, const Tag& tag, const NameMaps& maps) {
    switch (kind) {
        case DimKind::Real:
            return json::Value(tag.f64());
        case DimKind::Integer:
            return json::Value(tag.value.as_i64());
        case DimKind::Flag:
            return json::Value(tag.value.as_i64() != 0);
        case DimKind::Text:
            return json::Value(tag.str());
        case DimKind::Colour: {
            const std::int64_t n = tag.value.as_i64();
            if (!fits_i16(n)) return std::nullopt;
            return json::to_value(plinwark_color::color_from_number(n));
        }
        case DimKind::Character: {
            const std::int64_t n = tag.value.as_i64();
            const bool scalar = n >= 0 && n <= 0x10FFFF && !(n >= 0xD800 && n <= 0xDFFF);
            const bool control = n < 32 || (n >= 127 && n <= 159);
            if (!scalar || control) return std::nullopt;
            return json::Value(utf8_of(static_cast<std::uint32_t>(n)));
        }
        case DimKind::TextStyle:
            return named(maps.text_styles, tag);
        case DimKind::Block:
            return named_or_default(maps.blocks, tag);
        case DimKind::Linetype:
            return named_or_default(maps.linetypes, tag);
        case DimKind::Angle: {
            const double deg = std::round(tag.f64() * RAD_TO_DEG * 1e9) / 1e9;
            if (!std::isfinite(deg)) return std::nullopt;
            return json::Value(deg);
        }
    }
    return std::nullopt;
}

std::optional<Encoded> encode(DimKind kind, const json::Value& value, const HandleLookups& lookups) {
    switch (kind) {
        case DimKind::Real:
        case DimKind::Angle: {
            if (!value.is_number()) return std::nullopt;
            const double v = value.as_double();
            if (!std::isfinite(v)) return std::nullopt;
            return Encoded{kind == DimKind::Angle ? v * DEG_TO_RAD : v};
        }
        case DimKind::Integer: {
            if (value.type() == json::Value::Type::Int) return Encoded{value.as_int()};
            if (value.type() == json::Value::Type::UInt &&
                value.as_uint() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return Encoded{static_cast<std::int64_t>(value.as_uint())};
            }
            return std::nullopt;
        }
        case DimKind::Flag:
            if (!value.is_bool()) return std::nullopt;
            return Encoded{std::int64_t{value.as_bool() ? 1 : 0}};
        case DimKind::Text:
            if (!value.is_string()) return std::nullopt;
            return Encoded{value.as_string()};
        case DimKind::Colour: {
            const auto c = json::from_value<Color>(value);
            if (!c) return std::nullopt;
            switch (c->kind()) {
                case Color::Kind::ByLayer:
                    return Encoded{std::int64_t{256}};
                case Color::Kind::ByBlock:
                    return Encoded{std::int64_t{0}};
                case Color::Kind::Index:
                    return Encoded{std::int64_t{*c->as_index()}};
                case Color::Kind::True:
                    return Encoded{nearest_index(*c->as_true())};
            }
            return std::nullopt;
        }
        case DimKind::Character: {
            if (!value.is_string()) return std::nullopt;
            const std::string& s = value.as_string();
            if (s.empty()) return Encoded{std::int64_t{'.'}};
            return Encoded{std::int64_t{first_code_point(s)}};
        }
        case DimKind::TextStyle: {
            if (!value.is_string() || !lookups.text_style) return std::nullopt;
            auto h = lookups.text_style(value.as_string());
            if (!h) return std::nullopt;
            return Encoded{HandleText{std::move(*h)}};
        }
        case DimKind::Block: {
            if (!value.is_string()) return std::nullopt;
            if (unicode::trim(value.as_string()).empty()) return Encoded{HandleText{"0"}};
            if (!lookups.block) return std::nullopt;
            auto h = lookups.block(value.as_string());
            if (!h) return std::nullopt;
            return Encoded{HandleText{std::move(*h)}};
        }
        case DimKind::Linetype: {
            if (!value.is_string() || unicode::trim(value.as_string()).empty() || !lookups.linetype) {
                return std::nullopt;
            }
            auto h = lookups.linetype(value.as_string());
            if (!h) return std::nullopt;
            return Encoded{HandleText{std::move(*h)}};
        }
    }
    return std::nullopt;
}

std::optional<json::Value> canonical(std::string_view member, const json::Value& value) {
    const auto name = DimStyle::field_name(member);
    if (!name) return std::nullopt;
    DimStyle style;
    const plinwark_doc::tables::Overrides one{{std::string(*name), value}};
    if (!style.apply_fields(one).empty()) return std::nullopt;
    const json::Value tree = json::to_value(style);
    const json::Value* v = tree.find(*name);
    if (v == nullptr) return std::nullopt;
    return *v;
}

std::map<std::string, json::Value> read_dimvar_list(std::span<const Tag> tags, const NameMaps& maps) {
    std::map<std::string, json::Value> out;
    std::size_t budget = DIMVAR_LIST_BUDGET;
    std::size_t i = 0;
    while (budget > 0 && i < tags.size()) {
        if (tags[i].code != 1070) {
            --budget;
            ++i;
            continue;
        }
        if (budget == 1 || i + 1 >= tags.size()) break;
        const std::int64_t code = tags[i].value.as_i64();
        const Tag& value = tags[i + 1];
        budget -= 2;
        i += 2;
        if (code < std::numeric_limits<std::int32_t>::min() || code > std::numeric_limits<std::int32_t>::max()) {
            continue;
        }
        const auto row = dim_field(static_cast<std::int32_t>(code));
        if (!row) continue;
        const auto decoded = decode(row->kind, value, maps);
        if (!decoded) continue;
        auto canon = canonical(row->member, *decoded);
        if (!canon) continue;
        out.insert_or_assign(std::string(row->member), std::move(*canon));
    }
    return out;
}

void push_pair(std::vector<Tag>& out, std::int32_t code, const Encoded& value) {
    if (const auto* n = std::get_if<std::int64_t>(&value); n != nullptr && !fits_i16(*n)) return;
    out.push_back(int_tag(1070, code));
    std::visit(
        [&out](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, double>) {
                out.push_back(Tag{1040, Value{Value::Real{v}}});
            } else if constexpr (std::is_same_v<V, std::int64_t>) {
                out.push_back(int_tag(1070, v));
            } else if constexpr (std::is_same_v<V, std::string>) {
                out.push_back(str_tag(1000, v));
            } else {
                out.push_back(str_tag(1005, v.text));
            }
        },
        value);
}

std::optional<Tag> dimstyle_group(std::int32_t code, const Encoded& value) {
    return std::visit(
        [code](const auto& v) -> std::optional<Tag> {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, double>) {
                return Tag{code, Value{Value::Real{v}}};
            } else if constexpr (std::is_same_v<V, std::int64_t>) {
                return int_tag(code, v);
            } else if constexpr (std::is_same_v<V, std::string>) {
                if (v.empty()) return std::nullopt;
                return str_tag(code, v);
            } else {
                if (v.text == "0") return std::nullopt;
                return str_tag(code, v.text);
            }
        },
        value);
}

std::vector<Tag> dstyle_xdata(const std::map<std::string, json::Value>& overrides, const HandleLookups& lookups) {
    std::vector<Tag> pairs;
    bool arrow_ends = false;
    for (const auto& [key, value] : overrides) {
        const auto member = DimStyle::field_name(key);
        if (!member) continue;
        const auto row = dim_field_of(*member);
        if (!row) continue;
        const auto canon = canonical(row->member, value);
        if (!canon) continue;
        const auto enc = encode(row->kind, *canon, lookups);
        if (!enc) continue;
        const std::size_t before = pairs.size();
        push_pair(pairs, row->code, *enc);
        if (pairs.size() != before && (row->code == 343 || row->code == 344)) arrow_ends = true;
    }
    // Separate end arrowheads take effect only with DIMSAH on.
    if (arrow_ends) {
        pairs.push_back(int_tag(1070, 173));
        pairs.push_back(int_tag(1070, 1));
    }
    if (pairs.empty()) return {};
    std::vector<Tag> out;
    out.reserve(pairs.size() + 4);
    out.push_back(str_tag(1001, "ACAD"));
    out.push_back(str_tag(1000, "DSTYLE"));
    out.push_back(str_tag(1002, "{"));
    out.insert(out.end(), pairs.begin(), pairs.end());
    out.push_back(str_tag(1002, "}"));
    return out;
}

std::vector<Tag> dimvars_list(const DimStyle& style, const DimStyle& reference, const HandleLookups& lookups) {
    const json::Value mine = json::to_value(style);
    const json::Value theirs = json::to_value(reference);
    std::vector<Tag> pairs;
    for (const auto& row : DIM_VARS) {
        bool listed = false;
        for (const auto code : DIMVARS_CODES) listed = listed || code == row.code;
        if (!listed) continue;
        const json::Value* v = mine.find(row.member);
        const json::Value* r = theirs.find(row.member);
        if (v == nullptr || (r != nullptr && *v == *r)) continue;
        const auto enc = encode(row.kind, *v, lookups);
        if (!enc) continue;
        push_pair(pairs, row.code, *enc);
    }
    if (pairs.empty()) return {};
    std::vector<Tag> out;
    out.reserve(pairs.size() + 3);
    out.push_back(str_tag(1000, "DIMVARS"));
    out.push_back(str_tag(1002, "{"));
    out.insert(out.end(), pairs.begin(), pairs.end());
    out.push_back(str_tag(1002, "}"));
    return out;
}

std::optional<std::pair<std::string, Arrowhead>> arrow_block_name(std::string_view name) {
    const auto trimmed = unicode::trim(name);
    if (trimmed.empty()) return std::nullopt;
    const Arrowhead kind = Arrowhead::parse(trimmed);
    auto bare_view = trimmed;
    while (!bare_view.empty() && bare_view.front() == '_') bare_view.remove_prefix(1);
    const std::string bare = unicode::ascii_lower(bare_view);
    // Every unknown name also parses as closed filled; only its own names
    // really mean it.
    if (kind == Arrowhead::ClosedFilled && bare != "closedfilled" && bare != "filled") return std::nullopt;
    bool own_spelling = trimmed.front() == '_';
    for (const char c : trimmed.substr(1)) {
        const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        own_spelling = own_spelling && alnum;
    }
    std::string block = own_spelling ? std::string(trimmed) : std::string(kind.block_name());
    return std::pair{std::move(block), kind};
}

}  // namespace plinwark_io::dxf_dimvars
