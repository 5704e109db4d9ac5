#pragma once
// Where lines, circles and polyline pieces meet, and the tangents of circles.
//
// Everything here is a pure function of its inputs and never reports an
// error: parallel lines, zero-length lines, concentric or nested circles, a
// point inside a circle or non-finite input give an empty result. Results are
// plain lists in a fixed order, documented per function.

#include <optional>
#include <vector>

#include "plinwark_geom/curve.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_geom::intersect {

using curve::Circle;
using curve::Segment;
using vec::Vec2;

// A point on the line through a and b, with the parameter t that places it
// at a + t*(b - a).
struct LinePoint {
    Vec2 point;
    double t = 0.0;

    friend bool operator==(const LinePoint&, const LinePoint&) = default;
};

// The crossing of two infinite lines: the point, its parameter t on the
// first line and s on the second.
struct LineCrossing {
    Vec2 point;
    double t = 0.0;
    double s = 0.0;

    friend bool operator==(const LineCrossing&, const LineCrossing&) = default;
};

// A line touching two circles: its touch point on the first circle and on the
// second.
struct CommonTangent {
    Vec2 on_first;
    Vec2 on_second;

    friend bool operator==(const CommonTangent&, const CommonTangent&) = default;
};

// The crossing of the segments a-b and c-d. None when they are parallel
// (|cross| below 1e-14 times the product of their lengths) or when the
// crossing lies off either segment; 1e-9 of slack is allowed at both ends.
std::optional<Vec2> line_line(Vec2 a, Vec2 b, Vec2 c, Vec2 d);

// The crossing of the infinite lines through a-b and c-d, none when they are
// parallel (the test of line_line). No range limit on the parameters.
std::optional<LineCrossing> line_line_infinite(Vec2 a, Vec2 b, Vec2 c, Vec2 d);

// The points where the infinite line through a and b meets the circle about
// `center` with `radius`: none, the single tangent point, or two points in
// order of increasing parameter. Empty for a line of (almost) no length and
// for non-finite input.
std::vector<LinePoint> line_circle(Vec2 a, Vec2 b, Vec2 center, double radius);

// The points where two circles meet: none (apart, nested, concentric,
// negative or non-finite radius), the single touch point, or two points, the
// one to the left of the line from the first centre to the second first.
std::vector<Vec2> circle_circle(const Circle& c1, const Circle& c2);

// The points where two polyline pieces meet. With `extend` the pieces count
// as their whole lines and circles; without, a point must lie on both pieces
// (1e-9 of slack along a line piece). An arc piece is tested as its stored
// counter-clockwise arc, whatever its direction of travel. A line and an arc
// give their points in order of increasing line parameter.
std::vector<Vec2> intersect_segments_ext(const Segment& s1, const Segment& s2, bool extend);

// The two points where tangents from `p` touch the circle: first the one
// counter-clockwise from the direction of p seen from the centre. Empty when p lies inside the circle or
// on it (within 1e-9).
std::vector<Vec2> tangent_points(const Circle& circle, Vec2 p);

// The lines touching both circles, at most four: the two outer tangents, then
// the two inner ones. Separate circles give four, touching or overlapping
// circles fewer, nested or concentric circles none.
std::vector<CommonTangent> common_tangents(const Circle& c1, const Circle& c2);

}  // namespace plinwark_geom::intersect
