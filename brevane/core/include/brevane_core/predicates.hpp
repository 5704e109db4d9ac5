#pragma once
// Robust planar predicates: the sign of the orientation determinant of three
// points and of the in-circle determinant of four. A floating-point
// evaluation with a proven error bound answers almost every call; when the
// result falls inside that bound the determinant is evaluated exactly with
// expansion arithmetic (sums of non-overlapping doubles), so the sign is
// always the true sign for the given coordinates.
//
// Exactness needs every product of the expansions to stay clear of overflow
// and underflow. Callers that take coordinates from outside pass them
// through admit_coordinate first: it refuses what is not finite or too
// large and flushes what is too small to zero.

#include <optional>

#include "brevane_core/vec.hpp"

namespace brevane_core::predicates {

// Coordinates larger in magnitude than this are refused: the in-circle
// determinant is of degree four and its exact expansion must not overflow.
inline constexpr double MAX_COORDINATE = 0x1p201;
// Coordinates smaller in magnitude than this are taken as zero: the low
// parts of the exact products must not underflow into subnormals.
inline constexpr double MIN_COORDINATE = 0x1p-142;

// The coordinate as the predicates take it: none when it is NaN, infinite
// or above MAX_COORDINATE in magnitude; 0.0 when it is below MIN_COORDINATE
// in magnitude; otherwise unchanged.
std::optional<double> admit_coordinate(double value);

// Positive when a, b, c run counter-clockwise, negative when clockwise,
// zero when collinear. The value is an approximation of twice the signed
// area whose sign is exact.
double orient2d(const Point2& a, const Point2& b, const Point2& c);

// Positive when d lies inside the circle through a, b, c (taken
// counter-clockwise), negative outside, zero on it. The sign is exact; for
// clockwise a, b, c the sign is reversed.
double incircle(const Point2& a, const Point2& b, const Point2& c, const Point2& d);

}  // namespace brevane_core::predicates
