#pragma once
// What the canvas asks of Session::snap_cursor for a cursor position during
// a point prompt, and what it gets back: the effective point with the object
// snap (marker and label) or the tracking path that produced it.

#include <optional>

#include "plinwark_engine/snap/osnap.hpp"
#include "plinwark_engine/snap/tracking.hpp"

namespace plinwark_engine::snap {

struct CursorQuery {
    // The base point of the current prompt.
    std::optional<Vec2> base;
    // Object-snap aperture radius and tracking tolerance, drawing units.
    double aperture = 0.0;
    double tolerance = 0.0;
    // Input time in seconds.
    double time = 0.0;
    // From the prompt: deferred snaps allowed; no ortho constraint.
    bool allow_deferred = false;
    bool free = false;
    bool shift = false;
};

struct CursorSnap {
    std::optional<Snap> snap;
    std::optional<tracking::Track> track;
    Vec2 point;
    // A tracking dwell is running: repaint after 100 ms.
    bool pending = false;
};

}  // namespace plinwark_engine::snap
