#include "plinwark_support/json/number.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace plinwark_support::json {

std::size_t format_f64(double v, char* out) {
    if (!std::isfinite(v)) {
        std::memcpy(out, "null", 4);
        return 4;
    }
    char* p = out;
    if (std::signbit(v)) {
        *p++ = '-';
        v = -v;
    }
    if (v == 0.0) {
        std::memcpy(p, "0.0", 3);
        return static_cast<std::size_t>(p - out) + 3;
    }
    // Shortest round-trip digits in the form d[.ddd]e[+-]x.
    char sci[F64_TEXT_MAX];
    const auto res = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
    const char* s = sci;
    const char* e = res.ptr;
    char digits[20];
    std::size_t nd = 0;
    const char* q = s;
    for (; q < e && *q != 'e'; ++q)
        if (*q != '.') digits[nd++] = *q;
    int exp = 0;
    ++q;  // 'e'
    bool neg_exp = false;
    if (*q == '-' || *q == '+') neg_exp = (*q++ == '-');
    for (; q < e; ++q) exp = exp * 10 + (*q - '0');
    if (neg_exp) exp = -exp;

    if (exp >= -5 && exp <= 15) {
        if (exp >= 0) {
            const std::size_t int_digits = static_cast<std::size_t>(exp) + 1;
            for (std::size_t k = 0; k < int_digits; ++k) *p++ = k < nd ? digits[k] : '0';
            *p++ = '.';
            if (nd > int_digits) {
                for (std::size_t k = int_digits; k < nd; ++k) *p++ = digits[k];
            } else {
                *p++ = '0';
            }
        } else {
            *p++ = '0';
            *p++ = '.';
            for (int k = 0; k < -exp - 1; ++k) *p++ = '0';
            for (std::size_t k = 0; k < nd; ++k) *p++ = digits[k];
        }
    } else {
        *p++ = digits[0];
        if (nd > 1) {
            *p++ = '.';
            for (std::size_t k = 1; k < nd; ++k) *p++ = digits[k];
        }
        *p++ = 'e';
        *p++ = exp < 0 ? '-' : '+';
        p = std::to_chars(p, p + 8, exp < 0 ? -exp : exp).ptr;
    }
    return static_cast<std::size_t>(p - out);
}

std::string format_f64(double v) {
    char buf[F64_TEXT_MAX];
    return std::string(buf, format_f64(v, buf));
}

std::size_t format_u64(std::uint64_t v, char* out) {
    return static_cast<std::size_t>(std::to_chars(out, out + 24, v).ptr - out);
}

std::size_t format_i64(std::int64_t v, char* out) {
    return static_cast<std::size_t>(std::to_chars(out, out + 24, v).ptr - out);
}

}  // namespace plinwark_support::json
