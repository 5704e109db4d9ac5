#pragma once
// A curve through a list of points joined by straight segments, with
// parameter i at point i: the edge geometry of tessellated shells, the
// leader of the intersection curves that the boolean operations build, and
// one of the 2D curve kinds.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include <plinwark_support/json/value.hpp>

#include "brevane_core/derivatives.hpp"
#include "brevane_core/fault.hpp"
#include "brevane_core/vec.hpp"
#include "brevane_traits/traits/curve.hpp"

namespace brevane_mesh {

template <class P>
class PolylineCurve {
public:
    using Point = P;

    PolylineCurve() = default;
    explicit PolylineCurve(std::vector<P> points) : points_(std::move(points)) {}

    const std::vector<P>& points() const { return points_; }
    std::vector<P>& points_mut() { return points_; }
    std::size_t size() const { return points_.size(); }
    bool empty() const { return points_.empty(); }
    const P& operator[](std::size_t i) const { return points_[i]; }
    P& operator[](std::size_t i) { return points_[i]; }

    // The origin for no points; the first point up to parameter 0, the last
    // from n − 1 on, linear in between.
    P evaluate(double t) const {
        const std::size_t n = points_.size();
        if (n == 0) return P{};
        if (t <= 0.0) return points_.front();
        if (t + 1.0 >= static_cast<double>(n)) return points_.back();
        const double fl = std::floor(t);
        const std::size_t i = static_cast<std::size_t>(fl);
        return points_[i] + (points_[i + 1] - points_[i]) * (t - fl);
    }
    // The direction of the segment at t (of the last one at its end); zero
    // off the range and for fewer than two points.
    P derivative(double t) const {
        const std::size_t n = points_.size();
        if (t < 0.0 || n <= 1 || t + 1.0 > static_cast<double>(n)) return P{};
        const std::size_t i = static_cast<std::size_t>(std::floor(t));
        if (i + 1 == n) return points_[i] - points_[i - 1];
        return points_[i + 1] - points_[i];
    }
    P derivative_2(double) const { return P{}; }
    P derivative_n(std::size_t k, double t) const {
        if (k == 0) return evaluate(t);
        if (k == 1) return derivative(t);
        return P{};
    }
    brevane_core::Result<brevane_core::derivatives::CurveDerivatives<P>> derivatives(std::size_t n, double t) const {
        if (n >= brevane_core::derivatives::CAPACITY) return brevane_core::fault("too long iterator");
        brevane_core::derivatives::CurveDerivatives<P> d;
        d.max_order = n;
        for (std::size_t k = 0; k <= n; ++k) d[k] = derivative_n(k, t);
        return d;
    }

    brevane_traits::traits::curve::ParameterRange parameter_range() const {
        using brevane_traits::traits::curve::Bound;
        return {Bound::included(0.0), Bound::included(static_cast<double>(points_.size()) - 1.0)};
    }
    std::pair<double, double> range_tuple() const { return {0.0, static_cast<double>(points_.size()) - 1.0}; }

    void invert() { std::reverse(points_.begin(), points_.end()); }

    // Keeps the part before t and returns the part after it. A fraction
    // within the tolerance above a whole number cuts at that point, which
    // then belongs to both parts; before the start nothing is returned,
    // beyond the end everything is.
    PolylineCurve cut(double t) {
        const std::size_t n = points_.size();
        if (t < 0.0) return PolylineCurve();
        if (t + 1.0 > static_cast<double>(n)) {
            PolylineCurve all(std::move(points_));
            points_.clear();
            return all;
        }
        const double fl = std::floor(t);
        const std::size_t i = static_cast<std::size_t>(fl);
        if (std::abs(t - fl) <= brevane_core::TOLERANCE) {
            PolylineCurve back(std::vector<P>(points_.begin() + static_cast<std::ptrdiff_t>(i), points_.end()));
            points_.resize(i + 1);
            return back;
        }
        const P q = evaluate(t);
        std::vector<P> back{q};
        back.insert(back.end(), points_.begin() + static_cast<std::ptrdiff_t>(i + 1), points_.end());
        points_.resize(i + 1);
        points_.push_back(q);
        return PolylineCurve(std::move(back));
    }

    void transform_by(const brevane_core::Matrix4& m) requires(P::DIM == 3) {
        for (auto& p : points_) p = brevane_core::transform_point(m, p);
    }

    friend bool operator==(const PolylineCurve&, const PolylineCurve&) = default;

private:
    std::vector<P> points_;
};

// Whether a 2D point lies inside or on the closed polygon of the curve's
// points (the last joined back to the first), by the winding count of a ray
// whose direction is a fixed function of the point.
bool include(const PolylineCurve<brevane_core::Point2>& polygon, const brevane_core::Point2& c);

// The JSON form: an array of points.
template <class P>
plinwark_support::json::Value to_json(const PolylineCurve<P>& c);
template <class P>
brevane_core::Result<PolylineCurve<P>> polyline_from_json(const plinwark_support::json::Value& v);

}  // namespace brevane_mesh
