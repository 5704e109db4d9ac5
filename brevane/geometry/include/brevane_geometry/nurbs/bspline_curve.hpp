#pragma once
// B-spline curves over points or homogeneous vectors, and NURBS curves over
// homogeneous vectors (weight last). Control points act as vectors from
// the origin; beyond either end of the list the origin stands in.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "brevane_core/derivatives.hpp"
#include "brevane_core/vec.hpp"
#include "brevane_geometry/nurbs/knot_vector.hpp"
#include "brevane_traits/traits/curve.hpp"

namespace brevane_geometry::nurbs {

using brevane_core::Vec;
using brevane_traits::traits::curve::ParameterRange;

template <std::size_t N>
class BsplineCurve {
public:
    using Point = Vec<N>;

    BsplineCurve() = default;
    static Result<BsplineCurve> try_new(KnotVector knots, std::vector<Point> points);
    // Built without checks, for data known to be valid.
    static BsplineCurve new_unchecked(KnotVector knots, std::vector<Point> points) {
        BsplineCurve c;
        c.knot_vec_ = std::move(knots);
        c.control_points_ = std::move(points);
        return c;
    }
    // The curve through the points at their parameters.
    static Result<BsplineCurve> try_interpolate(KnotVector knots, const std::vector<std::pair<double, Point>>& pts);

    std::size_t degree() const { return knot_vec_.size() - control_points_.size() - 1; }
    const KnotVector& knot_vec() const { return knot_vec_; }
    const std::vector<Point>& control_points() const { return control_points_; }
    const Point& control_point(std::size_t i) const { return control_points_[i]; }

    Point evaluate(double t) const;
    Point derivative_n(std::size_t k, double t) const;
    Point derivative(double t) const { return derivative_n(1, t); }
    Point derivative_2(double t) const { return derivative_n(2, t); }
    // Orders 0 to n (n ≤ 31).
    brevane_core::Result<brevane_core::derivatives::CurveDerivatives<Point>> derivatives(std::size_t n, double t) const;

    std::pair<double, double> range_tuple() const { return {knot_vec_[degree()], knot_vec_[control_points_.size()]}; }
    ParameterRange parameter_range() const;
    Point front() const { return evaluate(range_tuple().first); }
    Point back() const { return evaluate(range_tuple().second); }

    void invert();
    BsplineCurve inverse() const {
        BsplineCurve c = *this;
        c.invert();
        return c;
    }
    BsplineCurve& add_knot(double x);
    // Keeps the part before t, returns the part after it.
    BsplineCurve cut(double t);
    brevane_core::Result<void> elevate_degree();
    // Joins `other` after this curve (same degree after elevation, both
    // clamped, matching end and start).
    brevane_core::Result<void> try_concat(BsplineCurve other);

    friend bool operator==(const BsplineCurve&, const BsplineCurve&) = default;

private:
    // Sum of a basis window against the control points.
    Point combine(const BasisWindow& w) const;
    void clamp();

    KnotVector knot_vec_;
    std::vector<Point> control_points_;
};

// A rational curve: a B-spline over homogeneous vectors (x·w, ..., w).
template <std::size_t H>
class NurbsCurve {
public:
    using Point = Vec<H - 1>;
    using Homogeneous = Vec<H>;

    NurbsCurve() = default;
    explicit NurbsCurve(BsplineCurve<H> c) : curve_(std::move(c)) {}
    static Result<NurbsCurve> try_new(KnotVector knots, std::vector<Homogeneous> points) {
        auto c = BsplineCurve<H>::try_new(std::move(knots), std::move(points));
        if (!c) return std::unexpected(c.error());
        return NurbsCurve(std::move(*c));
    }

    const BsplineCurve<H>& non_rationalized() const { return curve_; }
    BsplineCurve<H>& non_rationalized_mut() { return curve_; }
    std::size_t degree() const { return curve_.degree(); }
    const KnotVector& knot_vec() const { return curve_.knot_vec(); }
    const std::vector<Homogeneous>& control_points() const { return curve_.control_points(); }

    Point evaluate(double t) const { return brevane_core::to_point(curve_.evaluate(t)); }
    Point derivative_n(std::size_t k, double t) const;
    Point derivative(double t) const { return derivative_n(1, t); }
    Point derivative_2(double t) const { return derivative_n(2, t); }
    brevane_core::Result<brevane_core::derivatives::CurveDerivatives<Point>> derivatives(std::size_t n, double t) const;

    std::pair<double, double> range_tuple() const { return {knot_vec().front(), knot_vec().back()}; }
    ParameterRange parameter_range() const;
    Point front() const { return evaluate(range_tuple().first); }
    Point back() const { return evaluate(range_tuple().second); }

    void invert() { curve_.invert(); }
    NurbsCurve& add_knot(double x) {
        curve_.add_knot(x);
        return *this;
    }
    NurbsCurve cut(double t) { return NurbsCurve(curve_.cut(t)); }
    brevane_core::Result<void> elevate_degree() { return curve_.elevate_degree(); }

    friend bool operator==(const NurbsCurve&, const NurbsCurve&) = default;

private:
    BsplineCurve<H> curve_;
};

// Solves n rows of n + 1 values (matrix then right-hand side) in place by
// elimination without row exchanges; none when a diagonal entry is zero.
std::optional<std::vector<double>> gaussian_elimination(std::vector<std::vector<double>>& rows);

// A 4×4 transform of a curve: points as points, homogeneous vectors as
// vectors.
void transform_by(BsplineCurve<3>& c, const brevane_core::Matrix4& m);
void transform_by(NurbsCurve<4>& c, const brevane_core::Matrix4& m);

extern template class BsplineCurve<2>;
extern template class BsplineCurve<3>;
extern template class BsplineCurve<4>;
extern template class NurbsCurve<3>;
extern template class NurbsCurve<4>;

}  // namespace brevane_geometry::nurbs
