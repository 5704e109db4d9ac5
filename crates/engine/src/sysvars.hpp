#pragma once
// System variables: one case-insensitive name space over the session's
// settings, the active drawing's header, the drafting variables (header
// variables with a default and a rule), the current dimension style, the
// active document's state and the preferences of the session's environment
// (font substitution, autosave, new-drawing template).
//
// Values cross this interface as JSON values so that the getvar and setvar
// commands, Lisp and the options profile can pass and show them without
// knowing each variable's type. Names are matched after trimming white
// space and upper-casing ASCII letters.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_engine/error.hpp"
#include "plinwark_geom/vec.hpp"
#include "plinwark_support/json.hpp"
#include "sysvars/table.hpp"

namespace plinwark_engine {
class Session;
}

namespace plinwark_engine::sysvars {

using plinwark_support::json::Value;

// ---- reading

// The variable's value, or none for an unknown name or a variable that
// needs a document when none is active. Never fails and changes nothing.
[[nodiscard]] std::optional<Value> get(const Session& session, std::string_view name);

// Every variable that has a value, as one JSON object keyed by name in
// ascending byte order: the session variables, the active drawing's header
// variables, then the drafting and dimension variables not yet listed.
[[nodiscard]] Value list(const Session& session);

// Whether the variable can never be written.
[[nodiscard]] bool is_read_only(std::string_view name);

// ---- writing

// Checks the value against the variable's rule and stores it in the
// variable's home. A refusal changes nothing; refusals of this function's
// own are the invalid-parameters error of "setvar".
std::expected<void, EngineError> set(Session& session, std::string_view name, const Value& value);

// Makes the scale of that name (trimmed, ASCII case ignored) in the active
// drawing's scale list current by writing its stored name to CANNOSCALE.
// Stands in for the annotation-scale command's own setter, which also
// refreshes annotative objects; until it exists only the header changes.
std::expected<void, EngineError> set_current_anno_scale(Session& session, std::string_view name);

// ---- value converters

// An integer: a JSON integer in the signed 64-bit range, true (1) or false
// (0), or a text that is, trimmed, an optional sign and decimal digits in
// range. A JSON real (even 2.0) is refused.
[[nodiscard]] std::optional<std::int64_t> as_i(const Value& value);
// A finite real: a JSON number, or a text read as a typed length (so
// feet-inch forms and fractions work).
[[nodiscard]] std::optional<double> as_f64(const Value& value);
// A flag: true or false; a JSON integer or an integer text, on when not
// zero. A JSON real is refused.
[[nodiscard]] std::optional<bool> as_bool(const Value& value);
// A 2D point: a JSON point ("x,y" text, [x, y, ...] or {"x","y"}); else a
// number or a length text n standing for (n, n). Coordinates are finite.
[[nodiscard]] std::optional<plinwark_geom::Vec2> as_pt(const Value& value);
// An integer (as `as_i`) from 0 to `max` (at most 255).
[[nodiscard]] std::optional<std::uint8_t> small(const Value& value, std::uint8_t max);

// ---- the polar angle list (POLARADDANG)

// At most this many additional polar angles are kept.
inline constexpr std::size_t MAX_POLAR_ANGLES = 10;

// Reads "45;30": degrees separated by ";", each piece trimmed and empty
// pieces skipped; answers radians in the order written. None for a piece
// that is not a finite number or for more than MAX_POLAR_ANGLES values.
[[nodiscard]] std::optional<std::vector<double>> parse_angle_list(std::string_view text);
// Writes the angles in degrees, rounded to six decimals, in the shortest
// plain decimal form, joined by ";".
[[nodiscard]] std::string format_angle_list(const std::vector<double>& radians);

}  // namespace plinwark_engine::sysvars
