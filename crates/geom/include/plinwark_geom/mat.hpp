#pragma once
// Affine transforms: the 2D transform of plane geometry and the 3D transform
// that carries an entity's object coordinate system into world coordinates.
//
// Plain copyable values, no allocation.

#include <array>
#include <optional>

#include "plinwark_geom/vec.hpp"

namespace plinwark_geom::mat {

using vec::Vec2;
using vec::Vec3;

// A 2D affine transform with rows (a, c, e), (b, d, f), (0, 0, 1): (a, b) is
// the image of the unit x vector, (c, d) that of the unit y vector and (e, f)
// the translation. Default-constructed it is the identity.
struct Mat3 {
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double e = 0.0;
    double f = 0.0;

    friend constexpr bool operator==(const Mat3&, const Mat3&) = default;

    static constexpr Mat3 identity() { return {}; }

    // A point maps to (a*x + c*y + e, b*x + d*y + f).
    constexpr Vec2 apply_point(Vec2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // A vector maps through the linear part only, without the translation.
    constexpr Vec2 apply_vector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }

    // The transform that applies this one first, then `other`.
    Mat3 then(const Mat3& other) const;
    // The transform that applies `other` first, then this one.
    Mat3 then_before(const Mat3& other) const;

    // Rotation by `angle` (counter-clockwise positive) about `center`.
    static Mat3 rotate_about(Vec2 center, double angle);
    // Reflection in the line through p and q; the identity when the two
    // points are at most 1e-9 apart.
    static Mat3 mirror(Vec2 p, Vec2 q);

    // The inverse, or none when the determinant is below 1e-300 in magnitude
    // or not finite.
    std::optional<Mat3> inverse() const;
};

// A 3D transform held as sixteen numbers in row-major order. Points are
// column vectors: a point maps through the first three rows applied to
// (x, y, z, 1). Default-constructed it is the identity.
struct Mat4 {
    std::array<double, 16> m{1.0, 0.0, 0.0, 0.0,  //
                             0.0, 1.0, 0.0, 0.0,  //
                             0.0, 0.0, 1.0, 0.0,  //
                             0.0, 0.0, 0.0, 1.0};

    friend constexpr bool operator==(const Mat4&, const Mat4&) = default;

    static constexpr Mat4 identity() { return {}; }

    constexpr double at(int row, int col) const { return m[static_cast<std::size_t>(row * 4 + col)]; }

    constexpr Vec3 apply_point(Vec3 p) const {
        return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
    }

    // The matrix that carries object coordinates of an entity with extrusion
    // direction `extrusion` into world coordinates (the arbitrary-axis
    // construction). Its columns are the OCS x axis, y axis and the unit
    // extrusion direction. A zero or world +Z direction gives the identity.
    static Mat4 ocs(Vec3 extrusion);
};

}  // namespace plinwark_geom::mat

namespace plinwark_geom {
using mat::Mat3;
using mat::Mat4;
}  // namespace plinwark_geom
