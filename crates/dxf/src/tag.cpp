#include "plinwark_dxf/tag.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "plinwark_dxf/error.hpp"
#include "plinwark_dxf/version.hpp"
#include "plinwark_support/unicode.hpp"
#include "text.hpp"

namespace plinwark_dxf {

Kind kind_of(std::int32_t code) noexcept {
    // Compared as unsigned, so negative codes fall in no range.
    const auto c = static_cast<std::uint32_t>(code);
    if (c <= 9) return Kind::Text;
    if (c <= 59) return Kind::Real;
    if (c <= 79) return Kind::Int16;
    if (c <= 89) return Kind::Text;
    if (c <= 99) return Kind::Int32;
    if (c <= 109) return Kind::Text;
    if (c <= 149) return Kind::Real;
    if (c <= 159) return Kind::Text;
    if (c <= 169) return Kind::Int64;
    if (c <= 179) return Kind::Int16;
    if (c <= 209) return Kind::Text;
    if (c <= 239) return Kind::Real;
    if (c <= 269) return Kind::Text;
    if (c <= 289) return Kind::Int16;
    if (c <= 299) return Kind::Bool;
    if (c <= 309) return Kind::Text;
    if (c <= 319) return Kind::Binary;
    if (c <= 369) return Kind::Text;
    if (c <= 389) return Kind::Int16;
    if (c <= 399) return Kind::Text;
    if (c <= 409) return Kind::Int16;
    if (c <= 419) return Kind::Text;
    if (c <= 429) return Kind::Int32;
    if (c <= 439) return Kind::Text;
    if (c <= 459) return Kind::Int32;
    if (c <= 469) return Kind::Real;
    if (c <= 999) return Kind::Text;  // 470-481 and 999 text, 482-998 unknown
    if (c <= 1003) return Kind::Text;
    if (c == 1004) return Kind::Binary;
    if (c <= 1009) return Kind::Text;
    if (c <= 1059) return Kind::Real;
    if (c <= 1070) return Kind::Int16;
    if (c == 1071) return Kind::Int32;
    return Kind::Text;
}

std::string Value::as_str() const {
    struct Visitor {
        std::string operator()(const Str& v) const { return v.text; }
        std::string operator()(const Real& v) const { return format_real(v.value); }
        std::string operator()(const Int& v) const { return fmt::format_int(v.value).str(); }
        std::string operator()(const Bool& v) const { return v.value ? "1" : "0"; }
        std::string operator()(const Binary& v) const { return v.hex; }
    };
    return std::visit(Visitor{}, data);
}

std::int64_t Value::as_i64() const noexcept {
    struct Visitor {
        std::int64_t operator()(const Str& v) const noexcept {
            const auto text = detail::trim(v.text);
            if (const auto i = detail::parse_i64(text)) return *i;
            if (const auto r = detail::parse_real(text)) return detail::saturating_i64(*r);
            return 0;
        }
        std::int64_t operator()(const Real& v) const noexcept {
            if (!std::isfinite(v.value)) return 0;
            return detail::saturating_i64(v.value);
        }
        std::int64_t operator()(const Int& v) const noexcept { return v.value; }
        std::int64_t operator()(const Bool& v) const noexcept { return v.value ? 1 : 0; }
        std::int64_t operator()(const Binary&) const noexcept { return 0; }
    };
    return std::visit(Visitor{}, data);
}

double Tag::f64() const noexcept {
    struct Visitor {
        double operator()(const Value::Str& v) const noexcept {
            const auto r = detail::parse_real(detail::trim(v.text));
            return r && std::isfinite(*r) ? *r : 0.0;
        }
        double operator()(const Value::Real& v) const noexcept { return std::isfinite(v.value) ? v.value : 0.0; }
        double operator()(const Value::Int& v) const noexcept { return static_cast<double>(v.value); }
        double operator()(const Value::Bool& v) const noexcept { return v.value ? 1.0 : 0.0; }
        double operator()(const Value::Binary&) const noexcept { return 0.0; }
    };
    return std::visit(Visitor{}, value.data);
}

std::string format_real(double value) {
    if (!std::isfinite(value)) return "0.0";

    // The shortest round-trip digits come from the scientific form; they are
    // then laid out positionally.
    std::array<char, 64> buf{};
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
    const std::string_view sci(buf.data(), static_cast<std::size_t>(result.ptr - buf.data()));

    const bool negative = sci.front() == '-';
    const std::size_t e_pos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(negative ? 1 : 0, e_pos - (negative ? 1 : 0))) {
        if (c != '.') digits.push_back(c);
    }
    const int exponent = std::atoi(std::string(sci.substr(e_pos + 1)).c_str());

    // Number of digits before the decimal point.
    const long point = static_cast<long>(exponent) + 1;
    const auto n = static_cast<long>(digits.size());
    std::string out;
    out.reserve(digits.size() + static_cast<std::size_t>(std::labs(point)) + 4);
    if (negative) out.push_back('-');
    if (point <= 0) {
        out.append("0.");
        out.append(static_cast<std::size_t>(-point), '0');
        out.append(digits);
    } else if (point >= n) {
        out.append(digits);
        out.append(static_cast<std::size_t>(point - n), '0');
        out.append(".0");
    } else {
        out.append(digits, 0, static_cast<std::size_t>(point));
        out.push_back('.');
        out.append(digits, static_cast<std::size_t>(point));
    }
    return out;
}

namespace {

// The owning copy of views.
std::vector<Section> owned(const std::vector<SectionView>& views) {
    std::vector<Section> out;
    out.reserve(views.size());
    for (const SectionView& v : views) out.push_back(Section{v.name, std::vector<Tag>(v.tags.begin(), v.tags.end())});
    return out;
}

bool is_marker(const Tag& tag, std::string_view text) {
    if (tag.code != 0) return false;
    // Text values are compared in place; other variants go through their text.
    if (const auto* s = tag.value.get_if<Value::Str>()) return s->text == text;
    return tag.str() == text;
}

}  // namespace

std::vector<SectionView> views(std::span<const Section> sections) {
    std::vector<SectionView> out;
    out.reserve(sections.size());
    for (const Section& s : sections) out.emplace_back(s);
    return out;
}

std::vector<SectionView> record_views(std::span<const Tag> tags) {
    const auto starts =
        static_cast<std::size_t>(std::count_if(tags.begin(), tags.end(), [](const Tag& tag) { return tag.code == 0; }));
    std::vector<SectionView> out;
    out.reserve(starts);
    std::size_t i = 0;
    while (i < tags.size() && tags[i].code != 0) ++i;
    while (i < tags.size()) {
        const std::size_t begin = i + 1;
        std::size_t end = begin;
        while (end < tags.size() && tags[end].code != 0) ++end;
        // Record names are text; the copy of a short name stays in place.
        const auto* text = tags[i].value.get_if<Value::Str>();
        out.emplace_back(text != nullptr ? text->text : tags[i].str(), tags.subspan(begin, end - begin));
        i = end;
    }
    return out;
}

std::vector<Section> records(std::span<const Tag> tags) { return owned(record_views(tags)); }

std::vector<SectionView> section_views(std::span<const Tag> tags) {
    std::vector<SectionView> out;
    std::size_t i = 0;
    while (i < tags.size()) {
        if (!is_marker(tags[i], "SECTION")) {
            ++i;
            continue;
        }
        std::string name;
        if (i + 1 < tags.size() && tags[i + 1].code == 2) name = tags[i + 1].str();
        const std::size_t begin = std::min(i + 2, tags.size());
        std::size_t end = begin;
        while (end < tags.size() && !is_marker(tags[end], "ENDSEC")) ++end;
        out.emplace_back(std::move(name), tags.subspan(begin, end - begin));
        i = end + 1;
    }
    return out;
}

std::vector<Section> sections(std::span<const Tag> tags) { return owned(section_views(tags)); }

std::string DxfError::message() const {
    struct Visitor {
        std::string operator()(const NotDxf&) const { return "not a DXF file"; }
        std::string operator()(const BadGroupCode& e) const {
            return fmt::format("line {}: bad group code `{}`", e.line, e.code);
        }
        std::string operator()(const UnexpectedEof&) const { return "unexpected end of file"; }
        std::string operator()(const TooLarge& e) const {
            return fmt::format("drawing too large: {} DXF group codes, more than the {} TARKO Brenk reads", e.count,
                               e.limit);
        }
    };
    return std::visit(Visitor{}, kind);
}

namespace {

struct VersionName {
    Version::Id id;
    std::string_view year;
    std::string_view code;
};

constexpr std::array<VersionName, 6> VERSIONS{{
    {Version::R2000, "2000", "AC1015"},
    {Version::R2004, "2004", "AC1018"},
    {Version::R2007, "2007", "AC1021"},
    {Version::R2010, "2010", "AC1024"},
    {Version::R2013, "2013", "AC1027"},
    {Version::R2018, "2018", "AC1032"},
}};

std::optional<Version> by_code(std::string_view text) {
    for (const auto& v : VERSIONS) {
        if (plinwark_support::unicode::eq_ignore_ascii_case(text, v.code)) return Version(v.id);
    }
    return std::nullopt;
}

}  // namespace

std::string_view Version::year() const noexcept { return VERSIONS[id_].year; }

std::string_view Version::code() const noexcept { return VERSIONS[id_].code; }

std::optional<Version> Version::parse(std::string_view text) {
    text = detail::trim(text);
    if (text.size() == 6) {
        if (auto v = by_code(text)) return v;
    }
    std::string_view year = text;
    if (!year.empty() && (year.front() == 'R' || year.front() == 'r')) year.remove_prefix(1);
    if (year.size() == 4) {
        for (const auto& v : VERSIONS) {
            if (year == v.year) return Version(v.id);
        }
    }
    return std::nullopt;
}

std::optional<Version> Version::for_acadver(std::string_view acadver) {
    const auto text = detail::trim(acadver);
    if (text.size() == 6) {
        if (auto v = by_code(text)) return v;
    }
    if (text.size() < 3 || !plinwark_support::unicode::eq_ignore_ascii_case(text.substr(0, 2), "AC")) {
        return std::nullopt;
    }
    const auto digits = text.substr(2);
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    const auto number = detail::parse_u32(digits);
    if (!number) return std::nullopt;
    if (*number <= 1017) return R2000;
    if (*number <= 1020) return R2004;
    if (*number <= 1023) return R2007;
    if (*number <= 1026) return R2010;
    if (*number <= 1031) return R2013;
    return R2018;
}

}  // namespace plinwark_dxf
