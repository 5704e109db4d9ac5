#include "plinwark_doc/entity/helix.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>

namespace plinwark_doc::entity {

namespace {

using plinwark_geom::Polyline;
using plinwark_geom::spline_fit::FitOptions;
using plinwark_geom::spline_fit::KnotParam;

constexpr double TAU = 2.0 * std::numbers::pi;

std::size_t helix_spans(double turns) {
    if (!std::isfinite(turns)) return 8;
    const double spans = std::ceil(std::clamp(turns, 0.001, 500.0) * 8.0);
    return spans < 5.0 ? 4 : static_cast<std::size_t>(spans);
}

// The knot at index i, or `fallback` when the vector has no such entry.
double knot_or(const std::vector<double>& knots, std::size_t i, double fallback) {
    return i < knots.size() ? knots[i] : fallback;
}

// The loop as a closed polyline; widths play no part in any measure.
Polyline closed_polyline(const HatchLoop& loop) { return Polyline{loop.vertices, true}; }

// Tessellation tolerance of the moments and of re-nesting: a hundred
// thousandth of the box's width plus height, at least 1e-12; 1e-6 when the
// region has no box.
double measure_tolerance(const Region& region) {
    const Bounds2 box = bounds(region);
    if (box.is_empty()) return 1e-6;
    const double w = box.max.x - box.min.x;
    const double h = box.max.y - box.min.y;
    return std::max(1e-5 * (w + h), 1e-12);
}

}  // namespace

std::pair<Spline, std::vector<double>> spline3(const Helix& helix) {
    const std::size_t n = helix_spans(helix.turns);
    const double winding = helix.ccw ? TAU : -TAU;

    std::vector<Vec2> samples;
    samples.reserve(n + 1);
    for (std::size_t i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n);
        const double angle = winding * helix.turns * t + helix.startAngle;
        const double radius = helix.baseRadius + (helix.topRadius - helix.baseRadius) * t;
        samples.push_back({helix.center.x + radius * std::cos(angle), helix.center.y + radius * std::sin(angle)});
    }

    FitOptions options;
    options.knots = KnotParam::Uniform;
    options.tolerance = 0.0;
    Spline plan = Spline::fit_with(samples, false, options);

    // Each control point sits at the height of its Greville abscissa, taken
    // as a fraction of the parameter domain.
    const std::vector<double>& k = plan.knots;
    const std::size_t count = plan.control.size();
    const std::size_t p = plan.degree == 0 ? 1 : plan.degree;
    const double lo = knot_or(k, plan.degree, 0.0);
    const double hi = knot_or(k, count, 1.0);
    const double span = hi - lo > 1e-12 ? hi - lo : 1.0;

    std::vector<double> heights;
    heights.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        double sum = 0.0;
        for (std::size_t j = i + 1; j <= i + p; ++j) sum += knot_or(k, j, 0.0);
        const double g = sum / static_cast<double>(p);
        const double t = std::clamp((g - lo) / span, 0.0, 1.0);
        heights.push_back(helix.center.z + t * helix.height);
    }
    return {std::move(plan), std::move(heights)};
}

std::vector<std::vector<Vec2>> tessellate(const Region& region, double tol) {
    std::vector<std::vector<Vec2>> out;
    out.reserve(region.loops.size());
    for (const HatchLoop& loop : region.loops) out.push_back(closed_polyline(loop).tessellate(tol));
    return out;
}

double area(const Region& region) {
    double total = 0.0;
    for (const HatchLoop& loop : region.loops) {
        const double a = std::fabs(closed_polyline(loop).area());
        total += loop.outer ? a : -a;
    }
    return total;
}

double perimeter(const Region& region) {
    double total = 0.0;
    for (const HatchLoop& loop : region.loops) total += closed_polyline(loop).len();
    return total;
}

Bounds2 bounds(const Region& region) {
    Bounds2 box;
    for (const HatchLoop& loop : region.loops) {
        const Bounds2 b = closed_polyline(loop).bounds();
        if (!b.is_empty()) box = box.united(b);
    }
    return box;
}

std::vector<Segment> segments(const Region& region) {
    std::vector<Segment> out;
    for (const HatchLoop& loop : region.loops) {
        std::vector<Segment> part = closed_polyline(loop).segments();
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

RegionProps props(const Region& region) {
    const std::vector<std::vector<Vec2>> lists = tessellate(region, measure_tolerance(region));

    double a = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (std::size_t l = 0; l < lists.size(); ++l) {
        const std::vector<Vec2>& pts = lists[l];
        if (pts.size() < 3) continue;
        // An outer loop adds and a hole subtracts, whichever way its points
        // run.
        const bool ccw = plinwark_geom::curve::shoelace(pts) > 0.0;
        const double sign = ccw == region.loops[l].outer ? 1.0 : -1.0;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const Vec2 p = pts[i];
            const Vec2 q = pts[(i + 1) % pts.size()];
            const double c = (p.x * q.y - q.x * p.y) * sign;
            a += c / 2.0;
            sx += (p.x + q.x) * c / 6.0;
            sy += (p.y + q.y) * c / 6.0;
            sxx += (p.x * p.x + p.x * q.x + q.x * q.x) * c / 12.0;
            syy += (p.y * p.y + p.y * q.y + q.y * q.y) * c / 12.0;
            sxy += (p.x * q.y + 2.0 * p.x * p.y + 2.0 * q.x * q.y + q.x * p.y) * c / 24.0;
        }
    }

    RegionProps out;
    out.bounds = bounds(region);
    if (std::fabs(a) > 1e-300) out.centroid = {sx / a, sy / a};
    out.area = area(region);
    out.perimeter = perimeter(region);
    const double cx = out.centroid.x;
    const double cy = out.centroid.y;
    out.ixx = syy;
    out.iyy = sxx;
    out.ixy = sxy;
    out.ixx_c = syy - a * cy * cy;
    out.iyy_c = sxx - a * cx * cx;
    out.ixy_c = sxy - a * cx * cy;
    return out;
}

void renest(Region& region) {
    const std::vector<std::vector<Vec2>> lists = tessellate(region, measure_tolerance(region));

    // Whether a horizontal ray from p towards +x crosses the closed outline
    // an odd number of times.
    auto contains = [](const std::vector<Vec2>& pts, Vec2 p) {
        bool inside = false;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const Vec2 a = pts[i];
            const Vec2 b = pts[(i + 1) % pts.size()];
            if ((a.y > p.y) == (b.y > p.y)) continue;
            const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x) inside = !inside;
        }
        return inside;
    };

    std::vector<bool> outer(lists.size(), true);
    for (std::size_t j = 0; j < lists.size(); ++j) {
        const std::vector<Vec2>& pts = lists[j];
        // The test point is the middle of the loop's first edge of any
        // length, so that it lies on the loop and not on a repeated point.
        std::optional<Vec2> probe;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const Vec2 a = pts[i];
            const Vec2 b = pts[(i + 1) % pts.size()];
            if ((b - a).len() > 1e-12) {
                probe = Vec2::mid(a, b);
                break;
            }
        }
        if (!probe || !std::isfinite(probe->x) || !std::isfinite(probe->y)) continue;
        std::size_t depth = 0;
        for (std::size_t other = 0; other < lists.size(); ++other) {
            if (other == j || lists[other].size() <= 2) continue;
            if (contains(lists[other], *probe)) ++depth;
        }
        outer[j] = depth % 2 == 0;
    }
    for (std::size_t j = 0; j < lists.size(); ++j) region.loops[j].outer = outer[j];
}

}  // namespace plinwark_doc::entity
