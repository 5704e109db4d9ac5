#pragma once
// Carrying a face's boundary wires from space into its surface's parameter
// plane: every polyline vertex of a wire is placed on the surface by a
// hinted search from the previous one, kept continuous across periodic
// seams and stepped around poles. A wire that cannot be placed from any of
// the three starts (vertex 0, the best edge start, the best vertex) gives
// nothing, and the face that owns it gets no mesh.

#include <functional>
#include <optional>
#include <string_view>

#include "brevane_core/vec.hpp"
#include "brevane_mesh/polyline_curve.hpp"
#include "brevane_meshing/tessellation/triangulation/boundary/surface_point.hpp"
#include "brevane_topology/topology.hpp"

namespace brevane_meshing::tessellation::triangulation::boundary::projection {

using PolylineEdge = brevane_topology::Edge<Point3, brevane_mesh::PolylineCurve<Point3>>;
using PolylineWire = brevane_topology::Wire<Point3, brevane_mesh::PolylineCurve<Point3>>;

// A surface point search: (surface, point, hint) to a parameter point.
using SearchFunction = std::function<std::optional<Point2>(const Surface&, const Point3&, std::optional<Point2>)>;

// search_parameter with the hint, then without it.
SearchFunction search_parameter_sp(std::size_t trials);
// Those two, then search_nearest_parameter with the hint and without it.
SearchFunction search_nearest_parameter_sp(std::size_t trials);

struct PolyBoundaryPiece {
    Polyline points;

    static std::optional<PolyBoundaryPiece> try_new(const Surface& surface, const PolylineWire& wire,
                                                    const SearchFunction& search, double tolerance);
    // (u, v) brought into the surface's domain, or next to the reference.
    static std::optional<Point2> normalize_uv(const Surface& surface, std::optional<Point2> reference, double u,
                                              double v);
};

// The nearest-point system of the surface solved by Newton's method from
// (u, v, 0), at most 100 iterations: (u, v, t) at the foot point, or none
// when it diverges.
std::optional<brevane_core::Vector3> nearest_parameter_newton(const Surface& surface, const Point3& point, double u,
                                                              double v);

// The foot point of the nearest-point system from the hint, accepted
// within the tolerance; off when BV_MESH_VERIFIED_FOOTPOINT is "0" (read
// once per process).
std::optional<Point2> verified_footpoint(const Surface& surface, const Point3& point, const Point2& hint,
                                         double tolerance);

}  // namespace brevane_meshing::tessellation::triangulation::boundary::projection
