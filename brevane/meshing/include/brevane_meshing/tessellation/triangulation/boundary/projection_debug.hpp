#pragma once
// Reports of the boundary projection on standard error, written only while
// BV_DEBUG_BOUNDARY_PROJECTION is present in the environment (read at each
// line). The face a thread is meshing labels every line.

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace brevane_meshing::tessellation::triangulation::boundary::projection_debug {

inline constexpr std::size_t NO_FACE = std::numeric_limits<std::size_t>::max();

// The face the current thread is projecting, NO_FACE when none.
void set_projection_debug_face(std::size_t face);
// That face's index in decimal, "?" for NO_FACE.
std::string projection_debug_face();

bool projection_debug_enabled();
// "BPROJ_OUTCOME face=<label> attempt=<name> ok=<true|false>".
void report_projection_outcome(std::string_view name, bool ok);
// "BPROJ_RESCUE face=.. attempt=.. vertex=k/n uv=(u,v) residual=.. tolerance=..".
void report_projection_rescue(std::string_view attempt, std::size_t vertex, std::size_t count, double u, double v,
                              double residual, double tolerance);

}  // namespace brevane_meshing::tessellation::triangulation::boundary::projection_debug
