#pragma once
// Reports of the boundary projection on standard error, written only while
// BV_DEBUG_BOUNDARY_PROJECTION is present in the environment (read at each
// line). The face a thread is meshing labels every line: a failure report
// per vertex the walk cannot place, a rescue line per vertex placed only
// by the verified foot point, an outcome line per wire.

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "brevane_core/vec.hpp"
#include "brevane_modeling/geometry/surface.hpp"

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

// The sampled surface point nearest `point` over [u0, u1] x [v0, v1]: a
// 97 x 97 grid, then 60 refining passes of a 5 x 5 neighbourhood with
// halving steps. Returns (u, v, distance).
std::tuple<double, double, double> sampled_nearest(const brevane_modeling::geometry::Surface& surface,
                                                   const brevane_core::Point3& point, double u0, double u1, double v0,
                                                   double v1);

// "BPROJ_FAIL face=.. attempt=.. start=.. vertex=k/n stage=.. point=(..) ..."
// for a vertex the walk could not place: where it was, the last parameter
// point placed, the domain, the periods, the derivatives there, a sampled
// nearest point and two Newton nearest-point runs.
void report_projection_failure(const brevane_modeling::geometry::Surface& surface, std::string_view attempt,
                               std::size_t start, std::size_t step, std::size_t count,
                               const brevane_core::Point3& point, std::optional<brevane_core::Point2> prev,
                               std::optional<brevane_core::Point2> raw);

}  // namespace brevane_meshing::tessellation::triangulation::boundary::projection_debug
