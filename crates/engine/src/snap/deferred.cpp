// Resolving deferred tangent and perpendicular picks into the two ends of a
// line once the other end is known.

#include "plinwark_engine/snap/deferred.hpp"

#include <cmath>
#include <limits>
#include <variant>

#include "plinwark_geom/curve.hpp"
#include "plinwark_geom/intersect.hpp"

namespace plinwark_engine::snap {

namespace {

using plinwark_geom::curve::Circle;

// Shorter vectors have no direction, closer points make no line.
constexpr double RESOLVE_EPS = 1e-9;
// A line whose squared length is below this has no direction to project on.
constexpr double DEGENERATE_LEN_SQ = 1e-18;

Vec2 unit(Vec2 v) {
    const double len = v.len();
    return len <= RESOLVE_EPS ? Vec2{} : v / len;
}

bool is_zero(Vec2 v) { return v.x == 0.0 && v.y == 0.0; }

// The projection of x on the infinite line through `start` with direction d.
Vec2 project(Vec2 x, Vec2 start, Vec2 d) {
    const double len_sq = d.len_sq();
    const double t = len_sq <= DEGENERATE_LEN_SQ ? 0.0 : (x - start).dot(d) / len_sq;
    return start + d * t;
}

Vec2 hint_of(const DeferredSnap& s) {
    return std::visit([](const auto& pick) { return pick.hint; }, s);
}

// The points of the deferred pick's curve that make a line to p tangent or
// perpendicular there.
std::vector<Vec2> candidates_from_point(const DeferredSnap& pick, Vec2 p) {
    std::vector<Vec2> out;
    if (const auto* line = std::get_if<DeferredLine>(&pick)) {
        const Vec2 d = line->end - line->start;
        if (!d.is_finite() || is_zero(d)) return out;
        out.push_back(project(p, line->start, d));
        return out;
    }
    const auto& circle = std::get<DeferredCircle>(pick);
    if (circle.kind == TANGENT) {
        return plinwark_geom::intersect::tangent_points(Circle{circle.centre, std::abs(circle.radius)}, p);
    }
    if (circle.kind != PERPENDICULAR) return out;
    if ((p - circle.centre).len() <= RESOLVE_EPS) {
        out.push_back(Circle{circle.centre, circle.radius}.closest(circle.hint));
        return out;
    }
    const Vec2 u = unit(p - circle.centre);
    out.push_back(circle.centre + u * circle.radius);
    out.push_back(circle.centre - u * circle.radius);
    return out;
}

// Candidate (first, second) pairs for two deferred picks; none when the
// combination is not one that this order handles.
}  // namespace

std::optional<std::vector<std::pair<Vec2, Vec2>>> deferred_pairs(const DeferredSnap& a, const DeferredSnap& b) {
    using Pairs = std::vector<std::pair<Vec2, Vec2>>;
    const auto* line_a = std::get_if<DeferredLine>(&a);
    const auto* line_b = std::get_if<DeferredLine>(&b);
    const auto* circle_a = std::get_if<DeferredCircle>(&a);
    const auto* circle_b = std::get_if<DeferredCircle>(&b);

    if (line_a != nullptr) {
        if (line_b == nullptr) return std::nullopt;
        const Vec2 da = line_a->end - line_a->start;
        const Vec2 db = line_b->end - line_b->start;
        const Vec2 ua = unit(da);
        const Vec2 ub = unit(db);
        Pairs out;
        if (!is_zero(ua) && !is_zero(ub) && std::abs(ua.cross(ub)) <= RESOLVE_EPS) {
            const Vec2 p = project(line_a->hint, line_a->start, da);
            out.emplace_back(p, project(p, line_b->start, db));
        }
        return out;
    }

    const bool tangent_a = circle_a->kind == TANGENT;
    if (!tangent_a) {
        if (line_b != nullptr) {
            const Vec2 db = line_b->end - line_b->start;
            const Vec2 f = project(circle_a->centre, line_b->start, db);
            Vec2 v = unit(f - circle_a->centre);
            if (is_zero(v)) {
                const Vec2 e = unit(db);
                v = Vec2{-e.y, e.x};
            }
            return Pairs{{circle_a->centre + v * circle_a->radius, f}, {circle_a->centre - v * circle_a->radius, f}};
        }
        if (circle_b->kind == TANGENT) return std::nullopt;
        const Vec2 v = unit(circle_b->centre - circle_a->centre);
        if (is_zero(v)) return Pairs{};
        const Vec2 a1 = circle_a->centre + v * circle_a->radius;
        const Vec2 a2 = circle_a->centre - v * circle_a->radius;
        const Vec2 b1 = circle_b->centre + v * circle_b->radius;
        const Vec2 b2 = circle_b->centre - v * circle_b->radius;
        return Pairs{{a1, b1}, {a1, b2}, {a2, b1}, {a2, b2}};
    }

    // A tangent circle first.
    const Circle ca{circle_a->centre, std::abs(circle_a->radius)};
    if (line_b != nullptr) {
        const Vec2 db = line_b->end - line_b->start;
        const Vec2 e = unit(db);
        if (is_zero(e)) return Pairs{};
        const Vec2 t1 = circle_a->centre + e * circle_a->radius;
        const Vec2 t2 = circle_a->centre - e * circle_a->radius;
        return Pairs{{t1, project(t1, line_b->start, db)}, {t2, project(t2, line_b->start, db)}};
    }
    Pairs out;
    if (circle_b->kind == TANGENT) {
        const Circle cb{circle_b->centre, std::abs(circle_b->radius)};
        for (const auto& t : plinwark_geom::intersect::common_tangents(ca, cb))
            out.emplace_back(t.on_first, t.on_second);
        return out;
    }
    for (const Vec2 t : plinwark_geom::intersect::tangent_points(ca, circle_b->centre)) {
        const Vec2 u = unit(t - circle_b->centre);
        out.emplace_back(t, circle_b->centre + u * circle_b->radius);
        out.emplace_back(t, circle_b->centre - u * circle_b->radius);
    }
    return out;
}

// The start and end of the line between a deferred pick and the other end
// of the line (a plain point or a second deferred pick); none when no such
// line exists. Of several solutions the one nearest the picks' hints wins.
std::optional<std::pair<Vec2, Vec2>> resolve_deferred(const DeferredSnap& first, const Input& second) {
    if (const auto* point = second.get<Input::Point>()) {
        const Vec2 p{point->x, point->y};
        if (!p.is_finite()) return std::nullopt;
        const Vec2 hint = hint_of(first);
        std::optional<Vec2> best;
        double best_distance = std::numeric_limits<double>::infinity();
        for (const Vec2 x : candidates_from_point(first, p)) {
            if (!x.is_finite() || (x - p).len() <= RESOLVE_EPS) continue;
            const double d = (x - hint).len();
            if (!best || d < best_distance) {
                best = x;
                best_distance = d;
            }
        }
        if (!best) return std::nullopt;
        return std::pair{*best, p};
    }
    const auto* other = second.get<Input::Deferred>();
    if (other == nullptr) return std::nullopt;

    std::vector<std::pair<Vec2, Vec2>> pairs;
    if (auto direct = deferred_pairs(first, other->pick)) {
        pairs = std::move(*direct);
    } else if (auto swapped = deferred_pairs(other->pick, first)) {
        for (const auto& [x, y] : *swapped) pairs.emplace_back(y, x);
    } else {
        return std::nullopt;
    }
    const Vec2 hint_a = hint_of(first);
    const Vec2 hint_b = hint_of(other->pick);
    std::optional<std::pair<Vec2, Vec2>> best;
    double best_sum = std::numeric_limits<double>::infinity();
    for (const auto& [x, y] : pairs) {
        if (!x.is_finite() || !y.is_finite() || (x - y).len() <= RESOLVE_EPS) continue;
        const double sum = (x - hint_a).len() + (y - hint_b).len();
        if (!best || sum < best_sum) {
            best = std::pair{x, y};
            best_sum = sum;
        }
    }
    return best;
}
}  // namespace plinwark_engine::snap
