#pragma once
// Intersection curves: the curve along which two surfaces meet, held as the
// two surfaces and a leader curve close to the intersection. A point at t
// is the leader's point refined onto both surfaces inside the plane through
// it normal to the leader's tangent; nothing is stored or cached.
//
// The members may be held inline or in boxes; the routines read them
// through brevane_core::unbox, so one implementation serves the polyline
// leaders of the boolean operations and the boxed members of the model
// curve type.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "brevane_core/boxed.hpp"
#include "brevane_core/newton.hpp"
#include "brevane_geometry/decorators/common.hpp"
#include "brevane_traits/algo/intersection.hpp"

namespace brevane_geometry::decorators {

// A refined point and its parameters on the first and the second surface.
struct IntersectionPoint {
    Point3 point;
    Uv uv0, uv1;
};

namespace intersection_curve {

template <class S>
std::optional<Uv> start_parameters(const S& s, const Point3& p, UvHint hint, std::size_t trials) {
    if (hint) return hint;
    return s.search_nearest_parameter(p, UvHint{}, trials);
}

// The point where the two surfaces meet inside the plane through p with
// normal v; failing Newton, a tangential contact at the starting parameters
// is accepted when the two starting points agree and the normals are
// parallel within the tolerance.
template <class S0, class S1>
std::optional<IntersectionPoint> double_projection(const S0& s0, UvHint hint0, const S1& s1, UvHint hint1,
                                                   const Point3& p, const Vector3& v, std::size_t trials) {
    const auto a = start_parameters(s0, p, hint0, trials);
    if (!a) return std::nullopt;
    const auto b = start_parameters(s1, p, hint1, trials);
    if (!b) return std::nullopt;
    auto f = [&](const Vector4& x) {
        return brevane_traits::algo::intersection::double_projection(surface_jet(s0, x[0], x[1]),
                                                                     surface_jet(s1, x[2], x[3]), p, v);
    };
    const Vector4 x0 = brevane_core::vec4(a->first, a->second, b->first, b->second);
    if (auto r = brevane_core::newton::solve(f, x0, trials)) {
        const Point3 p0 = s0.evaluate((*r)[0], (*r)[1]);
        const Point3 p1 = s1.evaluate((*r)[2], (*r)[3]);
        return IntersectionPoint{p0 + (p1 - p0) * 0.5, {(*r)[0], (*r)[1]}, {(*r)[2], (*r)[3]}};
    }
    const Point3 p0 = s0.evaluate(a->first, a->second);
    const Point3 p1 = s1.evaluate(b->first, b->second);
    const Vector3 n0 = s0.normal(a->first, a->second);
    const Vector3 n1 = s1.normal(b->first, b->second);
    if (brevane_core::near(p0, p1) && brevane_core::norm(brevane_core::cross(n0, n1)) < brevane_core::TOLERANCE)
        return IntersectionPoint{p0 + (p1 - p0) * 0.5, *a, *b};
    return std::nullopt;
}

// The point where the surfaces meet whose offset from p is normal to the
// curve there (the tangent being N0 × N1).
template <class S0, class S1>
std::optional<IntersectionPoint> search_nearest_point(const S0& s0, const S1& s1, const Point3& p, UvHint hint0,
                                                      UvHint hint1, std::size_t trials) {
    const auto a = start_parameters(s0, p, hint0, trials);
    if (!a) return std::nullopt;
    const auto b = start_parameters(s1, p, hint1, trials);
    if (!b) return std::nullopt;
    auto f = [&](const Vector4& x) {
        return brevane_traits::algo::intersection::nearest_point(surface_jet(s0, x[0], x[1]),
                                                                 surface_jet(s1, x[2], x[3]), p);
    };
    const Vector4 x0 = brevane_core::vec4(a->first, a->second, b->first, b->second);
    auto r = brevane_core::newton::solve(f, x0, trials);
    if (!r) return std::nullopt;
    const Point3 p0 = s0.evaluate((*r)[0], (*r)[1]);
    const Point3 p1 = s1.evaluate((*r)[2], (*r)[3]);
    return IntersectionPoint{p0 + (p1 - p0) * 0.5, {(*r)[0], (*r)[1]}, {(*r)[2], (*r)[3]}};
}

// Double projection of the leader's point at t, then the nearest-point
// search from it.
template <class C, class S0, class S1>
std::optional<IntersectionPoint> refine(const S0& s0, const S1& s1, const C& leader, double t) {
    const Point3 p = leader.evaluate(t);
    const Vector3 v = leader.derivative(t);
    if (auto r = double_projection(s0, UvHint{}, s1, UvHint{}, p, v, 100)) return r;
    return search_nearest_point(s0, s1, p, UvHint{}, UvHint{}, 100);
}

// The leader's end points stand for the curve's ends when its range is
// closed; elsewhere the refined point, or the leader's own point.
template <class C, class S0, class S1>
Point3 evaluate(const S0& s0, const S1& s1, const C& leader, double t) {
    const ParameterRange r = leader.parameter_range();
    if (r.start.kind == BoundKind::Included && r.end.kind == BoundKind::Included) {
        if (std::abs(t - r.start.value) <= brevane_core::TOLERANCE) return leader.evaluate(r.start.value);
        if (std::abs(t - r.end.value) <= brevane_core::TOLERANCE) return leader.evaluate(r.end.value);
    }
    if (auto q = refine(s0, s1, leader, t)) return q->point;
    return leader.evaluate(t);
}

// The first derivative in closed form: along N0 × N1, scaled so that the
// refined point stays in the plane normal to the leader's tangent.
template <class C, class S0, class S1>
Vector3 derivative(const S0& s0, const S1& s1, const C& leader, double t) {
    const Point3 p = leader.evaluate(t);
    const Vector3 d = leader.derivative(t);
    const Vector3 e = leader.derivative_2(t);
    const auto q = refine(s0, s1, leader, t);
    if (!q) return d;
    const Vector3 n0 = s0.normal(q->uv0.first, q->uv0.second);
    const Vector3 n1 = s1.normal(q->uv1.first, q->uv1.second);
    const Vector3 w = brevane_core::cross(n0, n1);
    const double lambda = (brevane_core::dot(d, d) - brevane_core::dot(e, q->point - p)) / brevane_core::dot(w, d);
    return w * lambda;
}

namespace detail {

struct OrderContext {
    brevane_core::derivatives::SurfaceDerivatives<Vector3> t0;
    Vector3 n0;
    brevane_core::derivatives::SurfaceDerivatives<Vector3> t1;
    Vector3 n1;
    brevane_core::derivatives::CurveDerivatives<Vector3> c;
};

inline Vector3 solve3(const Matrix3& m, const Vector3& rhs) {
    const auto inv = brevane_core::inverse(m);
    if (!inv) return nan_vec<3>();
    return (*inv) * rhs;
}

}  // namespace detail

// One order of the derivatives: the k-th derivatives of Q = S0(W0),
// Q = S1(W1) and (Q − C)·C′ = 0 give a 3×3 system for Q⁽ᵏ⁾, and then the
// parameter derivatives W0⁽ᵏ⁾ and W1⁽ᵏ⁾ from each surface's frame.
inline Result<void> der_routine(const detail::OrderContext& ctx,
                                brevane_core::derivatives::CurveDerivatives<Vector2>& w0,
                                brevane_core::derivatives::CurveDerivatives<Vector2>& w1,
                                brevane_core::derivatives::CurveDerivatives<Vector3>& q, std::size_t k) {
    using brevane_core::dot;
    auto a0 = brevane_core::derivatives::composite_derivative(ctx.t0, w0, k);
    if (!a0) return std::unexpected(a0.error());
    auto a1 = brevane_core::derivatives::composite_derivative(ctx.t1, w1, k);
    if (!a1) return std::unexpected(a1.error());
    double sigma = 0.0;
    std::uint64_t b = 1;
    for (std::size_t i = 0; i <= k; ++i) {
        // D_i = C_(i+1), E_(k−i) = C_(k−i) − Q_(k−i).
        sigma += static_cast<double>(b) * dot(ctx.c[i + 1], ctx.c[k - i] - q[k - i]);
        b = (k - i) * b / (i + 1);
    }
    Matrix3 m;
    for (std::size_t j = 0; j < 3; ++j) {
        m.at(0, j) = ctx.n0[j];
        m.at(1, j) = ctx.n1[j];
        m.at(2, j) = ctx.c[1][j];
    }
    q[k] = detail::solve3(m, brevane_core::vec3(dot(ctx.n0, *a0), dot(ctx.n1, *a1), sigma));
    Matrix3 f0;
    f0.cols = {ctx.t0.at(1, 0), ctx.t0.at(0, 1), ctx.n0};
    const Vector3 y = detail::solve3(f0, q[k] - *a0);
    w0[k] = brevane_core::vec2(y[0], y[1]);
    Matrix3 f1;
    f1.cols = {ctx.t1.at(1, 0), ctx.t1.at(0, 1), ctx.n1};
    const Vector3 z = detail::solve3(f1, q[k] - *a1);
    w1[k] = brevane_core::vec2(z[0], z[1]);
    return {};
}

// The point (the refined one, also at the range ends) and its derivatives
// up to order n ≤ 30; the leader's own where no point is found.
template <class C, class S0, class S1>
Result<brevane_core::derivatives::CurveDerivatives<Vector3>> derivatives(const S0& s0, const S1& s1, const C& leader,
                                                                         std::size_t n, double t) {
    if (n + 1 >= brevane_core::derivatives::CAPACITY) return brevane_core::fault("too long iterator");
    const auto r = refine(s0, s1, leader, t);
    if (!r) {
        auto l = leader.derivatives(n, t);
        if (!l) return std::unexpected(l.error());
        brevane_core::derivatives::CurveDerivatives<Vector3> out;
        out.max_order = n;
        for (std::size_t k = 0; k <= n; ++k) out[k] = (*l)[k];
        return out;
    }
    brevane_core::derivatives::CurveDerivatives<Vector3> q;
    brevane_core::derivatives::CurveDerivatives<Vector2> w0, w1;
    q.max_order = w0.max_order = w1.max_order = n;
    q[0] = r->point;
    w0[0] = brevane_core::vec2(r->uv0.first, r->uv0.second);
    w1[0] = brevane_core::vec2(r->uv1.first, r->uv1.second);
    auto t0 = s0.derivatives(n, r->uv0.first, r->uv0.second);
    if (!t0) return std::unexpected(t0.error());
    auto t1 = s1.derivatives(n, r->uv1.first, r->uv1.second);
    if (!t1) return std::unexpected(t1.error());
    auto c = leader.derivatives(n + 1, t);
    if (!c) return std::unexpected(c.error());
    detail::OrderContext ctx;
    ctx.t0 = *t0;
    ctx.n0 = s0.normal(r->uv0.first, r->uv0.second);
    ctx.t1 = *t1;
    ctx.n1 = s1.normal(r->uv1.first, r->uv1.second);
    for (std::size_t k = 0; k <= n + 1; ++k) ctx.c[k] = (*c)[k];
    ctx.c.max_order = n + 1;
    for (std::size_t k = 1; k <= n; ++k) {
        auto ok = der_routine(ctx, w0, w1, q, k);
        if (!ok) return std::unexpected(ok.error());
    }
    return q;
}

}  // namespace intersection_curve

// The curve of two surfaces along a leader; the members may be inline
// values or boxes.
template <class C, class S0, class S1>
struct IntersectionCurve {
    S0 surface0;
    S1 surface1;
    C leader;

    const auto& s0() const { return brevane_core::unbox(surface0); }
    const auto& s1() const { return brevane_core::unbox(surface1); }
    const auto& lead() const { return brevane_core::unbox(leader); }

    Point3 evaluate(double t) const { return intersection_curve::evaluate(s0(), s1(), lead(), t); }
    Vector3 derivative(double t) const { return intersection_curve::derivative(s0(), s1(), lead(), t); }
    Result<brevane_core::derivatives::CurveDerivatives<Vector3>> derivatives(std::size_t n, double t) const {
        return intersection_curve::derivatives(s0(), s1(), lead(), n, t);
    }
    Vector3 derivative_2(double t) const {
        auto d = derivatives(2, t);
        return d ? (*d)[2] : nan_vec<3>();
    }
    Result<Vector3> derivative_n(std::size_t n, double t) const {
        if (n == 0) return evaluate(t);
        if (n == 1) return derivative(t);
        auto d = derivatives(n, t);
        if (!d) return std::unexpected(d.error());
        return (*d)[n];
    }
    ParameterRange parameter_range() const { return lead().parameter_range(); }

    std::optional<IntersectionPoint> search_nearest_point(const Point3& p, UvHint hint0, UvHint hint1,
                                                          std::size_t trials) const {
        return intersection_curve::search_nearest_point(s0(), s1(), p, hint0, hint1, trials);
    }

    // With a polyline leader: the leader parameter of the polyline point
    // nearest the refined point; the hint is not used.
    std::optional<double> search_nearest_parameter(const Point3& p, std::optional<double>,
                                                   std::size_t trials) const requires requires(const C& c) {
        c.points();
    }
    {
        const auto r = search_nearest_point(p, UvHint{}, UvHint{}, trials);
        if (!r) return std::nullopt;
        const auto& pts = lead().points();
        if (pts.size() < 2) return 0.0;
        double best_t = 0.0, best = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            const Vector3 d = pts[i + 1] - pts[i];
            const double s =
                std::min(1.0, std::max(0.0, brevane_core::dot(r->point - pts[i], d) / brevane_core::dot(d, d)));
            const double e = brevane_core::norm2(r->point - (pts[i] + d * s));
            if (e < best) {
                best = e;
                best_t = static_cast<double>(i) + s;
            }
        }
        return best_t;
    }

    // With a polyline leader: the receiver keeps the part before t; both
    // parts meet at the refined point and keep the leader's outer ends.
    IntersectionCurve cut(double t) requires requires(C& c) { c.points_mut(); }
    {
        auto& lp = brevane_core::unbox(leader);
        const auto r = intersection_curve::refine(s0(), s1(), lp, t);
        const Point3 first = lp.empty() ? Point3{} : lp[0];
        auto back = lp.cut(t);
        const Point3 last = back.evaluate(back.range_tuple().second);
        if (r) {
            if (!lp.empty()) {
                lp[0] = first;
                lp[lp.size() - 1] = r->point;
            }
            if (!back.empty()) {
                back[0] = r->point;
                back[back.size() - 1] = last;
            }
        }
        return IntersectionCurve{surface0, surface1, C(std::move(back))};
    }

    friend bool operator==(const IntersectionCurve&, const IntersectionCurve&) = default;
};

}  // namespace brevane_geometry::decorators
