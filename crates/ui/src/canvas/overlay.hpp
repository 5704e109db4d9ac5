#pragma once
// What the canvas paints over the drawing with the ImGui painter: rubber
// bands and highlights from small display lists, the object-snap marker and
// its label, tracking paths, the selection window and the grips of the
// selection.

#include <imgui.h>

#include <optional>

#include "plinwark_engine/snap/snap_cursor.hpp"
#include "plinwark_render/display_list.hpp"
#include "plinwark_ui/canvas/view.hpp"

namespace plinwark_ui::canvas::overlay {

// Colours of the overlays.
inline constexpr ImU32 MODEL_BG = IM_COL32(13, 17, 24, 255);
inline constexpr ImU32 MODEL_FG = IM_COL32(232, 232, 232, 255);
inline constexpr ImU32 SNAP_MARKER = IM_COL32(47, 208, 98, 255);
inline constexpr ImU32 SELECTION = IM_COL32(0, 196, 223, 255);
inline constexpr ImU32 GRIP = IM_COL32(38, 198, 232, 255);
inline constexpr ImU32 WINDOW_SELECT = IM_COL32(111, 168, 255, 255);
inline constexpr ImU32 CROSSING_SELECT = IM_COL32(127, 224, 127, 255);
// The snap marker's full width in points; the square is half of it on
// each side of the point.
inline constexpr float SNAP_MARKER_SIZE = 11.0f;

[[nodiscard]] inline ImVec2 to_im(Vec2 p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

// Paints a small display list; with `color` every item takes it (highlights),
// otherwise its own colour. Masks take the background.
void paint_list(ImDrawList* dl, const plinwark_render::DisplayList& list, const Xf& xf,
                std::optional<ImU32> color = std::nullopt, float thickness = 1.0f);

// The snap marker (a square around the snapped point) with the snap's name
// beside it, and the tracking paths with their label.
void paint_snap(ImDrawList* dl, const plinwark_engine::snap::CursorSnap& snapped, const Xf& xf);

// The selection window from its pending corner to the cursor: drawn left to
// right it is a window (solid outline), right to left a crossing (dashed),
// each filled with its area colour at `opacity` percent when `fill` is set.
void paint_window(ImDrawList* dl, Vec2 corner, Vec2 cursor, const Xf& xf, bool fill, ImU32 window_fill,
                  ImU32 crossing_fill, int opacity);

// A grip square of half-size `half` points at a drawing point.
void paint_grip(ImDrawList* dl, Vec2 at, const Xf& xf, float half, ImU32 color);

}  // namespace plinwark_ui::canvas::overlay
