#pragma once
// The exact checks that turn sketch geometry into the outline of a solid
// profile: a closed clamped cubic spline becomes a chain of cubic spans
// only when it is one already, with nothing refitted or converted.
// Refusals read "Exact-cut current geometry: " and a reason.

#include <expected>
#include <string_view>
#include <vector>

#include "plinwark_geom/spline.hpp"
#include "plinwark_io/error.hpp"
#include "plinwark_solid/profile.hpp"

namespace plinwark_io::exact_cut::geometry {

[[nodiscard]] IoError bad(std::string_view message);

// A point in millimetres, finite and within ±1,000,000 mm on each axis.
[[nodiscard]] std::expected<plinwark_solid::Point, IoError> point(double x, double y);

// The cubic spans of a closed, non-rational degree-3 spline without fit
// points whose 3s + 1 control points (2 to 256 spans) and clamped knot
// vector 0,0,0,0, 1,1,1, ..., s,s,s,s make it a chain of Bezier spans
// exactly, closed exactly, every chord at least 0.001 mm.
[[nodiscard]] std::expected<std::vector<plinwark_solid::CubicSpan>, IoError> spline(
    const plinwark_geom::spline::Spline& s);

}  // namespace plinwark_io::exact_cut::geometry
