#pragma once
// The geometry of a dimension as a plain value: stroked lines by group,
// filled arrow parts, text content and placement; and the steps every
// dimension kind shares (sizes from the style, arrows, extension lines,
// text measuring, cutting lines open around breaks and jogs).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/dimstyle.hpp"
#include "plinwark_fonts/shaped.hpp"
#include "plinwark_render/arrow.hpp"
#include "plinwark_render/dim_text.hpp"

namespace plinwark_render::dim {

// Group of a stroked dimension line.
inline constexpr std::uint8_t DIM_LINE = 0;
inline constexpr std::uint8_t EXT_LINE = 1;

struct DimGeometry {
    // Every stroked line except text, in the order added; at least 2 points each.
    std::vector<std::vector<Vec2>> lines;
    // One per line: DIM_LINE (dimension-line group) or EXT_LINE (extension-line group).
    std::vector<std::uint8_t> line_kinds;
    // Solid arrow parts, three points each.
    std::vector<std::vector<Vec2>> fills;
    // Strokes of stroke-font glyphs of the laid-out text.
    std::vector<std::vector<Vec2>> text_lines;
    // Outline-font glyphs of the laid-out text, each a list of closed contours.
    std::vector<std::vector<std::vector<Vec2>>> text_outlines;
    // Positioned glyphs; their outline index points into text_outlines.
    std::vector<plinwark_fonts::TextGlyph> text_glyphs;
    // What a reader sees: format codes removed, control codes decoded.
    std::string plain_text;
    // The text content with format codes.
    std::string text;
    // Indexes into `lines` of the second extension lines.
    std::vector<std::size_t> ext2_lines;
    // Middle centre of the text block.
    Vec2 text_pos;
    // Drawing units for lengths, radians for angles.
    double measurement = 0.0;
    double text_angle = 0.0;
    double text_height = 0.0;

    // Appends a dimension-line-group line; fewer than two points are dropped.
    void dim(std::vector<Vec2> polyline);
    // Appends an extension-line-group line; fewer than two points are dropped.
    void ext(std::vector<Vec2> polyline);
    // Appends an extension line, recording it as a second extension line when asked.
    void ext_n(std::optional<std::vector<Vec2>> polyline, bool second);
    // Removes the parts of the selected lines inside the circle: which 0 the
    // dimension-line group, 1 the extension-line group, 2 every line.
    void cut(std::uint8_t which, Vec2 center, double radius);
};

// An angle brought into [0, 2*pi); 0 when not finite.
[[nodiscard]] double norm_angle(double a);
// A text angle that never reads upside down.
[[nodiscard]] double readable_angle(double a);
// v / |v|, or (0, 0) when |v| is no more than 1e-9.
[[nodiscard]] Vec2 unit_dir(Vec2 v);
// The same with a fallback for a zero or non-finite result.
[[nodiscard]] Vec2 unit_dir(Vec2 v, Vec2 fallback);

// Sizes and settings every dimension kind derives from its effective style,
// the text font and the drawing's scale.
struct DimSizes {
    double scale = 1.0;
    double arrow = 0.0;        // asz
    double text_height = 0.0;  // th
    double gap = 0.0;
    double tick = 0.0;  // tsz; ticks are drawn when positive
    double width_factor = 1.0;
    double ext_offset = 0.0;
    double ext_extend = 0.0;
    // The length of fixed-length extension lines, when they are on.
    std::optional<double> fixed_ext;
    Arrowhead arrow1;
    Arrowhead arrow2;
    DimTextFont font;

    [[nodiscard]] bool ticks() const { return tick > 0.0; }
};

// The sizes of a dimension drawn with the effective style (overrides applied).
[[nodiscard]] DimSizes dim_sizes(const plinwark_doc::tables::DimStyle& effective, const DimTextFont& font,
                                 double drawing_scale);

// Draws an arrowhead (or a tick) at `tip` pointing along `d` and returns how
// far the dimension line stops short of the tip.
double place_arrow(DimGeometry& g, const DimSizes& z, Arrowhead kind, Vec2 tip, Vec2 d);

// The length the arrows need on the dimension line: 0 for ticks or when
// both ends are zero-width kinds, else the arrow size.
[[nodiscard]] double arrow_length(const DimSizes& z);

// Adds the extension line from near `origin` to just past `foot`.
void ext_line(DimGeometry& g, const DimSizes& z, Vec2 origin, Vec2 foot, bool second);

// Width and height of the laid-out content at the dimension's text size.
struct TextSize {
    double w = 0.0;
    double h = 0.0;
};
[[nodiscard]] TextSize measure_text(std::string_view content, const DimSizes& z);

// The geometry of one dimension drawn with the named style (the dimension's
// overrides are applied here), the style's text font and the drawing's
// DIMSCALE: lines, arrows, measured value, text content, placement and the
// laid-out text of every dimension kind.
[[nodiscard]] DimGeometry dimension_geometry_with(const plinwark_doc::entity::Dimension& dimension,
                                                  const plinwark_doc::tables::DimStyle& style, const DimTextFont& font,
                                                  double drawing_scale);

}  // namespace plinwark_render::dim
