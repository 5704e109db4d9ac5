#pragma once
// Lengths and angles as the text a dimension shows: five linear unit kinds,
// four angular ones, precision, zero suppression, round-off, decimal
// separator and stacked fractions. Every function is pure.

#include <cstdint>
#include <string>
#include <string_view>

namespace plinwark_render::units {

// The settings of one linear format, built from a dimension style.
struct LinearFormat {
    // Empty or "." leaves the point; anything else replaces every ".".
    std::string separator;
    // Round-off increment in drawing units; used when > 0 and finite.
    double round_off = 0.0;
    // 1 scientific, 2 decimal, 3 engineering, 4 architectural, 5 fractional;
    // any other value formats as decimal.
    std::uint8_t unit = 2;
    // Places after the point, or the power of two of the smallest fraction
    // denominator; values above 8 act as 8.
    std::uint8_t precision = 4;
    // Bits: (value & 3) zero feet / zero inches, 4 leading zero, 8 trailing zeros.
    std::uint8_t zero_suppression = 0;
    // 0 horizontal stack, 1 diagonal stack, 2 not stacked; others act as 0.
    std::uint8_t fraction_format = 0;
};

// A whole part and a reduced binary fraction; `zero` when the value rounds to nothing.
struct Mixed {
    std::string text;
    bool zero = false;
};

// One number in fixed notation; reads only the zero flags 4 and 8.
[[nodiscard]] std::string format_decimal(std::uint8_t precision, std::uint8_t zero_flags, std::string_view separator,
                                         double value);

// One length in the format's unit kind.
[[nodiscard]] std::string format_linear(const LinearFormat& format, double value);

// A value that is not negative as a whole number and a stacked fraction.
[[nodiscard]] Mixed mixed(std::uint8_t precision, std::uint8_t fraction_format, double value);

// Joins feet and an already formatted inch text.
[[nodiscard]] std::string feet_inches(bool negative, std::int64_t feet, std::string_view inch_text, bool inches_zero,
                                      std::uint8_t zero_suppression);

// An angle in radians. unit: 0 decimal degrees, 1 degrees/minutes/seconds,
// 2 grads, 3 radians, others decimal degrees. Only the zero flags 4 and 8 are read.
[[nodiscard]] std::string format_angle(std::uint8_t unit, std::uint8_t precision, std::uint8_t zero_flags,
                                       double radians);

}  // namespace plinwark_render::units
