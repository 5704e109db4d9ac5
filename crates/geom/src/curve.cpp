#include "plinwark_geom/curve.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <ranges>

namespace plinwark_geom::curve {

namespace {

constexpr double PI = std::numbers::pi;

// The sweep used wherever a length, a parameter step or a point count is
// derived: a sweep of at most 1e-9 is a full turn.
double full_sweep(double sweep) { return sweep <= 1e-9 ? TAU : sweep; }

double distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Direction of v as an angle in [0, 2*pi).
double angle_of(Vec2 v) { return norm(std::atan2(v.y, v.x)); }

// The point of the segment a-b nearest to p: the projection parameter is
// held within [0, 1], and taken as 0 for a segment of (almost) no length.
Vec2 project(Vec2 a, Vec2 b, Vec2 p) {
    const Vec2 d = b - a;
    const double dd = d.len_sq();
    const double t = dd <= 1e-18 ? 0.0 : (p - a).dot(d) / dd;
    return a + d * std::clamp(t, 0.0, 1.0);
}

}  // namespace

double norm(double angle) {
    if (!std::isfinite(angle)) return 0.0;
    double r = std::fmod(angle, TAU);
    if (r < 0.0) r += TAU;
    // Adding 2*pi to a tiny negative remainder can round up to 2*pi itself.
    if (r >= TAU) r = 0.0;
    return r;
}

bool in_sweep(double phi, double start, double sweep) {
    const double d = norm(phi - start);
    const double limit = full_sweep(sweep) + 1e-12;
    return d <= limit || TAU - d < 1e-12;
}

std::size_t tessellation_count(double radius, double sweep, double tol) {
    if (!std::isfinite(radius) || radius <= 1e-9 || !std::isfinite(sweep)) return 1;
    // Never finer than 1e-6 of the radius, never coarser than the radius.
    const double finest = radius * 1e-6;
    const double t = std::isnan(tol) ? finest : std::min(radius, std::max(tol, finest));
    const double half = std::acos(std::clamp(1.0 - t / radius, -1.0, 1.0));
    const double step = 2.0 * half;
    std::uint64_t n = 0;
    if (step <= 1e-6) {
        n = MAX_TESSELLATION_COUNT;
    } else {
        const double q = std::ceil(sweep / step);
        if (q >= 18446744073709551616.0) {
            n = std::numeric_limits<std::uint64_t>::max();
        } else if (q > 0.0) {
            n = static_cast<std::uint64_t>(q);
        }
    }
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(n, 1, MAX_TESSELLATION_COUNT));
}

// --- Line -------------------------------------------------------------------

Vec2 Line::dir() const {
    const Vec2 d = end - start;
    const double l = std::hypot(d.x, d.y);
    return l > 1e-9 ? d / l : Vec2{};
}

double Line::dist(Vec2 p) const { return distance(p, project(start, end, p)); }

// --- Circle -----------------------------------------------------------------

Circle Circle::from_2_points(Vec2 p, Vec2 q) { return {Vec2::mid(p, q), std::fabs(distance(p, q) * 0.5)}; }

std::optional<Circle> Circle::from_3_points(Vec2 p1, Vec2 p2, Vec2 p3) {
    for (const Vec2 p : {p1, p2, p3}) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    }
    const Vec2 d2 = p2 - p1;
    const Vec2 d3 = p3 - p1;
    const double den = 2.0 * (d2.x * d3.y - d3.x * d2.y);
    if (!std::isfinite(den)) return std::nullopt;
    // Collinear relative to the sizes of the two legs.
    if (std::fabs(den) <= std::max(d2.len() * d3.len(), 1e-300) * 1e-12) return std::nullopt;
    const double s2 = d2.x * d2.x + d2.y * d2.y;
    const double s3 = d3.x * d3.x + d3.y * d3.y;
    const Vec2 center = p1 + Vec2{(d3.y * s2 - d2.y * s3) / den, (d2.x * s3 - d3.x * s2) / den};
    if (!std::isfinite(center.x) || !std::isfinite(center.y)) return std::nullopt;
    const double radius = distance(center, p1);
    if (!std::isfinite(radius)) return std::nullopt;
    return Circle{center, radius};
}

void Circle::tessellate(std::vector<Vec2>& out, double tol) const {
    const std::size_t c = tessellation_count(std::fabs(radius), TAU, tol);
    out.reserve(out.size() + c + 1);
    for (std::size_t i = 0; i <= c; ++i) {
        const double phi = (static_cast<double>(i) * TAU) / static_cast<double>(c);
        out.push_back({center.x + radius * std::cos(phi), center.y + radius * std::sin(phi)});
    }
}

Vec2 Circle::closest(Vec2 p) const {
    const Vec2 v = p - center;
    const double l = v.len();
    if (l < 1e-9) return center + Vec2{radius, 0.0};
    return center + (v / l) * radius;
}

// --- Arc --------------------------------------------------------------------

std::optional<Arc> Arc::from_3_points(Vec2 p1, Vec2 p2, Vec2 p3) {
    const std::optional<Circle> circle = Circle::from_3_points(p1, p2, p3);
    if (!circle) return std::nullopt;
    const Vec2 c = circle->center;
    const double a1 = angle_of(p1 - c);
    const double a2 = angle_of(p2 - c);
    const double a3 = angle_of(p3 - c);
    const double r = std::fabs(circle->radius);
    // Counter-clockwise from p1 to p3 when p2 lies on that sweep; otherwise
    // the arc runs the other way and is stored from p3 to p1.
    if (in_sweep(a2, a1, norm(a3 - a1))) return Arc{c, r, a1, a3};
    return Arc{c, r, a3, a1};
}

Arc Arc::from_start_center_end(Vec2 start, Vec2 center, Vec2 end) {
    return {center, distance(start, center), angle_of(start - center), angle_of(end - center)};
}

double Arc::sweep() const { return norm(end_angle - start_angle); }

Vec2 Arc::point_at(double angle) const {
    return {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
}

void Arc::tessellate(std::vector<Vec2>& out, double tol) const {
    const double w = full_sweep(sweep());
    const std::size_t c = tessellation_count(std::fabs(radius), w, tol);
    out.reserve(out.size() + c + 1);
    for (std::size_t i = 0; i <= c; ++i) {
        out.push_back(point_at(start_angle + (static_cast<double>(i) * w) / static_cast<double>(c)));
    }
}

Bounds2 Arc::bounds() const {
    std::array<Vec2, 6> pts;
    std::size_t k = 0;
    pts[k++] = point_at(start_angle);
    pts[k++] = point_at(end_angle);
    const double w = sweep();
    for (const double a : {0.0, PI / 2.0, PI, 3.0 * PI / 2.0}) {
        if (in_sweep(a, start_angle, w)) pts[k++] = point_at(a);
    }
    return Bounds2::from_points(std::span<const Vec2>(pts.data(), k));
}

Vec2 Arc::closest(Vec2 p) const {
    const Vec2 v = p - center;
    const double phi = angle_of(v);
    if (in_sweep(phi, start_angle, sweep()) && v.len() > 1e-9) return point_at(phi);
    const Vec2 s = point_at(start_angle);
    const Vec2 e = point_at(end_angle);
    return distance(e, p) < distance(s, p) ? e : s;
}

Vec2 Arc::mid_point() const {
    const double w = sweep();
    return point_at(w <= 1e-9 ? start_angle + PI : start_angle + w / 2.0);
}

// --- Ellipse ----------------------------------------------------------------

Vec2 Ellipse::point_at(double t) const { return center + major * std::cos(t) + minor() * std::sin(t); }

void Ellipse::tessellate(std::vector<Vec2>& out, double tol) const {
    const double r = major.len();
    const double w = full_sweep(norm(end_param - start_param));
    std::size_t c = 8;
    if (std::isfinite(r) && r > 1e-9) c = std::max<std::size_t>(tessellation_count(r, w, tol), 8);
    out.reserve(out.size() + c + 1);
    for (std::size_t i = 0; i <= c; ++i) {
        out.push_back(point_at(start_param + (static_cast<double>(i) * w) / static_cast<double>(c)));
    }
}

Bounds2 Ellipse::bounds() const {
    std::array<Vec2, 6> pts;
    std::size_t k = 0;
    pts[k++] = point_at(start_param);
    pts[k++] = point_at(end_param);
    const double w = norm(end_param - start_param);
    const Vec2 mn = minor();
    // Parameters where x, respectively y, is extreme.
    const double tx = std::atan2(mn.x, major.x);
    const double ty = std::atan2(mn.y, major.y);
    for (const double t : {tx, tx + PI, ty, ty + PI}) {
        if (in_sweep(t, start_param, w)) pts[k++] = point_at(t);
    }
    return Bounds2::from_points(std::span<const Vec2>(pts.data(), k));
}

Vec2 Ellipse::closest(Vec2 p) const {
    std::vector<Vec2> pts;
    tessellate(pts, major.len() * 0.001);
    if (pts.empty()) return center;
    if (pts.size() < 2) return pts.front();
    Vec2 best = pts.front();
    double best_dist = std::numeric_limits<double>::infinity();
    bool found = false;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const Vec2 q = project(pts[i], pts[i + 1], p);
        const double dq = distance(p, q);
        // A later piece wins only when strictly nearer.
        if (!found || dq < best_dist) {
            best = q;
            best_dist = dq;
            found = true;
        }
    }
    return best;
}

double Ellipse::param_of(Vec2 p) const {
    const double a = major.len();
    if (a < 1e-9) return 0.0;
    const Vec2 u = major / a;
    const Vec2 d = p - center;
    return norm(std::atan2((u.x * d.y - u.y * d.x) / std::max(ratio * a, 1e-9), u.dot(d) / a));
}

// --- Segment ----------------------------------------------------------------

Vec2 Segment::start() const {
    if (const auto* l = std::get_if<Line>(&piece)) return l->start;
    const auto& s = std::get<ArcSegment>(piece);
    return s.arc.point_at(s.ccw ? s.arc.start_angle : s.arc.end_angle);
}

Vec2 Segment::end() const {
    if (const auto* l = std::get_if<Line>(&piece)) return l->end;
    const auto& s = std::get<ArcSegment>(piece);
    return s.arc.point_at(s.ccw ? s.arc.end_angle : s.arc.start_angle);
}

Vec2 Segment::at(double t) const {
    if (const auto* l = std::get_if<Line>(&piece)) return l->start + (l->end - l->start) * t;
    const auto& s = std::get<ArcSegment>(piece);
    const double w = full_sweep(s.arc.sweep());
    return s.arc.point_at(s.ccw ? s.arc.start_angle + t * w : s.arc.start_angle + (1.0 - t) * w);
}

Vec2 Segment::tangent(double t) const {
    if (const auto* l = std::get_if<Line>(&piece)) return l->dir();
    const auto& s = std::get<ArcSegment>(piece);
    const Vec2 q = at(t);
    const Vec2 v{-(q.y - s.arc.center.y), q.x - s.arc.center.x};
    const double l = v.len();
    const Vec2 u = l > 1e-9 ? v / l : Vec2{};
    return s.ccw ? u : -u;
}

double Segment::len() const {
    if (const auto* l = std::get_if<Line>(&piece)) return distance(l->start, l->end);
    const auto& s = std::get<ArcSegment>(piece);
    return s.arc.radius * full_sweep(s.arc.sweep());
}

Vec2 Segment::mid() const {
    if (const auto* l = std::get_if<Line>(&piece)) return Vec2::mid(l->start, l->end);
    return std::get<ArcSegment>(piece).arc.mid_point();
}

Bounds2 Segment::bounds() const {
    if (const auto* l = std::get_if<Line>(&piece)) {
        // fmin/fmax let a NaN coordinate yield to the other end's.
        return {{std::fmin(l->start.x, l->end.x), std::fmin(l->start.y, l->end.y)},
                {std::fmax(l->start.x, l->end.x), std::fmax(l->start.y, l->end.y)}};
    }
    return std::get<ArcSegment>(piece).arc.bounds();
}

Vec2 Segment::closest(Vec2 p) const {
    if (const auto* l = std::get_if<Line>(&piece)) return project(l->start, l->end, p);
    return std::get<ArcSegment>(piece).arc.closest(p);
}

void Segment::tessellate(std::vector<Vec2>& out, double tol) const {
    if (const auto* l = std::get_if<Line>(&piece)) {
        out.push_back(l->start);
        out.push_back(l->end);
        return;
    }
    const auto& s = std::get<ArcSegment>(piece);
    const auto first = static_cast<std::ptrdiff_t>(out.size());
    s.arc.tessellate(out, tol);
    // The stored arc runs counter-clockwise; a clockwise piece is travelled
    // the other way round.
    if (!s.ccw) std::reverse(out.begin() + first, out.end());
}

// --- Bulges and polylines ---------------------------------------------------

std::optional<ArcSegment> bulge_to_arc(Vec2 p0, Vec2 p1, double bulge) {
    if (std::fabs(bulge) < 1e-12 || !std::isfinite(bulge)) return std::nullopt;
    const Vec2 d = p1 - p0;
    const double chord = std::hypot(d.x, d.y);
    if (chord <= 1e-9) return std::nullopt;

    const double theta = 4.0 * std::atan(bulge);  // signed included angle
    const double r = chord / (2.0 * std::fabs(std::sin(theta / 2.0)));
    const Vec2 m = Vec2::mid(p0, p1);
    const Vec2 u = d / chord;
    const Vec2 n{-u.y, u.x};  // left normal of the chord
    double s = std::fabs(std::cos(theta / 2.0)) * r;
    if (bulge <= 0.0) s = -s;
    // Up to a half turn the centre lies on the bulge's inner side of the
    // chord; beyond it, on the other side.
    const Vec2 center = std::fabs(theta) < PI ? m + n * s : m - n * s;

    const double a0 = angle_of(p0 - center);
    const double a1 = angle_of(p1 - center);
    if (bulge > 0.0) return ArcSegment{Arc{center, std::fabs(r), a0, a1}, true};
    return ArcSegment{Arc{center, std::fabs(r), a1, a0}, false};
}

std::vector<Segment> Polyline::segments() const {
    std::vector<Segment> out;
    const std::size_t n = vertices.size();
    out.reserve(n);
    const std::size_t pieces = closed ? n : (n == 0 ? 0 : n - 1);
    for (std::size_t i = 0; i < pieces; ++i) {
        const PolyVertex& v = vertices[i];
        const Vec2 a = v.p;
        const Vec2 b = vertices[(i + 1) % n].p;
        if (distance(a, b) <= 1e-9 && std::fabs(v.bulge) < 1e-12) continue;
        if (const auto arc = bulge_to_arc(a, b, v.bulge)) {
            out.push_back(Segment{*arc});
        } else {
            out.push_back(Segment{Line{a, b}});
        }
    }
    return out;
}

std::vector<Vec2> Polyline::tessellate(double tol) const {
    std::vector<Vec2> out;
    std::vector<Vec2> fresh;
    for (const Segment& seg : segments()) {
        fresh.clear();
        seg.tessellate(fresh, tol);
        auto from = fresh.begin();
        // A piece starting where the previous one ended shares that point.
        if (!out.empty() && !fresh.empty() && distance(fresh.front(), out.back()) <= 1e-9) ++from;
        out.insert(out.end(), from, fresh.end());
    }
    if (out.empty() && !vertices.empty()) out.push_back(vertices.front().p);
    return out;
}

double Polyline::len() const {
    double total = 0.0;
    for (const Segment& seg : segments()) total += seg.len();
    return total;
}

double Polyline::area() const {
    const std::size_t n = vertices.size();
    if (n == 0) return 0.0;
    const Vec2 o = vertices.front().p;
    double sum = 0.0;
    // Twice the area between the chord and the arc of a bulged piece, signed
    // by the direction of travel.
    auto arc_term = [](const PolyVertex& from, const PolyVertex& to) {
        const auto seg = bulge_to_arc(from.p, to.p, from.bulge);
        if (!seg) return 0.0;
        const double w = full_sweep(seg->arc.sweep());
        const double theta = seg->ccw ? w : -w;
        const double r = seg->arc.radius;
        return (theta - std::sin(theta)) * r * r;
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        sum += (vertices[i].p - o).cross(vertices[i + 1].p - o);
        sum += arc_term(vertices[i], vertices[i + 1]);
    }
    // The closing piece ends at o, so only its arc contributes.
    if (closed) sum += arc_term(vertices[n - 1], vertices[0]);
    return sum / 2.0;
}

Bounds2 Polyline::bounds() const {
    Bounds2 box = Bounds2::from_points(vertices | std::views::transform(&PolyVertex::p));
    for (const Segment& seg : segments()) box = box.united(seg.bounds());
    return box;
}

double shoelace(std::span<const Vec2> points) {
    const std::size_t n = points.size();
    if (n < 3) return 0.0;
    const Vec2 o = points.front();
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) sum += (points[i] - o).cross(points[(i + 1) % n] - o);
    return sum / 2.0;
}

bool point_in_polygon(std::span<const Vec2> polygon, Vec2 p) {
    const std::size_t n = polygon.size();
    if (n < 3) return false;
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2 a = polygon[i];
        const Vec2 b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y)) {
            const double x = (p.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x;
            if (x > p.x) inside = !inside;
        }
    }
    return inside;
}

}  // namespace plinwark_geom::curve
