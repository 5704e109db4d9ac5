#include "plinwark_geom/mat.hpp"

#include <cmath>

namespace plinwark_geom::mat {

namespace {

// p maps to second(first(p)).
Mat3 compose(const Mat3& first, const Mat3& second) {
    const Vec2 x = second.apply_vector({first.a, first.b});
    const Vec2 y = second.apply_vector({first.c, first.d});
    const Vec2 t = second.apply_point({first.e, first.f});
    return {x.x, x.y, y.x, y.y, t.x, t.y};
}

}  // namespace

Mat3 Mat3::then(const Mat3& other) const { return compose(*this, other); }

Mat3 Mat3::then_before(const Mat3& other) const { return compose(other, *this); }

Mat3 Mat3::rotate_about(Vec2 center, double angle) {
    const double s = std::sin(angle);
    const double k = std::cos(angle);
    return {k, s, -s, k, center.x - (center.x * k - center.y * s), center.y - (center.x * s + center.y * k)};
}

Mat3 Mat3::mirror(Vec2 p, Vec2 q) {
    const Vec2 dir = q - p;
    const double h = std::hypot(dir.x, dir.y);
    const Vec2 u = h > 1e-9 ? dir / h : Vec2{};
    if (u.x == 0.0 && u.y == 0.0) return identity();
    const double cc = u.x * u.x - u.y * u.y;
    const double ss = 2.0 * u.x * u.y;
    Mat3 out{cc, ss, ss, -cc, 0.0, 0.0};
    // Every point of the line stays fixed: the translation is p minus the
    // image of p under the linear part.
    const Vec2 t = p - out.apply_vector(p);
    out.e = t.x;
    out.f = t.y;
    return out;
}

std::optional<Mat3> Mat3::inverse() const {
    const double det = a * d - b * c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-300) return std::nullopt;
    const double r = 1.0 / det;
    Mat3 inv{d * r, -b * r, -c * r, a * r, 0.0, 0.0};
    inv.e = -(e * inv.a + f * inv.c);
    inv.f = -(e * inv.b + f * inv.d);
    return inv;
}

Mat4 Mat4::ocs(Vec3 extrusion) {
    const Vec3 n = extrusion.normalized();
    if (n.x == 0.0 && n.y == 0.0 && n.z == 0.0) return identity();
    if (std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12 && n.z > 0.0) return identity();

    // Near the world Z axis the x axis comes from world Y, elsewhere from
    // world Z; both thresholds are strict.
    constexpr double near_z = 1.0 / 64.0;
    const Vec3 ax_raw = (std::fabs(n.x) < near_z && std::fabs(n.y) < near_z) ? Vec3{n.z, 0.0, -n.x}   // world Y x N
                                                                             : Vec3{-n.y, n.x, 0.0};  // world Z x N
    const Vec3 ax = ax_raw.normalized();
    const Vec3 ay = n.cross(ax).normalized();

    Mat4 out;
    out.m = {ax.x, ay.x, n.x, 0.0,  //
             ax.y, ay.y, n.y, 0.0,  //
             ax.z, ay.z, n.z, 0.0,  //
             0.0,  0.0,  0.0, 1.0};
    return out;
}

}  // namespace plinwark_geom::mat
