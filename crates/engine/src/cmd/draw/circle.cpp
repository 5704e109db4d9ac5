// The circle command and the JSON form of the arc command.

#include "cmd/draw/circle.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "cmd/curves.hpp"
#include "cmd/draw.hpp"
#include "cmd/draw/common.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/cmd/draw2/draw2.hpp"
#include "plinwark_engine/cmd/draw2/tancircle.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/sketch.hpp"
#include "plinwark_geom/curve.hpp"

namespace plinwark_engine::cmd::draw {

namespace {

namespace json = plinwark_support::json;
namespace ent = plinwark_doc::entity;
using plinwark_geom::Arc;
using plinwark_geom::Circle;

constexpr std::string_view CIRCLE_FORMS = "give {center, radius} or {p1, p2[, p3]}";
constexpr std::string_view ARC_FORMS = "give {p1,p2,p3}, {start,center,end} or {center,radius,start,end}";
constexpr std::string_view NOT_POSITIVE = "Value must be positive and nonzero.";
// A point closer than this to the centre gives no radius.
constexpr double SAME_POINT = 1e-12;

ent::EntityKind circle_kind(Vec2 c, double r) { return ent::EntityKind{ent::Circle{{c.x, c.y, 0.0}, std::abs(r)}}; }

ent::EntityKind line_kind(Vec2 a, Vec2 b) { return ent::EntityKind{ent::Line{{a.x, a.y, 0.0}, {b.x, b.y, 0.0}}}; }

// CIRCLERAD as a radius: its absolute value, 0 when unusable.
double remembered_radius(const Session& session) {
    const plinwark_doc::Drawing* d = session.drawing();
    if (d == nullptr) return 0.0;
    const auto* v = d->header.get("CIRCLERAD");
    if (v == nullptr) return 0.0;
    const std::optional<double> r = v->kind() == plinwark_doc::header::HVal::Kind::Point ? std::nullopt : v->as_f64();
    return r && std::isfinite(*r) ? std::abs(*r) : 0.0;
}

}  // namespace

// ---- JSON run functions

std::expected<json::Value, EngineError> run_circle(Session& session, const json::Value& params) {
    constexpr std::string_view name = "circle";
    if (!params.is_object()) return std::unexpected(bad(name, CIRCLE_FORMS));
    Vec2 center;
    double radius = 0.0;
    if (const std::optional<Vec2> c = point_param(params, "center")) {
        center = *c;
        auto r = size_param(name, params, "radius", false);
        if (!r) return std::unexpected(r.error());
        if (*r) {
            radius = **r;
        } else {
            auto d = size_param(name, params, "diameter", false);
            if (!d) return std::unexpected(d.error());
            if (!*d) return std::unexpected(bad(name, "`radius` or `diameter` is required"));
            radius = **d / 2.0;
        }
        radius = std::abs(radius);
    } else {
        const std::optional<Vec2> p1 = point_param(params, "p1");
        const std::optional<Vec2> p2 = point_param(params, "p2");
        if (!p1 || !p2) return std::unexpected(bad(name, CIRCLE_FORMS));
        if (const std::optional<Vec2> p3 = point_param(params, "p3")) {
            const std::optional<Circle> c = Circle::from_3_points(*p1, *p2, *p3);
            if (!c) return std::unexpected(bad(name, "points are collinear"));
            center = c->center;
            radius = c->radius;
        } else {
            center = curves::midpoint(*p1, *p2);
            radius = (*p2 - *p1).len() / 2.0;
        }
    }
    if (!(radius > 1e-12) || !std::isfinite(radius)) return std::unexpected(bad(name, "radius must be positive"));
    auto h = session.add_sketch_entity(circle_kind(center, radius), SketchRole::profile(), "Circle");
    if (!h) return std::unexpected(std::move(h).error());
    return added(*h);
}

std::expected<json::Value, EngineError> run_arc(Session& session, const json::Value& params) {
    constexpr std::string_view name = "arc";
    if (!params.is_object()) return std::unexpected(bad(name, ARC_FORMS));
    Vec2 center;
    double radius = 0.0;
    double start = 0.0;
    double end = 0.0;
    const std::optional<Vec2> p1 = point_param(params, "p1");
    const std::optional<Vec2> p2 = point_param(params, "p2");
    const std::optional<Vec2> p3 = point_param(params, "p3");
    const std::optional<Vec2> s = point_param(params, "start");
    const std::optional<Vec2> c = point_param(params, "center");
    const std::optional<Vec2> e = point_param(params, "end");
    if (params.find("p3") != nullptr && p1 && p2 && p3) {
        const std::optional<Arc> arc = Arc::from_3_points(*p1, *p2, *p3);
        if (!arc) return std::unexpected(bad(name, "points are collinear"));
        center = arc->center;
        radius = arc->radius;
        start = arc->start_angle;
        end = arc->end_angle;
    } else if (s && c && e) {
        center = *c;
        radius = (*s - *c).len();
        start = curves::norm_angle(std::atan2(s->y - c->y, s->x - c->x));
        end = curves::norm_angle(std::atan2(e->y - c->y, e->x - c->x));
    } else {
        if (!c) return std::unexpected(bad(name, ARC_FORMS));
        center = *c;
        auto r = f64_req(name, params, "radius");
        if (!r) return std::unexpected(r.error());
        if (*r < 0.0) return std::unexpected(bad(name, "`radius` must be positive"));
        radius = *r;
        auto a = f64_req(name, params, "start");
        if (!a) return std::unexpected(a.error());
        auto b = f64_req(name, params, "end");
        if (!b) return std::unexpected(b.error());
        start = curves::norm_angle(*a * DEG);
        end = curves::norm_angle(*b * DEG);
    }
    if (!center.is_finite() || !std::isfinite(radius) || !(std::abs(radius) > 1e-9) || !std::isfinite(start) ||
        !std::isfinite(end)) {
        return std::unexpected(bad(name, "these values do not define an arc"));
    }
    auto h = session.add_entity(ent::EntityKind{ent::Arc{{center.x, center.y, 0.0}, std::abs(radius), start, end}});
    if (!h) return std::unexpected(std::move(h).error());
    return added(*h);
}

std::expected<void, EngineError> finish_circle(Session& session, Vec2 center, double radius) {
    auto h = session.add_sketch_entity(circle_kind(center, radius), SketchRole::profile(), "Circle");
    if (!h) return std::unexpected(std::move(h).error());
    return remember(session, "CIRCLERAD", plinwark_doc::header::HVal::real(radius));
}

// ---- CircleM

Prompt CircleM::prompt(Session& session) const {
    if (nested_) return nested_->prompt(session);
    const std::optional<Vec2> last = points_.empty() ? std::nullopt : std::optional<Vec2>(points_.back());
    switch (mode_) {
        case Mode::Center: {
            if (points_.empty()) {
                return point_prompt("Specify center point for circle").kw({"3P", "2P", "Ttr (tan tan radius)"});
            }
            Prompt p = Prompt::make(diameter_ ? "Specify diameter of circle" : "Specify radius of circle",
                                    Accept{.point = true, .number = true, .enter = true});
            p.base = points_.front();
            if (!diameter_) {
                p.kw({"Diameter"});
                if (const double r = remembered_radius(session); r > 0.0) p.with_default(shortest(r));
            }
            return p;
        }
        case Mode::ThreePoint: {
            static constexpr std::string_view ASK[] = {
                "Specify first point on circle", "Specify second point on circle", "Specify third point on circle"};
            Prompt p = point_prompt(points_.size() < 3 ? std::string(ASK[points_.size()]) : std::string());
            p.base = last;
            return p;
        }
        case Mode::TwoPoint: {
            Prompt p = point_prompt(points_.empty() ? "Specify first end point of circle's diameter"
                                                    : "Specify second end point of circle's diameter");
            p.base = last;
            return p;
        }
        case Mode::Tangent:
            break;
    }
    return point_prompt("Specify center point for circle");
}

std::expected<Step, EngineError> CircleM::input(Session& session, Input in) {
    if (nested_) return nested_->input(session, std::move(in));
    if (const auto* pt = in.get<Input::Point>()) {
        const Vec2 p{pt->x, pt->y};
        if (mode_ == Mode::Center && !points_.empty() && (p - points_.front()).len() <= SAME_POINT) {
            return std::unexpected(EngineError::message(std::string(NOT_POSITIVE)));
        }
        if (mode_ == Mode::ThreePoint && points_.size() == 2) {
            // Three points on a line make no circle: the third is refused
            // and asked for again.
            const std::optional<Circle> c = Circle::from_3_points(points_[0], points_[1], p);
            if (!c) return std::unexpected(EngineError::message("Invalid arc or circle for these values."));
            if (auto done = finish_circle(session, c->center, c->radius); !done) {
                return std::unexpected(std::move(done).error());
            }
            points_.push_back(p);
            return Step::Done;
        }
        points_.push_back(p);
        if (mode_ == Mode::Center && points_.size() == 2) {
            double r = (points_[1] - points_[0]).len();
            if (diameter_) r /= 2.0;
            if (auto done = finish_circle(session, points_[0], std::abs(r)); !done) {
                points_.pop_back();
                return std::unexpected(std::move(done).error());
            }
            return Step::Done;
        }
        if (mode_ == Mode::TwoPoint && points_.size() == 2) {
            const Circle c = Circle::from_2_points(points_[0], points_[1]);
            if (auto done = finish_circle(session, c.center, c.radius); !done) {
                points_.pop_back();
                return std::unexpected(std::move(done).error());
            }
            return Step::Done;
        }
        return Step::Continue;
    }
    if (const auto* k = in.get<Input::Keyword>()) {
        if (k->text == "3P") {
            mode_ = Mode::ThreePoint;
        } else if (k->text == "2P") {
            mode_ = Mode::TwoPoint;
        } else if (k->text == "Diameter") {
            diameter_ = true;
        } else {
            // The tangent circle takes over the rest of the command.
            mode_ = Mode::Tangent;
            nested_ = std::make_unique<draw2::TanCircleM>(true);
        }
        return Step::Continue;
    }
    if (const auto* t = in.get<Input::Text>()) {
        if (mode_ != Mode::Center) return std::unexpected(EngineError::message("Invalid point."));
        if (points_.empty()) return std::unexpected(EngineError::message("Point or option keyword required."));
        std::optional<double> v = units::parse_distance(t->text);
        if (!v) return std::unexpected(EngineError::message("Requires numeric distance or second point."));
        if (diameter_) *v /= 2.0;
        if (!(*v > 0.0)) return std::unexpected(EngineError::message(std::string(NOT_POSITIVE)));
        if (auto done = finish_circle(session, points_[0], *v); !done) return std::unexpected(std::move(done).error());
        return Step::Done;
    }
    if (in.is<Input::Enter>()) {
        if (mode_ == Mode::Center && !points_.empty()) {
            if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
            const double r = remembered_radius(session);
            if (!(r > 0.0)) return Step::Continue;
            if (auto done = finish_circle(session, points_[0], r); !done)
                return std::unexpected(std::move(done).error());
            return Step::Done;
        }
        return Step::Cancel;
    }
    return Step::Continue;
}

std::vector<ent::EntityKind> CircleM::preview(Session& session, Vec2 c) const {
    if (nested_) return nested_->preview(session, c);
    if (mode_ == Mode::Center && !points_.empty()) {
        double r = (c - points_[0]).len();
        if (diameter_) r /= 2.0;
        return {circle_kind(points_[0], r), line_kind(points_[0], c)};
    }
    if (mode_ == Mode::ThreePoint && points_.size() == 2) {
        if (const auto circle = Circle::from_3_points(points_[0], points_[1], c)) {
            return {circle_kind(circle->center, circle->radius)};
        }
        return {};
    }
    if ((mode_ == Mode::ThreePoint || mode_ == Mode::TwoPoint) && points_.size() == 1) {
        const Circle circle = Circle::from_2_points(points_[0], c);
        return {circle_kind(circle.center, circle.radius)};
    }
    return {};
}

std::expected<std::unique_ptr<Interactive>, EngineError> make_circle(const Session& /*session*/) {
    return std::make_unique<CircleM>();
}

std::expected<std::unique_ptr<Interactive>, EngineError> make_arc(const Session& session) {
    return draw2::make_arc_three_point(session);
}

}  // namespace plinwark_engine::cmd::draw
