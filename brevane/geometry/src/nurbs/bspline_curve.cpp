#include "brevane_geometry/nurbs/bspline_curve.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "brevane_core/rational.hpp"
#include "brevane_core/tolerance.hpp"

namespace brevane_geometry::nurbs {

using brevane_core::near;
using brevane_traits::traits::curve::Bound;

template <std::size_t N>
Result<BsplineCurve<N>> BsplineCurve<N>::try_new(KnotVector knots, std::vector<Point> points) {
    if (points.empty()) return errors::err(Error::Kind::EmptyControlPoints);
    if (knots.size() <= points.size()) return errors::err(Error::too_short_knot_vector(knots.size(), points.size()));
    if (near(knots.front(), knots.back())) return errors::err(Error::Kind::ZeroRange);
    return new_unchecked(std::move(knots), std::move(points));
}

template <std::size_t N>
typename BsplineCurve<N>::Point BsplineCurve<N>::combine(const BasisWindow& w) const {
    Point sum{};
    for (std::size_t i = 0; i < w.values.size() && w.start + i < control_points_.size(); ++i)
        sum += control_points_[w.start + i] * w.values[i];
    return sum;
}

template <std::size_t N>
typename BsplineCurve<N>::Point BsplineCurve<N>::derivative_n(std::size_t k, double t) const {
    if (knot_vec_.empty() || control_points_.empty() || knot_vec_.size() <= control_points_.size()) {
        Point nan;
        nan.c.fill(std::numeric_limits<double>::quiet_NaN());
        return nan;
    }
    if (knot_vec_.front() == knot_vec_.back()) return k == 0 ? control_points_.front() : Point{};
    BasisWindow w;
    if (!knot_vec_.basis_into(degree(), k, t, w)) {
        Point nan;
        nan.c.fill(std::numeric_limits<double>::quiet_NaN());
        return nan;
    }
    return combine(w);
}

template <std::size_t N>
typename BsplineCurve<N>::Point BsplineCurve<N>::evaluate(double t) const {
    return derivative_n(0, t);
}

template <std::size_t N>
brevane_core::Result<brevane_core::derivatives::CurveDerivatives<typename BsplineCurve<N>::Point>>
BsplineCurve<N>::derivatives(std::size_t n, double t) const {
    if (n >= brevane_core::derivatives::CAPACITY) return brevane_core::fault("too long iterator");
    brevane_core::derivatives::CurveDerivatives<Point> r;
    r.max_order = n;
    for (std::size_t k = 0; k <= n; ++k) r.ders[k] = derivative_n(k, t);
    return r;
}

template <std::size_t N>
ParameterRange BsplineCurve<N>::parameter_range() const {
    auto [a, b] = range_tuple();
    return {Bound::included(a), Bound::included(b)};
}

template <std::size_t N>
void BsplineCurve<N>::invert() {
    knot_vec_.invert();
    std::reverse(control_points_.begin(), control_points_.end());
}

template <std::size_t N>
BsplineCurve<N>& BsplineCurve<N>::add_knot(double x) {
    const std::size_t n = control_points_.size();
    const std::size_t p = degree();
    if (knot_vec_.empty() || x < knot_vec_.front()) {
        knot_vec_.insert(x);
        control_points_.insert(control_points_.begin(), Point{});
        return *this;
    }
    const std::size_t idx = knot_vec_.insert(x);
    const std::size_t first = idx < p ? 0 : idx - p;
    std::size_t hi;
    if (idx > n) {
        control_points_.push_back(Point{});
        hi = n;
    } else {
        const Point copy = control_points_[idx - 1];
        control_points_.insert(control_points_.begin() + static_cast<long>(idx - 1), copy);
        hi = idx - 1;
    }
    const auto& u = knot_vec_;
    for (std::size_t i = hi + 1; i-- > first;) {
        const double delta = u[i + p + 1] - u[i];
        const double a = std::abs(delta) <= brevane_core::TOLERANCE ? 0.0 : (x - u[i]) / delta;
        const Point prev = i == 0 ? Point{} : control_points_[i - 1];
        control_points_[i] = control_points_[i] - (control_points_[i] - prev) * (1.0 - a);
    }
    return *this;
}

template <std::size_t N>
BsplineCurve<N> BsplineCurve<N>::cut(double t) {
    const std::size_t p = degree();
    const double u0 = knot_vec_.front(), ul = knot_vec_.back();
    if (near(t, u0)) {
        BsplineCurve back = *this;
        const Point c = evaluate(u0);
        *this = new_unchecked(KnotVector({u0, u0}), {c});
        return back;
    }
    if (near(t, ul)) return new_unchecked(KnotVector({ul, ul}), {evaluate(ul)});
    const auto s = knot_vec_.floor_index(t);
    if (!s) {
        BsplineCurve back = *this;
        *this = new_unchecked(KnotVector({std::min(t, u0), std::max(t, u0)}), {Point{}});
        return back;
    }
    double split = t;
    if (near(t, knot_vec_[*s])) {
        split = knot_vec_[*s];
        const std::size_t c = knot_vec_.near_multiplicity(split);
        if (c <= p)
            for (std::size_t k = 0; k < p + 1 - c; ++k) add_knot(split);
    } else {
        for (std::size_t k = 0; k < p + 1; ++k) add_knot(split);
    }
    const std::size_t i = *knot_vec_.floor_index(split);
    const auto& kv = knot_vec_.values();
    const auto& cp = control_points_;
    BsplineCurve back = new_unchecked(KnotVector(std::vector<double>(kv.begin() + static_cast<long>(i - p), kv.end())),
                                      std::vector<Point>(cp.begin() + static_cast<long>(i - p), cp.end()));
    knot_vec_.values_mut().resize(i + 1);
    control_points_.resize(i - p);
    return back;
}

template <std::size_t N>
void BsplineCurve<N>::clamp() {
    const std::size_t p = degree();
    const double f = knot_vec_.front();
    const std::size_t cf = knot_vec_.near_multiplicity(f);
    if (cf <= p)
        for (std::size_t k = 0; k < p + 1 - cf; ++k) add_knot(f);
    const double l = knot_vec_.back();
    const std::size_t cl = knot_vec_.near_multiplicity(l);
    if (cl <= p)
        for (std::size_t k = 0; k < p + 1 - cl; ++k) add_knot(l);
}

template <std::size_t N>
brevane_core::Result<void> BsplineCurve<N>::try_concat(BsplineCurve other) {
    while (degree() < other.degree())
        if (auto r = elevate_degree(); !r) return r;
    while (other.degree() < degree())
        if (auto r = other.elevate_degree(); !r) return r;
    clamp();
    other.clamp();
    using Concat = brevane_traits::traits::curve::ConcatError<Point>;
    KnotVector joined = knot_vec_;
    if (auto r = joined.try_concat(other.knot_vec_, degree()); !r) {
        const Concat e{typename Concat::DisconnectedParameters{knot_vec_.back(), other.knot_vec_.front()}};
        return brevane_core::fault(e.message());
    }
    const Point& end = control_points_.back();
    const Point& start = other.control_points_.front();
    if (!brevane_core::near(end, start)) {
        const Concat e{typename Concat::DisconnectedPoints{end, start}};
        return brevane_core::fault(e.message());
    }
    knot_vec_ = std::move(joined);
    control_points_.insert(control_points_.end(), other.control_points_.begin(), other.control_points_.end());
    return {};
}

template <std::size_t N>
brevane_core::Result<void> BsplineCurve<N>::elevate_degree() {
    const std::size_t p = degree();
    BsplineCurve copy = *this;
    copy.clamp();
    const auto distinct = knot_vec_.to_single_multi().first;
    std::vector<BsplineCurve> segments;
    if (distinct.size() >= 3) {
        for (std::size_t k = distinct.size() - 2; k >= 1; --k) segments.push_back(copy.cut(distinct[k]));
    }
    segments.push_back(std::move(copy));
    std::reverse(segments.begin(), segments.end());
    const std::size_t q = p + 1;
    for (auto& s : segments) {
        s.knot_vec_.insert(s.knot_vec_.front());
        s.knot_vec_.insert(s.knot_vec_.back());
        s.control_points_.push_back(Point{});
        auto& pts = s.control_points_;
        for (std::size_t i = q + 1; i-- > 0;) {
            const Point prev = i == 0 ? Point{} : pts[i - 1];
            const double a = static_cast<double>(i) / static_cast<double>(q);
            pts[i] = pts[i] - (pts[i] - prev) * a;
        }
    }
    BsplineCurve joined = std::move(segments.front());
    for (std::size_t k = 1; k < segments.size(); ++k)
        if (auto r = joined.try_concat(std::move(segments[k])); !r) return r;
    *this = std::move(joined);
    return {};
}

std::optional<std::vector<double>> gaussian_elimination(std::vector<std::vector<double>>& a) {
    const std::size_t n = a.size();
    if (n == 0 || a[0].size() != n + 1) return std::nullopt;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double pivot = a[i][i];
        if (pivot == 0.0) continue;
        for (std::size_t j = i + 1; j < n; ++j) {
            if (a[j][i] == 0.0) continue;
            const double f = a[j][i] / pivot;
            for (std::size_t k = i; k <= n; ++k) a[j][k] -= f * a[i][k];
        }
    }
    for (std::size_t r = n - 1; r >= 1; --r) {
        if (a[r][r] == 0.0) continue;
        for (std::size_t e = r; e-- > 0;) {
            if (a[e][r] == 0.0) continue;
            const double x = a[e][r];
            for (std::size_t k = n + 1; k-- > r;) a[e][k] -= (x / a[r][r]) * a[r][k];
        }
    }
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        if (a[i][i] == 0.0) return std::nullopt;
    for (std::size_t i = 0; i < n; ++i) x[i] = a[i][n] / a[i][i];
    return x;
}

template <std::size_t N>
Result<BsplineCurve<N>> BsplineCurve<N>::try_interpolate(KnotVector knots,
                                                         const std::vector<std::pair<double, Point>>& pts) {
    const std::size_t n = pts.size();
    if (knots.size() <= n) return errors::err(Error::too_short_knot_vector(knots.size(), n));
    if (n == 0) return errors::err(Error::Kind::EmptyControlPoints);
    const std::size_t p = knots.size() - n - 1;
    std::vector<std::vector<double>> rows;
    for (const auto& [t, q] : pts) {
        auto w = knots.try_bspline_basis_functions(p, 0, t);
        if (!w) return std::unexpected(w.error());
        rows.push_back(w->to_full_values());
    }
    std::vector<Point> cps(n);
    for (std::size_t d = 0; d < N; ++d) {
        auto m = rows;
        for (std::size_t i = 0; i < n; ++i) m[i].push_back(pts[i].second[d]);
        auto x = gaussian_elimination(m);
        if (!x) return errors::err(Error::Kind::GaussianEliminationFailure);
        for (std::size_t i = 0; i < n; ++i) cps[i][d] = (*x)[i];
    }
    return try_new(std::move(knots), std::move(cps));
}

template <std::size_t H>
typename NurbsCurve<H>::Point NurbsCurve<H>::derivative_n(std::size_t k, double t) const {
    if (k + 1 >= brevane_core::derivatives::CAPACITY) {
        std::vector<Homogeneous> h(k + 1);
        for (std::size_t i = 0; i <= k; ++i) h[i] = curve_.derivative_n(i, t);
        return brevane_core::rational::rational_derivative<H>(h);
    }
    std::array<Homogeneous, brevane_core::derivatives::CAPACITY> h{};
    for (std::size_t i = 0; i <= k; ++i) h[i] = curve_.derivative_n(i, t);
    return brevane_core::rational::rational_derivative<H>(std::span<const Homogeneous>(h.data(), k + 1));
}

template <std::size_t H>
brevane_core::Result<brevane_core::derivatives::CurveDerivatives<typename NurbsCurve<H>::Point>>
NurbsCurve<H>::derivatives(std::size_t n, double t) const {
    auto h = curve_.derivatives(n, t);
    if (!h) return std::unexpected(h.error());
    return brevane_core::rational::rational_derivatives<H>(*h);
}

template <std::size_t H>
ParameterRange NurbsCurve<H>::parameter_range() const {
    auto [a, b] = range_tuple();
    return {Bound::included(a), Bound::included(b)};
}

void transform_by(BsplineCurve<3>& c, const brevane_core::Matrix4& m) {
    auto pts = c.control_points();
    for (auto& p : pts) p = brevane_core::transform_point(m, p);
    c = BsplineCurve<3>::new_unchecked(c.knot_vec(), std::move(pts));
}

void transform_by(NurbsCurve<4>& c, const brevane_core::Matrix4& m) {
    auto pts = c.control_points();
    for (auto& p : pts) p = m * p;
    c = NurbsCurve<4>(BsplineCurve<4>::new_unchecked(c.knot_vec(), std::move(pts)));
}

template class BsplineCurve<2>;
template class BsplineCurve<3>;
template class BsplineCurve<4>;
template class NurbsCurve<3>;
template class NurbsCurve<4>;

}  // namespace brevane_geometry::nurbs
