#pragma once

// Placement of one line of single-line text: alignment between one or two
// points, fit and aligned scaling, mirroring, rotation and the bounding box;
// and the width of a line set in the stroke font.

#include <cstdint>
#include <optional>
#include <string_view>

#include "plinwark_fonts/shaped.hpp"
#include "plinwark_geom/bounds.hpp"

namespace plinwark_fonts {

enum class VAlign : std::uint8_t { Baseline = 0, Bottom = 1, Middle = 2, Top = 3 };
enum class HAlign : std::uint8_t { Left = 0, Center = 1, Right = 2, Aligned = 3, Middle = 4, Fit = 5 };

struct TextParams {
    std::optional<Vec2> align_pt;
    Vec2 insert;
    double height = 1.0;
    double rotation = 0.0;  // radians, counter-clockwise
    double width_factor = 1.0;
    double oblique = 0.0;      // radians, positive leaning right
    bool backwards = false;    // mirror in X
    bool upside_down = false;  // mirror in Y
    VAlign valign = VAlign::Baseline;
    HAlign halign = HAlign::Left;
};

// True when a line of text stands at its alignment point rather than at its
// insertion point: every alignment but left on the baseline, aligned and fit.
[[nodiscard]] constexpr bool at_align_point(HAlign h, VAlign v) {
    return !(h == HAlign::Left && v == VAlign::Baseline) && h != HAlign::Aligned && h != HAlign::Fit;
}

// Where the start of the baseline of a line of this width and height lies
// from the point the line stands at, before rotation and mirroring. Centre
// and middle move it back by half the width, right by the whole width.
// Middle centres the line on half its height whatever the vertical
// alignment; otherwise bottom raises it by a third of the height (the
// descent), middle lowers it by half the height and top by the whole height.
[[nodiscard]] Vec2 align_offset(HAlign h, VAlign v, double width, double height);

struct PlacedText {
    Shaped shaped;                  // in drawing coordinates
    plinwark_geom::Bounds2 bounds;  // of the text box (-h/3 to h), not of the glyphs
};

// Shapes and places one line of text (%% codes not yet decoded).
[[nodiscard]] PlacedText place(const TextFont& font, std::string_view text, const TextParams& params);

// The width of a line set in the stroke font, never negative; equals the
// advance `shape_stroke` gives for a usable height and width factor.
[[nodiscard]] double line_width(std::string_view text, double height, double width_factor);

}  // namespace plinwark_fonts
