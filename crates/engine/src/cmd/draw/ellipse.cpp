// The ellipse command.

#include "cmd/draw/ellipse.hpp"

#include <cmath>
#include <numbers>
#include <string>

#include "cmd/curves.hpp"
#include "cmd/draw.hpp"
#include "cmd/draw/common.hpp"
#include "cmd/params.hpp"
#include "plinwark_engine/session.hpp"

namespace plinwark_engine::cmd::draw {

namespace {

namespace json = plinwark_support::json;
namespace ent = plinwark_doc::entity;

constexpr double TAU = 2.0 * std::numbers::pi;
// cos 89.4 degrees: a flatter rotation makes no ellipse.
constexpr double MIN_ROTATION_COS = 0.010471784116245646;
constexpr std::string_view ISOCIRCLE_PENDING = "Isocircle: not available yet";

ent::EntityKind ellipse_kind(const EllipseShape& e) {
    return ent::EntityKind{
        ent::Ellipse{{e.center.x, e.center.y, 0.0}, {e.major.x, e.major.y, 0.0}, e.ratio, e.start, e.end}};
}

double direction_of(Vec2 v) { return curves::norm_angle(std::atan2(v.y, v.x)); }

std::optional<double> typed_angle(const Session& session, std::string_view text) {
    const auto parsed = units::parse_units(text, session.angle_settings().units);
    if (!parsed || !std::isfinite(parsed->radians)) return std::nullopt;
    return parsed->radians;
}

}  // namespace

// ---- JSON

std::expected<json::Value, EngineError> run_isocircle(Session& /*session*/, const json::Value& /*params*/) {
    return std::unexpected(EngineError::message(std::string(ISOCIRCLE_PENDING)));
}

std::expected<json::Value, EngineError> run_ellipse(Session& session, const json::Value& params) {
    constexpr std::string_view name = "ellipse";
    if (params.is_object() && params.find("isocircle") != nullptr) return run_isocircle(session, params);
    const auto center = point_req(name, params, "center");
    if (!center) return std::unexpected(center.error());
    const auto major = point_req(name, params, "major");
    if (!major) return std::unexpected(major.error());
    const auto ratio = f64_req(name, params, "ratio");
    if (!ratio) return std::unexpected(ratio.error());
    if (!(*ratio > 0.0 && *ratio <= 1.0) || major->len() < 1e-12) {
        return std::unexpected(bad(name, "ratio must be in (0, 1] and major non-zero"));
    }
    const double start = f64_or(params, "start", 0.0) * DEG;
    const double end = f64_or(params, "end", 360.0) * DEG;
    auto h = session.add_entity(ellipse_kind(EllipseShape{*center, *major, *ratio, start, end}));
    if (!h) return std::unexpected(std::move(h).error());
    return added(*h);
}

// ---- geometry

std::optional<std::pair<Vec2, Vec2>> EllipseM::axis() const {
    if (points_.size() < 2) return std::nullopt;
    if (center_form_) return std::pair{points_[0], points_[1] - points_[0]};
    const Vec2 c = curves::midpoint(points_[0], points_[1]);
    return std::pair{c, points_[1] - c};
}

Vec2 EllipseM::center() const {
    if (points_.empty()) return {};
    if (center_form_ || points_.size() < 2) return points_[0];
    return curves::midpoint(points_[0], points_[1]);
}

std::optional<EllipseShape> EllipseM::build(Vec2 q) const {
    const auto a = axis();
    if (!a) return std::nullopt;
    const auto [c, e] = *a;
    const double len = e.len();
    if (len < 1e-12) return std::nullopt;
    const double h = std::abs((q.y - c.y) * e.x / len - (q.x - c.x) * e.y / len);
    Vec2 major = e;
    double ratio = h / len;
    if (h > len) {
        major = Vec2{-e.y / len, e.x / len} * h;
        ratio = len / h;
    }
    if (!(ratio > 1e-9)) return std::nullopt;
    return EllipseShape{c, major, std::min(ratio, 1.0), 0.0, TAU};
}

std::optional<EllipseShape> EllipseM::rotated(double angle) const {
    const auto a = axis();
    if (!a || a->second.len() < 1e-12) return std::nullopt;
    const double r = std::abs(std::cos(angle));
    if (!(r >= MIN_ROTATION_COS)) return std::nullopt;
    return EllipseShape{a->first, a->second, std::min(r, 1.0), 0.0, TAU};
}

std::expected<Step, EngineError> EllipseM::place(Session& session, const EllipseShape& e) {
    if (arc_) {
        base_ = e;
        return Step::Continue;
    }
    EllipseShape full = e;
    full.start = 0.0;
    full.end = TAU;
    auto h = session.add_entity(ellipse_kind(full));
    if (!h) return std::unexpected(std::move(h).error());
    return Step::Done;
}

double EllipseM::param_of_point(Vec2 p) const {
    const Vec2 c = base_->center;
    const Vec2 m = base_->major;
    if (parameter_) return direction_of(p - c) - direction_of(m);
    const double len = m.len();
    if (len < 1e-9) return 0.0;
    const Vec2 u = m / len;
    const double x = (p - c).dot(u) / len;
    const double y = ((p.y - c.y) * u.x - (p.x - c.x) * u.y) / std::max(len * base_->ratio, 1e-9);
    return std::atan2(y, x);
}

// ---- machine

Prompt EllipseM::prompt(Session& session) const {
    const Accept full{.point = true, .number = true, .enter = true};
    if (base_) {
        Prompt p = Prompt::make(std::string(parameter_ ? (start_ ? "Specify end parameter" : "Specify start parameter")
                                                       : (start_ ? "Specify end angle" : "Specify start angle")),
                                full)
                       .kw({parameter_ ? "Angle" : "Parameter"});
        p.base = base_->center;
        return p;
    }
    if (points_.empty()) {
        if (center_form_) return point_prompt("Specify center of ellipse");
        Prompt p = point_prompt("Specify axis endpoint of ellipse");
        if (session.settings().isodraft) {
            p.kw({"Arc", "Center", "Isocircle"});
        } else {
            p.kw({"Arc", "Center"});
        }
        return p;
    }
    if (points_.size() == 1) {
        Prompt p = point_prompt(center_form_ ? "Specify endpoint of axis" : "Specify other endpoint of axis");
        p.base = points_[0];
        return p;
    }
    Prompt p = rotation_ ? Prompt::make("Specify rotation around major axis", full)
                         : Prompt::make("Specify distance to other axis", full).kw({"Rotation"});
    p.base = center();
    return p;
}

std::expected<Step, EngineError> EllipseM::input(Session& session, Input in) {
    if (base_) {
        if (const auto* k = in.get<Input::Keyword>()) {
            if (k->text == "Angle") parameter_ = false;
            if (k->text == "Parameter") parameter_ = true;
            return Step::Continue;
        }
        std::optional<double> t;
        if (const auto* p = in.get<Input::Point>()) {
            t = param_of_point({p->x, p->y});
        } else if (const auto* text = in.get<Input::Text>()) {
            const std::optional<double> w = typed_angle(session, text->text);
            if (!w) return std::unexpected(EngineError::message("Requires an angle."));
            if (parameter_) {
                t = *w;
            } else {
                const double d = direction_of(base_->major);
                t = param_of_point(base_->center + Vec2{std::cos(d + *w), std::sin(d + *w)});
            }
        } else {
            return Step::Continue;
        }
        const double param = curves::norm_angle(*t);
        if (!start_) {
            start_ = param;
            return Step::Continue;
        }
        EllipseShape arc = *base_;
        arc.start = *start_;
        arc.end = param;
        auto h = session.add_entity(ellipse_kind(arc));
        if (!h) return std::unexpected(std::move(h).error());
        return Step::Done;
    }

    if (const auto* pt = in.get<Input::Point>()) {
        const Vec2 q{pt->x, pt->y};
        if (points_.size() < 2) {
            points_.push_back(q);
            return Step::Continue;
        }
        const auto e = rotation_ ? rotated(direction_of(q - center())) : build(q);
        if (!e) return Step::Continue;
        return place(session, *e);
    }
    if (const auto* text = in.get<Input::Text>()) {
        if (points_.size() < 2) return Step::Continue;
        if (rotation_) {
            const std::optional<double> a = typed_angle(session, text->text);
            const auto e = a ? rotated(*a) : std::nullopt;
            if (!e) return std::unexpected(EngineError::message("Requires an angle between 0 and 89.4 degrees."));
            return place(session, *e);
        }
        const std::optional<double> d = units::parse_distance(text->text);
        if (!d) return std::unexpected(EngineError::message("Requires a distance."));
        const auto [c, major] = *axis();
        const double len = major.len();
        const Vec2 offset = len <= 1e-9 ? Vec2{} : Vec2{-major.y / len, major.x / len} * *d;
        const auto e = build(c + offset);
        if (!e) return Step::Continue;
        return place(session, *e);
    }
    if (const auto* k = in.get<Input::Keyword>()) {
        if (k->text == "Arc") arc_ = true;
        if (k->text == "Center") center_form_ = true;
        if (k->text == "Rotation" && points_.size() == 2) rotation_ = true;
        if (k->text == "Isocircle" && points_.empty()) {
            return std::unexpected(EngineError::message(std::string(ISOCIRCLE_PENDING)));
        }
        return Step::Continue;
    }
    if (in.is<Input::Enter>()) return Step::Cancel;
    return Step::Continue;
}

std::vector<ent::EntityKind> EllipseM::preview(Session& /*session*/, Vec2 q) const {
    if (points_.size() == 1) return {ent::EntityKind{ent::Line{{points_[0].x, points_[0].y, 0.0}, {q.x, q.y, 0.0}}}};
    if (points_.size() == 2) {
        // In the arc phase the whole ellipse the arc is cut from stays shown.
        if (base_) return {ellipse_kind(EllipseShape{base_->center, base_->major, base_->ratio, 0.0, TAU})};
        const auto e = rotation_ ? rotated(direction_of(q - center())) : build(q);
        if (e) return {ellipse_kind(*e)};
    }
    return {};
}

std::expected<std::unique_ptr<Interactive>, EngineError> make_ellipse(const Session& /*session*/) {
    return std::make_unique<EllipseM>(false);
}

}  // namespace plinwark_engine::cmd::draw
