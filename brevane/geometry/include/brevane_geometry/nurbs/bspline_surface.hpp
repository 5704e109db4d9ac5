#pragma once
// Tensor-product B-spline surfaces over points or homogeneous vectors, and
// NURBS surfaces over homogeneous vectors, with their parameter searches.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "brevane_core/derivatives.hpp"
#include "brevane_core/vec.hpp"
#include "brevane_geometry/nurbs/bspline_curve.hpp"
#include "brevane_geometry/nurbs/knot_vector.hpp"

namespace brevane_geometry::nurbs {

using UvRange = std::pair<std::pair<double, double>, std::pair<double, double>>;

template <std::size_t N>
class BsplineSurface {
public:
    using Point = Vec<N>;

    BsplineSurface() = default;
    // Checks, in order: a non-empty first row, knot counts above the
    // control point counts, ranges wider than the tolerance, equal rows.
    static Result<BsplineSurface> try_new(std::pair<KnotVector, KnotVector> knots,
                                          std::vector<std::vector<Point>> points);
    static BsplineSurface new_unchecked(std::pair<KnotVector, KnotVector> knots,
                                        std::vector<std::vector<Point>> points) {
        BsplineSurface s;
        s.knot_vecs_ = std::move(knots);
        s.control_points_ = std::move(points);
        return s;
    }

    const std::pair<KnotVector, KnotVector>& knot_vecs() const { return knot_vecs_; }
    const std::vector<std::vector<Point>>& control_points() const { return control_points_; }
    std::size_t degree_u() const { return knot_vecs_.first.size() - control_points_.size() - 1; }
    std::size_t degree_v() const { return knot_vecs_.second.size() - control_points_[0].size() - 1; }

    Point derivative_mn(std::size_t m, std::size_t n, double u, double v) const;
    Point evaluate(double u, double v) const { return derivative_mn(0, 0, u, v); }
    Point derivative_u(double u, double v) const { return derivative_mn(1, 0, u, v); }
    Point derivative_v(double u, double v) const { return derivative_mn(0, 1, u, v); }
    Point derivative_uu(double u, double v) const { return derivative_mn(2, 0, u, v); }
    Point derivative_uv(double u, double v) const { return derivative_mn(1, 1, u, v); }
    Point derivative_vv(double u, double v) const { return derivative_mn(0, 2, u, v); }
    brevane_core::Result<brevane_core::derivatives::SurfaceDerivatives<Point>> derivatives(std::size_t k, double u,
                                                                                           double v) const;
    UvRange parameter_range() const;

    // Σ over the two windows of W_u[i]·W_v[j]·P[i][j], row by row.
    Point combine_basis(const BasisWindow& wu, const BasisWindow& wv) const;
    void swap_axes();

    friend bool operator==(const BsplineSurface&, const BsplineSurface&) = default;

private:
    std::pair<KnotVector, KnotVector> knot_vecs_;
    std::vector<std::vector<Point>> control_points_;
};

// Row i, entry j: the homogeneous derivative i times along u, j times along v.
std::vector<std::vector<brevane_core::Vector4>> homogeneous_derivative_table(const BsplineSurface<4>& s, std::size_t m,
                                                                             std::size_t n, double u, double v);
// Rows [c0.P[i], c1.P[i]] for i below c0's control point count; refused
// when c1 has fewer control points.
template <std::size_t N>
brevane_core::Result<std::vector<std::vector<Vec<N>>>> homotopy_rows(const BsplineCurve<N>& c0,
                                                                     const BsplineCurve<N>& c1) {
    std::vector<std::vector<Vec<N>>> rows;
    rows.reserve(c0.control_points().size());
    for (std::size_t i = 0; i < c0.control_points().size(); ++i) {
        if (i >= c1.control_points().size())
            return brevane_core::fault(
                fmt::format("index out of bounds: the len is {} but the index is {}", c1.control_points().size(), i));
        rows.push_back({c0.control_point(i), c1.control_point(i)});
    }
    return rows;
}

// The unit normal of a 3D B-spline surface.
brevane_core::Vector3 normal(const BsplineSurface<3>& s, double u, double v);
void transform_by(BsplineSurface<3>& s, const brevane_core::Matrix4& m);
// The ruled surface from c0 (v = 0) to c1 (v = 1), of points or of
// homogeneous vectors.
template <std::size_t N>
brevane_core::Result<BsplineSurface<N>> homotopy(BsplineCurve<N> c0, BsplineCurve<N> c1);
extern template brevane_core::Result<BsplineSurface<3>> homotopy<3>(BsplineCurve<3>, BsplineCurve<3>);
extern template brevane_core::Result<BsplineSurface<4>> homotopy<4>(BsplineCurve<4>, BsplineCurve<4>);

class NurbsSurface {
public:
    NurbsSurface() = default;
    explicit NurbsSurface(BsplineSurface<4> s) : surface_(std::move(s)) {}
    const BsplineSurface<4>& non_rationalized() const { return surface_; }
    BsplineSurface<4>& non_rationalized_mut() { return surface_; }

    brevane_core::Point3 evaluate(double u, double v) const;
    brevane_core::Vector3 derivative_mn(std::size_t m, std::size_t n, double u, double v) const;
    brevane_core::Vector3 derivative_u(double u, double v) const;
    brevane_core::Vector3 derivative_v(double u, double v) const;
    brevane_core::Vector3 derivative_uu(double u, double v) const;
    brevane_core::Vector3 derivative_uv(double u, double v) const;
    brevane_core::Vector3 derivative_vv(double u, double v) const;
    brevane_core::Vector3 normal(double u, double v) const;
    brevane_core::Result<brevane_core::derivatives::SurfaceDerivatives<brevane_core::Vector3>> derivatives(
        std::size_t k, double u, double v) const;
    UvRange parameter_range() const { return surface_.parameter_range(); }
    std::pair<double, double> presearch_separable(const brevane_core::Point3& p, UvRange range) const;

    friend bool operator==(const NurbsSurface&, const NurbsSurface&) = default;

private:
    BsplineSurface<4> surface_;
};

using Hint2 = std::optional<std::pair<double, double>>;

std::optional<std::pair<double, double>> search_parameter(const BsplineSurface<3>& s, const brevane_core::Point3& p,
                                                          Hint2 hint, std::size_t trials);
std::optional<std::pair<double, double>> search_parameter(const NurbsSurface& s, const brevane_core::Point3& p,
                                                          Hint2 hint, std::size_t trials);
std::optional<std::pair<double, double>> search_nearest_parameter(const BsplineSurface<3>& s,
                                                                  const brevane_core::Point3& p, Hint2 hint,
                                                                  std::size_t trials);
std::optional<std::pair<double, double>> search_nearest_parameter(const NurbsSurface& s, const brevane_core::Point3& p,
                                                                  Hint2 hint, std::size_t trials);

// Whether the curve lies on the surface: its start point is found without a
// hint, then 6·degree samples per knot span are followed by Newton from the
// last found parameters, each within the tolerance of the surface and
// inside its knot ranges.
bool include(const BsplineSurface<3>& s, const BsplineCurve<3>& curve);
bool include(const BsplineSurface<3>& s, const NurbsCurve<4>& curve);

extern template class BsplineSurface<3>;
extern template class BsplineSurface<4>;

}  // namespace brevane_geometry::nurbs
