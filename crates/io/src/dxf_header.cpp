#include "dxf_header.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>

#include "plinwark_doc/entity/common.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_io::dxf_header {

namespace {

using plinwark_doc::entity::Handle;
using plinwark_doc::header::Header;
using plinwark_doc::header::HVal;
using plinwark_dxf::Value;
using plinwark_geom::Vec3;

// SNAPUNIT and GRIDUNIT: x from the first group 10, y from the first group
// 20, wherever they stand among the value tags.
std::optional<HVal> read_unit(std::span<const Tag> values, bool allow_zero) {
    const Tag* x = nullptr;
    const Tag* y = nullptr;
    for (const Tag& t : values) {
        if (t.code == 10 && x == nullptr) x = &t;
        if (t.code == 20 && y == nullptr) y = &t;
    }
    if (x == nullptr || y == nullptr) return std::nullopt;
    const double vx = x->f64();
    const double vy = y->f64();
    const bool ok = allow_zero ? (vx >= 0.0 && vy >= 0.0) : (vx > 0.0 && vy > 0.0);
    if (!ok) return std::nullopt;
    return HVal::point(Vec3{vx, vy, 0.0});
}

// A character code as a one-character text, or none for a code that is no
// Unicode scalar value or is a control character.
std::optional<HVal> separator_text(std::int64_t code) {
    if (code < 32 || code > 0x10FFFF) return std::nullopt;
    if (code >= 127 && code <= 159) return std::nullopt;
    if (code >= 0xD800 && code <= 0xDFFF) return std::nullopt;
    std::string text;
    plinwark_support::unicode::append_utf8(text, static_cast<char32_t>(code));
    return HVal::str(std::move(text));
}

// Radians to degrees, rounded to nine decimals (halves away from zero).
double jog_degrees(double radians) {
    const double degrees = radians * 180.0 / std::numbers::pi;
    return std::round(degrees * 1e9) / 1e9;
}

std::optional<HVal> read_single(std::string_view name, const Tag& tag) {
    const Value& v = tag.value;
    if (v.is<Value::Real>()) {
        if (name == "DIMJOGANG") return HVal::real(jog_degrees(tag.f64()));
        return HVal::real(tag.f64());
    }
    if (v.is<Value::Int>() || v.is<Value::Bool>()) {
        const std::int64_t i = v.as_i64();
        if (name == "DIMDSEP") return separator_text(i);
        return HVal::integer(i);
    }
    // Text and binary chunks alike: the text as written.
    return HVal::str(tag.str());
}

std::optional<HVal> read_value(std::string_view name, std::span<const Tag> values) {
    if (name == "SNAPUNIT") return read_unit(values, false);
    if (name == "GRIDUNIT") return read_unit(values, true);
    switch (values.size()) {
        case 1:
            return read_single(name, values[0]);
        case 2:
            if (values[0].code != 10) return std::nullopt;
            return HVal::point(Vec3{values[0].f64(), values[1].f64(), 0.0});
        case 3:
            if (values[0].code != 10) return std::nullopt;
            return HVal::point(Vec3{values[0].f64(), values[1].f64(), values[2].f64()});
        default:
            return std::nullopt;
    }
}

}  // namespace

void read_header(std::span<const Tag> tags, Header& header) {
    std::size_t i = 0;
    while (i < tags.size() && tags[i].code != 9) ++i;
    while (i < tags.size()) {
        const std::string name = plinwark_doc::header::normalize_name(tags[i].str());
        std::size_t end = i + 1;
        while (end < tags.size() && tags[end].code != 9) ++end;
        if (auto value = read_value(name, tags.subspan(i + 1, end - i - 1))) {
            header.set(name, std::move(*value));
        }
        i = end;
    }
}

bool has_seed_record(std::span<const SectionView> sections) {
    for (const SectionView& s : sections) {
        if (s.name != "OBJECTS") continue;
        for (const Tag& t : s.tags) {
            if (t.code == 3 && t.str() == SEED_RECORD) return true;
        }
    }
    return false;
}

std::uint64_t raise_past_handles(std::span<const SectionView> sections, std::uint64_t seed) {
    constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
    for (const SectionView& s : sections) {
        for (const Tag& t : s.tags) {
            if (t.code != 5 && t.code != 105) continue;
            // Text is read in place; other values go through their text.
            const auto* text = t.value.get_if<plinwark_dxf::Value::Str>();
            const auto h = text != nullptr ? Handle::parse_hex(plinwark_support::unicode::trim(text->text))
                                           : Handle::parse_hex(plinwark_support::unicode::trim(t.str()));
            if (!h || h->value < seed) continue;
            seed = h->value == MAX ? MAX : h->value + 1;
        }
    }
    return seed;
}

std::optional<std::uint64_t> seed_record_value(std::string_view text) {
    const auto h = Handle::parse_hex(plinwark_support::unicode::trim(text));
    if (!h) return std::nullopt;
    return h->value;
}

std::uint64_t settle_seed(std::uint64_t seed, std::optional<std::uint64_t> record, const Header& header) {
    std::optional<std::uint64_t> candidate = record;
    if (!candidate) {
        if (const HVal* v = header.get("HANDSEED")) {
            if (const std::string* text = v->if_str()) {
                if (const auto h = Handle::parse_hex(*text)) candidate = h->value;
            }
        }
    }
    if (candidate && *candidate > seed) return *candidate;
    return seed;
}

bool prepare_seed(std::span<const SectionView> sections, plinwark_doc::Drawing& drawing) {
    const bool has_record = has_seed_record(sections);
    if (!has_record) drawing.handseed = raise_past_handles(sections, drawing.handseed);
    return has_record;
}

}  // namespace plinwark_io::dxf_header
