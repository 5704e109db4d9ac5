#pragma once
// The view commands: zoom and its sub-commands, pan and the step pans,
// regeneration, reading and setting the view, the layout switch, named
// views and the viewport configurations of model space.

#include <expected>
#include <memory>
#include <vector>

#include "plinwark_engine/cmd/spec.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::view {

using Json = plinwark_support::json::Value;

// Moves the view centre: to {center}, by minus {delta}, or by minus (to -
// from) so that the drawing follows the pointer. Null.
std::expected<Json, EngineError> run_pan(Session& session, const Json& params);

// Sets the view: {center: [x, y], height}. Null.
std::expected<Json, EngineError> run_view_set(Session& session, const Json& params);

// The pan machine: a base point, then a second point.
[[nodiscard]] std::expected<std::unique_ptr<Interactive>, EngineError> make_pan(const Session& session);

// A quarter of the view's width left or right, or of its height up or down;
// the height stays. Null.
std::expected<Json, EngineError> run_pan_left(Session& session, const Json& params);
std::expected<Json, EngineError> run_pan_right(Session& session, const Json& params);
std::expected<Json, EngineError> run_pan_up(Session& session, const Json& params);
std::expected<Json, EngineError> run_pan_down(Session& session, const Json& params);

// Each raises the drawing's revision so that the canvas rebuilds; none
// needs a drawing. {message: "Regenerating model."}, {message:
// "Regenerating all viewports."} and null.
std::expected<Json, EngineError> run_regen(Session& session, const Json& params);
std::expected<Json, EngineError> run_regenall(Session& session, const Json& params);
std::expected<Json, EngineError> run_redraw(Session& session, const Json& params);

// {center: [x, y], height, viewportPx: [w, h]}: the view of the current
// space and the canvas size in pixels; numbers that are not finite are null.
std::expected<Json, EngineError> run_view_get(Session& session, const Json& params);

// The module's records, in table order.
[[nodiscard]] std::vector<CommandSpec> specs();

}  // namespace plinwark_engine::cmd::view
