#pragma once
// The text form of numbers in every JSON writer of the program.
//
// Reals are written with the shortest digit string that reads back to the
// same double. With e the decimal exponent of the first digit, values with e
// from -5 to 15 are positional and always keep a fraction ("1.0", "0.00001",
// "1000000000000000.0"); others are scientific with an explicit exponent
// sign and no trailing zeros ("1e+16", "1.5e-7"). Zero is "0.0", negative
// zero "-0.0", and a value that is not finite is "null".

#include <cstddef>
#include <cstdint>
#include <string>

namespace plinwark_support::json {

// Longest text format_f64 can produce, with room to spare.
inline constexpr std::size_t F64_TEXT_MAX = 32;

// Writes the text form of v to out (at least F64_TEXT_MAX bytes) and returns
// its length.
std::size_t format_f64(double v, char* out);
std::string format_f64(double v);

// The ECMAScript form of v, as JSON.stringify writes a number and RFC 8785
// requires: the shortest round-trip digits, positional while the decimal
// exponent of the first digit lies in -6 to 20 (1e-6 is "0.000001", 1e20 is
// "100000000000000000000"), otherwise scientific with a signed exponent
// ("1e-7", "1e+21"); an integral value has no fraction ("1", "2.5"),
// negative zero is "0", and a value that is not finite is "null".
std::size_t format_f64_ecma(double v, char* out);
std::string format_f64_ecma(double v);

std::size_t format_u64(std::uint64_t v, char* out);
std::size_t format_i64(std::int64_t v, char* out);

}  // namespace plinwark_support::json
