#pragma once
// Helpers shared by the reading and the writing of system variables.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plinwark_doc/header.hpp"
#include "plinwark_geom/vec.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::sysvars::detail {

using plinwark_support::json::Value;
using plinwark_support::unicode::ascii_upper;

// A variable name as the tables hold it: trimmed of white space, ASCII
// letters in upper case.
[[nodiscard]] std::string normalize(std::string_view name);

// A real as JSON: null when not finite.
[[nodiscard]] Value real_json(double v);

// A header value as JSON: an integer, a real (null when not finite), a
// string, or [x, y, z].
[[nodiscard]] Value hval_json(const plinwark_doc::header::HVal& value);

// A text that is, whole, an optional "+" or "-" and decimal digits, within
// the signed 64-bit range.
[[nodiscard]] std::optional<std::int64_t> decimal_i64(std::string_view text);
// A text that is, whole, an optional "+" and decimal digits, within the
// unsigned 64-bit range.
[[nodiscard]] std::optional<std::uint64_t> decimal_u64(std::string_view text);

// Degrees and radians, as the rest of the program converts them.
[[nodiscard]] double to_radians(double degrees);
[[nodiscard]] double to_degrees(double radians);

// An angle in radians brought into [0, 2pi).
[[nodiscard]] double normalize_angle(double radians);

}  // namespace plinwark_engine::sysvars::detail
