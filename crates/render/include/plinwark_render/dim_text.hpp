#pragma once
// The text content of a dimension: the measured value in the style's units
// with prefix, suffix template, tolerances or limits, alternate units, the
// user's text and the inspection label; and the text settings of a style.

#include <string>
#include <string_view>

#include "plinwark_doc/dimstyle.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/entity/annotation.hpp"
#include "plinwark_fonts/shaped.hpp"

namespace plinwark_render {

// The font and text settings a dimension style's text style gives.
struct DimTextFont {
    plinwark_fonts::TextFont font;
    // The text style's fixed height; 0 when not fixed.
    double height = 0.0;
    double width_factor = 1.0;
    double oblique = 0.0;
};

// Looks up the style's text style (ASCII case ignored) and resolves its font.
[[nodiscard]] DimTextFont dim_text(const plinwark_doc::Drawing& d, const plinwark_doc::tables::DimStyle& style);

namespace dim {

// Applies a suffix template: every "<>" becomes the value; a template
// without "<>" is appended to the value.
[[nodiscard]] std::string post(std::string_view templ, std::string_view value);

// Adds the inspection label and rate around the text, joined by two spaces.
[[nodiscard]] std::string inspected(std::string_view text, const plinwark_doc::entity::Dimension& dimension);

// The full multiline-text content of a dimension whose value is a length.
// `style` is the effective style (named style with the dimension's overrides);
// `prefix` goes in front of the main value ("R", "%%c" or empty).
[[nodiscard]] std::string linear_text(const plinwark_doc::entity::Dimension& dimension,
                                      const plinwark_doc::tables::DimStyle& style, std::string_view prefix,
                                      double measured);

}  // namespace dim

}  // namespace plinwark_render
