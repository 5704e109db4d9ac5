#pragma once
// Plane and space points and vectors.
//
// Plain copyable values, no allocation. Lengths are always computed with
// hypot, never as the square root of a sum of squares, so that huge and tiny
// coordinates neither overflow nor underflow.

#include <cmath>

namespace plinwark_geom::vec {

struct Vec2 {
    double x = 0.0;
    double y = 0.0;

    constexpr Vec2() = default;
    constexpr Vec2(double x_, double y_) : x(x_), y(y_) {}

    friend constexpr bool operator==(const Vec2&, const Vec2&) = default;

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(double s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(double s) const { return {x / s, y / s}; }
    friend constexpr Vec2 operator*(double s, Vec2 v) { return {v.x * s, v.y * s}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vec2& operator*=(double s) {
        x *= s;
        y *= s;
        return *this;
    }

    constexpr double dot(Vec2 o) const { return x * o.x + y * o.y; }
    // The 2D cross product a.x*b.y - a.y*b.x.
    constexpr double cross(Vec2 o) const { return x * o.y - y * o.x; }
    double len() const { return std::hypot(x, y); }
    constexpr double len_sq() const { return x * x + y * y; }
    // True when both coordinates are finite (neither infinite nor NaN).
    bool is_finite() const { return std::isfinite(x) && std::isfinite(y); }

    // Midpoint of two points, computed so that two huge coordinates do not
    // overflow: each coordinate is halved first when either magnitude is
    // above half the largest finite double.
    static Vec2 mid(Vec2 p, Vec2 q);

    // Reflection of p in the line through a and b; p itself when a and b are
    // at most 1e-9 apart.
    static Vec2 mirror(Vec2 p, Vec2 a, Vec2 b);
};

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Vec3() = default;
    constexpr Vec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    friend constexpr bool operator==(const Vec3&, const Vec3&) = default;

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    friend constexpr Vec3 operator*(double s, Vec3 v) { return {v.x * s, v.y * s, v.z * s}; }

    constexpr double dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr Vec3 cross(Vec3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    // hypot(hypot(x, y), z)
    double len() const { return std::hypot(std::hypot(x, y), z); }
    // The unit vector, or the zero vector when the length is at most 1e-9.
    Vec3 normalized() const;
};

inline Vec2 Vec2::mid(Vec2 p, Vec2 q) {
    constexpr double half_max = 8.988465674311579e307;
    auto one = [](double a, double b) {
        if (std::fabs(a) <= half_max && std::fabs(b) <= half_max) return (a + b) * 0.5;
        return a * 0.5 + b * 0.5;
    };
    return {one(p.x, q.x), one(p.y, q.y)};
}

inline Vec2 Vec2::mirror(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 d = b - a;
    const double h = std::hypot(d.x, d.y);
    const Vec2 u = h > 1e-9 ? d / h : Vec2{};
    if (u.x == 0.0 && u.y == 0.0) return p;
    const Vec2 r = p - a;
    return u * (2.0 * r.dot(u)) + a - r;
}

inline Vec3 Vec3::normalized() const {
    const double l = len();
    if (l > 1e-9) {
        const double inv = 1.0 / l;
        return {x * inv, y * inv, z * inv};
    }
    return {};
}

}  // namespace plinwark_geom::vec

namespace plinwark_geom {
using vec::Vec2;
using vec::Vec3;
}  // namespace plinwark_geom
