#pragma once

// The built-in stroke font "Plinwark Stroke": single-stroke glyphs on a grid
// whose unit is one sixth of the text height (capitals 6 units tall,
// lower-case bodies 4, descenders 2 below the baseline), drawn as open
// polylines without any font file.

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_fonts/shaped.hpp"

namespace plinwark_fonts {

namespace stroke {

// Letter gap after every stroke glyph, in grid units.
inline constexpr double GAP = 1.6;

struct Glyph {
    double advance = 0.0;      // grid units
    std::string_view strokes;  // pieces separated by spaces; two-byte points "<column><row>"
};

// The table entry of a character: every printable ASCII character, the degree
// and plus-minus signs, O with stroke (both cases), the bullet and the
// diameter sign.
[[nodiscard]] std::optional<Glyph> glyph(char32_t ch);

}  // namespace stroke

// Appends one polyline per piece of `strokes`, a grid point (gx, gy) going to
// (x + gx u w + s gy u, gy u). A lone point becomes a segment 0.2 u long.
void draw_stroke_glyph(std::vector<Polyline>& lines, std::string_view strokes, double x, double u, double w, double s);

// Shapes one line of single-line text (%% codes not yet decoded) in the
// stroke font; characters it lacks come from fallback faces or become
// missing-glyph boxes.
[[nodiscard]] Shaped shape_stroke(std::string_view text, double height, double width_factor, double oblique);

// East Asian wide characters: drawn from a fallback face with one em equal to
// the text height and raised by 0.12 of it.
[[nodiscard]] bool is_wide_east_asian(char32_t ch);

// Drawing units per outline unit of a fallback glyph drawn next to stroke
// text: height / 1000 for wide characters, else height / cap height.
[[nodiscard]] double stroke_fallback_metrics(char32_t ch, double cap_height, double height);

}  // namespace plinwark_fonts
