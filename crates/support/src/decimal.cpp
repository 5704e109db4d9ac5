#include "plinwark_support/decimal.hpp"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <system_error>

#include "plinwark_support/unicode.hpp"

namespace plinwark_support {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

using unicode::eq_ignore_ascii_case;

}  // namespace

std::optional<double> parse_decimal_f64(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (eq_ignore_ascii_case(s, "inf") || eq_ignore_ascii_case(s, "infinity"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (eq_ignore_ascii_case(s, "nan"))
        return negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();

    // Check the form, and find where the first significant digit stands
    // relative to the point, for results beyond the range of a double.
    std::size_t i = 0;
    std::size_t int_digits = 0;
    std::size_t frac_digits = 0;
    // Decimal position of the first non-zero digit: digits before the point
    // count up from 1, digits after it down from 0.
    std::optional<std::int64_t> lead;
    while (i < s.size() && is_digit(s[i])) {
        if (!lead && s[i] != '0')
            lead = static_cast<std::int64_t>(1);
        else if (lead)
            ++*lead;
        ++int_digits;
        ++i;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        std::int64_t pos = 0;
        while (i < s.size() && is_digit(s[i])) {
            if (!lead && s[i] != '0') lead = pos;
            --pos;
            ++frac_digits;
            ++i;
        }
    }
    if (int_digits + frac_digits == 0) return std::nullopt;
    std::int64_t exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool exp_negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            exp_negative = s[i] == '-';
            ++i;
        }
        if (i == s.size() || !is_digit(s[i])) return std::nullopt;
        while (i < s.size() && is_digit(s[i])) {
            // Saturate far beyond any exponent that matters.
            if (exponent < 1'000'000) exponent = exponent * 10 + (s[i] - '0');
            ++i;
        }
        if (exp_negative) exponent = -exponent;
    }
    if (i != s.size()) return std::nullopt;

    double v = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Too large a magnitude reads as infinity, too small as zero.
        const bool overflow = lead.has_value() && *lead + exponent > 0;
        v = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc{} || end != s.data() + s.size()) {
        return std::nullopt;
    }
    return negative ? -v : v;
}

}  // namespace plinwark_support
