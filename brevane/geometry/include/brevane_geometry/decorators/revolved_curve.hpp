#pragma once
// Surfaces of revolution: a profile curve turned about an axis,
// S(u, v) = o + R(a, v)·(C(u) − o) with u the profile's parameter and v the
// angle. The searches reduce to the profile seen in the half-plane of the
// axis (its axial coordinate and its distance from the axis) and recover the
// angle in closed form.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "brevane_core/boxed.hpp"
#include "brevane_geometry/decorators/common.hpp"
#include "brevane_geometry/nurbs/bspline_curve.hpp"
#include "brevane_traits/algo/curve.hpp"

namespace brevane_geometry::decorators {

inline constexpr double TAU = 2.0 * std::numbers::pi;

struct Revolution {
    Point3 origin;
    Vector3 axis = brevane_core::vec3(0, 0, 1);
    friend bool operator==(const Revolution&, const Revolution&) = default;
};

// c·I + s·[a]× + k·a·aᵀ.
inline Matrix3 rotation_like(const Vector3& a, double c, double s, double k) {
    Matrix3 m;
    const double x = a[0], y = a[1], z = a[2];
    m.at(0, 0) = c + k * x * x;
    m.at(0, 1) = k * x * y - s * z;
    m.at(0, 2) = k * x * z + s * y;
    m.at(1, 0) = k * x * y + s * z;
    m.at(1, 1) = c + k * y * y;
    m.at(1, 2) = k * y * z - s * x;
    m.at(2, 0) = k * x * z - s * y;
    m.at(2, 1) = k * y * z + s * x;
    m.at(2, 2) = c + k * z * z;
    return m;
}

// The rotation by the angle about the axis (right-handed), and its n-th
// derivative by the angle.
inline Matrix3 rotation_derivative(const Vector3& a, std::size_t n, double angle) {
    const double s = std::sin(angle), c = std::cos(angle);
    double cn = c, sn = s;
    switch (n % 4) {
        case 1:
            cn = -s;
            sn = c;
            break;
        case 2:
            cn = -c;
            sn = -s;
            break;
        case 3:
            cn = s;
            sn = -c;
            break;
        default:
            break;
    }
    const double k = n == 0 ? 1.0 - c : -cn;
    return rotation_like(a, cn, sn, k);
}
inline Matrix3 from_axis_angle(const Vector3& a, double angle) { return rotation_derivative(a, 0, angle); }
// dR(a, v)/dv = −s·I + c·[a]× + s·a·aᵀ; the axis is used as given.
inline Matrix3 from_axis_angle_derivation(const Vector3& a, double angle) { return rotation_derivative(a, 1, angle); }

// Each coordinate of (p − o) × a within the tolerance.
inline bool on_axis(const Revolution& r, const Point3& p) {
    const Vector3 c = brevane_core::cross(p - r.origin, r.axis);
    return std::abs(c[0]) <= brevane_core::TOLERANCE && std::abs(c[1]) <= brevane_core::TOLERANCE &&
           std::abs(c[2]) <= brevane_core::TOLERANCE;
}

// The profile in the half-plane of the axis: (h, ρ), its axial coordinate
// and its distance from the axis.
template <class C>
struct ProjectedCurve {
    const C* curve;
    Revolution revolution;

    Point2 evaluate(double t) const {
        const Vector3 d = curve->evaluate(t) - revolution.origin;
        const double h = brevane_core::dot(d, revolution.axis);
        return brevane_core::vec2(h, brevane_core::norm(d - revolution.axis * h));
    }
    Vector2 derivative(double t) const {
        const Vector3& a = revolution.axis;
        const Vector3 d = curve->evaluate(t) - revolution.origin;
        const Vector3 r = d - a * brevane_core::dot(d, a);
        const Vector3 c1 = curve->derivative(t);
        const double h1 = brevane_core::dot(c1, a);
        const double rho = brevane_core::norm(r);
        return brevane_core::vec2(h1, brevane_core::dot(c1 - a * h1, d) / rho);
    }
    Vector2 derivative_2(double t) const {
        const Vector3& a = revolution.axis;
        const Vector3 d = curve->evaluate(t) - revolution.origin;
        const Vector3 r = d - a * brevane_core::dot(d, a);
        const Vector3 c1 = curve->derivative(t), c2 = curve->derivative_2(t);
        const double h1 = brevane_core::dot(c1, a), h2 = brevane_core::dot(c2, a);
        const Vector3 r1 = c1 - a * h1;
        const double rho = brevane_core::norm(r);
        const double rr = brevane_core::dot(r1, r);
        const double rho2 =
            (brevane_core::dot(r1, r1) + brevane_core::dot(c2 - a * h2, r)) / rho - rr * rr / (rho * rho * rho);
        return brevane_core::vec2(h2, rho2);
    }
    // (h, ρ) and its first two derivatives from one reading of the
    // profile's point and derivatives.
    std::array<Vector2, 3> jet2(double t) const {
        using brevane_core::dot;
        const Vector3& a = revolution.axis;
        const Vector3 d = curve->evaluate(t) - revolution.origin;
        const Vector3 c1 = curve->derivative(t), c2 = curve->derivative_2(t);
        const double h = dot(d, a), h1 = dot(c1, a), h2 = dot(c2, a);
        const Vector3 r = d - a * h, r1 = c1 - a * h1;
        const double rho = brevane_core::norm(r);
        const double rr = dot(r1, r);
        const double rho1 = dot(r1, d) / rho;
        const double rho2 = (dot(r1, r1) + dot(c2 - a * h2, r)) / rho - rr * rr / (rho * rho * rho);
        return {brevane_core::vec2(h, rho), brevane_core::vec2(h1, rho1), brevane_core::vec2(h2, rho2)};
    }
    ParameterRange parameter_range() const { return curve->parameter_range(); }

    using CurveHint = brevane_traits::algo::curve::CurveSearchHint;
    std::optional<double> start(const Point2& p, const CurveHint& hint) const {
        auto s = brevane_traits::algo::curve::resolve_hint(*this, p, hint);
        if (!s) return std::nullopt;
        return *s;
    }
    std::optional<double> search_parameter(const Point2& p, const CurveHint& hint, std::size_t trials) const {
        const auto s = start(p, hint);
        if (!s) return std::nullopt;
        return brevane_traits::algo::curve::search_parameter(*this, p, *s, trials);
    }
    std::optional<double> search_nearest_parameter(const Point2& p, const CurveHint& hint, std::size_t trials) const {
        const auto s = start(p, hint);
        if (!s) return std::nullopt;
        return brevane_traits::algo::curve::search_nearest_parameter(*this, p, *s, trials);
    }
};

// A curve read through a reference: every curve operation forwards to the
// referenced curve. The consistency checks revolve B-spline and NURBS
// profiles this way without copying them.
template <class C>
struct CurveRef {
    const C* curve;

    auto evaluate(double t) const { return curve->evaluate(t); }
    auto derivative(double t) const { return curve->derivative(t); }
    auto derivative_2(double t) const { return curve->derivative_2(t); }
    auto derivative_n(std::size_t k, double t) const { return curve->derivative_n(k, t); }
    ParameterRange parameter_range() const { return curve->parameter_range(); }
    friend bool operator==(const CurveRef&, const CurveRef&) = default;
};

// C is the profile: a model curve held by value, or anything with the
// curve operations (evaluate, derivatives, parameter range).
template <class C>
struct RevolutionSurface {
    C curve;
    Revolution revolution;

    const C& profile() const { return curve; }
    std::pair<double, double> profile_range() const {
        auto r = brevane_traits::traits::curve::try_range_tuple(curve.parameter_range());
        if (!r) return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
        return *r;
    }

    Point3 evaluate(double u, double v) const {
        const Matrix3 r = from_axis_angle(revolution.axis, v);
        return revolution.origin + r * (curve.evaluate(u) - revolution.origin);
    }
    // R⁽ⁿ⁾·C⁽ᵐ⁾(u), with C(u) − o in place of C for m = 0; the point itself
    // for (0, 0).
    Vector3 derivative_mn(std::size_t m, std::size_t n, double u, double v) const {
        if (m == 0 && n == 0) return evaluate(u, v);
        const Vector3 w = m == 0 ? Vector3(curve.evaluate(u) - revolution.origin) : curve_derivative_n(curve, m, u);
        return rotation_derivative(revolution.axis, n, v) * w;
    }
    Vector3 derivative_u(double u, double v) const { return derivative_mn(1, 0, u, v); }
    Vector3 derivative_v(double u, double v) const { return derivative_mn(0, 1, u, v); }
    Vector3 derivative_uu(double u, double v) const { return derivative_mn(2, 0, u, v); }
    Vector3 derivative_uv(double u, double v) const { return derivative_mn(1, 1, u, v); }
    Vector3 derivative_vv(double u, double v) const { return derivative_mn(0, 2, u, v); }
    Result<brevane_core::derivatives::SurfaceDerivatives<Vector3>> derivatives(std::size_t k, double u,
                                                                               double v) const {
        if (k >= brevane_core::derivatives::CAPACITY) return brevane_core::fault("too long iterator");
        brevane_core::derivatives::SurfaceDerivatives<Vector3> d;
        d.max_order = k;
        for (std::size_t i = 0; i <= k; ++i)
            for (std::size_t j = 0; i + j <= k; ++j) d.at(i, j) = derivative_mn(i, j, u, v);
        return d;
    }
    SurfaceRange parameter_range() const {
        return {curve.parameter_range(), ParameterRange{Bound::included(0.0), Bound::excluded(TAU)}};
    }

    // At a pole the v-derivative vanishes; the profile's tangent and its
    // turn about the axis stand in for the two partials there.
    Vector3 normal(double u, double v) const {
        const auto [u0, u1] = profile_range();
        Vector3 a, b;
        bool pole = false;
        if (std::abs(u - u0) <= brevane_core::TOLERANCE) {
            if (on_axis(revolution, curve.evaluate(u))) {
                a = curve.derivative(u);
                b = brevane_core::cross(revolution.axis, a);
                pole = true;
            }
        } else if (std::abs(u - u1) <= brevane_core::TOLERANCE) {
            if (on_axis(revolution, curve.evaluate(u))) {
                a = curve.derivative(u);
                b = brevane_core::cross(a, revolution.axis);
                pole = true;
            }
        }
        if (!pole) {
            a = derivative_u(u, v);
            b = derivative_v(u, v);
        }
        const Vector3 n = brevane_core::cross(a, b);
        return n / brevane_core::norm(n);
    }

    // The angle of p about the axis measured from the profile point at t.
    double angle_of(const Point3& p, double t) const {
        const Vector3& a = revolution.axis;
        const Vector3 dq = p - revolution.origin;
        const Vector3 rq = dq - a * brevane_core::dot(dq, a);
        const Vector3 nq = rq / brevane_core::norm(rq);
        const Vector3 dc = curve.evaluate(t) - revolution.origin;
        const Vector3 rc = dc - a * brevane_core::dot(dc, a);
        const Vector3 nc = rc / brevane_core::norm(rc);
        const double alpha = std::acos(std::clamp(brevane_core::dot(nc, nq), -1.0, 1.0));
        return brevane_core::dot(brevane_core::cross(nc, nq), a) < 0.0 ? TAU - alpha : alpha;
    }
    Point2 project(const Point3& p) const {
        const Vector3& a = revolution.axis;
        const Vector3 d = p - revolution.origin;
        const double h = brevane_core::dot(d, a);
        return brevane_core::vec2(h, brevane_core::norm(d - a * h));
    }
    ProjectedCurve<C> projected() const { return {&curve, revolution}; }

    std::optional<Uv> search_parameter(const Point3& p, UvHint hint, std::size_t trials) const {
        using CurveHint = brevane_traits::algo::curve::CurveSearchHint;
        const auto [u0, u1] = profile_range();
        const Point3 front = curve.evaluate(u0);
        if (on_axis(revolution, front) && brevane_core::near(p, front)) return Uv{u0, hint ? hint->second : 0.0};
        const Point3 back = curve.evaluate(u1);
        if (on_axis(revolution, back) && brevane_core::near(p, back)) return Uv{u1, hint ? hint->second : TAU};
        const auto t = projected().search_parameter(
            project(p), hint ? CurveHint::parameter(hint->first) : CurveHint::none(), trials);
        if (!t) return std::nullopt;
        const double v = angle_of(p, *t);
        if (!brevane_core::near(evaluate(*t, v), p)) return std::nullopt;
        return Uv{*t, v};
    }

    std::optional<Uv> search_nearest_parameter(const Point3& p, const SurfaceHint& hint, std::size_t trials) const {
        using CurveHint = brevane_traits::algo::curve::CurveSearchHint;
        const auto [u0, u1] = profile_range();
        auto pole_v = [&](bool lower, double fallback) {
            if (const auto* s = hint.start()) return s->second;
            if (const auto* r = std::get_if<SurfaceHint::Range>(&hint.kind))
                return lower ? r->lower.second : r->upper.second;
            return fallback;
        };
        auto at_pole = [&](double u) {
            const Point3 c = curve.evaluate(u);
            if (!on_axis(revolution, c)) return false;
            const Vector3 n = normal(u, 0.0);
            return on_axis(revolution, p) && brevane_core::dot(p - c, n) >= 0.0;
        };
        if (at_pole(u0)) return Uv{u0, pole_v(true, 0.0)};
        if (at_pole(u1)) return Uv{u1, pole_v(false, TAU)};
        CurveHint ch = CurveHint::none();
        if (const auto* s = hint.start()) ch = CurveHint::parameter(s->first);
        if (const auto* r = std::get_if<SurfaceHint::Range>(&hint.kind))
            ch = CurveHint::range(r->lower.first, r->upper.first);
        const auto t = projected().search_nearest_parameter(project(p), ch, trials);
        if (!t) return std::nullopt;
        return Uv{*t, angle_of(p, *t)};
    }
    std::optional<Uv> search_nearest_parameter(const Point3& p, UvHint hint, std::size_t trials) const {
        return search_nearest_parameter(p, SurfaceHint::from(hint), trials);
    }

    // The profile's division gives the u list; the farthest of its points
    // from the axis sets the angular step of the v list.
    Result<std::pair<std::vector<double>, std::vector<double>>> parameter_division(
        std::pair<std::pair<double, double>, std::pair<double, double>> range, double tol) const {
        auto d = curve.parameter_division(range.first, tol);
        if (!d) return std::unexpected(d.error());
        double r = 0.0;
        for (const Point3& q : d->points) {
            const double rho = project(q)[1];
            if (rho > r) r = rho;
        }
        const double step = std::acos(1.0 - tol / r);
        const auto [v0, v1] = range.second;
        const double q = std::floor((v1 - v0) / step);
        const std::size_t n = (std::isnan(q) || q < 0.0 ? 0 : static_cast<std::size_t>(q)) + 1;
        std::vector<double> vs;
        vs.reserve(n + 1);
        for (std::size_t i = 0; i <= n; ++i)
            vs.push_back(v0 + static_cast<double>(i) * (v1 - v0) / static_cast<double>(n));
        return std::pair{std::move(d->params), std::move(vs)};
    }

    // What the rational conversion reads.
    Point3 origin() const { return revolution.origin; }
    Vector3 axis() const { return revolution.axis; }

    friend bool operator==(const RevolutionSurface&, const RevolutionSurface&) = default;
};

// Whether the curve lies on the surface of revolution: its samples, taken
// per knot span, are each found on the surface by the point search that
// starts from the parameters of the previous sample, and, failing that, by
// a search without a start.
template <class C, class T>
bool sub_include(const RevolutionSurface<C>& surface, const T& curve, const std::vector<double>& knots,
                 std::size_t division) {
    if (knots.empty()) return false;
    auto hint = surface.search_parameter(curve.evaluate(knots[0]), UvHint{}, 100);
    if (!hint) return false;
    for (std::size_t j = 0; j + 1 < knots.size(); ++j) {
        for (std::size_t i = 1; i <= division; ++i) {
            const double s = static_cast<double>(i) / static_cast<double>(division);
            const Point3 p = curve.evaluate(knots[j] * (1.0 - s) + knots[j + 1] * s);
            auto found = surface.search_parameter(p, hint, 100);
            if (!found) found = surface.search_parameter(p, UvHint{}, 100);
            if (!found) return false;
            hint = found;
        }
    }
    return true;
}

// The sample count per knot span: max(2, p_c, p_s) for a B-spline tested
// against a B-spline profile, p_c + max(2, p_s) for every other pairing.
template <class C, class T>
bool include(const RevolutionSurface<CurveRef<C>>& surface, const T& curve) {
    constexpr bool both_polynomial =
        std::is_same_v<C, nurbs::BsplineCurve<3>> && std::is_same_v<T, nurbs::BsplineCurve<3>>;
    const std::size_t pc = curve.degree(), ps = surface.curve.curve->degree();
    const std::size_t n = both_polynomial ? std::max<std::size_t>({2, pc, ps}) : pc + std::max<std::size_t>(2, ps);
    return sub_include(surface, curve, curve.knot_vec().to_single_multi().first, n);
}

}  // namespace brevane_geometry::decorators
