#pragma once
// Operations on a polygon mesh as a whole: its enclosed volume, which faces
// touch which, and the filter that merges pairs of adjacent triangles into
// quads.

#include <array>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "brevane_mesh/polygon_mesh.hpp"
#include "brevane_mesh/polyline_curve.hpp"
#include "brevane_topology/topology.hpp"

namespace brevane_meshing {

using brevane_mesh::PolygonMesh;
using brevane_mesh::StandardVertex;

namespace analyzers {
// The signed volume: positive for a closed mesh whose faces run
// counter-clockwise seen from outside.
double volume(const PolygonMesh& mesh);
}  // namespace analyzers

namespace common {
// One list per face (triangles, quads, polygons numbered in that order) of
// the faces sharing an edge with it, in the order found. With use_normal,
// an edge's key also holds the normals of its two corners.
std::vector<std::vector<std::size_t>> face_adjacency(const brevane_mesh::Faces& faces, bool use_normal);
}  // namespace common

namespace filters {

struct QuadCandidate {
    std::pair<std::size_t, std::size_t> faces;
    std::array<StandardVertex, 4> corners;
    double score = 0.0;
};

// The quad that triangles i and j form, when the far corner of j lies
// within the plane tolerance above i's plane, the quad is convex in one of
// the three shapes, and the sum of the corners' |cos| is below the score
// tolerance.
std::optional<QuadCandidate> get_face_edge(const PolygonMesh& mesh, std::size_t i, std::size_t j,
                                           double plane_tolerance, double score_tolerance);
// Every candidate of adjacent triangles, best score first.
std::vector<QuadCandidate> create_face_edge_list(const PolygonMesh& mesh, double plane_tolerance,
                                                 double score_tolerance);
// Each triangle joins at most one quad, the better-scored pairs first.
void reflect_face_edge_list(PolygonMesh& mesh, std::vector<QuadCandidate> list);

}  // namespace filters

namespace tessellation {

// A shell whose faces carry an optional polygon mesh in place of a
// surface, as the tessellation leaves it.
using MeshedShell = brevane_topology::Shell<brevane_core::Point3, brevane_mesh::PolylineCurve<brevane_core::Point3>,
                                            std::optional<PolygonMesh>>;

// The faces' meshes joined in face order, each turned over (corners
// reversed, normals negated) when its face is reversed; faces without a
// mesh give nothing. Points are not welded.
PolygonMesh to_polygon(const MeshedShell& shell);

}  // namespace tessellation

}  // namespace brevane_meshing
