#include "brevane_meshing/tessellation/triangulation/boundary/projection_debug.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

namespace brevane_meshing::tessellation::triangulation::boundary::projection_debug {

namespace {
thread_local std::size_t CURRENT_FACE = NO_FACE;
}  // namespace

void set_projection_debug_face(std::size_t face) { CURRENT_FACE = face; }

std::string projection_debug_face() { return CURRENT_FACE == NO_FACE ? "?" : std::to_string(CURRENT_FACE); }

bool projection_debug_enabled() { return std::getenv("BV_DEBUG_BOUNDARY_PROJECTION") != nullptr; }

void report_projection_outcome(std::string_view name, bool ok) {
    if (!projection_debug_enabled()) return;
    fmt::print(stderr, "BPROJ_OUTCOME face={} attempt={} ok={}\n", projection_debug_face(), name, ok);
}

void report_projection_rescue(std::string_view attempt, std::size_t vertex, std::size_t count, double u, double v,
                              double residual, double tolerance) {
    if (!projection_debug_enabled()) return;
    fmt::print(stderr,
               "BPROJ_RESCUE face={} attempt={} vertex={}/{} uv=({:.9f},{:.9f}) residual={:.9f} tolerance={:.9f}\n",
               projection_debug_face(), attempt, vertex, count, u, v, residual, tolerance);
}

}  // namespace brevane_meshing::tessellation::triangulation::boundary::projection_debug
