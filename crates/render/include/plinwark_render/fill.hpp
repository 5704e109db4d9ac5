#pragma once
// Filled areas as flat triangle lists (three points per triangle): the
// even-odd fill of closed loops and the band of a wide polyline.

#include <vector>

#include "plinwark_doc/entity/curves.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_render::fill {

using plinwark_geom::Vec2;

// Most usable edges triangulated; more gives no fill.
inline constexpr std::size_t MAX_FILL_EDGES = 200'000;
// Output is cut after the band in which it passes this many vertices.
inline constexpr std::size_t MAX_FILL_VERTICES = 6'000'000;

// Triangles covering the area inside an odd number of the loops (each
// closed implicitly), by a horizontal sweep over the edge end heights.
[[nodiscard]] std::vector<Vec2> triangulate_evenodd(const std::vector<std::vector<Vec2>>& loops);

// The filled band of a wide polyline, segment by segment, with no joins.
[[nodiscard]] std::vector<Vec2> wide_polyline(const plinwark_doc::entity::LwPolyline& pl, double tol);

}  // namespace plinwark_render::fill
