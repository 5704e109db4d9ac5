#include "text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "plinwark_support/unicode.hpp"

namespace plinwark_dxf::detail {
namespace {

bool is_ascii_white_space(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

char ascii_lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool eq_lower(std::string_view text, std::string_view lower) noexcept {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (ascii_lower(text[i]) != lower[i]) return false;
    }
    return true;
}

// Accumulates decimal digits into an unsigned 64-bit magnitude; none on
// overflow or when there are no digits or other characters.
std::optional<std::uint64_t> parse_magnitude(std::string_view digits) noexcept {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (!is_digit(c)) return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
        value = value * 10 + d;
    }
    return value;
}

}  // namespace

std::string_view trim_ascii(std::string_view text) noexcept {
    std::size_t begin = 0;
    std::size_t end = text.size();
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    while (begin < end && space(text[begin])) ++begin;
    while (end > begin && space(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string_view trim(std::string_view text) noexcept {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_ascii_white_space(text[begin])) ++begin;
    while (end > begin && is_ascii_white_space(text[end - 1])) --end;
    text = text.substr(begin, end - begin);
    if (!text.empty() &&
        (static_cast<unsigned char>(text.front()) >= 0x80 || static_cast<unsigned char>(text.back()) >= 0x80)) {
        return plinwark_support::unicode::trim(text);
    }
    return text;
}

std::optional<std::int64_t> parse_i64(std::string_view text) noexcept {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const auto magnitude = parse_magnitude(text);
    if (!magnitude) return std::nullopt;
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (*magnitude > max + 1) return std::nullopt;
        if (*magnitude == max + 1) return std::numeric_limits<std::int64_t>::min();
        return -static_cast<std::int64_t>(*magnitude);
    }
    if (*magnitude > max) return std::nullopt;
    return static_cast<std::int64_t>(*magnitude);
}

std::optional<std::int32_t> parse_i32(std::string_view text) noexcept {
    const auto value = parse_i64(text);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*value);
}

std::optional<std::uint32_t> parse_u32(std::string_view text) noexcept {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto value = parse_magnitude(text);
    if (!value || *value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::optional<double> parse_real(std::string_view text) noexcept {
    bool negative = false;
    std::string_view body = text;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (eq_lower(body, "inf") || eq_lower(body, "infinity")) {
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (eq_lower(body, "nan")) return std::numeric_limits<double>::quiet_NaN();

    // Check the whole grammar first, remembering where the parts are, so that
    // nothing the number parser would accept beyond it (hexadecimal, "nan(...)")
    // slips through.
    // The digits of the integer and fraction parts are gathered into one
    // number as they are checked, for the short form below.
    constexpr std::size_t EXACT_DIGITS = 15;
    std::uint64_t digits = 0;
    std::size_t i = 0;
    const std::size_t int_begin = i;
    while (i < body.size() && is_digit(body[i])) {
        if (i < EXACT_DIGITS) digits = digits * 10 + static_cast<unsigned>(body[i] - '0');
        ++i;
    }
    const std::size_t int_end = i;
    std::size_t frac_begin = i;
    std::size_t frac_end = i;
    if (i < body.size() && body[i] == '.') {
        ++i;
        frac_begin = i;
        while (i < body.size() && is_digit(body[i])) {
            if (i - 1 < EXACT_DIGITS) digits = digits * 10 + static_cast<unsigned>(body[i] - '0');
            ++i;
        }
        frac_end = i;
    }
    if (int_end == int_begin && frac_end == frac_begin) return std::nullopt;
    std::int64_t exponent = 0;
    const bool has_exponent = i < body.size() && (body[i] == 'e' || body[i] == 'E');
    if (has_exponent) {
        ++i;
        bool exp_negative = false;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) {
            exp_negative = body[i] == '-';
            ++i;
        }
        const std::size_t exp_begin = i;
        while (i < body.size() && is_digit(body[i])) {
            // Saturate: any exponent this large overflows or underflows anyway.
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (body[i] - '0');
            ++i;
        }
        if (i == exp_begin) return std::nullopt;
        if (exp_negative) exponent = -exponent;
    }
    if (i != body.size()) return std::nullopt;

    // Short decimals without an exponent, the usual form in DXF, take one
    // division: with at most 15 digits the digits and the power of ten are
    // both exact doubles, and the division rounds correctly, so the result
    // is the one the general parse gives.
    const std::size_t int_digits = int_end - int_begin;
    const std::size_t frac_digits = frac_end - frac_begin;
    if (!has_exponent && int_digits + frac_digits <= EXACT_DIGITS) {
        static constexpr std::array<double, EXACT_DIGITS + 1> POWERS{1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double value = static_cast<double>(digits) / POWERS[frac_digits];
        return negative ? -value : value;
    }

    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Out of range means overflow when the magnitude is at least one and
        // underflow otherwise. Find the decimal exponent of the leading
        // significant digit to tell which.
        std::int64_t lead = 0;
        bool found = false;
        for (std::size_t k = int_begin; k < int_end && !found; ++k) {
            if (body[k] != '0') {
                lead = static_cast<std::int64_t>(int_end - k) - 1;
                found = true;
            }
        }
        for (std::size_t k = frac_begin; k < frac_end && !found; ++k) {
            if (body[k] != '0') {
                lead = -static_cast<std::int64_t>(k - frac_begin) - 1;
                found = true;
            }
        }
        value = lead + exponent >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc{} || ptr != body.data() + body.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::int64_t saturating_i64(double value) noexcept {
    if (std::isnan(value)) return 0;
    // 2^63 is exactly representable; everything at or beyond it saturates.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit) return std::numeric_limits<std::int64_t>::max();
    if (value <= -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

}  // namespace plinwark_dxf::detail
