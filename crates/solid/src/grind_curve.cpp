#include "plinwark_solid/grind_curve.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>

namespace plinwark_solid::grind_curve {

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;
constexpr double INF = std::numeric_limits<double>::infinity();

double sgn(double sweep) { return std::signbit(sweep) ? -1.0 : 1.0; }

Point on(const ArcSeg& a, double angle) { return a.center + Point{std::cos(angle), std::sin(angle)} * a.radius; }

bool straight(Point p0, Point p1, Point p2, Point p3) {
    const Point e = p3 - p0;
    const double g = e.len();
    if (!(g >= 1e-9)) return false;
    for (Point pk : {p1, p2}) {
        const Point m = pk - p0;
        const double along = m.dot(e) / g;
        if (!(along >= -1e-7 && along <= g + 1e-7)) return false;
        if (!(std::fabs(m.cross(e)) / g <= 1e-7)) return false;
    }
    return true;
}

constexpr std::string_view CUBIC =
    "A cubic curve can't take an exact grind: an offset of a cubic isn't a cubic. Convert the curve to arcs first.";

double signed_area(const std::vector<Seg>& segs) {
    double area = 0.0;
    for (const Seg& s : segs) {
        const Point a = start_of(s);
        const Point b = end_of(s);
        area += a.cross(b) / 2.0;
        if (const auto* arc = std::get_if<ArcSeg>(&s)) {
            area += arc->radius * arc->radius * (arc->sweep - std::sin(arc->sweep)) / 2.0;
        }
    }
    return area;
}

Seg reversed(const Seg& s) {
    if (const auto* l = std::get_if<LineSeg>(&s)) return LineSeg{l->end, l->start};
    const auto& a = std::get<ArcSeg>(s);
    return ArcSeg{a.radius, a.start_angle + a.sweep, -a.sweep, a.center};
}

double min_num(double d, double v) { return std::isnan(v) ? d : std::min(d, v); }

}  // namespace

Point start_of(const Seg& s) {
    if (const auto* l = std::get_if<LineSeg>(&s)) return l->start;
    const auto& a = std::get<ArcSeg>(s);
    return on(a, a.start_angle);
}

Point end_of(const Seg& s) {
    if (const auto* l = std::get_if<LineSeg>(&s)) return l->end;
    const auto& a = std::get<ArcSeg>(s);
    return on(a, a.start_angle + a.sweep);
}

Point tangent_start(const Seg& s) {
    if (const auto* l = std::get_if<LineSeg>(&s)) {
        const Point d = l->end - l->start;
        return d / d.len();
    }
    const auto& a = std::get<ArcSeg>(s);
    return Point{-std::sin(a.start_angle), std::cos(a.start_angle)} * sgn(a.sweep);
}

Point tangent_end(const Seg& s) {
    if (const auto* l = std::get_if<LineSeg>(&s)) {
        const Point d = l->end - l->start;
        return d / d.len();
    }
    const auto& a = std::get<ArcSeg>(s);
    const double t = a.start_angle + a.sweep;
    return Point{-std::sin(t), std::cos(t)} * sgn(a.sweep);
}

bool within_arc(const ArcSeg& a, Point p) {
    double phi = std::fmod((std::atan2(p.y - a.center.y, p.x - a.center.x) - a.start_angle) * sgn(a.sweep), TWO_PI);
    if (phi < 0.0) phi += TWO_PI;
    return std::fabs(a.sweep) >= phi;
}

std::vector<Seg> polygon_segments(const loop::Polygon& poly) {
    std::vector<Seg> out;
    const std::size_t n = poly.points.size();
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Point p = poly.points[i];
        const Point q = poly.points[(i + 1) % n];
        const double bulge = i < poly.bulges.size() ? poly.bulges[i] : 0.0;
        if (bulge == 0.0) {
            out.emplace_back(LineSeg{p, q});
            continue;
        }
        const Point d = q - p;
        const double o = d.len();
        const double sweep = 4.0 * std::atan(bulge);
        const Point c = (p + q) * 0.5 + Point{-d.y, d.x} / o * ((o / 2.0) / std::tan(sweep / 2.0));
        out.emplace_back(ArcSeg{(p - c).len(), std::atan2(p.y - c.y, p.x - c.x), sweep, c});
    }
    return out;
}

SolidResult<Outline> outline(const Profile& profile) {
    std::vector<Seg> segs;
    if (const auto* poly = std::get_if<loop::Polygon>(&profile.outer); poly != nullptr && poly->points.size() > 2) {
        segs = polygon_segments(*poly);
    } else if (const auto* chain = std::get_if<loop::CubicChain>(&profile.outer)) {
        for (const CubicSpan& c : chain->curves) {
            if (!straight(c.start, c.control1, c.control2, c.end)) return refuse(CUBIC);
            segs.emplace_back(LineSeg{c.start, c.end});
        }
    } else if (const auto* spans = std::get_if<loop::SpanChain>(&profile.outer)) {
        for (const ProfileSpan& s : spans->spans) {
            if (const auto* l = std::get_if<profile_span::Line>(&s)) {
                segs.emplace_back(LineSeg{l->start, l->end});
            } else if (const auto* a = std::get_if<profile_span::Arc>(&s)) {
                segs.emplace_back(ArcSeg{a->radius, a->start_angle, a->sweep, a->center});
            } else {
                const auto& c = std::get<profile_span::Cubic>(s);
                if (!straight(c.start, c.control1, c.control2, c.end)) return refuse(CUBIC);
                segs.emplace_back(LineSeg{c.start, c.end});
            }
        }
    } else {
        return refuse("Grinds need a blade outline made of straight edges and circular arcs.");
    }
    if (signed_area(segs) > 0.0) return Outline{std::move(segs), false};
    std::vector<Seg> rev;
    rev.reserve(segs.size());
    for (auto it = segs.rbegin(); it != segs.rend(); ++it) rev.push_back(reversed(*it));
    return Outline{std::move(rev), true};
}

SolidResult<GrindRun> run(const Profile& profile, std::uint64_t first, std::uint64_t count, double margin) {
    auto o = outline(profile);
    if (!o) return std::unexpected(o.error());
    const std::size_t n = o->segments.size();
    if (first >= n) return refuse(fmt::format("The outline has {} edges, so edge {} doesn't exist.", n, first + 1));
    if (count == 0 || count >= n) return refuse("Pick at least one edge, and not every edge of the outline.");
    std::size_t start = first;
    if (o->reversed) {
        if (first + count > n) {
            return refuse("The grind run must not wrap around the end of a clockwise outline's edge list.");
        }
        start = n - first - count;
    }
    GrindRun r;
    for (std::size_t j = 0; j < count; ++j) r.segments.push_back(o->segments[(start + j) % n]);
    for (const Seg& s : r.segments) {
        if (const auto* a = std::get_if<ArcSeg>(&s)) {
            if (a->radius < 0.001 || std::fabs(a->sweep) < 1e-9 || std::fabs(a->sweep) > TWO_PI + 1e-9) {
                return refuse("An arc in the grind run is degenerate.");
            }
        }
    }
    for (std::size_t j = 0; j + 1 < count; ++j) {
        const Seg& a = r.segments[j];
        const Seg& b = r.segments[j + 1];
        const Point ta = tangent_end(a);
        const Point tb = tangent_start(b);
        if (!((end_of(a) - start_of(b)).len() <= 1e-6 && std::fabs(ta.cross(tb)) <= 1e-6 && ta.dot(tb) >= 0.0)) {
            return refuse(
                "Exact curved grinds need smooth edges: the grind passes a corner where two edges don't meet "
                "tangentially. Grind each smooth stretch on its own.");
        }
    }
    const std::size_t prev = (start + n - 1) % n;
    const std::size_t next = (start + count) % n;
    if (!(tangent_end(o->segments[prev]).dot(tangent_start(r.segments.front())) >= -1e-9) ||
        !(tangent_end(r.segments.back()).dot(tangent_start(o->segments[next])) >= -1e-9)) {
        return refuse(
            "A curved grind has to end at a corner of 90° or more (square or open). A sharper corner, like a tip, "
            "needs the grind to continue past it.");
    }
    double clear = INF;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t offset = (k + n - start) % n;
        if (offset < count || k == prev || k == next) continue;
        for (const Seg& s : r.segments) clear = std::min(clear, seg_seg(s, o->segments[k]));
    }
    for (const Seg& s : r.segments) {
        if (const auto* a = std::get_if<ArcSeg>(&s); a != nullptr && a->sweep > 0.0) clear = std::min(clear, a->radius);
    }
    r.clearance = std::max(clear - margin, 0.0);
    r.first = start;
    r.count = count;
    r.start = start_of(r.segments.front());
    r.end = end_of(r.segments.back());
    r.outline = std::move(o->segments);
    return r;
}

double point_seg(Point p, const Seg& s) {
    if (const auto* l = std::get_if<LineSeg>(&s)) {
        const Point d = l->end - l->start;
        const double l2 = d.len_sq();
        const double t = l2 > 0.0 ? std::clamp((p - l->start).dot(d) / l2, 0.0, 1.0) : 0.0;
        return (p - (l->start + d * t)).len();
    }
    const auto& a = std::get<ArcSeg>(s);
    const double h = (p - a.center).len();
    if (h < 1e-12) return a.radius;
    if (within_arc(a, p)) return std::fabs(h - a.radius);
    return std::min((p - start_of(s)).len(), (p - end_of(s)).len());
}

double seg_seg(const Seg& a, const Seg& b) {
    double d = INF;
    d = min_num(d, point_seg(start_of(a), b));
    d = min_num(d, point_seg(end_of(a), b));
    d = min_num(d, point_seg(start_of(b), a));
    d = min_num(d, point_seg(end_of(b), a));
    for (int order = 0; order < 2; ++order) {
        const Seg& first = order == 0 ? a : b;
        const Seg& second = order == 0 ? b : a;
        const auto* arc = std::get_if<ArcSeg>(&first);
        if (arc == nullptr) continue;
        if (const auto* line = std::get_if<LineSeg>(&second)) {
            const Point R = line->end - line->start;
            const double r2 = R.len_sq();
            if (r2 > 0.0) {
                const double t = (arc->center - line->start).dot(R) / r2;
                const Point f = line->start + R * t;
                if (t >= 0.0 && t <= 1.0 && within_arc(*arc, f)) {
                    d = min_num(d, std::fabs((f - arc->center).len() - arc->radius));
                }
            }
        } else {
            const auto& arc2 = std::get<ArcSeg>(second);
            const Point cc = arc2.center - arc->center;
            if (cc.len() < 1e-12) {
                d = min_num(d, std::fabs(arc->radius - arc2.radius));
            } else {
                const double theta = std::atan2(cc.y, cc.x);
                for (double t1 : {theta, theta + std::numbers::pi}) {
                    for (double t2 : {theta, theta + std::numbers::pi}) {
                        const Point p1 = on(*arc, t1);
                        const Point p2 = on(arc2, t2);
                        if (within_arc(*arc, p1) && within_arc(arc2, p2)) d = min_num(d, (p1 - p2).len());
                    }
                }
            }
        }
    }
    return d;
}

bool line_meets_seg(Point a, Point b, const Seg& s) {
    const Point D = b - a;
    if (const auto* arc = std::get_if<ArcSeg>(&s)) {
        const Point F = a - arc->center;
        const double A = D.dot(D);
        const double B = 2.0 * F.dot(D);
        const double c = F.dot(F) - arc->radius * arc->radius;
        if (!(A > 0.0)) return false;
        const double disc = B * B - 4.0 * A * c;
        if (disc < 0.0) return false;
        const double root = std::sqrt(disc);
        for (double t : {(-B - root) / (2.0 * A), (-B + root) / (2.0 * A)}) {
            if (t >= -1e-9 && t <= 1.0 + 1e-9 && within_arc(*arc, a + D * t)) return true;
        }
        return false;
    }
    const auto& l = std::get<LineSeg>(s);
    const Point G = l.end - l.start;
    const double k = D.cross(G);
    if (std::fabs(k) < 1e-15) {
        return point_seg(a, s) < 1e-9 || point_seg(b, s) < 1e-9 || point_seg(l.start, LineSeg{a, b}) < 1e-9;
    }
    const Point ea = l.start - a;
    const double t = ea.cross(G) / k;
    const double u = ea.cross(D) / k;
    return t >= -1e-9 && t <= 1.0 + 1e-9 && u >= -1e-9 && u <= 1.0 + 1e-9;
}

}  // namespace plinwark_solid::grind_curve
