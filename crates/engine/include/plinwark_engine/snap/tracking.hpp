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

// The acquired points; a new session holds none.
struct Tracker {
    using Acquired = tracking::Acquired;
    std::vector<Acquired> points;

    friend bool operator==(const Tracker&, const Tracker&) = default;

    [[nodiscard]] bool empty() const { return points.empty(); }
    // Removes the points made by the temporary-track-point modifier.
    void clear_temporary() {
        std::erase_if(points, [](const Acquired& p) { return p.temporary; });
    }
    // Adds a temporary tracking point.
    void acquire_temporary(Vec2 p) { points.push_back({p, true}); }
};

}  // namespace plinwark_engine::snap::tracking
