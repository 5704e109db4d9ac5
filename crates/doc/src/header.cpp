#include "plinwark_doc/header.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "header_codec.hpp"
#include "plinwark_support/decimal.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_doc::header {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads an optional single sign and one or more decimal digits, nothing
// else, within the signed 64-bit range.
std::optional<std::int64_t> parse_decimal_i64(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    // The magnitude may reach 2^63 for a negative number.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    std::uint64_t v = 0;
    for (const char c : s) {
        if (!is_digit(c)) return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        if (v > (limit - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    if (!negative) return static_cast<std::int64_t>(v);
    if (v == std::uint64_t{1} << 63) return std::numeric_limits<std::int64_t>::min();
    return -static_cast<std::int64_t>(v);
}

// Rounds halves away from zero and saturates to the signed 64-bit range.
std::int64_t round_saturating(double v) {
    const double r = std::round(v);
    // 2^63 is exactly representable; every double below it fits.
    constexpr double two63 = 9223372036854775808.0;
    if (r >= two63) return std::numeric_limits<std::int64_t>::max();
    if (r < -two63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

// A pair of spacings from a Point variable, when `accept` takes both.
template <class Accept>
std::pair<double, double> spacing(const Header& h, std::string_view name, Accept accept) {
    if (const HVal* v = h.get(name)) {
        if (const Vec3* p = v->if_point()) {
            if (std::isfinite(p->x) && std::isfinite(p->y) && accept(p->x) && accept(p->y)) return {p->x, p->y};
        }
    }
    return {0.5, 0.5};
}

}  // namespace

std::optional<std::int64_t> HVal::as_i64() const {
    switch (kind()) {
        case Kind::Int:
            return *if_int();
        case Kind::Real: {
            const double r = *if_real();
            if (!std::isfinite(r)) return std::nullopt;
            return round_saturating(r);
        }
        case Kind::Str:
            return parse_decimal_i64(plinwark_support::unicode::trim(*if_str()));
        case Kind::Point:
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> HVal::as_f64() const {
    switch (kind()) {
        case Kind::Int:
            return static_cast<double>(*if_int());
        case Kind::Real:
            return *if_real();
        case Kind::Str:
            return plinwark_support::parse_decimal_f64(plinwark_support::unicode::trim(*if_str()));
        case Kind::Point:
            return std::nullopt;
    }
    return std::nullopt;
}

std::string normalize_name(std::string_view name) {
    std::size_t start = 0;
    while (start < name.size() && name[start] == '$') ++start;
    return plinwark_support::unicode::ascii_upper(name.substr(start));
}

const HVal* Header::get(std::string_view name) const {
    const auto it = vars.find(normalize_name(name));
    return it == vars.end() ? nullptr : &it->second;
}

void Header::set(std::string_view name, HVal value) { vars.insert_or_assign(normalize_name(name), std::move(value)); }

std::string Header::str(std::string_view name, std::string_view fallback) const {
    if (const HVal* v = get(name))
        if (const std::string* s = v->if_str()) return *s;
    return std::string(fallback);
}

std::int64_t Header::i64(std::string_view name, std::int64_t fallback) const {
    if (const HVal* v = get(name))
        if (const auto i = v->as_i64()) return *i;
    return fallback;
}

double Header::f64(std::string_view name, double fallback) const {
    const HVal* v = get(name);
    if (v == nullptr) return fallback;
    const auto f = v->as_f64();
    if (!f || !std::isfinite(*f)) return fallback;
    return *f;
}

std::pair<double, double> Header::grid_unit() const {
    return spacing(*this, "GRIDUNIT", [](double c) { return c >= 0.0; });
}

std::pair<double, double> Header::snap_unit() const {
    return spacing(*this, "SNAPUNIT", [](double c) { return c > 0.0; });
}

Header Header::common() {
    Header h;
    h.set_str("ACADVER", "AC1032");
    h.set_str("CLAYER", "0");
    h.set("CECOLOR", HVal::integer(256));
    h.set_str("CELTYPE", "ByLayer");
    h.set("CELWEIGHT", HVal::integer(-1));
    h.set("CELTSCALE", HVal::real(1.0));
    h.set("LTSCALE", HVal::real(1.0));
    h.set("PSLTSCALE", HVal::integer(1));
    h.set_str("TEXTSTYLE", "Standard");
    h.set_str("DIMSTYLE", "Standard");
    h.set_str("CMLEADERSTYLE", "Standard");
    h.set_str("CTABLESTYLE", "Standard");
    h.set("LUNITS", HVal::integer(2));
    h.set("LUPREC", HVal::integer(4));
    h.set("AUNITS", HVal::integer(0));
    h.set("AUPREC", HVal::integer(0));
    h.set("ANGBASE", HVal::real(0.0));
    h.set("ANGDIR", HVal::integer(0));
    h.set("PDMODE", HVal::integer(0));
    h.set("PDSIZE", HVal::real(0.0));
    h.set("FILLMODE", HVal::integer(1));
    h.set("MIRRTEXT", HVal::integer(0));
    h.set("ATTMODE", HVal::integer(1));
    h.set("THICKNESS", HVal::real(0.0));
    h.set("ELEVATION", HVal::real(0.0));
    h.set("LWDISPLAY", HVal::integer(0));
    h.set("INSBASE", HVal::point(Vec3{0.0, 0.0, 0.0}));
    h.set("SNAPBASE", HVal::point(Vec3{0.0, 0.0, 0.0}));
    h.set("SNAPANG", HVal::real(0.0));
    h.set("SNAPUNIT", HVal::point(Vec3{0.5, 0.5, 0.0}));
    h.set("GRIDUNIT", HVal::point(Vec3{0.5, 0.5, 0.0}));
    h.set_str("CANNOSCALE", "1:1");
    h.set("ANNOALLVISIBLE", HVal::integer(1));
    return h;
}

Header Header::metric() {
    Header h = common();
    h.set("MEASUREMENT", HVal::integer(1));
    h.set("INSUNITS", HVal::integer(4));
    h.set("TEXTSIZE", HVal::real(2.5));
    h.set("DIMSCALE", HVal::real(1.0));
    h.set("FILLETRAD", HVal::real(0.0));
    h.set("LIMMIN", HVal::point(Vec3{0.0, 0.0, 0.0}));
    h.set("LIMMAX", HVal::point(Vec3{420.0, 297.0, 0.0}));
    return h;
}

Header Header::imperial() {
    Header h = common();
    h.set("MEASUREMENT", HVal::integer(0));
    h.set("INSUNITS", HVal::integer(1));
    h.set("TEXTSIZE", HVal::real(0.2));
    h.set("DIMSCALE", HVal::real(1.0));
    h.set("FILLETRAD", HVal::real(0.0));
    h.set("CHAMFERA", HVal::real(0.0));
    h.set("CHAMFERB", HVal::real(0.0));
    h.set("LIMMIN", HVal::point(Vec3{0.0, 0.0, 0.0}));
    h.set("LIMMAX", HVal::point(Vec3{12.0, 9.0, 0.0}));
    return h;
}

plinwark_support::json::Value to_json_value(const HVal& value) { return plinwark_support::json::to_value(value); }

}  // namespace plinwark_doc::header
