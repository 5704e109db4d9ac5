#pragma once
// Dimensions in a drawing: their geometry with the drawing's style, scale
// and font, and their drawing into a display list with the colours,
// linetypes and lineweights the dimension style gives each part.

#include "plinwark_doc/drawing.hpp"
#include "plinwark_render/builder.hpp"
#include "plinwark_render/context.hpp"
#include "plinwark_render/dim.hpp"

namespace plinwark_render {

// The style a dimension names (ASCII case ignored; "Standard" when there is
// none) with the dimension's overrides applied.
[[nodiscard]] plinwark_doc::tables::DimStyle effective_dim_style(const plinwark_doc::Drawing& d,
                                                                 const plinwark_doc::entity::Dimension& dimension);

// The ink of a style colour: RGB through the layer colour and the entity's
// effective colour; index and contrast flag from the colour standing behind it.
[[nodiscard]] Ink style_ink(Color c, Color layer, Color entity);

// The full geometry of one dimension of the drawing.
[[nodiscard]] dim::DimGeometry dimension_in(const plinwark_doc::Drawing& d,
                                            const plinwark_doc::entity::Dimension& dimension);

// Draws a dimension from its geometry. `linetype`, `lineweight` and
// `lt_scale` are the entity's own resolved values.
void dimension(Builder& b, const Ctx& ctx, const plinwark_doc::Entity& e,
               const plinwark_doc::entity::Dimension& dimension, const plinwark_doc::tables::Linetype* linetype,
               float lineweight, double lt_scale);

}  // namespace plinwark_render
