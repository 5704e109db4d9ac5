#pragma once
// Planar NURBS curves.
//
// A Spline is a plain value: an optionally rational B-spline curve in the
// plane that also keeps the fit points and fit options it was made from.
// Evaluation and tessellation never fail: an invalid record evaluates to its
// first control point and tessellates to its control polygon.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "plinwark_geom/spline_fit.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_geom::spline {

struct Spline {
    // Polynomial degree p.
    std::size_t degree = 0;
    // Knot vector U, non-decreasing; n + p + 1 entries for n control points.
    std::vector<double> knots;
    // Control points P0 ... P(n-1). The parameter domain is [U[p], U[n]].
    std::vector<Vec2> control;
    // Weight of each control point. Empty means non-rational; wherever a
    // weight is read, an entry missing from a shorter list counts as 1.
    std::vector<double> weights;
    // Fit points the curve was fitted through; kept for editing only.
    std::vector<Vec2> fit;
    // The curve was made as a closed curve; kept only, never evaluated.
    bool closed = false;
    spline_fit::FitOptions fit_opts;

    // A clamped, uniform, non-rational spline over the given control points.
    // The degree is 1 when 0 is requested and at most n - 1 otherwise; the
    // knots are p + 1 zeros, the interior knots i / (e + 1) for i = 1 ... e
    // with e = n - p - 1, and p + 1 ones. With fewer than two points the
    // result (degree 1, knots 0, 0, 1, 1) is not valid; callers check.
    [[nodiscard]] static Spline from_control(std::vector<Vec2> control, std::size_t degree);

    // degree >= 1, n > degree, n + degree + 1 knots, and each knot >= the one
    // before it (so a NaN knot makes the spline invalid). Nothing else.
    [[nodiscard]] bool is_valid() const;

    // The curve point at t, clamped into the domain. NaN stays NaN.
    [[nodiscard]] Vec2 eval(double t) const;

    // Points from the start to the end of the curve, uniform in the
    // parameter. The segment count grows with the square root of the control
    // polygon's length over the tolerance, times the degree, and is capped at
    // 4000 segments.
    [[nodiscard]] std::vector<Vec2> tessellate(double tol) const;

    // Member-wise on all seven members, numbers as floating-point values (a
    // NaN anywhere makes two splines unequal, 0 equals -0).
    friend bool operator==(const Spline&, const Spline&) = default;
};

// Index of the knot span holding t, for n control points of degree p, with
// t already clamped into [U[p], U[n]]. t >= U[n] gives n - 1.
[[nodiscard]] std::size_t find_span(std::size_t n, std::size_t p, std::span<const double> knots,
                                    double t);

// The p + 1 non-zero B-spline basis values at t on the given span; entry k
// belongs to control point span - p + k.
[[nodiscard]] std::vector<double> basis(std::size_t span, std::size_t p,
                                        std::span<const double> knots, double t);

// Solves A x = b by Gaussian elimination with partial pivoting. A has as
// many rows as b has entries, each at least that long. None when a pivot
// falls below 1e-14 (or when A has the wrong shape).
[[nodiscard]] std::optional<std::vector<double>> solve(std::vector<std::vector<double>> a,
                                                       std::vector<double> b);

}  // namespace plinwark_geom::spline
