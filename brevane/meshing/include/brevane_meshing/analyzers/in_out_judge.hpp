#pragma once
// Which side of a closed polygon mesh a point lies on, by the signed
// crossings of a ray from it: +1 inside a mesh whose faces are wound
// counter-clockwise seen from outside, 0 outside. Summing over the face
// meshes of a shell and deciding from the sum is the caller's.

#include <cstdint>
#include <utility>

#include "brevane_core/fault.hpp"
#include "brevane_core/vec.hpp"
#include "brevane_mesh/polygon_mesh.hpp"

namespace brevane_meshing::analyzers::in_out_judge {

using brevane_core::Point3;
using brevane_core::Vector3;

struct Ray {
    Point3 origin;
    Vector3 direction;  // need not be a unit vector
};

struct Triangle {
    Point3 p0, p1, p2;

    // Whether the ray passes strictly inside the triangle strictly ahead of
    // its origin, with the ray parameter of the hit. Never when the
    // determinant of (p0 - p1, p0 - p2, direction) is within 1e-6 of zero:
    // parallel rays and tiny triangles do not count.
    std::pair<bool, double> is_crossing(const Ray& ray) const;
};

// The running count plus the signed crossings of the ray with every face
// (triangles, quads, polygons, each fanned from its first corner): +1 where
// the face's normal points along the ray, -1 against it. A corner that
// indexes past the points is a fault.
brevane_core::Result<std::int64_t> mesh_crossing_count(const brevane_mesh::PolygonMesh& mesh, const Ray& ray,
                                                       std::int64_t count);

}  // namespace brevane_meshing::analyzers::in_out_judge
