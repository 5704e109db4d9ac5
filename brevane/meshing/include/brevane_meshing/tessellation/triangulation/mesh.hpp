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

#include "brevane_core/fault.hpp"
#include "brevane_mesh/polygon_mesh.hpp"
#include "brevane_meshing/tessellation/triangulation/boundary/loops.hpp"

namespace brevane_meshing::tessellation::triangulation::mesh {

using boundary::PolyBoundary;
using brevane_mesh::PolygonMesh;
using brevane_modeling::geometry::Surface;

// Five quad-quality parameters and the primitive mode: 0 keeps triangles,
// 3 selects the iso-grid path of the trimmed mesher.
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
// The trimmed mesher. Primitive mode 3 (the iso-grid): grid cells whose
// corners, centre and edge midpoints lie inside the face become quads and
// the Delaunay mesh, less its triangles in those cells, fills the rest.
// Any other mode: the Delaunay mesh, then apply_primitive_mode. Either way
// the winding is set by the normals.
PolygonMesh trimming_tessellation(const Surface& surface, const PolyBoundary& boundary, const MeshingOptions& options,
                                  std::size_t face_index, double tolerance);

inline constexpr std::uint8_t ISO_GRID = 3;

// Whether the face's parameter centroid lies in a full cell of the grid
// (flags indexed i (n - 1) + j); false without texture coordinates or
// outside the divisions.
bool triangle_is_in_full_cell(const brevane_mesh::Triangle& t, const std::vector<brevane_core::Point2>& texcoords,
                              const std::vector<double>& us, const std::vector<double>& vs,
                              const std::vector<bool>& full);
bool quad_is_in_full_cell(const brevane_mesh::Quad& q, const std::vector<brevane_core::Point2>& texcoords,
                          const std::vector<double>& us, const std::vector<double>& vs, const std::vector<bool>& full);

// Primitive mode 0 leaves the mesh as it is. Modes 1 and 2 merge adjacent
// triangle pairs into quads (the quad filter, with the first two quality
// parameters as plane and score tolerances); mode 2 then splits every
// remaining triangle into three quads about its centroid, sharing edge
// midpoints, or keeps it as the degenerate quad (a, b, c, c) when a part
// fails the quality gates. Negative merge tolerances are refused.
brevane_core::Result<void> apply_primitive_mode(PolygonMesh& mesh, const MeshingOptions& options);
// A quad made by the split is kept only when it is not degenerate, convex,
// has no corner closer than 1e-6 to its neighbours or wider than the
// largest angle, and covers at least the smallest area.
bool quad_passes_quality_gates(const std::array<brevane_core::Point3, 4>& corners, const MeshingOptions& options);

// Reverses every face and normal when the faces' winding disagrees with
// the stored normals on the whole.
void ensure_winding_matches_normals(PolygonMesh& mesh);

}  // namespace brevane_meshing::tessellation::triangulation::mesh
