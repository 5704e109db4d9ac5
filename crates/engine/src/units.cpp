#include "plinwark_engine/units.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "plinwark_doc/header.hpp"
#include "plinwark_support/angle.hpp"
#include "plinwark_support/decimal.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::units {

namespace {

using plinwark_support::unicode::ascii_lower;
using plinwark_support::unicode::trim;
using plinwark_support::unicode::trim_start;

constexpr double TWO_PI = 2.0 * std::numbers::pi;
// Degrees per radian, as used when angles are written out.
using plinwark_support::RAD_TO_DEG;

double to_radians(double degrees) { return degrees * plinwark_support::DEG_TO_RAD; }

// Splits text at runs of Unicode white space; the text is already trimmed.
std::vector<std::string_view> split_white(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::string_view rest = trim_start(text);
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end < rest.size() && trim_start(rest.substr(end)).size() == rest.size() - end) ++end;
        pieces.push_back(rest.substr(0, end));
        rest = trim_start(rest.substr(end));
    }
    return pieces;
}

std::string fixed(double v, std::int64_t precision) { return fmt::format("{:.{}f}", v, static_cast<int>(precision)); }

std::int64_t clamp_precision(std::int64_t precision) { return std::clamp<std::int64_t>(precision, 0, 8); }

// Rounds half away from zero to an integer, saturating at the 64-bit range.
// The caller passes a finite, non-negative value.
std::int64_t round_saturating(double v) {
    double r = std::round(v);
    if (r >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(r);
}

// " f/d" reduced by the common divisor, or nothing when f is zero.
std::string fraction_text(std::int64_t f, std::int64_t d) {
    if (f == 0) return {};
    std::int64_t g = std::max<std::int64_t>(std::gcd(f, d), 1);
    return fmt::format(" {}/{}", f / g, d / g);
}

std::string scientific(double value, std::int64_t precision) {
    // fmt writes "1.5500e+01"; the exponent is rewritten without the plus
    // sign and without leading zeros.
    std::string s = fmt::format("{:.{}e}", value, static_cast<int>(precision));
    std::size_t e = s.find('e');
    if (e == std::string::npos) return s;
    std::string mantissa = s.substr(0, e);
    std::string_view exp = std::string_view(s).substr(e + 1);
    bool negative = false;
    if (!exp.empty() && (exp.front() == '+' || exp.front() == '-')) {
        negative = exp.front() == '-';
        exp.remove_prefix(1);
    }
    while (exp.size() > 1 && exp.front() == '0') exp.remove_prefix(1);
    return fmt::format("{}E{}{}", mantissa, negative ? "-" : "", exp);
}

}  // namespace

std::optional<double> parse_number(std::string_view text) { return plinwark_support::parse_decimal_f64(text); }

std::optional<double> parse_mixed(std::string_view piece) {
    std::size_t slash = piece.find('/');
    if (slash == std::string_view::npos) return parse_number(piece);
    auto den = parse_number(trim(piece.substr(slash + 1)));
    if (!den || *den == 0.0) return std::nullopt;
    auto num = parse_number(trim(piece.substr(0, slash)));
    if (!num) return std::nullopt;
    return *num / *den;
}

std::optional<double> parse_distance(std::string_view text) {
    std::string_view t = trim(text);
    if (t.empty()) return std::nullopt;
    if (auto v = parse_number(t)) {
        if (!std::isfinite(*v)) return std::nullopt;
        return v;
    }
    bool negative = false;
    if (t.front() == '-') {
        negative = true;
        t = trim(t.substr(1));
    }

    double feet = 0.0;
    bool has_feet = false;
    std::string_view rest = t;
    if (std::size_t mark = t.find('\''); mark != std::string_view::npos) {
        auto f = parse_number(trim(t.substr(0, mark)));
        if (!f) return std::nullopt;
        feet = *f * 12.0;
        has_feet = true;
        rest = t.substr(mark + 1);
        while (!rest.empty() && rest.front() == '-') rest.remove_prefix(1);
        rest = trim(rest);
    }

    while (!rest.empty() && rest.back() == '"') rest.remove_suffix(1);
    rest = trim(rest);

    double inches = 0.0;
    if (rest.empty()) {
        // A text with neither feet nor inches ("-", an inch mark alone)
        // names no length at all; reading it as zero would turn stray
        // punctuation into a valid answer.
        if (!has_feet) return std::nullopt;
    } else {
        auto pieces = split_white(rest);
        if (pieces.size() == 1) {
            auto m = parse_mixed(pieces[0]);
            if (!m) return std::nullopt;
            inches = *m;
        } else if (pieces.size() == 2) {
            auto whole = parse_number(pieces[0]);
            if (!whole) return std::nullopt;
            auto m = parse_mixed(pieces[1]);
            if (!m) return std::nullopt;
            inches = *whole + *m;
        } else {
            return std::nullopt;
        }
    }

    double total = feet + inches;
    if (!std::isfinite(total)) return std::nullopt;
    return negative ? -total : total;
}

std::string format_distance(std::int64_t units, std::int64_t precision, double value) {
    if (!std::isfinite(value)) return "0";
    const std::int64_t p = clamp_precision(precision);
    if (units == LUNITS_SCIENTIFIC) return scientific(value, p);
    if (units != LUNITS_ENGINEERING && units != LUNITS_ARCHITECTURAL && units != LUNITS_FRACTIONAL) {
        return fixed(value, p);
    }

    const char* sign = value < 0.0 ? "-" : "";
    const double a = std::fabs(value);
    if (units == LUNITS_ENGINEERING) {
        // Round to the shown precision before splitting off the feet, so that
        // 23.999 at two places reads 2'-0.00" rather than 1'-12.00".
        const double scale = std::pow(10.0, static_cast<double>(p));
        const double q = std::round(a * scale);
        if (q < 9.0e15) {
            const double feet = std::floor(q / (12.0 * scale));
            const double inches = (q - feet * 12.0 * scale) / scale;
            return fmt::format("{}{:.0f}'-{}\"", sign, feet, fixed(inches, p));
        }
        const double feet = std::floor(a / 12.0);
        const double inches = a - 12.0 * feet;
        return fmt::format("{}{:.0f}'-{}\"", sign, feet, fixed(inches, p));
    }

    const std::int64_t d = std::int64_t{1} << p;
    const std::int64_t n = round_saturating(a * static_cast<double>(d));
    if (units == LUNITS_ARCHITECTURAL) {
        const std::int64_t feet = n / (12 * d);
        const std::int64_t r = n - feet * 12 * d;
        return fmt::format("{}{}'-{}{}\"", sign, feet, r / d, fraction_text(r % d, d));
    }
    return fmt::format("{}{}{}", sign, n / d, fraction_text(n % d, d));
}

std::optional<double> parse_dms(std::string_view text) {
    std::string_view t = trim(text);
    bool negative = false;
    if (!t.empty() && t.front() == '-') {
        negative = true;
        t = trim(t.substr(1));
    }

    double total = 0.0;
    const std::size_t dpos = t.find('d');
    if (dpos == std::string_view::npos) {
        auto v = parse_number(t);
        if (!v) return std::nullopt;
        total = *v;
    } else {
        auto deg = parse_number(trim(t.substr(0, dpos)));
        if (!deg) return std::nullopt;
        total = *deg;
        std::string_view after = trim(t.substr(dpos + 1));
        if (!after.empty()) {
            const std::size_t apos = after.find('\'');
            std::string_view minutes = trim(after.substr(0, apos));
            std::string_view seconds =
                apos == std::string_view::npos ? std::string_view{} : trim(after.substr(apos + 1));
            if (!minutes.empty()) {
                auto m = parse_number(minutes);
                if (!m) return std::nullopt;
                total += *m / 60.0;
            }
            while (!seconds.empty() && seconds.back() == '"') seconds.remove_suffix(1);
            if (!seconds.empty()) {
                auto s = parse_number(seconds);
                if (!s) return std::nullopt;
                total += *s / 3600.0;
            }
        }
    }
    if (!std::isfinite(total)) return std::nullopt;
    return negative ? -total : total;
}

std::optional<ParsedAngle> parse_units(std::string_view text, std::int64_t units) {
    const std::string t = ascii_lower(trim(text));
    if (t.empty()) return std::nullopt;
    const std::string_view tv = t;

    auto finish = [](double radians, bool absolute) -> std::optional<ParsedAngle> {
        if (!std::isfinite(radians)) return std::nullopt;
        return ParsedAngle{radians, absolute};
    };

    if (tv.back() == 'g') {
        auto g = parse_number(trim(tv.substr(0, tv.size() - 1)));
        if (!g) return std::nullopt;
        return finish(to_radians(*g * 0.9), false);
    }
    if (tv.back() == 'r') {
        auto r = parse_number(trim(tv.substr(0, tv.size() - 1)));
        if (!r) return std::nullopt;
        return finish(*r, false);
    }
    const char first = tv.front();
    const char last = tv.back();
    if ((first == 'n' || first == 's') && (last == 'e' || last == 'w') && tv.size() > 1) {
        if (auto a = parse_dms(trim(tv.substr(1, tv.size() - 2)))) {
            double deg = 0.0;
            if (first == 'n') {
                deg = last == 'e' ? 90.0 - *a : 90.0 + *a;
            } else {
                deg = last == 'e' ? 270.0 + *a : 270.0 - *a;
            }
            return finish(to_radians(deg), true);
        }
    }
    if (auto v = parse_number(tv)) {
        switch (units) {
            case AUNITS_GRADS:
                return finish(to_radians(*v * 0.9), false);
            case AUNITS_RADIANS:
                return finish(*v, false);
            default:
                return finish(to_radians(*v), false);
        }
    }
    auto deg = parse_dms(tv);
    if (!deg) return std::nullopt;
    return finish(to_radians(*deg), false);
}

std::string format_angle(std::int64_t units, std::int64_t precision, double radians) {
    double r = 0.0;
    if (std::isfinite(radians)) {
        r = std::fmod(radians, TWO_PI);
        if (r < 0.0) r += TWO_PI;
        if (r == TWO_PI) r = 0.0;
    }
    const double deg = r * RAD_TO_DEG;
    const std::int64_t p = clamp_precision(precision);

    switch (units) {
        case AUNITS_GRADS:
            return fixed(deg / 0.9, p) + "g";
        case AUNITS_RADIANS:
            return fixed(r, p) + "r";
        case AUNITS_SURVEYOR: {
            // Quadrant letters from "SEWN".
            if (deg <= 90.0) return fmt::format("N {}d E", fixed(90.0 - deg, p));
            if (deg <= 180.0) return fmt::format("N {}d W", fixed(deg - 90.0, p));
            if (deg <= 270.0) return fmt::format("S {}d W", fixed(270.0 - deg, p));
            return fmt::format("S {}d E", fixed(deg - 270.0, p));
        }
        case AUNITS_DMS: {
            const std::int64_t step = p == 0 ? 3600 : (p <= 2 ? 60 : 1);
            std::int64_t k = 1;
            for (std::int64_t i = 4; i < p; ++i) k *= 10;
            const double scaled = deg * static_cast<double>(k) * static_cast<double>(3600 / step);
            std::int64_t t = round_saturating(scaled) * step;
            t %= 1'296'000 * k;
            const std::int64_t whole = t / (3600 * k);
            const std::int64_t minutes = (t / (60 * k)) % 60;
            const double seconds = static_cast<double>(t % (60 * k)) / static_cast<double>(k);
            if (p == 0) return fmt::format("{}d", whole);
            if (p <= 2) return fmt::format("{}d{}'", whole, minutes);
            return fmt::format("{}d{}'{}\"", whole, minutes, fixed(seconds, std::max<std::int64_t>(p - 4, 0)));
        }
        default:
            return fixed(deg, p);
    }
}

AngleSettings AngleSettings::from_header(const plinwark_doc::header::Header& header) {
    AngleSettings s;
    s.units = header.i64("AUNITS", 0);
    s.base = header.f64("ANGBASE", 0.0);
    s.clockwise = header.i64("ANGDIR", 0) != 0;
    return s;
}

std::optional<double> AngleSettings::direction(std::string_view text) const {
    const std::string_view t = trim(text);
    if (t.starts_with("<<<")) {
        auto a = parse_units(t.substr(3), units);
        if (!a) return std::nullopt;
        return a->radians;
    }
    if (t.starts_with("<<")) {
        auto a = parse_units(t.substr(2), AUNITS_DEGREES);
        if (!a) return std::nullopt;
        return a->radians;
    }
    auto a = parse_units(t, units);
    if (!a) return std::nullopt;
    if (a->absolute) return a->radians;
    const double dir = clockwise ? base - a->radians : base + a->radians;
    if (!std::isfinite(dir)) return std::nullopt;
    return dir;
}

}  // namespace plinwark_engine::units
