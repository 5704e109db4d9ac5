// The ellipse variants' JSON operations and factories.

#include "plinwark_engine/cmd/draw2/ellipse.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cmd/curves.hpp"
#include "cmd/draw/ellipse.hpp"
#include "cmd/draw2/common.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/cmd/draw2/draw2.hpp"
#include "plinwark_engine/session.hpp"

namespace plinwark_engine::cmd::draw2 {

namespace {

namespace ent = plinwark_doc::entity;

constexpr double ELLIPSE_TAU = 2.0 * std::numbers::pi;

Ran add_ellipse(Session& session, const AxisParams& e, double start, double end) {
    auto h = session.add_entity(
        ent::EntityKind{ent::Ellipse{{e.center.x, e.center.y, 0.0}, {e.major.x, e.major.y, 0.0}, e.ratio, start, end}});
    if (!h) return std::unexpected(h.error());
    return added(*h);
}

}  // namespace

std::expected<AxisParams, EngineError> axis_ellipse_params(std::string_view command, const Json& params) {
    auto p1 = point_req(command, params, "p1");
    if (!p1) return std::unexpected(p1.error());
    auto p2 = point_req(command, params, "p2");
    if (!p2) return std::unexpected(p2.error());
    double t = 0.0;
    if (const std::optional<Vec2> p3 = point_param(params, "p3")) {
        const Vec2 d = *p2 - *p1;
        t = d.len_sq() <= 1e-18 ? (*p3 - *p1).len() : std::abs(d.cross(*p3 - *p1)) / d.len();
    } else {
        auto distance = f64_req(command, params, "distance");
        if (!distance) return std::unexpected(distance.error());
        t = std::abs(*distance);
    }
    const Vec2 center = curves::midpoint(*p1, *p2);
    const Vec2 w = *p2 - center;
    const double o = w.len();
    if (!std::isfinite(t) || t < 1e-12 || !(o >= 1e-12)) return std::unexpected(bad(command, "degenerate ellipse"));
    if (o < t) {
        const Vec2 major = o <= 1e-9 ? Vec2{} : Vec2{-w.y, w.x} * (t / o);
        return AxisParams{center, major, o / t};
    }
    return AxisParams{center, w, t / o};
}

double ellipse_param(const AxisParams& e, double angle) {
    const double a = e.major.len();
    if (a < 1e-9) return 0.0;
    const double b = std::max(e.ratio * a, 1e-9);
    return curves::norm_angle(std::atan2(std::sin(angle) / b, std::cos(angle) / a));
}

Ran run_ellipse_axis(Session& session, const Json& params) {
    auto e = axis_ellipse_params("ellipse.axis", params);
    if (!e) return std::unexpected(e.error());
    return add_ellipse(session, *e, 0.0, ELLIPSE_TAU);
}

Ran run_ellipse_arc(Session& session, const Json& params) {
    constexpr std::string_view NAME = "ellipse.arc";
    AxisParams e;
    if (const std::optional<Vec2> center = point_param(params, "center")) {
        auto major = point_req(NAME, params, "major");
        if (!major) return std::unexpected(major.error());
        auto ratio = f64_req(NAME, params, "ratio");
        if (!ratio) return std::unexpected(ratio.error());
        if (!(*ratio > 0.0 && *ratio <= 1.0) || !(major->len() >= 1e-12)) {
            return std::unexpected(bad(NAME, "ratio must be in (0, 1] and major non-zero"));
        }
        e = AxisParams{*center, *major, *ratio};
    } else {
        auto axis = axis_ellipse_params(NAME, params);
        if (!axis) return std::unexpected(axis.error());
        e = *axis;
    }
    auto start = f64_req(NAME, params, "start");
    if (!start) return std::unexpected(start.error());
    auto end = f64_req(NAME, params, "end");
    if (!end) return std::unexpected(end.error());
    return add_ellipse(session, e, ellipse_param(e, *start * DEG), ellipse_param(e, *end * DEG));
}

Made make_ellipse_axis(const Session& /*session*/) { return std::make_unique<draw::EllipseM>(false); }
Made make_ellipse_arc(const Session& /*session*/) { return std::make_unique<draw::EllipseM>(true); }

}  // namespace plinwark_engine::cmd::draw2
