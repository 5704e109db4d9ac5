#pragma once
// Exact editing operations on NURBS splines, the exact spline of a conic arc,
// and arc length.
//
// The operations themselves are members of spline::Spline (derivative,
// insert_knot, split_raw, split_at, sub_between, clamped, elevated, joined,
// extended, reversed, from_homogeneous, from_line, from_conic_arc,
// length_between, param_at_length, length_intervals) and are defined with
// this module. Here live their work limits, the Bezier knot vector, the
// Gauss-Legendre quadrature shared by every arc-length computation, and the
// arc length along an ellipse.

#include <cmath>
#include <concepts>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "plinwark_geom/curve.hpp"
#include "plinwark_geom/spline.hpp"

namespace plinwark_geom::nurbs {

using curve::Ellipse;
using spline::Spline;

// Knot insertion refuses splines with this many control points or more.
inline constexpr std::size_t MAX_INSERT_CONTROL = 50000;
// Highest degree a spline is elevated to, and the degree cap of from_line.
inline constexpr std::size_t MAX_DEGREE = 25;
// Degree elevation refuses when (Bezier pieces) x (degree) reaches this.
inline constexpr std::size_t MAX_ELEVATION_WORK = 10000;
// Joining refuses when the two raised inputs together have more control
// points than this.
inline constexpr std::size_t MAX_JOIN_CONTROL = 20000;
// Most knot insertions made by one split.
inline constexpr std::size_t MAX_SPLIT_INSERTIONS = 64;
// Most knot insertions made per break value when elevating.
inline constexpr std::size_t MAX_ELEVATION_INSERTIONS = 26;
// Refinement depth of every arc-length integral (at most 1024 leaves).
inline constexpr unsigned LENGTH_DEPTH = 10;

// The knot vector of a chain of Bezier pieces over the break values b0 ...
// b(m-1): the first and last value each repeated degree + 1 times, every
// other value degree times (a single value degree + 1 times).
[[nodiscard]] std::vector<double> bezier_knots(std::span<const double> breaks, std::size_t degree);

// Five-point Gauss-Legendre integral of g over [a, b]; exact for polynomials
// up to degree 9.
template <std::invocable<double> F>
[[nodiscard]] double gauss(const F& g, double a, double b) {
    constexpr double X1 = 0.5384693101056831;
    constexpr double X2 = 0.906179845938664;
    constexpr double W0 = 0.5688888888888889;
    constexpr double W1 = 0.4786286704993665;
    constexpr double W2 = 0.2369268850561891;
    const double m = (a + b) / 2.0;
    const double r = (b - a) / 2.0;
    const double sum = W0 * g(m) + W1 * g(m - X1 * r) + W1 * g(m + X1 * r) + W2 * g(m - X2 * r) + W2 * g(m + X2 * r);
    return r * sum;
}

// Integral of g over [a, b] given `whole`, the Gauss estimate over all of
// [a, b]: the two halves are integrated, and while depth remains and their
// finite sum differs from the estimate by more than 1e-10 of itself, each
// half is refined in turn.
template <std::invocable<double> F>
[[nodiscard]] double adaptive_gauss(const F& g, unsigned depth, double a, double b, double whole) {
    const double m = (a + b) / 2.0;
    const double left = gauss(g, a, m);
    const double right = gauss(g, m, b);
    const double sum = left + right;
    const double diff = std::fabs(sum - whole);
    if (depth > 0 && std::isfinite(std::fabs(sum)) && (diff > 1e-10 * std::fabs(sum) || std::isnan(diff)))
        return adaptive_gauss(g, depth - 1, a, m, left) + adaptive_gauss(g, depth - 1, m, b, right);
    return sum;
}

// The parametric angle of the ellipse reached from angle `start` after the
// signed arc length `length` (backwards when negative). None for a
// non-finite angle or length, a length not below the perimeter, or a
// perimeter of at most 1e-9.
[[nodiscard]] std::optional<double> param_at_length(const Ellipse& ellipse, double start, double length);

}  // namespace plinwark_geom::nurbs
