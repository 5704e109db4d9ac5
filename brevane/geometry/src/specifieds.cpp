#include "brevane_geometry/specifieds.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "brevane_core/tolerance.hpp"

namespace brevane_geometry::specifieds {

using brevane_core::vec2;
using brevane_core::vec3;
using std::numbers::pi;

namespace {
double clamp1(double x) { return std::clamp(x, -1.0, 1.0); }
// The representative of the angle a modulo 2π nearest to the hint h.
double next_to(double a, double h) { return a + std::round((h - a) / (2 * pi)) * 2 * pi; }
std::size_t segments(double span, double step) {
    const double q = std::floor(span / step);
    return (std::isnan(q) || q < 0 ? 0 : static_cast<std::size_t>(q)) + 1;
}
brevane_core::Fault tolerance_fault() { return {"tolerance must be no less than 1e-6"}; }
}  // namespace

brevane_core::Vector2 UnitCircle::evaluate(double t) { return vec2(std::cos(t), std::sin(t)); }
brevane_core::Vector2 UnitHyperbola::evaluate(double t) { return vec2(std::cosh(t), std::sinh(t)); }

namespace {
// The k-th derivatives of cos and sin.
double cos_k(std::size_t k, double x) {
    switch (k % 4) {
        case 0:
            return std::cos(x);
        case 1:
            return -std::sin(x);
        case 2:
            return -std::cos(x);
        default:
            return std::sin(x);
    }
}
double sin_k(std::size_t k, double x) { return cos_k(k + 3, x); }
double delta(std::size_t k) { return k == 0 ? 1.0 : 0.0; }

brevane_traits::traits::curve::ParameterRange closed(double a, double b) {
    using brevane_traits::traits::curve::Bound;
    return {Bound::included(a), Bound::included(b)};
}
brevane_traits::traits::curve::ParameterRange full_turn() {
    using brevane_traits::traits::curve::Bound;
    return {Bound::included(0.0), Bound::excluded(2.0 * std::numbers::pi)};
}
}  // namespace

brevane_core::Vector2 UnitCircle::derivative_n(std::size_t k, double t) { return vec2(cos_k(k, t), sin_k(k, t)); }
brevane_core::Vector2 UnitHyperbola::derivative_n(std::size_t k, double t) {
    return k % 2 == 0 ? vec2(std::cosh(t), std::sinh(t)) : vec2(std::sinh(t), std::cosh(t));
}
brevane_core::Vector2 UnitParabola::derivative_n(std::size_t k, double t) {
    switch (k) {
        case 0:
            return evaluate(t);
        case 1:
            return vec2(2 * t, 2);
        case 2:
            return vec2(2, 0);
        default:
            return vec2(0, 0);
    }
}

Vector3 Sphere::derivative_mn(std::size_t m, std::size_t n, double u, double v) const {
    if (m == 0 && n == 0) return evaluate(u, v);
    return vec3(sin_k(m, u) * cos_k(n, v), sin_k(m, u) * sin_k(n, v), delta(n) * cos_k(m, u)) * radius;
}
Vector3 Sphere::normal(double u, double v) const {
    return vec3(std::sin(u) * std::cos(v), std::sin(u) * std::sin(v), std::cos(u));
}
brevane_traits::traits::curve::SurfaceRange Sphere::parameter_range() const {
    return {closed(0.0, std::numbers::pi), full_turn()};
}

Vector3 Torus::derivative_mn(std::size_t m, std::size_t n, double u, double v) const {
    if (m == 0 && n == 0) return evaluate(u, v);
    const double a = delta(n) * large_radius + small_radius * cos_k(n, v);
    return vec3(a * cos_k(m, u), a * sin_k(m, u), delta(m) * small_radius * sin_k(n, v));
}
Vector3 Torus::normal(double u, double v) const {
    return vec3(std::cos(v) * std::cos(u), std::cos(v) * std::sin(u), std::sin(v));
}
brevane_traits::traits::curve::SurfaceRange Torus::parameter_range() const { return {full_turn(), full_turn()}; }

Result<std::pair<std::vector<double>, std::vector<brevane_core::Vector2>>> UnitCircle::parameter_division(
    std::pair<double, double> range, double tol) {
    if (!(tol >= brevane_core::TOLERANCE)) return std::unexpected(tolerance_fault());
    const auto [t0, t1] = range;
    const double step = 2 * std::acos(1 - std::min(tol, 0.8));
    const std::size_t n = segments(t1 - t0, step);
    std::vector<double> ts;
    std::vector<brevane_core::Vector2> pts;
    for (std::size_t i = 0; i <= n; ++i) {
        const double f = static_cast<double>(i) / static_cast<double>(n);
        ts.push_back(f * t1 + (1 - f) * t0);
        pts.push_back(evaluate(ts.back()));
    }
    return std::pair{ts, pts};
}

nurbs::NurbsCurve<3> UnitCircle::trimmed_to_nurbs_2d(double t0, double t1) {
    const double d = t1 - t0, h = d / 2;
    std::vector<brevane_core::Vector3> pts{vec3(1, 0, 1), vec3(std::cos(h), std::sin(h), std::cos(h)),
                                           vec3(std::cos(d), std::sin(d), 1)};
    const double c = std::cos(t0), s = std::sin(t0);
    for (auto& p : pts) p = vec3(p[0] * c - p[1] * s, p[0] * s + p[1] * c, p[2]);
    return nurbs::NurbsCurve<3>(nurbs::BsplineCurve<3>::new_unchecked(nurbs::KnotVector::bezier_knot(2), pts));
}

nurbs::NurbsCurve<4> UnitCircle::trimmed_to_nurbs_3d(double t0, double t1) {
    const auto flat = trimmed_to_nurbs_2d(t0, t1);
    std::vector<brevane_core::Vector4> pts;
    for (const auto& p : flat.control_points()) pts.push_back(brevane_core::vec4(p[0], p[1], 0, p[2]));
    auto c = nurbs::BsplineCurve<4>::new_unchecked(nurbs::KnotVector::bezier_knot(2), pts);
    c.add_knot(0.25).add_knot(0.5).add_knot(0.75);
    return nurbs::NurbsCurve<4>(std::move(c));
}

// ---- Plane ----

Vector3 Plane::normal() const {
    const Vector3 n = brevane_core::cross(p - o, q - o);
    return n / brevane_core::norm(n);
}

namespace {
std::optional<Vector3> plane_coordinates(const Plane& pl, const Point3& x) {
    brevane_core::Matrix3 m;
    m.cols[0] = pl.p - pl.o;
    m.cols[1] = pl.q - pl.o;
    m.cols[2] = pl.normal();
    const auto inv = brevane_core::inverse(m);
    if (!inv) return std::nullopt;
    return *inv * (x - pl.o);
}
}  // namespace

std::optional<Uv> Plane::search_parameter(const Point3& x) const {
    const auto c = plane_coordinates(*this, x);
    if (!c || !(std::abs((*c)[2]) <= brevane_core::TOLERANCE)) return std::nullopt;
    return Uv{(*c)[0], (*c)[1]};
}

std::optional<Uv> Plane::search_nearest_parameter(const Point3& x) const {
    const auto c = plane_coordinates(*this, x);
    if (!c) return std::nullopt;
    return Uv{(*c)[0], (*c)[1]};
}

bool Plane::include(const nurbs::NurbsCurve<4>& curve) const {
    const Vector3 n = normal();
    auto off = [&](const Point3& x) { return std::abs(brevane_core::dot(x - o, n)) > brevane_core::TOLERANCE; };
    const auto& k = curve.knot_vec();
    if (off(curve.evaluate(k.front())) || off(curve.evaluate(k.back()))) return false;
    for (const auto& h : curve.control_points()) {
        if (!(std::abs(h[3]) > brevane_core::TOLERANCE)) continue;
        if (off(brevane_core::to_point(h))) return false;
    }
    return true;
}

nurbs::BsplineSurface<3> Plane::to_bspline() const {
    const nurbs::KnotVector k({0, 0, 1, 1});
    return nurbs::BsplineSurface<3>::new_unchecked({k, k}, {{o, q}, {p, p + (q - o)}});
}

// ---- Sphere ----

Point3 Sphere::evaluate(double u, double v) const {
    return center + vec3(std::sin(u) * std::cos(v), std::sin(u) * std::sin(v), std::cos(u)) * radius;
}
Vector3 Sphere::derivative_u(double u, double v) const {
    return vec3(std::cos(u) * std::cos(v), std::cos(u) * std::sin(v), -std::sin(u)) * radius;
}
Vector3 Sphere::derivative_v(double u, double v) const {
    return vec3(-std::sin(u) * std::sin(v), std::sin(u) * std::cos(v), 0) * radius;
}
Vector3 Sphere::derivative_uu(double u, double v) const {
    return vec3(-std::sin(u) * std::cos(v), -std::sin(u) * std::sin(v), -std::cos(u)) * radius;
}
Vector3 Sphere::derivative_uv(double u, double v) const {
    return vec3(-std::cos(u) * std::sin(v), std::cos(u) * std::cos(v), 0) * radius;
}
Vector3 Sphere::derivative_vv(double u, double v) const {
    return vec3(-std::sin(u) * std::cos(v), -std::sin(u) * std::sin(v), 0) * radius;
}

std::optional<Uv> Sphere::search_parameter(const Point3& x, UvHint hint) const {
    const Vector3 d = x - center;
    const double len2 = brevane_core::norm2(d), len = std::sqrt(len2);
    if (std::abs(radius * radius - len2) > brevane_core::TOLERANCE) return std::nullopt;
    const double u = std::acos(d[2] / len);
    const double s = std::sqrt(1 - (d[2] / len) * (d[2] / len));
    double v;
    if (std::abs(s) <= brevane_core::TOLERANCE) {
        v = hint ? hint->second : 0.0;
    } else {
        v = std::acos(clamp1((d[0] / len) / s));
        if (!(d[1] / len > 0)) v = 2 * pi - v;
        if (hint) v = next_to(v, hint->second);
    }
    return Uv{u, v};
}

Uv Sphere::search_nearest_parameter(const Point3& x, UvHint hint) const {
    const Vector3 d = x - center;
    const double len2 = brevane_core::norm2(d), len = std::sqrt(len2);
    if (len2 <= brevane_core::TOLERANCE) return {0.0, 0.0};
    const double u = std::acos(clamp1(d[2] / len));
    const double s = std::sqrt(1 - (d[2] / len) * (d[2] / len));
    if (std::abs(s) <= brevane_core::TOLERANCE) return {u, 0.0};
    double v = std::acos(clamp1((d[0] / len) / s));
    if (!(d[1] / len > 0)) v = 2 * pi - v;
    if (hint) v = next_to(v, hint->second);
    return {u, v};
}

Result<std::pair<std::vector<double>, std::vector<double>>> Sphere::parameter_division(nurbs::UvRange r,
                                                                                       double tol) const {
    if (!(tol >= brevane_core::TOLERANCE)) return std::unexpected(tolerance_fault());
    const double step = 2 * std::acos(1 - std::min(tol / radius, 1.0));
    auto list = [&](std::pair<double, double> w) {
        const std::size_t n = segments(w.second - w.first, step);
        std::vector<double> out;
        for (std::size_t i = 0; i <= n; ++i)
            out.push_back(w.first + static_cast<double>(i) * (w.second - w.first) / static_cast<double>(n));
        return out;
    };
    return std::pair{list(r.first), list(r.second)};
}

// ---- Torus ----

Point3 Torus::evaluate(double u, double v) const {
    const double rr = large_radius + small_radius * std::cos(v);
    return center + vec3(rr * std::cos(u), rr * std::sin(u), small_radius * std::sin(v));
}
Vector3 Torus::derivative_u(double u, double v) const {
    const double rr = large_radius + small_radius * std::cos(v);
    return vec3(-rr * std::sin(u), rr * std::cos(u), 0);
}
Vector3 Torus::derivative_v(double u, double v) const {
    const double r = small_radius;
    return vec3(-r * std::sin(v) * std::cos(u), -r * std::sin(v) * std::sin(u), r * std::cos(v));
}
Vector3 Torus::derivative_uu(double u, double v) const {
    const double rr = large_radius + small_radius * std::cos(v);
    return vec3(-rr * std::cos(u), -rr * std::sin(u), 0);
}
Vector3 Torus::derivative_uv(double u, double v) const {
    const double r = small_radius;
    return vec3(r * std::sin(v) * std::sin(u), -r * std::sin(v) * std::cos(u), 0);
}
Vector3 Torus::derivative_vv(double u, double v) const {
    const double r = small_radius;
    return vec3(-r * std::cos(v) * std::cos(u), -r * std::cos(v) * std::sin(u), -r * std::sin(v));
}

std::optional<Uv> Torus::search_parameter(const Point3& x, UvHint hint) const {
    const double dx = x[0] - center[0], dy = x[1] - center[1];
    const double len2 = dx * dx + dy * dy, len = std::sqrt(len2);
    const double R = large_radius, r = small_radius;
    double v = std::asin(clamp1((x[2] - center[2]) / r));
    if (R * R > len2) {
        v = pi - v;
    } else if (v < 0) {
        v += 2 * pi;
    }
    if (hint) v = next_to(v, hint->second);
    double u = std::acos(clamp1(dx / len));
    if (dy / len < 0) u = 2 * pi - u;
    if (hint) u = next_to(u, hint->first);
    if (!brevane_core::near(evaluate(u, v), x)) return std::nullopt;
    return Uv{u, v};
}

std::optional<Uv> Torus::search_nearest_parameter(const Point3& x, UvHint hint) const {
    const double dx = x[0] - center[0], dy = x[1] - center[1];
    if (std::abs(dx) <= brevane_core::TOLERANCE && std::abs(dy) <= brevane_core::TOLERANCE) return std::nullopt;
    const double len = std::sqrt(dx * dx + dy * dy);
    const double ex = dx / len, ey = dy / len;
    const Vector3 w = x - (center + vec3(ex, ey, 0) * large_radius);
    if (std::abs(w[0]) <= brevane_core::TOLERANCE && std::abs(w[1]) <= brevane_core::TOLERANCE &&
        std::abs(w[2]) <= brevane_core::TOLERANCE)
        return std::nullopt;
    double u = std::acos(clamp1(ex));
    if (ey < 0) u = 2 * pi - u;
    if (hint) u = next_to(u, hint->first);
    const Vector3 n = w / brevane_core::norm(w);
    double v = std::asin(clamp1(n[2]));
    if (large_radius * (ex * n[0] + ey * n[1]) < 0) {
        v = pi - v;
    } else if (v < 0) {
        v += 2 * pi;
    }
    if (hint) v = next_to(v, hint->second);
    return Uv{u, v};
}

Result<std::pair<std::vector<double>, std::vector<double>>> Torus::parameter_division(nurbs::UvRange r,
                                                                                      double tol) const {
    auto us = UnitCircle::parameter_division(r.first, tol / (large_radius + small_radius));
    if (!us) return std::unexpected(us.error());
    auto vs = UnitCircle::parameter_division(r.second, tol / small_radius);
    if (!vs) return std::unexpected(vs.error());
    return std::pair{std::move(us->first), std::move(vs->first)};
}

}  // namespace brevane_geometry::specifieds
