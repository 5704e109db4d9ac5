#pragma once
// Vertex lists of closed shapes that drawing commands build: regular
// polygons about a centre or on an edge, and rectangles with optional
// rounded or cut corners. Pure functions; none fails. Every vertex has
// widths 0; bulges are 0 except at rounded corners.

#include <cstdint>
#include <vector>

#include "plinwark_geom/curve.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_engine::cmd::helpers {

using plinwark_geom::PolyVertex;
using plinwark_geom::Vec2;

// Fewest and most sides of a regular polygon.
inline constexpr std::uint64_t MIN_SIDES = 3;
inline constexpr std::uint64_t MAX_SIDES = 1024;

// A regular polygon about `center` (sides held within 3..1024), counter-
// clockwise. Inscribed: `reference` is the first vertex. Circumscribed:
// `reference` is the midpoint of the first edge.
[[nodiscard]] std::vector<PolyVertex> polygon_vertices(std::uint64_t sides, bool inscribed, Vec2 center,
                                                       Vec2 reference);

// A regular polygon with the edge from a to b, lying to the left of it.
[[nodiscard]] std::vector<PolyVertex> polygon_from_edge(std::uint64_t sides, Vec2 a, Vec2 b);

// The rectangle spanned by two corners: with eight vertices and quarter-arc
// bulges when the fillet fits, eight cut corners when both chamfer
// distances fit, else the four corners, counter-clockwise from the lower
// left.
[[nodiscard]] std::vector<PolyVertex> rect_with_corners(Vec2 a, Vec2 b, double fillet, double chamfer1,
                                                        double chamfer2);

}  // namespace plinwark_engine::cmd::helpers
