#pragma once
// Single-line text, attribute text and multiline text: the text style
// lookup, placement and layout through the fonts package, and drawing.

#include <string_view>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_fonts/mtext.hpp"
#include "plinwark_fonts/place.hpp"
#include "plinwark_render/builder.hpp"

namespace plinwark_render {

// A copy of the style matching the name ignoring ASCII case, else the
// built-in "Standard" in the stroke font.
[[nodiscard]] plinwark_doc::tables::TextStyle text_style(const plinwark_doc::Drawing& d, std::string_view name);

// The record placed showing `value` (its value, or an attribute
// definition's tag), in drawing coordinates.
[[nodiscard]] plinwark_fonts::Shaped place_text_entity(const plinwark_doc::Drawing& d,
                                                       const plinwark_doc::entity::Text& t, std::string_view value);
// The same, finding the style and its font through a build's look-ups
// (none looks them up afresh).
[[nodiscard]] plinwark_fonts::Shaped place_text_entity(const plinwark_doc::Drawing& d,
                                                       const plinwark_doc::entity::Text& t, std::string_view value,
                                                       Lookups* lookups);

[[nodiscard]] plinwark_fonts::mtext::MTextLayout layout_mtext_entity(const plinwark_doc::Drawing& d,
                                                                     const plinwark_doc::entity::MText& m);

// Draws every laid-out piece, in its own colour when it has one.
void mtext(Builder& b, const Ctx& ctx, const plinwark_doc::entity::MText& m, const Ink& ink, float lineweight);

}  // namespace plinwark_render
