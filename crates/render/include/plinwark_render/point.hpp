#pragma once
// The figure a point entity is drawn as, chosen by the point mode.

#include <vector>

#include "plinwark_geom/vec.hpp"

namespace plinwark_render::point {

using plinwark_geom::Vec2;

struct Figure {
    std::vector<std::vector<Vec2>> polylines;
    bool dot = false;
};

// mode: bits 0-4 the base figure (0 dot, 1 nothing, 2 plus, 3 cross, 4 tick,
// others a dot), 32 a circle, 64 a square; size the full width.
[[nodiscard]] Figure figure(long long mode, double size, Vec2 center, double angle, double tolerance);

}  // namespace plinwark_render::point
