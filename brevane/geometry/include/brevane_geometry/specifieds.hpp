#pragma once
// Closed-form geometry: lines, unit conics, planes, spheres and tori, with
// their closed-form searches and parameter divisions.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "brevane_core/fault.hpp"
#include "brevane_core/vec.hpp"
#include "brevane_geometry/nurbs/bspline_curve.hpp"
#include "brevane_geometry/nurbs/bspline_surface.hpp"

namespace brevane_geometry::specifieds {

using brevane_core::Point3;
using brevane_core::Result;
using brevane_core::Vector3;
using UvHint = std::optional<std::pair<double, double>>;
using Uv = std::pair<double, double>;

template <std::size_t N>
struct Line {
    brevane_core::Vec<N> p0, p1;
    brevane_core::Vec<N> evaluate(double t) const { return p0 + (p1 - p0) * t; }
    brevane_core::Vec<N> derivative(double) const { return p1 - p0; }
    brevane_core::Vec<N> derivative_2(double) const { return {}; }
    // The degree-1 curve on [0, 0, 1, 1].
    nurbs::BsplineCurve<N> to_bspline() const {
        return nurbs::BsplineCurve<N>::new_unchecked(nurbs::KnotVector({0, 0, 1, 1}), {p0, p1});
    }
    friend bool operator==(const Line&, const Line&) = default;
};

struct UnitCircle {
    static brevane_core::Vector2 evaluate(double t);
    // Parameters t0 .. t1 whose chords stay within the tolerance, and the
    // circle points at them.
    static Result<std::pair<std::vector<double>, std::vector<brevane_core::Vector2>>> parameter_division(
        std::pair<double, double> range, double tol);
    // The arc over (t0, t1) as a rational quadratic (2D), or with the knots
    // 0.25, 0.5, 0.75 inserted (3D).
    static nurbs::NurbsCurve<3> trimmed_to_nurbs_2d(double t0, double t1);
    static nurbs::NurbsCurve<4> trimmed_to_nurbs_3d(double t0, double t1);
    // (cos t, sin t) differentiated k times.
    static brevane_core::Vector2 derivative_n(std::size_t k, double t);
    friend bool operator==(const UnitCircle&, const UnitCircle&) = default;
};
struct UnitParabola {
    static brevane_core::Vector2 evaluate(double t) { return brevane_core::vec2(t * t, 2 * t); }
    // (t², 2t) and its derivatives: (2t, 2), (2, 0), then zero.
    static brevane_core::Vector2 derivative_n(std::size_t k, double t);
    friend bool operator==(const UnitParabola&, const UnitParabola&) = default;
};
struct UnitHyperbola {
    static brevane_core::Vector2 evaluate(double t);
    // (cosh t, sinh t) for even orders, (sinh t, cosh t) for odd ones.
    static brevane_core::Vector2 derivative_n(std::size_t k, double t);
    friend bool operator==(const UnitHyperbola&, const UnitHyperbola&) = default;
};

struct Plane {
    Point3 o, p, q;

    Point3 evaluate(double u, double v) const { return o + (p - o) * u + (q - o) * v; }
    Vector3 derivative_u(double, double) const { return p - o; }
    Vector3 derivative_v(double, double) const { return q - o; }
    Vector3 normal() const;
    std::optional<Uv> search_parameter(const Point3& x) const;
    std::optional<Uv> search_nearest_parameter(const Point3& x) const;
    std::pair<std::vector<double>, std::vector<double>> parameter_division(nurbs::UvRange r) const {
        return {{r.first.first, r.first.second}, {r.second.first, r.second.second}};
    }
    bool include(const nurbs::NurbsCurve<4>& curve) const;
    nurbs::BsplineSurface<3> to_bspline() const;
    friend bool operator==(const Plane&, const Plane&) = default;
};

struct Sphere {
    Point3 center;
    double radius = 1.0;

    Point3 evaluate(double u, double v) const;
    Vector3 derivative_u(double u, double v) const;
    Vector3 derivative_v(double u, double v) const;
    Vector3 derivative_uu(double u, double v) const;
    Vector3 derivative_uv(double u, double v) const;
    Vector3 derivative_vv(double u, double v) const;
    // ρ·(s_m(θ)·c_n(φ), s_m(θ)·s_n(φ), δ_n·c_m(θ)) with c_k, s_k the k-th
    // derivatives of cos and sin.
    Vector3 derivative_mn(std::size_t m, std::size_t n, double u, double v) const;
    // The outward unit normal.
    Vector3 normal(double u, double v) const;
    // [0, π] by [0, 2π).
    brevane_traits::traits::curve::SurfaceRange parameter_range() const;
    std::optional<Uv> search_parameter(const Point3& x, UvHint hint) const;
    Uv search_nearest_parameter(const Point3& x, UvHint hint) const;
    Result<std::pair<std::vector<double>, std::vector<double>>> parameter_division(nurbs::UvRange r, double tol) const;
    friend bool operator==(const Sphere&, const Sphere&) = default;
};

struct Torus {
    Point3 center;
    double large_radius = 2.0;
    double small_radius = 1.0;

    Point3 evaluate(double u, double v) const;
    Vector3 derivative_u(double u, double v) const;
    Vector3 derivative_v(double u, double v) const;
    Vector3 derivative_uu(double u, double v) const;
    Vector3 derivative_uv(double u, double v) const;
    Vector3 derivative_vv(double u, double v) const;
    Vector3 derivative_mn(std::size_t m, std::size_t n, double u, double v) const;
    // The outward unit normal.
    Vector3 normal(double u, double v) const;
    // [0, 2π) by [0, 2π).
    brevane_traits::traits::curve::SurfaceRange parameter_range() const;
    std::optional<Uv> search_parameter(const Point3& x, UvHint hint) const;
    std::optional<Uv> search_nearest_parameter(const Point3& x, UvHint hint) const;
    Result<std::pair<std::vector<double>, std::vector<double>>> parameter_division(nurbs::UvRange r, double tol) const;
    friend bool operator==(const Torus&, const Torus&) = default;
};

}  // namespace brevane_geometry::specifieds
