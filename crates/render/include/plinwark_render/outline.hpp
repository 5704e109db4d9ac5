#pragma once
// The outlines of a set of filled triangles: the edges on the set's boundary
// chained into polylines, for highlighting filled areas.

#include <vector>

#include "plinwark_geom/vec.hpp"

namespace plinwark_render::outline {

using plinwark_geom::Vec2;

// Above this many points only the bounding box is returned.
inline constexpr std::size_t MAX_OUTLINE_POINTS = 600'000;

// The boundary of the triangles (three points each) as polylines; a closed
// outline repeats its first point at the end.
[[nodiscard]] std::vector<std::vector<Vec2>> fill_outlines(const std::vector<Vec2>& points);

}  // namespace plinwark_render::outline
