#pragma once
// The further drawing commands: rectangles, construction lines, the arc and
// circle variants, continued arcs, tangent circles, ellipse variants,
// control-vertex splines, 3D polylines, helices, and markers along curves
// (divide and measure), revision clouds, wipeouts, center marks and center
// lines; the multiline commands (drawing, styles, editing) are in mline.hpp
// and close the module's list of records.
//
// The module hands its command records to the registry through `specs`
// (the records of `rectang` and `xline` stand with the basic drawing
// commands and only point at the run functions and machines here). Every
// command has a JSON run function and an interactive machine; both reach
// the drawing only through the session. The small functions below are
// shared by the run functions and machines of the module.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/cmd/spec.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::draw2 {

using plinwark_doc::Handle;
using Json = plinwark_support::json::Value;
using Ran = std::expected<Json, EngineError>;

// The module's command records, in their fixed order.
[[nodiscard]] std::vector<CommandSpec> specs();

// The result of a command that created one entity: {"handle": "2A1"}, the
// handle in upper-case hexadecimal without leading zeros.
[[nodiscard]] Json added(Handle handle);

// A plain-message error: the text alone is shown to the user.
[[nodiscard]] EngineError other(std::string text);

// The `direction` parameter as an angle in radians: a number is degrees, an
// array or object is a vector taken as its angle in [0, 2*pi). None for a
// vector of length 1e-12 or less, a non-finite number, any other value or
// a missing key.
[[nodiscard]] std::optional<double> direction_param(const Json& params);

// ---- JSON run functions
Ran run_rectang2(Session& session, const Json& params);
Ran run_xline2(Session& session, const Json& params);
Ran run_arc_variant(Session& session, const Json& params);
Ran run_circle_variant(Session& session, const Json& params);
Ran run_arc_continue(Session& session, const Json& params);
Ran run_circle_ttr(Session& session, const Json& params);
Ran run_circle_ttt(Session& session, const Json& params);
Ran run_ellipse_axis(Session& session, const Json& params);
Ran run_ellipse_arc(Session& session, const Json& params);
Ran run_divide(Session& session, const Json& params);
Ran run_measure(Session& session, const Json& params);
Ran run_revcloud(Session& session, const Json& params);
Ran run_wipeout(Session& session, const Json& params);
Ran run_centermark(Session& session, const Json& params);
Ran run_centerline(Session& session, const Json& params);
Ran run_3dpoly(Session& session, const Json& params);
Ran run_helix(Session& session, const Json& params);
Ran run_spline_cv(Session& session, const Json& params);

// ---- factories: a new machine in its starting state
using Made = std::expected<std::unique_ptr<Interactive>, EngineError>;
Made make_rectang(const Session& session);
Made make_xline(const Session& session);
// The basic arc command: the sequence machine in its three-point form.
Made make_arc_three_point(const Session& session);
// The basic ellipse machine, for a full ellipse or an elliptical arc.
Made make_ellipse_axis(const Session& session);
Made make_ellipse_arc(const Session& session);

}  // namespace plinwark_engine::cmd::draw2
