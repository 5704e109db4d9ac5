#pragma once
// Where two polygon meshes cross: one segment for every pair of triangles,
// one from each mesh, that cut through each other. The boolean operations
// join these segments into the polylines that lead their exact
// intersection curves.
//
// Candidate pairs come from a sort-and-sweep along a direction derived from
// the first mesh's first point by a fixed hash, so the same meshes always
// give the same segments in the same order; pairs whose boxes are apart are
// dropped before the exact test.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "brevane_core/fault.hpp"
#include "brevane_core/vec.hpp"
#include "brevane_mesh/polygon_mesh.hpp"

namespace brevane_meshing::analyzers::collision {

using brevane_core::Point3;
using brevane_core::Vector3;
using Segment = std::pair<Point3, Point3>;
using TrianglePoints = std::array<Point3, 3>;

// One end of a triangle's interval along the sweep direction; endpoints
// compare by value, then kind (starts first), then mesh, then triangle.
struct EndPoint {
    enum class Kind : std::uint8_t { IntervalStart, IntervalEnd };
    double value = 0.0;
    Kind kind = Kind::IntervalStart;
    std::uint8_t mesh = 0;
    std::size_t triangle = 0;
    friend bool operator==(const EndPoint&, const EndPoint&) = default;
};

// The unit sweep direction that follows from a mesh's first point.
Vector3 sweep_direction(const Point3& first_point);

// The triangles of both meshes (in the order of Faces::triangle_iter) as
// intervals along the direction, sorted. Degenerate triangles (a cross
// product within 1e-6 in every component) and triangles whose interval is
// not finite take no part but keep their numbers.
std::vector<EndPoint> sorted_endpoints(std::span<const TrianglePoints> first, std::span<const TrianglePoints> second,
                                       const Vector3& direction);
// Every pair (triangle of the first mesh, triangle of the second) whose
// closed intervals overlap, once, in sweep order.
std::vector<std::pair<std::size_t, std::size_t>> colliding_segment_pairs(const std::vector<EndPoint>& endpoints);

// The point where the segment meets the triangle, when it does: none for a
// degenerate triangle, a segment on one side of its plane or in its plane.
std::optional<Point3> collide_seg_triangle(const Point3& s0, const Point3& s1, const TrianglePoints& triangle);

// Of the points found, in order, the two farthest apart; earlier pairs win
// ties and the pair keeps the order in which its points were found. The
// crossing points of two triangles are collinear, so this is the whole
// crossing segment.
std::optional<Segment> farthest_pair(std::span<const Point3> points);

// The crossing of two triangles: the six edge tests (T's edges against U,
// then U's against T) combined by farthest_pair. A zero-length segment is
// returned where two tests find the same point.
std::optional<Segment> collide_triangles(const TrianglePoints& t, const TrianglePoints& u);

// The crossing segments of the two meshes. A first mesh without points
// gives none. A corner that indexes past its mesh's points is a fault.
brevane_core::Result<std::vector<Segment>> collision(const brevane_mesh::PolygonMesh& first,
                                                     const brevane_mesh::PolygonMesh& second);

}  // namespace brevane_meshing::analyzers::collision
