#include "cmd/view/view.hpp"

#include <algorithm>
#include <cmath>

#include "cmd/params.hpp"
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

// Asks for a base point, then a second point, and pans by their difference.
class PanM : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "PAN"; }

    [[nodiscard]] Prompt prompt(Session&) const override {
        const Accept accept{.point = true, .enter = true};
        if (!base_) {
            return Prompt::make(
                "Specify base point or displacement (drag with the middle mouse button for realtime pan)", accept);
        }
        Prompt p = Prompt::make("Specify second point", accept);
        p.base = base_;
        return p;
    }

    std::expected<Step, EngineError> input(Session& session, Input in) override {
        if (in.is<Input::Enter>()) return Step::Done;
        const auto* point = in.get<Input::Point>();
        if (point == nullptr) return Step::Continue;
        if (!base_) {
            base_ = Vec2{point->x, point->y};
            return Step::Continue;
        }
        Json params = Json::object();
        params.set("from", pair(*base_));
        params.set("to", pair({point->x, point->y}));
        if (auto panned = run_pan(session, params); !panned) return std::unexpected(std::move(panned).error());
        return Step::Done;
    }

private:
    static Json pair(Vec2 p) {
        Json out = Json::array();
        out.push(p.x);
        out.push(p.y);
        return out;
    }

    std::optional<Vec2> base_;
};

}  // namespace

std::expected<Json, EngineError> run_pan(Session& session, const Json& params) {
    auto doc = session.state_mut();
    if (!doc) return std::unexpected(std::move(doc).error());
    View v = (*doc)->view();
    if (auto center = point_param(params, "center")) {
        v.center = *center;
    } else if (auto delta = point_param(params, "delta")) {
        v.center = v.center - *delta;
    } else {
        auto from = point_req("pan", params, "from");
        if (!from) return std::unexpected(std::move(from).error());
        auto to = point_req("pan", params, "to");
        if (!to) return std::unexpected(std::move(to).error());
        v.center = v.center - (*to - *from);
    }
    // A view that cannot be shown is not stored; the pan still succeeds.
    (*doc)->set_view(v);
    return Json();
}

std::expected<Json, EngineError> run_view_set(Session& session, const Json& params) {
    auto center = point_req("view.set", params, "center");
    if (!center) return std::unexpected(std::move(center).error());
    auto height = f64_req("view.set", params, "height");
    if (!height) return std::unexpected(std::move(height).error());
    if (*height <= 0.0) return std::unexpected(bad("view.set", "height must be positive"));
    auto doc = session.state_mut();
    if (!doc) return std::unexpected(std::move(doc).error());
    if (!(*doc)->set_view(View{*center, *height})) {
        return std::unexpected(bad("view.set", "the view is too large to show. Nothing was changed"));
    }
    return Json();
}

std::expected<std::unique_ptr<Interactive>, EngineError> make_pan(const Session&) { return std::make_unique<PanM>(); }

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
