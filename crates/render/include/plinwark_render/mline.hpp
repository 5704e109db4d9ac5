#pragma once
// Multilines: their element lines, each in its element's colour and
// linetype, the fill between the outermost elements, and the caps.

#include <span>

#include "plinwark_doc/entity/mline.hpp"
#include "plinwark_render/builder.hpp"

namespace plinwark_render::mline {

// Draws one multiline entity with its resolved ink and width; `tolerance`
// is the curve tolerance in entity units.
void draw(Builder& b, const Ctx& ctx, const plinwark_doc::Entity& e, const plinwark_doc::entity::MLine& ml,
          const Ink& ink, float width, double tolerance);

// One path, solid without a linetype, else cut into its dashes and dots.
void stroke(Builder& b, const Ctx& ctx, const Ink& ink, const plinwark_doc::tables::Linetype* linetype,
            std::span<const Vec2> points, float width, double lt_scale, double min_period);

}  // namespace plinwark_render::mline
