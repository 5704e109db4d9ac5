#pragma once
// Linetype patterns laid along paths: dashes, gaps and dots.

#include <optional>
#include <utility>
#include <vector>

#include "plinwark_doc/tables.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_render::linetype {

using plinwark_geom::Vec2;

// Paths longer than this many pattern periods are drawn solid.
inline constexpr double MAX_PERIODS = 50'000.0;
// Laying stops (and the path is drawn solid) past this many boundaries.
inline constexpr std::size_t MAX_BOUNDARIES = 2'000'000;

// The path cut into pieces: two or more points a dash, one point a dot.
[[nodiscard]] std::vector<std::vector<Vec2>> apply(const std::vector<Vec2>& points,
                                                   const plinwark_doc::tables::Linetype& lt, double scale,
                                                   double min_period);

// The dash intervals (start, end) along a path of the given length; none
// means draw it solid.
[[nodiscard]] std::optional<std::vector<std::pair<double, double>>> ranges(const plinwark_doc::tables::Linetype& lt,
                                                                           double length, double scale,
                                                                           double min_period);

}  // namespace plinwark_render::linetype
