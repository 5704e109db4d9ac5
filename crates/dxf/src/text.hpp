#pragma once
// Number and white-space helpers shared by the tag layer's modules.

#include <cstdint>
#include <optional>
#include <string_view>

namespace plinwark_dxf::detail {

// Removes Unicode White_Space characters from both ends. ASCII blanks are
// handled inline; the Unicode tables are consulted only when an end is not
// ASCII.
[[nodiscard]] std::string_view trim(std::string_view text) noexcept;

// Removes ASCII white space (blank, tab, line feed, carriage return, form
// feed) from both ends.
[[nodiscard]] std::string_view trim_ascii(std::string_view text) noexcept;

// An optional "+" or "-" followed by one or more ASCII digits and nothing
// else; none on any other text or on overflow.
[[nodiscard]] std::optional<std::int64_t> parse_i64(std::string_view text) noexcept;
[[nodiscard]] std::optional<std::int32_t> parse_i32(std::string_view text) noexcept;

// One or more ASCII digits with an optional leading "+"; none on overflow.
[[nodiscard]] std::optional<std::uint32_t> parse_u32(std::string_view text) noexcept;

// A real number: an optional sign, then "inf", "infinity" or "nan" in any
// letter case, or digits with an optional point and an optional exponent.
// Numbers too large for a real give an infinity, numbers too small zero.
// None when the text has any other form.
[[nodiscard]] std::optional<double> parse_real(std::string_view text) noexcept;

// A real truncated toward zero and saturated at the 64-bit limits; NaN gives 0.
[[nodiscard]] std::int64_t saturating_i64(double value) noexcept;

}  // namespace plinwark_dxf::detail
