#pragma once
// Layout of feature control frames: the frame text of a geometric tolerance
// entity turned into cell borders, symbol strokes, text placements and the
// frame's box, rotated to the entity's direction about its insertion point;
// and the text height and cell gap a tolerance takes from its dimension
// style.
//
// Frame coordinates have x along the frame and y across it, with the
// insertion point at (0, 0). A row is two text heights high; the first row
// is centred on the insertion point and further rows stack downwards. Each
// cell is at least two text heights wide and holds its runs centred, a
// quarter text height apart, with the cell margin on either side.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plinwark_doc/entity/annotation.hpp"
#include "plinwark_doc/entity/gdt.hpp"
#include "plinwark_doc/header.hpp"
#include "plinwark_doc/tables.hpp"
#include "plinwark_geom/bounds.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_doc::entity {

// One drawing primitive of a frame.
struct GdtPrim {
    // Connected straight lines, open; a closed shape repeats its first point.
    struct Polyline {
        std::vector<Vec2> points;
        friend bool operator==(const Polyline&, const Polyline&) = default;
    };
    struct Circle {
        double radius = 0.0;
        Vec2 center;
        friend bool operator==(const Circle&, const Circle&) = default;
    };
    // Runs counter-clockwise from `start` to `end` (radians).
    struct Arc {
        double radius = 0.0;
        double start = 0.0;
        double end = 0.0;
        Vec2 center;
        friend bool operator==(const Arc&, const Arc&) = default;
    };
    // Drawn filled.
    struct Triangle {
        Vec2 a;
        Vec2 b;
        Vec2 c;
        friend bool operator==(const Triangle&, const Triangle&) = default;
    };

    std::variant<Polyline, Circle, Arc, Triangle> shape;

    friend bool operator==(const GdtPrim&, const GdtPrim&) = default;
};

// A text of the frame placed in the drawing.
struct GdtTextPlacement {
    std::string text;
    // Insertion point of the text.
    Vec2 at;
    double height = 0.0;
    double rotation = 0.0;

    friend bool operator==(const GdtTextPlacement&, const GdtTextPlacement&) = default;
};

// A laid-out frame, in drawing coordinates.
struct GdtLayout {
    // Cell and row borders, each a two-point polyline: row by row, the left
    // borders of the row's cells, then its right border, its top border (if
    // any) and its bottom border.
    std::vector<GdtPrim> borders;
    // The symbols' strokes.
    std::vector<GdtPrim> strokes;
    std::vector<GdtTextPlacement> texts;
    // Box of the frame's outline.
    plinwark_geom::Bounds2 bounds;

    friend bool operator==(const GdtLayout&, const GdtLayout&) = default;
};

// Width of a text at a text height, in drawing units. The renderer measures
// with the font it draws with; the entity box uses an estimate.
using GdtWidthFn = std::function<double(std::string_view text, double height)>;

// Lays out frame text at the insertion point (x, y), rotated by `rotation`.
//
// The text height is `height` when finite and positive (at most 1e12), else
// 0.18. The cell margin is |gap| held within a quarter and twice the text
// height, or half the text height for a non-finite gap. A non-finite
// rotation counts as 0 and a non-finite insertion point as (0, 0). Cells
// with no symbol and only blank text are dropped, and rows left without
// cells; a frame with no row left has nothing but the insertion point as
// its box. A text's measured width counts as 0 when not finite and is held
// within 0 and 4096 text heights.
[[nodiscard]] GdtLayout layout_frame(std::string_view text, const GdtWidthFn& width, double x, double y,
                                     double rotation, double height, double gap);

// The strokes of a symbol in the unit box (x and y from 0 to 1, y upwards).
[[nodiscard]] std::vector<GdtPrim> symbol_prims(GdtSymbol symbol);

// The primitive placed in the drawing: a point P becomes
// origin + R(rotation) * (scale * P + offset), a radius is multiplied by the
// scale and arc angles are increased by the rotation.
[[nodiscard]] GdtPrim map_prim(const GdtPrim& prim, Vec2 offset, double scale, double rotation, Vec2 origin);

// The text height and the gap (cell margin) of a tolerance, from the
// drawing's dimension styles, text styles and header.
//
// The dimension style is the one named by the record's `style`, ASCII case
// ignored, or the default style when there is none. Its scale is the
// style's own when finite and positive, else the header's DIMSCALE (an
// integer, a real, or a text that reads as a number) when finite and
// positive, else 1. The height is the fixed height of the style's text
// style when that exists and is finite and positive, else the style's text
// height times the scale; 0.18 when that is not finite and positive. The
// gap is the style's text gap times the scale.
[[nodiscard]] std::pair<double, double> text_size(const Tolerance& tolerance,
                                                  std::span<const tables::DimStyle> dim_styles,
                                                  std::span<const tables::TextStyle> text_styles,
                                                  const header::Header& header);

}  // namespace plinwark_doc::entity
