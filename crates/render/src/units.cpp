#include "plinwark_render/units.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>

namespace plinwark_render::units {

namespace {

constexpr double DEG_PER_RAD = 57.29577951308232;

int places(std::uint8_t precision) { return std::min<int>(precision, 8); }

// The correctly rounded fixed-point text of the stored double; exact ties go
// to the even digit.
std::string fixed(double value, int p) {
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, p);
    return std::string(buf, res.ptr);
}

// Half away from zero, clamped to +-limit and converted; NaN gives 0.
std::int64_t round_to_int(double v, double limit) {
    if (std::isnan(v)) return 0;
    const double r = std::clamp(std::round(v), -limit, limit);
    return static_cast<std::int64_t>(r);
}

bool only_chars(std::string_view s, std::string_view allowed) {
    return s.find_first_not_of(allowed) == std::string_view::npos;
}

std::string replace_all(std::string s, std::string_view from, std::string_view to) {
    if (from.empty()) return s;
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = s.find(from, pos);
        if (hit == std::string::npos) break;
        out.append(s, pos, hit - pos);
        out.append(to);
        pos = hit + from.size();
    }
    out.append(s, pos, std::string::npos);
    return out;
}

std::string scientific(const LinearFormat& f, double value) {
    const int p = places(f.precision);
    const auto zs = static_cast<std::uint8_t>(f.zero_suppression & 8);
    if (value == 0.0) return format_decimal(f.precision, zs, f.separator, 0.0) + "E+00";
    const double e_real = std::floor(std::log10(std::fabs(value)));
    std::int64_t e =
        static_cast<std::int64_t>(std::clamp(e_real, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                             static_cast<double>(std::numeric_limits<std::int32_t>::max())));
    // Divide in two steps so that the power of ten of a subnormal value does not underflow to zero.
    const std::int64_t half = e / 2;
    double m = value / std::pow(10.0, static_cast<double>(half)) / std::pow(10.0, static_cast<double>(e - half));
    const double scale = std::pow(10.0, p);
    if (std::round(std::fabs(m) * scale) / scale >= 10.0) {
        m /= 10.0;
        e += 1;
    }
    std::string out = format_decimal(f.precision, zs, f.separator, m);
    out += 'E';
    out += e >= 0 ? '+' : '-';
    std::string digits = std::to_string(e < 0 ? -e : e);
    if (digits.size() < 2) digits.insert(0, 1, '0');
    return out + digits;
}

std::string engineering(const LinearFormat& f, double value) {
    const int p = places(f.precision);
    const bool negative = value < 0.0;
    const double scale = std::pow(10.0, p);
    const double r = std::round(std::fabs(value) * scale) / scale;
    const double feet_real = std::floor(r / 12.0 + 1e-12);
    const std::int64_t feet = round_to_int(feet_real, 9e15);
    const double inches = std::max(r - 12.0 * feet_real, 0.0);
    const std::string inch_text =
        format_decimal(f.precision, static_cast<std::uint8_t>(f.zero_suppression & 12), f.separator, inches);
    const bool inches_zero = inches < 0.5 / scale;
    return feet_inches(negative, feet, inch_text, inches_zero, f.zero_suppression);
}

std::string architectural(const LinearFormat& f, double value) {
    const int p = places(f.precision);
    const bool negative = value < 0.0;
    const std::int64_t d = std::int64_t{1} << p;
    const double mag = std::fabs(value) * static_cast<double>(d);
    const std::int64_t n = std::isnan(mag) ? 0 : static_cast<std::int64_t>(std::min(std::round(mag), 9e15));
    const std::int64_t feet = n / (12 * d);
    const double inch_value = static_cast<double>(n - feet * 12 * d) / static_cast<double>(d);
    const Mixed m = mixed(f.precision, f.fraction_format, inch_value);
    return feet_inches(negative, feet, m.text, m.zero, f.zero_suppression);
}

std::string fractional(const LinearFormat& f, double value) {
    const Mixed m = mixed(f.precision, f.fraction_format, std::fabs(value));
    if (value < 0.0 && m.text != "0") return "-" + m.text;
    return m.text;
}

}  // namespace

std::string format_decimal(std::uint8_t precision, std::uint8_t zero_flags, std::string_view separator, double value) {
    if (!std::isfinite(value)) value = 0.0;
    std::string s = fixed(value, places(precision));
    // No negative zero.
    if (!s.empty() && s[0] == '-' && only_chars(s, "-.0")) s.erase(0, 1);
    if ((zero_flags & 8) != 0 && s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        while (!s.empty() && s.back() == '.') s.pop_back();
    }
    if ((zero_flags & 4) != 0 && s.size() >= 2) {
        if (s.starts_with("0.")) {
            s.erase(0, 1);
        } else if (s.size() > 2 && s.starts_with("-0.")) {
            s = "-." + s.substr(3);
        }
    }
    if (s.empty() || s == "-") s = "0";
    if (!separator.empty() && separator != ".") {
        if (separator.size() == 1) {
            std::replace(s.begin(), s.end(), '.', separator[0]);
        } else {
            s = replace_all(std::move(s), ".", separator);
        }
    }
    return s;
}

std::string format_linear(const LinearFormat& format, double value) {
    if (!std::isfinite(value)) value = 0.0;
    if (format.round_off > 0.0 && std::isfinite(format.round_off)) {
        value = std::round(value / format.round_off) * format.round_off;
        if (!std::isfinite(value)) value = 0.0;
    }
    switch (format.unit) {
        case 1:
            return scientific(format, value);
        case 3:
            return engineering(format, value);
        case 4:
            return architectural(format, value);
        case 5:
            return fractional(format, value);
        default:
            return format_decimal(format.precision, format.zero_suppression, format.separator, value);
    }
}

Mixed mixed(std::uint8_t precision, std::uint8_t fraction_format, double value) {
    const std::int64_t d = std::int64_t{1} << places(precision);
    const std::int64_t t = round_to_int(value * static_cast<double>(d), 9e15);
    const std::int64_t whole = t / d;
    const std::int64_t rest = t % d;
    if (rest == 0) return {std::to_string(whole), whole == 0};
    std::int64_t g = std::gcd(rest < 0 ? -rest : rest, d);
    if (g < 2) g = 1;
    const std::string num = std::to_string(rest / g);
    const std::string den = std::to_string(d / g);
    std::string frac;
    switch (fraction_format) {
        case 1:
            frac = "\\S" + num + "#" + den + ";";
            break;
        case 2:
            frac = num + "/" + den;
            break;
        default:
            frac = "\\S" + num + "/" + den + ";";
            break;
    }
    if (whole == 0) return {frac, false};
    if (fraction_format == 2) return {std::to_string(whole) + " " + frac, false};
    return {std::to_string(whole) + frac, false};
}

std::string feet_inches(bool negative, std::int64_t feet, std::string_view inch_text, bool inches_zero,
                        std::uint8_t zero_suppression) {
    const int z = zero_suppression & 3;
    const bool show_feet = !(feet == 0 && (z == 0 || z == 3));
    const bool show_inches = !inches_zero || z == 1 || z == 3 || (z == 0 && feet == 0);
    std::string out;
    if (negative) out += '-';
    if (show_feet) {
        out += std::to_string(feet);
        out += '\'';
    }
    if (show_feet && show_inches) out += '-';
    if (show_inches) {
        out += inch_text;
        out += '"';
    }
    return out;
}

std::string format_angle(std::uint8_t unit, std::uint8_t precision, std::uint8_t zero_flags, double radians) {
    if (!std::isfinite(radians)) radians = 0.0;
    const double degrees = radians * DEG_PER_RAD;
    switch (unit) {
        case 1: {
            const std::int64_t inc = precision == 0 ? 3600 : precision <= 2 ? 60 : 1;
            std::int64_t n = round_to_int(degrees * 3600.0 / static_cast<double>(inc), 9.2e18);
            if (n < 0) n = 0;
            std::int64_t total = 0;
            if (__builtin_mul_overflow(n, inc, &total)) total = std::numeric_limits<std::int64_t>::max();
            const std::int64_t d = total / 3600;
            const std::int64_t m = (total / 60) % 60;
            const std::int64_t s = total % 60;
            std::string out = std::to_string(d) + "\u00b0";
            if (precision >= 1) out += std::to_string(m) + "'";
            if (precision >= 3) out += std::to_string(s) + "\"";
            return out;
        }
        case 2:
            return format_decimal(precision, zero_flags, ".", degrees / 0.9) + "g";
        case 3:
            return format_decimal(precision, zero_flags, ".", radians) + "r";
        default:
            return format_decimal(precision, zero_flags, ".", degrees) + "\u00b0";
    }
}

}  // namespace plinwark_render::units
