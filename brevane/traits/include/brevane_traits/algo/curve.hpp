#pragma once
// Generic searches and divisions on curves: coarse presearch, point
// inversion and foot point by Newton on the parameter, and the adaptive
// division of a parameter range within a tolerance.

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "brevane_core/content_hash.hpp"
#include "brevane_core/fault.hpp"
#include "brevane_core/newton.hpp"
#include "brevane_core/vec.hpp"
#include "brevane_traits/traits/curve.hpp"

namespace brevane_traits::algo::curve {

using brevane_core::Result;

// The sample t_i = (i/n)·t1 + (1 − i/n)·t0 whose point is strictly nearest;
// t0 when no distance is below +∞.
template <class C, class P>
double presearch(const C& curve, const P& point, std::pair<double, double> range, std::size_t division) {
    const auto [t0, t1] = range;
    const double n = static_cast<double>(division);
    double best = t0, min = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i <= division; ++i) {
        const double p = static_cast<double>(i) / n;
        const double t = p * t1 + (1.0 - p) * t0;
        const double d = brevane_core::norm2(curve.evaluate(t) - point);
        if (d < min) {
            best = t;
            min = d;
        }
    }
    return best;
}

// The t at which the curve passes through the point (every coordinate
// within TOLERANCE), by first-order Newton from the hint.
template <class C, class P>
std::optional<double> search_parameter(const C& curve, const P& point, double hint, std::size_t trials) {
    auto f = [&](double t) {
        const auto d = curve.evaluate(t) - point;
        const auto der = curve.derivative(t);
        return brevane_core::newton::NewtonEval<double>{brevane_core::dot(der, d), brevane_core::dot(der, der)};
    };
    auto r = brevane_core::newton::solve(f, hint, trials);
    if (!r) return std::nullopt;
    if (!brevane_core::near(curve.evaluate(*r), point)) return std::nullopt;
    return *r;
}

// The point and the first two derivatives at t, in one call when the curve
// can give them together more cheaply.
template <class C>
auto jet2(const C& curve, double t) {
    if constexpr (requires { curve.jet2(t); })
        return curve.jet2(t);
    else
        return std::array{curve.evaluate(t), curve.derivative(t), curve.derivative_2(t)};
}

// A stationary point of the distance, by full Newton from the hint.
template <class C, class P>
std::optional<double> search_nearest_parameter(const C& curve, const P& point, double hint, std::size_t trials) {
    auto f = [&](double t) {
        const auto j = jet2(curve, t);
        const auto d = j[0] - point;
        const auto& der = j[1];
        const auto& der2 = j[2];
        return brevane_core::newton::NewtonEval<double>{brevane_core::dot(der, d),
                                                        brevane_core::dot(der2, d) + brevane_core::dot(der, der)};
    };
    auto r = brevane_core::newton::solve(f, hint, trials);
    if (!r) return std::nullopt;
    return *r;
}

// Where a curve search starts: a parameter, a range to presearch, or the
// curve's whole range.
struct CurveSearchHint {
    struct Parameter {
        double t;
    };
    struct Range {
        double t0, t1;
    };
    struct None {};
    std::variant<Parameter, Range, None> kind = None{};

    static CurveSearchHint parameter(double t) { return {Parameter{t}}; }
    static CurveSearchHint range(double t0, double t1) { return {Range{t0, t1}}; }
    static CurveSearchHint none() { return {}; }
    static CurveSearchHint from(std::optional<double> t) { return t ? parameter(*t) : none(); }
};

inline constexpr std::size_t PRESEARCH_DIVISION = 50;

// The start value of a hint; a whole-range presearch needs a bounded range.
template <class C, class P>
Result<double> resolve_hint(const C& curve, const P& point, const CurveSearchHint& hint) {
    if (auto* p = std::get_if<CurveSearchHint::Parameter>(&hint.kind)) return p->t;
    if (auto* r = std::get_if<CurveSearchHint::Range>(&hint.kind))
        return presearch(curve, point, {r->t0, r->t1}, PRESEARCH_DIVISION);
    auto range = traits::curve::try_range_tuple(curve.parameter_range());
    if (!range) return std::unexpected(range.error());
    return presearch(curve, point, *range, PRESEARCH_DIVISION);
}

// Appends S(c(t_i)) for i = a .. b with t_i = i·(t1 − t0)/n + t0: a 2D curve
// in a surface's parameter plane sampled at n even steps of its range.
template <class C2, class S, class P>
void sample_on_surface(const C2& curve, const S& surface, std::pair<double, double> range, std::size_t n, std::size_t a,
                       std::size_t b, std::vector<P>& out) {
    const auto [t0, t1] = range;
    for (std::size_t i = a; i <= b; ++i) {
        const double t = static_cast<double>(i) * (t1 - t0) / static_cast<double>(n) + t0;
        const auto uv = curve.evaluate(t);
        out.push_back(surface.evaluate(uv[0], uv[1]));
    }
}

inline brevane_core::Fault tolerance_fault() { return {"tolerance must be no less than 1e-6"}; }
inline bool tolerance_ok(double tol) { return tol >= brevane_core::TOLERANCE; }

template <class P>
struct Division {
    std::vector<double> params;
    std::vector<P> points;
};

// One chord, probed at a fraction fixed by its middle point; split at the
// middle of its parameter interval while the probe strays.
template <class C, class P>
Division<P> sub_parameter_division(const C& curve, std::pair<double, double> range, std::pair<P, P> ends, double tol,
                                   std::size_t trials) {
    const auto [t0, t1] = range;
    const auto& [p0, p1] = ends;
    brevane_core::Point3 mid_point;
    {
        const P m = (p1 - p0) * 0.5 + p0;
        for (std::size_t i = 0; i < 3; ++i) mid_point[i] = i < P::DIM ? m[i] : 0.0;
    }
    const double h = brevane_core::hash::HashGen::hash2(mid_point)[0];
    const double f = h * 0.2 - 0.1 + 0.5;
    const double t = f * t1 + (1.0 - f) * t0;
    const P q = (p1 - p0) * f + p0;
    const double d = brevane_core::norm2(q - curve.evaluate(t));
    const double mid = (t0 + t1) * 0.5;
    if (tol * tol > d || !(mid > t0) || !std::isfinite(d) || !(t1 > mid) || trials == 0)
        return Division<P>{{t0, t1}, {p0, p1}};
    const P c = curve.evaluate(mid);
    Division<P> l = sub_parameter_division(curve, {t0, mid}, std::pair<P, P>{p0, c}, tol, trials - 1);
    Division<P> r = sub_parameter_division(curve, {mid, t1}, std::pair<P, P>{c, p1}, tol, trials - 1);
    l.params.pop_back();
    l.points.pop_back();
    l.params.insert(l.params.end(), r.params.begin(), r.params.end());
    l.points.insert(l.points.end(), r.points.begin(), r.points.end());
    return l;
}

template <class C>
auto parameter_division(const C& curve, std::pair<double, double> range, double tol)
    -> Result<Division<decltype(curve.evaluate(0.0))>> {
    using P = decltype(curve.evaluate(0.0));
    if (!tolerance_ok(tol)) return std::unexpected(tolerance_fault());
    const P p0 = curve.evaluate(range.first);
    const P p1 = curve.evaluate(range.second);
    return sub_parameter_division(curve, range, std::pair<P, P>{p0, p1}, tol, 100);
}

}  // namespace brevane_traits::algo::curve
