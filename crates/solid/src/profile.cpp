#include "plinwark_solid/profile.hpp"

#include <cmath>
#include <numbers>

namespace plinwark_solid {

namespace {

constexpr std::string_view LOOPS = "Invalid profile feature loops";
constexpr std::string_view ARCS = "Invalid profile feature arcs";
constexpr std::string_view CUBIC_COUNT = "A cubic chain needs 2–512 exact spans";
constexpr std::string_view CUBIC_CLOSURE = "Cubic spans must close exactly and have noncollapsed chords";
constexpr std::string_view EDGE_LIMIT = "Profile feature exceeds edge limits";

Check point(Point p) {
    PLINWARK_SOLID_TRY(coordinate(p.x));
    return coordinate(p.y);
}

Check polygon(const loop::Polygon& poly) {
    const std::size_t n = poly.points.size();
    if (n < 3) return refuse(LOOPS);
    if (!poly.bulges.empty() && poly.bulges.size() != n) return refuse(LOOPS);
    for (Point p : poly.points) PLINWARK_SOLID_TRY(point(p));
    for (double b : poly.bulges) {
        if (!std::isfinite(b) || std::fabs(b) > 100.0) return refuse(ARCS);
    }
    return {};
}

Check cubic_chain(const loop::CubicChain& chain) {
    const std::size_t n = chain.curves.size();
    if (n < 2 || n > 512) return refuse(CUBIC_COUNT);
    for (std::size_t i = 0; i < n; ++i) {
        const CubicSpan& c = chain.curves[i];
        for (Point p : {c.start, c.control1, c.control2, c.end}) PLINWARK_SOLID_TRY(point(p));
        const CubicSpan& next = chain.curves[(i + 1) % n];
        if (!(c.end.x == next.start.x && c.end.y == next.start.y)) return refuse(CUBIC_CLOSURE);
        if (!((c.end - c.start).len() >= 0.001)) return refuse(CUBIC_CLOSURE);
    }
    return {};
}

Check loops_with_limit(std::span<const ProfileLoop* const> loops, std::size_t limit) {
    std::size_t total = 0;
    for (const ProfileLoop* l : loops) {
        PLINWARK_SOLID_TRY(validate_profile_loop(*l));
        total += edge_weight(*l);
        if (total > limit) return refuse(EDGE_LIMIT);
    }
    return {};
}

bool straight(const CubicSpan& c) {
    const Point g = c.end - c.start;
    const double len = g.len();
    if (!(len >= 1e-9)) return false;
    for (Point control : {c.control1, c.control2}) {
        const Point m = control - c.start;
        const double along = m.dot(g) / len;
        if (!(along >= -1e-7 && along <= len + 1e-7)) return false;
        if (!(std::fabs(m.cross(g)) / len <= 1e-7)) return false;
    }
    return true;
}

double orient(Point a, Point b, Point c) { return (b - a).cross(c - a); }

bool crosses(Point a, Point b, Point c, Point d) {
    return orient(a, b, c) * orient(a, b, d) < 0.0 && orient(c, d, a) * orient(c, d, b) < 0.0;
}

}  // namespace

std::size_t edge_weight(const ProfileLoop& l) {
    return std::visit(
        [](const auto& v) -> std::size_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, loop::Polygon>)
                return v.points.size();
            else if constexpr (std::is_same_v<T, loop::Circle>)
                return 4;
            else if constexpr (std::is_same_v<T, loop::CubicChain>)
                return v.curves.size();
            else
                return v.spans.size();
        },
        l);
}

Check validate_profile_loop(const ProfileLoop& l) {
    if (const auto* p = std::get_if<loop::Polygon>(&l)) return polygon(*p);
    if (const auto* c = std::get_if<loop::Circle>(&l)) {
        PLINWARK_SOLID_TRY(point(c->center));
        return size(c->radius);
    }
    if (const auto* c = std::get_if<loop::CubicChain>(&l)) return cubic_chain(*c);
    return profile_span::validate(std::get<loop::SpanChain>(l).spans);
}

Check validate_profile_feature(const Profile& profile) {
    if (profile.holes.size() > PROFILE_HOLE_LIMIT) return refuse("Too many profile holes");
    std::vector<const ProfileLoop*> loops;
    loops.reserve(profile.holes.size() + 1);
    loops.push_back(&profile.outer);
    for (const ProfileLoop& h : profile.holes) loops.push_back(&h);
    return loops_with_limit(loops, PROFILE_EDGE_LIMIT);
}

Check validate_profile_loops(std::span<const ProfileLoop* const> loops) {
    return loops_with_limit(loops, PROFILE_EDGE_LIMIT);
}

Check validate_profile_loops_with_limit(std::span<const ProfileLoop* const> loops, std::size_t edge_limit) {
    return loops_with_limit(loops, edge_limit);
}

std::optional<ProfileLoop> straight_chain_as_polygon(const ProfileLoop& l) {
    const auto* chain = std::get_if<loop::CubicChain>(&l);
    if (chain == nullptr || chain->curves.size() < 3) return std::nullopt;
    loop::Polygon poly;
    for (const CubicSpan& c : chain->curves) {
        if (!straight(c)) return std::nullopt;
        poly.points.push_back(c.start);
    }
    const std::size_t n = poly.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            // Edges that share a vertex: neighbours, and the first with the last.
            if (j == i + 1 || (i == 0 && j == n - 1)) continue;
            if (crosses(poly.points[i], poly.points[(i + 1) % n], poly.points[j], poly.points[(j + 1) % n])) {
                return std::nullopt;
            }
        }
    }
    return ProfileLoop{std::move(poly)};
}

namespace profile_span {

namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr double EIGHT_PI = 25.132741228718345;

Point arc_point(const Arc& a, double angle) { return a.center + Point{std::cos(angle), std::sin(angle)} * a.radius; }

Check pt(Point p) {
    PLINWARK_SOLID_TRY(coordinate(p.x));
    return coordinate(p.y);
}

bool full_circle(const ProfileSpan& s) {
    const auto* a = std::get_if<Arc>(&s);
    return a != nullptr && std::fabs(a->sweep) == TWO_PI;
}

}  // namespace

Point start_point(const ProfileSpan& s) {
    if (const auto* l = std::get_if<Line>(&s)) return l->start;
    if (const auto* c = std::get_if<Cubic>(&s)) return c->start;
    const Arc& a = std::get<Arc>(s);
    return arc_point(a, a.start_angle);
}

Point end_point(const ProfileSpan& s) {
    if (const auto* l = std::get_if<Line>(&s)) return l->end;
    if (const auto* c = std::get_if<Cubic>(&s)) return c->end;
    const Arc& a = std::get<Arc>(s);
    return arc_point(a, a.start_angle + a.sweep);
}

Check validate(std::span<const ProfileSpan> spans) {
    const std::size_t n = spans.size();
    if (n == 0 || n > 512) return refuse("Mixed profile needs 1–512 analytic spans");
    for (std::size_t i = 0; i < n; ++i) {
        const ProfileSpan& s = spans[i];
        if (const auto* l = std::get_if<Line>(&s)) {
            PLINWARK_SOLID_TRY(pt(l->start));
            PLINWARK_SOLID_TRY(pt(l->end));
        } else if (const auto* c = std::get_if<Cubic>(&s)) {
            for (Point p : {c->start, c->control1, c->control2, c->end}) PLINWARK_SOLID_TRY(pt(p));
        } else {
            const Arc& a = std::get<Arc>(s);
            PLINWARK_SOLID_TRY(pt(a.center));
            PLINWARK_SOLID_TRY(size(a.radius));
            if (!std::isfinite(a.start_angle) || std::fabs(a.start_angle) > EIGHT_PI) {
                return refuse("Mixed profile arc has invalid retained parameters");
            }
            if (!std::isfinite(a.sweep) || std::fabs(a.sweep) > TWO_PI || !(std::fabs(a.sweep) > 1e-12)) {
                return refuse("Mixed profile arc has invalid retained parameters");
            }
        }
        const Point start = start_point(s);
        const Point end = end_point(s);
        PLINWARK_SOLID_TRY(pt(start));
        PLINWARK_SOLID_TRY(pt(end));
        const Point next_start = start_point(spans[(i + 1) % n]);
        if (!((next_start - end).len() <= 1e-7)) return refuse("Mixed profile is disconnected");
        if (!full_circle(s) && !((end - start).len() >= 0.001)) {
            return refuse("Mixed profile span has a collapsed chord");
        }
        if (full_circle(s) && n > 1) return refuse("A complete circle must be the only span in its loop");
    }
    return {};
}

}  // namespace profile_span

}  // namespace plinwark_solid
