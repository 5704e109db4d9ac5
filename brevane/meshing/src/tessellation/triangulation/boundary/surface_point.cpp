#include "brevane_meshing/tessellation/triangulation/boundary/surface_point.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "brevane_traits/algo/curve.hpp"

namespace brevane_meshing::tessellation::triangulation::boundary {

namespace {

constexpr double SNAP = 1e-6;

// The parameter segment as a curve in space, for the adaptive division.
struct SegmentOnSurface {
    const Surface* surface;
    Point2 p0, p1;
    Point3 evaluate(double t) const {
        return surface->evaluate((p1[0] - p0[0]) * t + p0[0], (p1[1] - p0[1]) * t + p0[1]);
    }
};

}  // namespace

std::pair<std::uint64_t, std::uint64_t> uv_key(double u, double v) {
    return {std::bit_cast<std::uint64_t>(u), std::bit_cast<std::uint64_t>(v)};
}

SurfacePoint surface_point_with_cache(const Surface& surface, PointCache& cache, const Point2& uv) {
    const auto key = uv_key(uv[0], uv[1]);
    if (const auto it = cache.find(key); it != cache.end()) return {uv, it->second};
    const Point3 p = surface.evaluate(uv[0], uv[1]);
    cache.emplace(key, p);
    return {uv, p};
}

Polyline polyline_on_surface(const Surface& surface, const Point2& p0, const Point2& p1, PointCache& cache,
                             double tolerance) {
    const SegmentOnSurface segment{&surface, p0, p1};
    std::vector<double> params{0.0, 1.0};
    if (auto division = brevane_traits::algo::curve::parameter_division(segment, {0.0, 1.0}, tolerance)) {
        params = std::move(division->params);
    }
    Polyline out;
    out.reserve(params.size());
    for (const double t : params) {
        const Point2 uv{{(p1[0] - p0[0]) * t + p0[0], (p1[1] - p0[1]) * t + p0[1]}};
        out.push_back(surface_point_with_cache(surface, cache, uv));
    }
    return out;
}

Polyline connect_edges(const std::vector<const Polyline*>& parts) {
    Polyline out;
    for (const Polyline* part : parts) {
        if (part->empty()) continue;
        out.insert(out.end(), part->begin(), part->end() - 1);
    }
    return out;
}

std::optional<double> normalize_axis(bool has_reference, bool periodic, const AxisBounds& axis, double value,
                                     double reference, double period) {
    if (!std::isfinite(value)) return std::nullopt;
    auto snap = [&](double x) {
        if (!axis.bounded) return x;
        if (x < axis.lower && axis.lower - x < SNAP) return axis.lower;
        if (x > axis.upper && x - axis.upper < SNAP) return axis.upper;
        return x;
    };
    if (has_reference) {
        if (!periodic) return snap(value);
        double best = value - 2.0 * period;
        for (int k = -1; k <= 2; ++k) {
            const double candidate = value + k * period;
            if (std::fabs(candidate - reference) < std::fabs(best - reference)) best = candidate;
        }
        return best;
    }
    if (!axis.bounded) return value;
    if (!periodic) return snap(value);
    if (std::fabs(axis.upper - axis.lower) <= SNAP) return axis.lower;
    double x = value - std::floor((value - axis.lower) / period) * period;
    if (x < axis.lower) x += period;
    if (x > axis.upper) x -= period;
    return std::clamp(x, axis.lower, axis.upper);
}

}  // namespace brevane_meshing::tessellation::triangulation::boundary
