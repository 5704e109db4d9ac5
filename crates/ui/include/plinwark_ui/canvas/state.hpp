#pragma once
// The canvas's state, owned by the application: the display list shown and
// the key it was built for, the rebuild job, the view transform of the last
// frame, the cursor and the pending fit.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "plinwark_engine/snap/snap_cursor.hpp"
#include "plinwark_render/display_list.hpp"
#include "plinwark_ui/canvas/rebuild.hpp"
#include "plinwark_ui/canvas/view.hpp"

namespace plinwark_ui::canvas {

// The GPU side of the canvas (program, buffers); defined with the GL code.
class Gpu;

struct CanvasState {
    CanvasState();
    ~CanvasState();
    CanvasState(const CanvasState&) = delete;
    CanvasState& operator=(const CanvasState&) = delete;

    std::shared_ptr<const plinwark_render::DisplayList> list;
    std::optional<RebuildKey> list_key;
    // The origin the uploaded instances are relative to.
    Vec2 origin;
    std::unique_ptr<Rebuilder> rebuilder;
    // When the view last changed without the list being rebuilt for it.
    std::optional<std::chrono::steady_clock::time_point> view_changed;
    // Raised to throw the held list away (space or scale switches).
    std::uint64_t discard = 0;

    // The canvas rectangle and transform of the last frame.
    std::optional<Rect> rect;
    std::optional<Xf> xf;
    // The pointer in drawing units while it is over the canvas; and the last
    // place it was, kept afterwards.
    std::optional<Vec2> cursor;
    std::optional<Vec2> pointer_world;
    // Zoom the active drawing to its extents on the next frame.
    bool pending_fit = false;
    // Tab on an empty command line asks for the next snap candidate.
    bool snap_cycle = false;
    // The cursor snapped for the point prompt in force (marker, label,
    // tracking paths); none while no point is asked or the pointer is away.
    std::optional<plinwark_engine::snap::CursorSnap> snapped;
    // Where the left button went down, until it comes up (a drag spans a
    // selection window).
    std::optional<std::pair<float, float>> left_press;
    // A middle-button pan in progress: the last pointer position.
    std::optional<std::pair<float, float>> pan_from;

    std::unique_ptr<Gpu> gpu;
    // The GPU's kept image needs drawing afresh (a new list arrived).
    bool image_dirty = true;
    // The view of the last frame (transform values) and when it last
    // changed: while it moves the kept image is shown moved, and it is drawn
    // afresh once the view has been still for a moment.
    std::array<float, 8> shown_view{};
    std::optional<std::chrono::steady_clock::time_point> view_moved;
    // The frame shows the drawing drawn for its own view (not a moved image).
    bool image_current = true;
    // Set once the GPU program could not be made: the canvas stays empty
    // and says so.
    bool gpu_failed = false;

    [[nodiscard]] bool rebuild_in_flight() const { return rebuilder && rebuilder->in_flight(); }
};

}  // namespace plinwark_ui::canvas
