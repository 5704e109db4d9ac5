#pragma once
// Axis-aligned bounding box of points.

#include <cmath>
#include <limits>

#include "brevane_core/vec.hpp"

namespace brevane_core::bounding_box {

template <std::size_t N>
struct BoundingBox {
    Vec<N> min;
    Vec<N> max;

    // The empty box: +∞ in min, −∞ in max.
    BoundingBox() {
        for (std::size_t i = 0; i < N; ++i) {
            min[i] = std::numeric_limits<double>::infinity();
            max[i] = -std::numeric_limits<double>::infinity();
        }
    }
    // A NaN coordinate leaves its component unchanged.
    void push(const Vec<N>& p) {
        for (std::size_t i = 0; i < N; ++i) {
            if (p[i] < min[i]) min[i] = p[i];
            if (p[i] > max[i]) max[i] = p[i];
        }
    }
    template <class Range>
    static BoundingBox from_points(const Range& points) {
        BoundingBox b;
        for (const auto& p : points) b.push(p);
        return b;
    }
    friend bool operator==(const BoundingBox&, const BoundingBox&) = default;
};

}  // namespace brevane_core::bounding_box
