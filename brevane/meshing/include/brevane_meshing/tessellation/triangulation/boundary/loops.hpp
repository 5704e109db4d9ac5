#pragma once
// A trimmed face's boundary as closed loops in its surface's parameter
// plane: the outer loop counter-clockwise, holes clockwise. Built from the
// projected pieces of the face's wires: closed pieces become loops, seams
// are repaired, open pieces are closed along the domain's side, the seam or
// the singular line, and the domain rectangle stands in for a missing
// outer loop. The mesher tests points against it and inserts its loops
// into its triangulation as constraints.

#include <array>
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "brevane_meshing/cdt.hpp"
#include "brevane_meshing/tessellation/triangulation/boundary/projection.hpp"
#include "brevane_meshing/tessellation/triangulation/boundary/surface_point.hpp"

namespace brevane_meshing::tessellation::triangulation::boundary {

struct Box2 {
    Point2 min{{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()}};
    Point2 max{{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}};
    void take(const Point2& p);
};

struct InsertCounts {
    std::size_t boundary_vertices = 0;
    std::size_t constraints = 0;
    std::size_t skipped_constraints = 0;
};

using BoundaryPointMap = std::unordered_map<cdt::VertexHandle, Point3>;

struct PolyBoundary {
    std::vector<Polyline> loops;
    Box2 box;

    static PolyBoundary make(std::vector<projection::PolyBoundaryPiece> pieces, const Surface& surface,
                             double tolerance);
    // Whether (u, v) lies strictly inside the loops: by the signed
    // crossings of a ray in a direction hashed from the point; a point
    // within 1e-6 of a loop along the ray is outside.
    bool include(const Point2& uv) const;
    // Inserts every loop point and the constraint edges along every loop.
    InsertCounts insert_to(cdt::Triangulation& triangulation, BoundaryPointMap& map) const;
};

// Twice the signed area of a loop, positive counter-clockwise.
double signed_area(const Polyline& loop);
// The loop of largest |area| counter-clockwise, every other clockwise.
void normalize_closed_loop_winding(std::vector<Polyline>& loops);
// Shifts a piece by whole ranges along the axis and rotates it at the
// point where it passes the range's upper end.
void normalize_range(Polyline& piece, int axis, double min, double max);
// Shifts the second piece by k periods (k = -4 ... 4) to the smallest span
// of both together.
void align_periodic_open_pair(const Polyline& first, Polyline& second, int axis, double period);

using ExistingVertex = std::pair<cdt::VertexHandle, Point2>;
// Joins a and b by constraint pieces split at the listed vertices lying on
// the segment (within 1e-9); pieces crossing a constraint are left out.
// Returns (constraints added, pieces skipped).
std::pair<std::size_t, std::size_t> add_constraint_through_existing_vertices(
    cdt::Triangulation& triangulation, const std::vector<ExistingVertex>& existing, const ExistingVertex& a,
    const ExistingVertex& b);

}  // namespace brevane_meshing::tessellation::triangulation::boundary
