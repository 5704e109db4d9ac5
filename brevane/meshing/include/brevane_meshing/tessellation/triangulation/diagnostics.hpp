#pragma once
// What the shell tessellation says about faces it could not mesh, and the
// timing trace of the trimmed meshers. Switches, read from the environment
// at every call (present counts as set, whatever the value, empty
// included):
//   BV_FACE_DROP   one "FACE_DROP ..." line on standard error per dropped face;
//   BV_MESH_TRACE  the "mesh_trace ..." lines, and the FACE_DROP lines too.
// A dropped face is also logged as a warning whatever the switches.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "brevane_mesh/polygon_mesh.hpp"
#include "brevane_modeling/geometry/surface.hpp"

namespace brevane_meshing::tessellation::triangulation::diagnostics {

enum class FaceDropReason { UnboundedDomain, BoundaryProjectionFailed, EmptyTessellation };

// "unbounded-domain", "boundary-projection-failed", "empty-tessellation".
std::string_view to_string(FaceDropReason reason);

// The target of the warning records.
inline constexpr std::string_view LOG_TARGET = "brevane_meshing::tessellation::triangulation::diagnostics";

// Reports a face whose mesh is missing or has no polygon; a face with a
// usable mesh reports nothing. Called once per face by the per-face step.
void observe_face_drop(const brevane_modeling::geometry::Surface& surface, std::optional<std::size_t> face_index,
                       const brevane_mesh::PolygonMesh* mesh, bool empty_boundary, std::size_t loops,
                       std::size_t edges);

// One "mesh_trace face=.. stage=.. elapsed_ms=.. detail" line when
// BV_MESH_TRACE is set, the elapsed time counted from `start`.
void log_mesh_trace(std::size_t face_index, std::string_view stage, std::string_view detail,
                    std::chrono::steady_clock::time_point start);

// Whether an environment switch is present.
bool switch_set(const char* name);

}  // namespace brevane_meshing::tessellation::triangulation::diagnostics
