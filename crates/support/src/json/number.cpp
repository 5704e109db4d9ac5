#include "plinwark_support/json/number.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace plinwark_support::json {

namespace {

// Where a number's digits are written without an exponent, and whether a
// whole number keeps a ".0".
struct NumberForm {
    int max_fixed_exp;
    int min_fixed_exp;
    bool whole_point_zero;
};

// Writes a finite, positive v at p in its shortest round-trip digits, laid
// out as the form says; returns the end.
char* write_shortest(double v, char* p, NumberForm form) {
    // Shortest round-trip digits d[.ddd]e[+-]x, taken apart into the digit
    // string and the exponent of its first digit.
    char sci[F64_TEXT_MAX];
    const char* e = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific).ptr;
    char digits[24];
    digits[0] = sci[0];
    const char* q = sci + 1;
    std::size_t nd = 1;
    if (*q == '.') {
        ++q;
        while (*q != 'e') digits[nd++] = *q++;
    }
    ++q;  // 'e'
    const bool neg_exp = *q == '-';
    ++q;  // sign
    int exp = 0;
    for (; q < e; ++q) exp = exp * 10 + (*q - '0');
    if (neg_exp) exp = -exp;

    if (exp >= 0 && exp <= form.max_fixed_exp) {
        const auto int_digits = static_cast<std::size_t>(exp) + 1;
        if (nd <= int_digits) {
            std::memcpy(p, digits, nd);
            std::memset(p + nd, '0', int_digits - nd);
            p += int_digits;
            if (form.whole_point_zero) {
                *p++ = '.';
                *p++ = '0';
            }
        } else {
            std::memcpy(p, digits, int_digits);
            p += int_digits;
            *p++ = '.';
            std::memcpy(p, digits + int_digits, nd - int_digits);
            p += nd - int_digits;
        }
    } else if (exp < 0 && exp >= form.min_fixed_exp) {
        const auto zeros = static_cast<std::size_t>(-exp - 1);
        *p++ = '0';
        *p++ = '.';
        std::memset(p, '0', zeros);
        p += zeros;
        std::memcpy(p, digits, nd);
        p += nd;
    } else {
        *p++ = digits[0];
        if (nd > 1) {
            *p++ = '.';
            std::memcpy(p, digits + 1, nd - 1);
            p += nd - 1;
        }
        *p++ = 'e';
        *p++ = exp < 0 ? '-' : '+';
        p = std::to_chars(p, p + 8, exp < 0 ? -exp : exp).ptr;
    }
    return p;
}

}  // namespace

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
    p = write_shortest(v, p, NumberForm{15, -5, true});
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

namespace plinwark_support::json {

std::size_t format_f64_ecma(double v, char* out) {
    if (!std::isfinite(v)) {
        std::memcpy(out, "null", 4);
        return 4;
    }
    if (v == 0.0) {
        *out = '0';
        return 1;
    }
    char* p = out;
    if (v < 0) {
        *p++ = '-';
        v = -v;
    }
    // ECMAScript's Number::toString: fixed from 1e-7 up to below 1e21.
    p = write_shortest(v, p, NumberForm{20, -6, false});
    return static_cast<std::size_t>(p - out);
}

std::string format_f64_ecma(double v) {
    char buf[F64_TEXT_MAX];
    return std::string(buf, format_f64_ecma(v, buf));
}

}  // namespace plinwark_support::json
