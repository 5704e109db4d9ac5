#pragma once
// Points of a face boundary that know both their place in the surface's
// parameter plane and in space, the per-face cache that evaluates each
// parameter point once, and the small helpers the boundary modules share.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "brevane_core/vec.hpp"
#include "brevane_modeling/geometry/surface.hpp"

namespace brevane_meshing::tessellation::triangulation::boundary {

using brevane_core::Point2;
using brevane_core::Point3;
using brevane_modeling::geometry::Surface;

// The period of every periodic parameter of the kernel's surfaces.
inline constexpr double PERIOD = 6.283185307179586;

struct SurfacePoint {
    Point2 uv;
    Point3 point;
    friend bool operator==(const SurfacePoint&, const SurfacePoint&) = default;
};

using Polyline = std::vector<SurfacePoint>;

// Keys are the exact bit patterns of u and v: 0.0 and -0.0 differ.
struct UvKeyHash {
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& k) const {
        return static_cast<std::size_t>(k.first * 0x9e3779b97f4a7c15ull ^ (k.second + 0x632be59bd9b4e019ull));
    }
};
using PointCache = std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, Point3, UvKeyHash>;
std::pair<std::uint64_t, std::uint64_t> uv_key(double u, double v);

// The surface point at (u, v), evaluated once per cache.
SurfacePoint surface_point_with_cache(const Surface& surface, PointCache& cache, const Point2& uv);
// The straight parameter segment from p0 to p1 carried onto the surface,
// divided within the tolerance; both ends included.
Polyline polyline_on_surface(const Surface& surface, const Point2& p0, const Point2& p1, PointCache& cache,
                             double tolerance);
// The polylines joined in order, each without its last point: closing
// pieces that start where the previous one ends give a closed loop without
// repeated points.
Polyline connect_edges(const std::vector<const Polyline*>& parts);

struct AxisBounds {
    bool bounded = false;
    double lower = 0.0, upper = 0.0;
};
// A parameter value brought into its axis: next to the reference for a
// periodic axis (value + k period, k = -2 ... 2, nearest, the smaller k on a
// tie), wrapped into a bounded periodic axis without one, snapped onto a
// bound it misses by less than 1e-6 otherwise. None for a non-finite value.
std::optional<double> normalize_axis(bool has_reference, bool periodic, const AxisBounds& axis, double value,
                                     double reference, double period);

}  // namespace brevane_meshing::tessellation::triangulation::boundary
