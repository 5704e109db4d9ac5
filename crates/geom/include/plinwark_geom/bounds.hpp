#pragma once
// The axis-aligned 2D box.

#include <cmath>
#include <concepts>
#include <initializer_list>
#include <limits>
#include <ranges>

#include "plinwark_geom/vec.hpp"

namespace plinwark_geom::bounds {

using vec::Vec2;

// An axis-aligned box. The empty box has min = (+inf, +inf) and
// max = (-inf, -inf); a box is non-empty exactly when min.x <= max.x and
// min.y <= max.y, so a box holding NaN counts as empty. A single point gives
// a box whose min equals its max.
struct Bounds2 {
    Vec2 min{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    Vec2 max{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};

    friend constexpr bool operator==(const Bounds2&, const Bounds2&) = default;

    // The empty box.
    static constexpr Bounds2 empty() { return {}; }

    constexpr bool is_empty() const { return !(min.x <= max.x && min.y <= max.y); }

    // The box of the finite points of any sequence of points, in one pass and
    // without collecting them; points with an infinite or NaN coordinate are
    // skipped. No finite point gives the empty box.
    template <std::ranges::input_range R>
    requires std::convertible_to<std::ranges::range_reference_t<R>, Vec2>
    static Bounds2 from_points(R&& points) {
        Bounds2 out;
        for (auto&& item : points) out.add_finite(static_cast<Vec2>(item));
        return out;
    }
    static Bounds2 from_points(std::initializer_list<Vec2> points) {
        Bounds2 out;
        for (Vec2 p : points) out.add_finite(p);
        return out;
    }

    // The centre point; (0, 0) for the empty box. Computed so that a box
    // spanning huge coordinates of both signs does not overflow.
    Vec2 center() const;

    // Whether `other` lies inside this box, edges included. An empty box is
    // never contained.
    bool contains_box(const Bounds2& other) const;

    // The union of two boxes: an empty box yields to the other one, otherwise
    // the coordinate-wise minimum of the min corners and maximum of the max
    // corners.
    Bounds2 united(const Bounds2& other) const;

private:
    void add_finite(Vec2 p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        if (p.x < min.x) min.x = p.x;
        if (p.y < min.y) min.y = p.y;
        if (p.x > max.x) max.x = p.x;
        if (p.y > max.y) max.y = p.y;
    }
};

}  // namespace plinwark_geom::bounds

namespace plinwark_geom {
using bounds::Bounds2;
}  // namespace plinwark_geom
