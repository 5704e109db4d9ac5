#pragma once
// Geometric tolerance frames: the points of the frame layout's primitives.

#include <vector>

#include "plinwark_doc/entity/gdt_layout.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_render::tolerance {

// The points of one layout primitive: a polyline's or triangle's own points,
// an arc tessellated counter-clockwise at the chord tolerance, a circle as a
// closed ring of at most 4096 segments.
[[nodiscard]] std::vector<plinwark_geom::Vec2> gdt_points(const plinwark_doc::entity::GdtPrim& prim, double tolerance);

}  // namespace plinwark_render::tolerance
