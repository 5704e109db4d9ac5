#pragma once
// Object-snap tracking state of the session.
//
// Only the state is kept so far: the list of acquired tracking points and
// the path being tracked. Acquiring points by hovering and searching for
// paths are not done yet, so a new session's empty tracker stays empty
// unless a caller adds points.

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "plinwark_geom/vec.hpp"

namespace plinwark_engine::snap::tracking {

using plinwark_geom::Vec2;

// One acquired tracking point.
struct Acquired {
    Vec2 point;
    // Made by the temporary-track-point modifier ("tt").
    bool temporary = false;

    friend bool operator==(const Acquired&, const Acquired&) = default;
};

// A tracking path: a ray from its origin in a direction.
struct Track {
    Vec2 origin;
    Vec2 direction;
    // The point on the path the cursor was drawn to.
    Vec2 point;

    friend bool operator==(const Track&, const Track&) = default;

    // The origin and the unit direction, or none when the direction is not
    // finite or shorter than 1e-12.
    [[nodiscard]] std::optional<std::pair<Vec2, Vec2>> along() const {
        const double l = direction.len();
        if (!std::isfinite(l) || l < 1e-12 || !std::isfinite(origin.x) || !std::isfinite(origin.y)) return std::nullopt;
        return std::pair{origin, direction / l};
    }
};

// At most this many points are acquired; a dwell this long acquires one.
inline constexpr std::size_t MAX_ACQUIRED = 7;
inline constexpr double DWELL_SECONDS = 0.4;

// Whether two acquired points are the same: same kind and positions within
// (max(|a|, |b|) + 1) * 1e-9 of each other.
[[nodiscard]] bool same(const Acquired& a, const Acquired& b);

// The acquired points; a new session holds none.
struct Tracker {
    using Acquired = tracking::Acquired;
    std::vector<Acquired> points;
    // The candidate whose dwell is running, and since when (seconds).
    std::optional<Acquired> pending;
    double pending_since = 0.0;
    // The candidate toggled last: not toggled again while the cursor stays.
    std::optional<Acquired> last_toggled;

    friend bool operator==(const Tracker&, const Tracker&) = default;

    [[nodiscard]] bool empty() const { return points.empty(); }
    // Removes the points made by the temporary-track-point modifier.
    void clear_temporary() {
        std::erase_if(points, [](const Acquired& p) { return p.temporary; });
    }
    // Adds a finite temporary tracking point unless the same one is held
    // already, keeping at most MAX_ACQUIRED points.
    void acquire_temporary(Vec2 p);
    // The candidate under the cursor at `time`: a dwell of DWELL_SECONDS on
    // it (or, in Shift mode, Shift held) toggles it. True while a dwell is
    // running, so that the caller asks for a repaint.
    bool hover(const std::optional<Acquired>& candidate, bool shift_acquire, bool shift, double time);
    // Removes the candidate when held, else appends it (the oldest going
    // when more than MAX_ACQUIRED would be held).
    void toggle(const Acquired& candidate);
};

}  // namespace plinwark_engine::snap::tracking
