#include "cmd/view/view.hpp"

#include <algorithm>
#include <cmath>

#include "plinwark_engine/session.hpp"
#include "plinwark_engine/view.hpp"

namespace plinwark_engine::cmd::view {

namespace {

Json number(double v) { return std::isfinite(v) ? Json(v) : Json(); }

Json message(const char* text) {
    Json out = Json::object();
    out.set("message", text);
    return out;
}

// Moves the view centre by the given fractions of the view's width and
// height.
std::expected<Json, EngineError> step_pan(Session& session, double along_width, double along_height) {
    auto doc = session.state_mut();
    if (!doc) return std::unexpected(std::move(doc).error());
    View v = (*doc)->view();
    const double width = v.height * session.canvas_width() / std::max(session.canvas_height(), 1.0);
    v.center.x += along_width * width;
    v.center.y += along_height * v.height;
    (*doc)->set_view(v);
    return Json();
}

}  // namespace

std::expected<Json, EngineError> run_pan_left(Session& session, const Json&) { return step_pan(session, -0.25, 0); }
std::expected<Json, EngineError> run_pan_right(Session& session, const Json&) { return step_pan(session, 0.25, 0); }
std::expected<Json, EngineError> run_pan_up(Session& session, const Json&) { return step_pan(session, 0, 0.25); }
std::expected<Json, EngineError> run_pan_down(Session& session, const Json&) { return step_pan(session, 0, -0.25); }

std::expected<Json, EngineError> run_regen(Session& session, const Json&) {
    // The formula cells of tables are recalculated here once tables exist.
    session.touch();
    return message("Regenerating model.");
}

std::expected<Json, EngineError> run_regenall(Session& session, const Json&) {
    session.touch();
    return message("Regenerating all viewports.");
}

std::expected<Json, EngineError> run_redraw(Session& session, const Json&) {
    session.touch();
    return Json();
}

std::expected<Json, EngineError> run_view_get(Session& session, const Json&) {
    const DocState* doc = session.active_doc();
    if (doc == nullptr) return std::unexpected(EngineError::no_document());
    const View v = doc->view();
    Json center = Json::array();
    center.push(number(v.center.x));
    center.push(number(v.center.y));
    Json canvas = Json::array();
    canvas.push(number(session.canvas_width()));
    canvas.push(number(session.canvas_height()));
    Json out = Json::object();
    out.set("center", std::move(center));
    out.set("height", number(v.height));
    out.set("viewportPx", std::move(canvas));
    return out;
}

}  // namespace plinwark_engine::cmd::view
