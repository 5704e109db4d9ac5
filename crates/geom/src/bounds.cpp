#include "plinwark_geom/bounds.hpp"

#include <algorithm>
#include <cmath>

namespace plinwark_geom::bounds {

namespace {

double center_of(double lo, double hi) {
    // Halving each end first keeps lo and hi of opposite sign from
    // overflowing; with equal signs the difference cannot overflow.
    if (std::signbit(lo) != std::signbit(hi)) return hi * 0.5 + lo * 0.5;
    return lo + (hi - lo) * 0.5;
}

}  // namespace

Vec2 Bounds2::center() const {
    if (is_empty()) return {0.0, 0.0};
    return {center_of(min.x, max.x), center_of(min.y, max.y)};
}

bool Bounds2::contains_box(const Bounds2& other) const {
    if (other.is_empty()) return false;
    auto inside = [](double v, double lo, double hi) { return lo <= v && v <= hi; };
    return inside(other.min.x, min.x, max.x) && inside(other.max.x, min.x, max.x) &&
           inside(other.min.y, min.y, max.y) && inside(other.max.y, min.y, max.y);
}

Bounds2 Bounds2::united(const Bounds2& other) const {
    if (other.is_empty()) return *this;
    if (is_empty()) return other;
    return {{std::min(min.x, other.min.x), std::min(min.y, other.min.y)},
            {std::max(max.x, other.max.x), std::max(max.y, other.max.y)}};
}

}  // namespace plinwark_geom::bounds
