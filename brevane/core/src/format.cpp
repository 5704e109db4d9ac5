#include "brevane_core/format.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace brevane_core::format {

namespace {

// Digits and decimal exponent of the shortest round-trip form:
// value = 0.d1d2... × 10^exp10 style, returned as digits and the position
// of the decimal point relative to the first digit.
struct Shortest {
    bool negative = false;
    std::string digits;  // no leading zeros (except "0")
    int point = 0;       // decimal point after this many digits
};

Shortest shortest(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string s(buf, r.ptr);
    Shortest out;
    std::size_t i = 0;
    if (s[i] == '-') {
        out.negative = true;
        ++i;
    }
    const auto e = s.find('e');
    for (std::size_t k = i; k < e; ++k)
        if (s[k] != '.') out.digits += s[k];
    const int exp = std::atoi(s.c_str() + e + 1);
    out.point = exp + 1;
    while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
    return out;
}

std::string plain(const Shortest& s) {
    std::string r = s.negative ? "-" : "";
    const int n = static_cast<int>(s.digits.size());
    if (s.digits == "0") return r + "0";
    if (s.point <= 0) {
        r += "0.";
        r.append(static_cast<std::size_t>(-s.point), '0');
        r += s.digits;
    } else if (s.point >= n) {
        r += s.digits;
        r.append(static_cast<std::size_t>(s.point - n), '0');
    } else {
        r += s.digits.substr(0, static_cast<std::size_t>(s.point));
        r += '.';
        r += s.digits.substr(static_cast<std::size_t>(s.point));
    }
    return r;
}

std::string special(double v) {
    if (std::isnan(v)) return "NaN";
    return v > 0 ? "inf" : "-inf";
}

}  // namespace

std::string display_f64(double v) {
    if (!std::isfinite(v)) return special(v);
    return plain(shortest(v));
}

std::string debug_f64(double v) {
    if (!std::isfinite(v)) return special(v);
    const double a = std::abs(v);
    const Shortest s = shortest(v);
    if (a != 0.0 && (a >= 1e16 || a < 1e-4)) {
        std::string r = s.negative ? "-" : "";
        r += s.digits.substr(0, 1);
        if (s.digits.size() > 1) r += "." + s.digits.substr(1);
        return r + "e" + std::to_string(s.point - 1);
    }
    std::string r = plain(s);
    if (r.find('.') == std::string::npos) r += ".0";
    return r;
}

}  // namespace brevane_core::format
