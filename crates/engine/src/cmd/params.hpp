#pragma once
// Readers of the JSON parameters that every command's run function takes.
//
// Parameters are one JSON value, normally an object. A key is looked up only
// when the value is an object; for any other value every key counts as
// absent. Numbers are read as doubles whatever their stored form. The
// required readers name the key in back quotes in the invalid-parameters
// error of the command; the optional readers fall back silently. None of
// these helpers changes the session or the drawing.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_geom/vec.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine {
class Session;
}

namespace plinwark_engine::cmd {

using plinwark_doc::Handle;
using plinwark_geom::Vec2;
using plinwark_support::json::Value;

// A point written as a typed point text ("3,4", "@3,4" relative to the
// origin, "5<30" in decimal degrees counter-clockwise from +X), an array
// whose first two elements are numbers (further elements are ignored) or an
// object with numbers `x` and `y` (other members ignored). None for anything
// else and for a coordinate that is not finite.
[[nodiscard]] std::optional<Vec2> point_value(const Value& value);

// point_value of the key's value; none when the key is absent.
[[nodiscard]] std::optional<Vec2> point_param(const Value& params, std::string_view key);

// The key's point, or the command's invalid-parameters error
// "`key` ([x, y]) is required".
[[nodiscard]] std::expected<Vec2, EngineError> point_req(std::string_view command, const Value& params,
                                                         std::string_view key);

// The key's points: only when the value is an array and every element is a
// point.
[[nodiscard]] std::optional<std::vector<Vec2>> points_param(const Value& params, std::string_view key);

// The key's finite number, or the command's invalid-parameters error
// "`key` (number) is required".
[[nodiscard]] std::expected<double, EngineError> f64_req(std::string_view command, const Value& params,
                                                         std::string_view key);

// The key's number when present and finite, else the fallback.
[[nodiscard]] double f64_or(const Value& params, std::string_view key, double fallback);

// The key's boolean when present and a boolean, else the fallback.
[[nodiscard]] bool bool_or(const Value& params, std::string_view key, bool fallback);

// The key's text when present and a string (a view into `params`), else none.
[[nodiscard]] std::optional<std::string_view> str_param(const Value& params, std::string_view key);

// An optional size: none for an absent key, a null value or parameters that
// are not an object; the number when finite and above 0 (or exactly 0 when
// `zero_allowed`); otherwise the command's invalid-parameters error
// "`key` must be positive" ("zero or positive" when zero is allowed).
[[nodiscard]] std::expected<std::optional<double>, EngineError> size_param(std::string_view command,
                                                                           const Value& params, std::string_view key,
                                                                           bool zero_allowed);

// The objects a command acts on: the array `handles`, else the single
// `handle`, else the active drawing's current selection (possibly empty).
// A handle is hexadecimal text or a JSON unsigned integer; negative and
// floating-point numbers are not handles. Errors are plain messages naming
// the key and quoting the offending value's compact JSON text. Handles are
// not checked against the drawing.
[[nodiscard]] std::expected<std::vector<Handle>, EngineError> targets(const Session& session, const Value& params);

// The points without near repeats: a point is kept only when it lies
// farther than 1e-12 from the last point kept; the first is always kept.
[[nodiscard]] std::vector<Vec2> distinct_points(std::span<const Vec2> points);

// The command's invalid-parameters error with the detail text.
[[nodiscard]] EngineError bad(std::string_view command, std::string detail);
[[nodiscard]] EngineError bad(std::string_view command, std::string_view detail);
[[nodiscard]] EngineError bad(std::string_view command, const char* detail);

}  // namespace plinwark_engine::cmd
