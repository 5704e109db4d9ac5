#pragma once
// Reading decimal numbers written as text.

#include <optional>
#include <string_view>

namespace plinwark_support {

// Reads a decimal floating-point number: an optional sign, then digits with
// an optional point (at least one digit on either side) and an optional
// exponent, or one of the words inf, infinity and nan in any letter case.
// The whole text must be the number. A magnitude too large for a double
// reads as an infinity, one too small as zero.
[[nodiscard]] std::optional<double> parse_decimal_f64(std::string_view s);

}  // namespace plinwark_support
