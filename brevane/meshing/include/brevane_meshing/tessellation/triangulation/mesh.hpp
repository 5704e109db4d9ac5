#pragma once
// The face meshers: untrimmed faces as grids over their surface's whole
// parameter range, trimmed faces by constrained Delaunay triangulation
// inside their parameter-plane loops, every vertex lifted to the surface
// with its normal.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "brevane_mesh/polygon_mesh.hpp"
#include "brevane_meshing/tessellation/triangulation/boundary/loops.hpp"

namespace brevane_meshing::tessellation::triangulation::mesh {

using boundary::PolyBoundary;
using brevane_mesh::PolygonMesh;
using brevane_modeling::geometry::Surface;

// Five quad-quality parameters and the primitive mode: 0 keeps triangles.
struct MeshingOptions {
    std::array<double, 5> quality{0.01, 1.0, 0.7853981633974483, 1e-12, 3.0543261909900763};
    std::uint8_t primitive_mode = 0;
};

// Whether the surface's unit normals at the corners and centre of the
// boundary's parameter box agree within a dot product of 0.999999.
bool surface_is_nearly_planar(const Surface& surface, const PolyBoundary& boundary);

// The grid of the surface's own division over the range: two triangles
// per cell with primitive mode 0, one quad otherwise.
PolygonMesh untrimmed_tessellation(const Surface& surface,
                                   std::pair<std::pair<double, double>, std::pair<double, double>> range,
                                   std::uint8_t primitive_mode, double tolerance);

// A division of at most one value becomes (start, end); one with fewer
// intervals than the target, finite and wider than 1e-6, becomes target + 1
// even values over its span; any other is kept.
std::vector<double> densify_divisions(std::vector<double> division, std::size_t target, double start, double end);
// Each direction densified to ceil(length / max(8 tolerance, 1e-6))
// intervals, clamped to 1 ... 32.
std::pair<std::vector<double>, std::vector<double>> densify_surface_divisions(const Surface& surface,
                                                                              std::array<double, 4> range,
                                                                              std::vector<double> udiv,
                                                                              std::vector<double> vdiv,
                                                                              double tolerance);

// The constrained Delaunay mesh of a trimmed face; the face index only
// labels trace lines.
PolygonMesh cdt_trimming_tessellation(const Surface& surface, const PolyBoundary& boundary, std::size_t face_index,
                                      double tolerance);
// The trimmed mesher: the Delaunay mesh, its winding set by the normals.
PolygonMesh trimming_tessellation(const Surface& surface, const PolyBoundary& boundary, const MeshingOptions& options,
                                  std::size_t face_index, double tolerance);

// Reverses every face and normal when the faces' winding disagrees with
// the stored normals on the whole.
void ensure_winding_matches_normals(PolygonMesh& mesh);

}  // namespace brevane_meshing::tessellation::triangulation::mesh
