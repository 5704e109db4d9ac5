#pragma once
// Geometric tolerance frames: the points of the frame layout's primitives.

#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/entity/gdt_layout.hpp"
#include "plinwark_geom/vec.hpp"
#include "plinwark_render/builder.hpp"
#include "plinwark_render/context.hpp"

namespace plinwark_render::tolerance {

// The points of one layout primitive: a polyline's or triangle's own points,
// an arc tessellated counter-clockwise at the chord tolerance, a circle as a
// closed ring of at most 4096 segments.
[[nodiscard]] std::vector<plinwark_geom::Vec2> gdt_points(const plinwark_doc::entity::GdtPrim& prim, double tolerance);

// The frame layout of a tolerance with its style's text height, gap and font
// measure, at its insertion point and direction.
[[nodiscard]] plinwark_doc::entity::GdtLayout tolerance_in(const plinwark_doc::Drawing& d,
                                                           const plinwark_doc::entity::Tolerance& t);

// Draws a tolerance frame: cell borders in the dimension-line colour, and,
// with text on, symbols and texts in the text colour. Always solid.
void draw(Builder& b, const Ctx& ctx, const plinwark_doc::Entity& e, const plinwark_doc::entity::Tolerance& t,
          float lineweight, double tolerance);

}  // namespace plinwark_render::tolerance
