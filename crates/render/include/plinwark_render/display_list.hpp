#pragma once
// The display list: what a space, a viewport's content or a list of entities
// looks like, reduced to coloured primitives over two flat vertex buffers.
// Every output (canvas, plotters, raster images, hit tests) draws from it.

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "plinwark_fonts/shaped.hpp"
#include "plinwark_geom/bounds.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_render {

using plinwark_geom::Bounds2;
using plinwark_geom::Vec2;

// The most vertices (points plus triangle points) one list may hold.
inline constexpr std::uint64_t MAX_LIST_VERTICES = 4'000'000;
// Reserved values of PlotText::item.
inline constexpr std::uint32_t TEXT_RELINKING = 4294967295u;
inline constexpr std::uint32_t TEXT_CLIPPED = 4294967294u;
// Layer id of an item whose layer has no record.
inline constexpr std::uint32_t NO_LAYER = 4294967295u;

enum class DrawKind : std::uint8_t {
    XLine = 0,     // base point, unit direction; infinite both ways
    Ray = 1,       // base point, unit direction
    Polyline = 2,  // open line strip
    Fill = 3,      // triangles, three points each
    Mask = 4,      // triangles painted in the background colour (wipeouts)
    Dot = 5,       // one point drawn as a small dot
};

// The fewest vertices an item of the kind can have.
[[nodiscard]] constexpr std::uint32_t min_vertices(DrawKind k) {
    switch (k) {
        case DrawKind::Polyline:
            return 2;
        case DrawKind::Fill:
        case DrawKind::Mask:
            return 3;
        default:
            return 1;
    }
}

// Whether the kind takes its vertices from `tri_points`.
[[nodiscard]] constexpr bool uses_tri_points(DrawKind k) { return k == DrawKind::Fill || k == DrawKind::Mask; }

// One primitive over a range of one of the list's vertex buffers.
struct DrawItem {
    std::uint64_t owner = 0;  // handle of the top-level entity; 0 for viewport content
    float width = 0.0f;       // millimetres; 0 is the thinnest line
    std::uint32_t start = 0;
    std::uint32_t count = 0;
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t transparency = 0;  // percent
    DrawKind kind = DrawKind::Polyline;
    // Drawn black on a light background and white on a dark one.
    bool contrast = false;

    friend bool operator==(const DrawItem&, const DrawItem&) = default;
};

// The alpha an item is drawn with: 255 at 0 %, 128 at 50 %, 26 at 90 % and
// above.
[[nodiscard]] constexpr std::uint8_t item_alpha(std::uint8_t transparency) {
    const unsigned t = transparency < 90 ? transparency : 90;
    return static_cast<std::uint8_t>(((100 - t) * 51 + 10) / 20);
}

// Plot-style pen codes of an item: line end, line join, fill; 0 means the
// object's own.
struct PenStyle {
    std::uint8_t end = 0;
    std::uint8_t join = 0;
    std::uint8_t fill = 0;

    friend bool operator==(const PenStyle&, const PenStyle&) = default;
};

// The paper sheet of a layout, in paper units.
struct Sheet {
    Vec2 printable_min;
    Vec2 printable_max;
    Vec2 size;
    double unit_mm = 1.0;

    friend bool operator==(const Sheet&, const Sheet&) = default;
};

// One glyph of an outline font kept as text for writers that can emit it.
struct PlotText {
    Vec2 bounds_min;
    Vec2 bounds_max;
    plinwark_fonts::TextFont font;
    std::uint32_t face_index = 0;
    std::uint64_t outline_index = 0;
    Vec2 origin;
    Vec2 x_axis;
    Vec2 y_axis;
    char32_t ch = 0;
    std::uint16_t glyph_id = 0;
    std::uint32_t item = 0;
    std::uint32_t vertex_count = 0;

    friend bool operator==(const PlotText&, const PlotText&) = default;
};

struct DisplayList {
    std::optional<Sheet> sheet;
    std::vector<DrawItem> items;
    std::vector<Vec2> points;
    std::vector<Vec2> tri_points;
    std::vector<std::uint32_t> layer_ids;
    std::vector<PlotText> texts;
    std::vector<PenStyle> pen_styles;
    Bounds2 bounds;
    std::uint64_t entity_count = 0;
    bool truncated = false;

    // Vertices held in both buffers.
    [[nodiscard]] std::uint64_t vertex_count() const { return points.size() + tri_points.size(); }
    // Grows the bounds by a point whose coordinates are finite.
    void extend_bounds(Vec2 p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        if (p.x < bounds.min.x) bounds.min.x = p.x;
        if (p.y < bounds.min.y) bounds.min.y = p.y;
        if (p.x > bounds.max.x) bounds.max.x = p.x;
        if (p.y > bounds.max.y) bounds.max.y = p.y;
    }
};

// Appends `other` after `self`; other's sheet is dropped.
void append(DisplayList& self, DisplayList other);

// Adds one item of `kind` over a copy of `vertices`, taking owner, width,
// colour, transparency and contrast from the template. Too few vertices add
// nothing; passing the vertex ceiling marks the list truncated instead.
void push_raw(DisplayList& self, const DrawItem& templ, DrawKind kind, std::span<const Vec2> vertices);
inline void push_raw(DisplayList& self, const DrawItem& templ, DrawKind kind, const std::vector<Vec2>& vertices) {
    push_raw(self, templ, kind, std::span<const Vec2>(vertices));
}

}  // namespace plinwark_render
