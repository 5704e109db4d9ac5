#pragma once
// Selection geometry: which entity lies under the cursor (pick), which
// entities a window, crossing window, fence or polygon takes, the members of
// a named group, and the selection modes typed at an object-selection
// prompt.
//
// Everything works on one drawing space in draw order over the candidates of
// the space's index; entities are tested through their hit outline, a list
// of polylines built from their display primitives (texts, images, tables
// and tolerance frames through their bounding rectangle; block references,
// dimensions and multileaders through what they draw and their rectangle).
// Nothing here changes the drawing.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_geom/bounds.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_engine::snap::select {

using plinwark_doc::Drawing;
using plinwark_doc::Entity;
using plinwark_doc::Handle;
using plinwark_doc::Space;
using plinwark_geom::Bounds2;
using plinwark_geom::Vec2;

// A mode keeps at most this many points.
inline constexpr std::size_t MAX_MODE_POINTS = 10'000;

// The polylines an entity shows, at the chord tolerance. A polyline of one
// point stands for a point; an empty list means the entity shows nothing.
[[nodiscard]] std::vector<std::vector<Vec2>> hit_polylines(const Drawing& drawing, const Entity& e, double tolerance);

// Distance from p to the entity: 0 on one of its areas (inside a text's box
// or a filled solid), +infinity when it shows nothing.
[[nodiscard]] double entity_distance(const Drawing& drawing, const Entity& e, Vec2 p, double tolerance);

// The visible entity nearest to p within `radius`, the one drawn last
// winning among equals; none when nothing is that close or the space does
// not exist.
[[nodiscard]] std::optional<Handle> pick(const Drawing& drawing, const Space& space, Vec2 p, double radius);

// Whether the window (or, with `crossing`, the crossing window) takes the
// entity.
[[nodiscard]] bool in_window(const Drawing& drawing, const Entity& e, const Bounds2& rect, bool crossing,
                             double tolerance);

// The visible entities of the space inside the rectangle, or with
// `crossing` inside or crossing it, in draw order.
[[nodiscard]] std::vector<Handle> select_window(const Drawing& drawing, const Space& space, const Bounds2& rect,
                                                bool crossing);

// The visible entities whose outline crosses the open path of the points.
[[nodiscard]] std::vector<Handle> select_fence(const Drawing& drawing, const Space& space,
                                               const std::vector<Vec2>& points);

// The visible entities inside the closed polygon, or with `crossing` inside
// or crossing it. Fewer than three points select nothing.
[[nodiscard]] std::vector<Handle> select_polygon(const Drawing& drawing, const Space& space,
                                                 const std::vector<Vec2>& points, bool crossing);

// The members of the group named `name` (trimmed, ASCII case ignored) that
// are visible entities of the space, in the group's order; none when no
// group has that name or the space does not exist.
[[nodiscard]] std::optional<std::vector<Handle>> select_group(const Drawing& drawing, const Space& space,
                                                              std::string_view name);

// Bits of the selection-preview filter, tested in this order.
inline constexpr std::uint32_t PREVIEW_LOCKED = 1;    // on a locked layer
inline constexpr std::uint32_t PREVIEW_XREF = 2;      // references to external drawings
inline constexpr std::uint32_t PREVIEW_TABLE = 4;     // tables
inline constexpr std::uint32_t PREVIEW_MTEXT = 8;     // multiline text
inline constexpr std::uint32_t PREVIEW_HATCH = 16;    // hatches
inline constexpr std::uint32_t PREVIEW_GROUPED = 32;  // members of any group

// Whether the filter bits leave the entity out of the selection preview.
[[nodiscard]] bool preview_filtered(const Drawing& drawing, const Entity& e, std::uint32_t filter);

enum class SelectKind : std::uint8_t { Window, Crossing, Fence, WPolygon, CPolygon, Box, Group };

// A selection mode being collected at an object-selection prompt.
struct SelectMode {
    SelectKind kind = SelectKind::Window;
    std::vector<Vec2> points;

    friend bool operator==(const SelectMode&, const SelectMode&) = default;

    // A new mode for "w"/"window", "c"/"crossing", "f"/"fence",
    // "wp"/"wpolygon", "cp"/"cpolygon", "box", "g"/"group" (trimmed, ASCII
    // case ignored); none otherwise.
    [[nodiscard]] static std::optional<SelectMode> from_keyword(std::string_view word);

    // Adds a finite point while fewer than 10,000 are held. True when a
    // window, crossing or box holds its two corners.
    bool push(Vec2 p);

    // The prompt for the next input.
    [[nodiscard]] Prompt prompt() const;

    // The handles the mode selects; none with fewer than two points, for a
    // polygon of two points and for the group kind.
    [[nodiscard]] std::optional<std::vector<Handle>> select(const Drawing& drawing, const Space& space) const;
};

}  // namespace plinwark_engine::snap::select

// The selection functions under the engine's selection module name, beside
// the candidate enumeration they stand on.
namespace plinwark_engine::select {
using snap::select::entity_distance;
using snap::select::hit_polylines;
using snap::select::in_window;
using snap::select::pick;
using snap::select::preview_filtered;
using snap::select::select_fence;
using snap::select::select_group;
using snap::select::select_polygon;
using snap::select::select_window;
using snap::select::SelectKind;
using snap::select::SelectMode;
}  // namespace plinwark_engine::select
