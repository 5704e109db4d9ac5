#pragma once
// Placements: the affine map that carries a body's stored solid from its own
// coordinates to the drawing, and the user's transform it is made from.

#include <array>

#include "plinwark_solid/error.hpp"

namespace plinwark_solid {

// A user transform: scale along the solid's own axes, then rotate about the
// world X, Y and Z axes (degrees), both about the pivot, then translate.
struct Transform {
    std::array<double, 3> translation{0.0, 0.0, 0.0};
    std::array<double, 3> rotation{0.0, 0.0, 0.0};
    std::array<double, 3> scale{1.0, 1.0, 1.0};
    std::array<double, 3> pivot{0.0, 0.0, 0.0};
    friend bool operator==(const Transform&, const Transform&) = default;
};

namespace placement {

// Row r holds (A[r][0], A[r][1], A[r][2], t[r]); a point p goes to A p + t.
struct Placement {
    std::array<std::array<double, 4>, 3> matrix{{{1.0, 0.0, 0.0, 0.0}, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 0.0}}};

    friend bool operator==(const Placement&, const Placement&) = default;

    static Placement identity() { return {}; }
    // Every entry exactly that of the identity (a -0 counts as 0).
    bool is_identity() const { return *this == identity(); }

    // Entries finite within 1e12, invertible, inverse within 1e12, and a
    // condition number of at most 1e12.
    static Check validate(const Placement& p);
    static SolidResult<Placement> from_transform(const Transform& t);
    // `first`, then `then`.
    static SolidResult<Placement> followed_by(const Placement& first, const Placement& then);
    static SolidResult<std::array<double, 3>> transform_point(const Placement& p, std::array<double, 3> point);
    // The determinant of the linear part; not checked.
    static double determinant(const Placement& p);
};

}  // namespace placement

using placement::Placement;

}  // namespace plinwark_solid
