#include "plinwark_geom/intersect.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

namespace plinwark_geom::intersect {

namespace {

using curve::Arc;
using curve::ArcSegment;
using curve::Line;

// Slack allowed beyond either end of a bounded line.
constexpr double PARAM_SLACK = 1e-9;
constexpr double PARAM_MAX = 1.000000001;

// The cross product of the two directions, or none when the lines count as
// parallel: |cross| below 1e-14 times the product of their lengths (with a
// floor of 1e-300 on that product).
std::optional<double> crossing_det(Vec2 e, Vec2 f) {
    const double d = e.cross(f);
    if (std::fabs(d) < std::max(e.len() * f.len(), 1e-300) * 1e-14) return std::nullopt;
    return d;
}

bool on_arc(const Arc& arc, Vec2 p) {
    const Vec2 v = p - arc.center;
    return curve::in_sweep(curve::norm(std::atan2(v.y, v.x)), arc.start_angle, arc.sweep());
}

std::vector<Vec2> line_arc(const Line& line, const Arc& arc, bool extend) {
    std::vector<Vec2> out;
    for (const LinePoint& hit : line_circle(line.start, line.end, arc.center, std::fabs(arc.radius))) {
        if (!extend && !(hit.t >= -PARAM_SLACK && hit.t <= 1.0 + PARAM_SLACK && on_arc(arc, hit.point))) continue;
        out.push_back(hit.point);
    }
    return out;
}

}  // namespace

std::optional<Vec2> line_line(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    const auto x = line_line_infinite(a, b, c, d);
    if (!x) return std::nullopt;
    // Written so that a NaN parameter fails the test.
    if (!(x->t >= -PARAM_SLACK && x->t <= PARAM_MAX && x->s >= -PARAM_SLACK && x->s <= PARAM_MAX)) return std::nullopt;
    return x->point;
}

std::optional<LineCrossing> line_line_infinite(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    const Vec2 e = b - a;
    const Vec2 f = d - c;
    const auto det = crossing_det(e, f);
    if (!det) return std::nullopt;
    const Vec2 ac = c - a;
    const double t = ac.cross(f) / *det;
    const double s = ac.cross(e) / *det;
    return LineCrossing{a + e * t, t, s};
}

std::vector<LinePoint> line_circle(Vec2 a, Vec2 b, Vec2 center, double radius) {
    const Vec2 d = b - a;
    const double dd = d.dot(d);
    const Vec2 ac = a - center;
    if (!(dd >= 1e-18) || !std::isfinite(dd) || !ac.is_finite() || !std::isfinite(radius)) return {};

    const double t0 = -d.dot(ac) / dd;
    // Foot of the perpendicular from the centre, relative to the centre.
    const Vec2 foot = ac + d * t0;
    const double m = radius * radius - foot.len_sq();
    if (!std::isfinite(m)) return {};

    const double tol = 1e-12 * radius * radius;
    if (m < -tol) return {};
    if (m <= tol) return {LinePoint{center + foot, t0}};
    const double k = std::sqrt(m / dd);
    return {LinePoint{center + foot - d * k, t0 - k}, LinePoint{center + foot + d * k, t0 + k}};
}

std::vector<Vec2> circle_circle(const Circle& c1, const Circle& c2) {
    const Vec2 between = c2.center - c1.center;
    const double dist = between.len();
    const double r1 = c1.radius;
    const double r2 = c2.radius;
    if (!std::isfinite(dist) || !std::isfinite(r1) || r1 < 0.0 || r2 < 0.0 || dist == 0.0 || !std::isfinite(r2))
        return {};

    // Work in units of the largest length so that huge or tiny circles keep
    // their precision.
    const double s = std::max({dist, r1, r2});
    const double d = dist / s;
    const double a = r1 / s;
    const double b = r2 / s;
    if (d > a + b || d < std::fabs(a - b)) return {};

    // Distance from the first centre to the midpoint of the common chord.
    const double x = (d * d + (a - b) * (a + b)) / (2.0 * d);
    const double h2 = (a + x) * (a - x);
    if (h2 < -1e-12) return {};

    const Vec2 u = between / dist;
    const Vec2 m = c1.center + u * (x * s);
    if (!m.is_finite()) return {};
    if (h2 <= 1e-12) return {m};

    const Vec2 w = Vec2{-u.y, u.x} * (s * std::sqrt(h2));
    const Vec2 p = m + w;
    const Vec2 q = m - w;
    if (!p.is_finite() || !q.is_finite()) return {};
    return {p, q};
}

std::vector<Vec2> intersect_segments_ext(const Segment& s1, const Segment& s2, bool extend) {
    const Line* l1 = std::get_if<Line>(&s1.piece);
    const Line* l2 = std::get_if<Line>(&s2.piece);
    const ArcSegment* a1 = std::get_if<ArcSegment>(&s1.piece);
    const ArcSegment* a2 = std::get_if<ArcSegment>(&s2.piece);

    if (l1 && l2) {
        if (extend) {
            if (auto c = line_line_infinite(l1->start, l1->end, l2->start, l2->end)) return {c->point};
            return {};
        }
        if (auto p = line_line(l1->start, l1->end, l2->start, l2->end)) return {*p};
        return {};
    }
    if (l1 && a2) return line_arc(*l1, a2->arc, extend);
    if (a1 && l2) return line_arc(*l2, a1->arc, extend);
    if (a1 && a2) {
        const Arc& p = a1->arc;
        const Arc& q = a2->arc;
        std::vector<Vec2> out;
        for (Vec2 pt : circle_circle({p.center, std::fabs(p.radius)}, {q.center, std::fabs(q.radius)})) {
            if (extend || (on_arc(p, pt) && on_arc(q, pt))) out.push_back(pt);
        }
        return out;
    }
    return {};
}

std::vector<Vec2> tangent_points(const Circle& circle, Vec2 p) {
    const Vec2 v = p - circle.center;
    const double dist = v.len();
    const double r = circle.radius;
    if (dist <= r + 1e-9) return {};
    const double phi = curve::norm(std::atan2(v.y, v.x));
    const double alpha = std::acos(std::clamp(r / dist, -1.0, 1.0));
    const auto at = [&](double angle) { return circle.center + Vec2{std::cos(angle), std::sin(angle)} * r; };
    return {at(phi + alpha), at(phi - alpha)};
}

std::vector<CommonTangent> common_tangents(const Circle& c1, const Circle& c2) {
    const Vec2 between = c2.center - c1.center;
    const double dist = between.len();
    const double r1 = c1.radius;
    const double r2 = c2.radius;
    if (!std::isfinite(dist) || !std::isfinite(r1) || !std::isfinite(r2) || dist <= 1e-9) return {};

    const Vec2 u = between / dist;
    const Vec2 left{-u.y, u.x};
    std::vector<CommonTangent> out;
    out.reserve(4);

    // `second_sign` is +1 for the outer tangents (both circles on the same
    // side of the line) and -1 for the inner ones.
    const auto add_pair = [&](double h, double second_sign) {
        if (!(std::fabs(h) <= 0.999999999)) return;
        const double q = std::sqrt(std::max(1.0 - h * h, 0.0));
        for (const double side : {1.0, -1.0}) {
            const Vec2 n = u * h + left * (side * q);
            const CommonTangent t{c1.center + n * r1, c2.center + n * (second_sign * r2)};
            if (!t.on_first.is_finite() || !t.on_second.is_finite()) continue;
            if (!((t.on_second - t.on_first).len() > 1e-9)) continue;
            out.push_back(t);
        }
    };
    add_pair((r1 - r2) / dist, 1.0);
    add_pair((r1 + r2) / dist, -1.0);
    return out;
}

}  // namespace plinwark_geom::intersect
