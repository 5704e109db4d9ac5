#pragma once
// Analytic plane curves (lines, circles, arcs, ellipses) and the bulged
// polyline: construction from picked points, bulge-to-arc conversion,
// tessellation, boxes, nearest points, tangents, lengths and areas.
//
// Angles are radians, counter-clockwise positive from +x. Every angle this
// module computes is normalised into [0, 2*pi). An Arc always runs
// counter-clockwise from its start angle to its end angle; the direction in
// which a polyline travels it is carried apart, by the segment's ccw flag.
// Tessellating functions append to a point list owned by the caller.

#include <cstddef>
#include <cstdint>
#include <numbers>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "plinwark_geom/bounds.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_geom::curve {

using bounds::Bounds2;
using vec::Vec2;

inline constexpr double TAU = 2.0 * std::numbers::pi;

// Most pieces a circular curve is cut into by tessellation (so at most 4097
// points).
inline constexpr std::size_t MAX_TESSELLATION_COUNT = 4096;

// The angle normalised into [0, 2*pi); an infinite or NaN angle gives 0.
double norm(double angle);

// Whether angle `phi` lies on the counter-clockwise sweep that starts at
// `start` and spans `sweep` (a sweep of at most 1e-9 is a full turn), with
// 1e-12 of angular slack at both ends.
bool in_sweep(double phi, double start, double sweep);

// Number of equal pieces for a circular curve of radius `radius` and sweep
// `sweep` so that no chord strays more than the tolerance from the curve.
// The tolerance is held within [radius * 1e-6, radius]; the count is within
// 1 and MAX_TESSELLATION_COUNT. A count of c gives c + 1 points.
std::size_t tessellation_count(double radius, double sweep, double tol);

struct Line {
    Vec2 start;
    Vec2 end;

    friend bool operator==(const Line&, const Line&) = default;

    // Unit direction from start to end, or (0, 0) for a line of at most 1e-9.
    Vec2 dir() const;
    // Distance from p to the nearest point of the segment.
    double dist(Vec2 p) const;
};

struct Circle {
    Vec2 center;
    double radius = 0.0;

    friend bool operator==(const Circle&, const Circle&) = default;

    // The circle with p and q at the ends of a diameter.
    static Circle from_2_points(Vec2 p, Vec2 q);
    // The circle through three points; none when they are collinear,
    // non-finite or the result overflows.
    static std::optional<Circle> from_3_points(Vec2 p1, Vec2 p2, Vec2 p3);

    // Appends the points of the whole circle, starting (and ending) at angle 0.
    void tessellate(std::vector<Vec2>& out, double tol) const;
    // Nearest point of the circle; centre + (radius, 0) for a point at the
    // centre.
    Vec2 closest(Vec2 p) const;
};

struct Arc {
    Vec2 center;
    double radius = 0.0;
    double start_angle = 0.0;
    double end_angle = 0.0;

    friend bool operator==(const Arc&, const Arc&) = default;

    // The arc from p1 through p2 to p3; none when the points are collinear.
    static std::optional<Arc> from_3_points(Vec2 p1, Vec2 p2, Vec2 p3);
    // The arc about `center` from the direction of `start` to the direction
    // of `end`; the radius is the distance of `start`.
    static Arc from_start_center_end(Vec2 start, Vec2 center, Vec2 end);

    // norm(end_angle - start_angle). A sweep of at most 1e-9 stands for a
    // full turn wherever a length, a step or a point count is derived.
    double sweep() const;
    // The point of the arc's circle at angle `angle`.
    Vec2 point_at(double angle) const;

    // Appends the points from start_angle to end_angle, both ends included.
    void tessellate(std::vector<Vec2>& out, double tol) const;
    Bounds2 bounds() const;
    // Nearest point of the arc; for a point off the sweep (or at the centre)
    // the nearer end point, the start on a tie.
    Vec2 closest(Vec2 p) const;
    // The point halfway along the sweep (opposite the start for a full turn).
    Vec2 mid_point() const;
};

struct Ellipse {
    Vec2 center;
    // The major semi-axis vector from the centre.
    Vec2 major;
    // Minor length over major length.
    double ratio = 0.0;
    double start_param = 0.0;
    double end_param = 0.0;

    friend bool operator==(const Ellipse&, const Ellipse&) = default;

    // The minor semi-axis vector: major turned a quarter turn
    // counter-clockwise, times ratio.
    Vec2 minor() const { return Vec2{-major.y, major.x} * ratio; }
    // center + major*cos(t) + minor*sin(t).
    Vec2 point_at(double t) const;

    // Appends the points from start_param to end_param (at least nine).
    void tessellate(std::vector<Vec2>& out, double tol) const;
    Bounds2 bounds() const;
    // Nearest point on the tessellated ellipse.
    Vec2 closest(Vec2 p) const;
    // Parametric angle of p in [0, 2*pi).
    double param_of(Vec2 p) const;
};

// A polyline piece that is an arc: the stored counter-clockwise arc, travelled
// from start_angle to end_angle when ccw, from end_angle back to start_angle
// otherwise.
struct ArcSegment {
    Arc arc;
    bool ccw = true;

    friend bool operator==(const ArcSegment&, const ArcSegment&) = default;
};

// One piece of a polyline: a straight line or an arc with its direction.
struct Segment {
    std::variant<Line, ArcSegment> piece;

    friend bool operator==(const Segment&, const Segment&) = default;

    // End points in travel order.
    Vec2 start() const;
    Vec2 end() const;
    // The point at t in [0, 1] along the direction of travel.
    Vec2 at(double t) const;
    // Unit tangent at t in the direction of travel (zero when degenerate).
    Vec2 tangent(double t) const;
    double len() const;
    Vec2 mid() const;
    Bounds2 bounds() const;
    Vec2 closest(Vec2 p) const;
    // Appends the points from the segment's start to its end.
    void tessellate(std::vector<Vec2>& out, double tol) const;
};

// The arc of a bulged polyline piece from p0 to p1; none for a bulge that is
// zero (below 1e-12), infinite or NaN, or a chord of at most 1e-9.
std::optional<ArcSegment> bulge_to_arc(Vec2 p0, Vec2 p1, double bulge);

struct PolyVertex {
    Vec2 p;
    // tan(included angle / 4) of the piece that starts here, positive for a
    // counter-clockwise arc, 0 for a straight piece.
    double bulge = 0.0;
    double start_width = 0.0;
    double end_width = 0.0;

    friend bool operator==(const PolyVertex&, const PolyVertex&) = default;
};

struct Polyline {
    std::vector<PolyVertex> vertices;
    bool closed = false;

    friend bool operator==(const Polyline&, const Polyline&) = default;

    // The pieces in order; coincident vertices with no bulge give no piece.
    std::vector<Segment> segments() const;
    // The points along all pieces, shared corners once.
    std::vector<Vec2> tessellate(double tol) const;
    double len() const;
    // Signed area, bulges included, positive for counter-clockwise outlines;
    // an open polyline is measured as if closed by a straight chord.
    double area() const;
    Bounds2 bounds() const;
};

// Signed area of a point list, positive for counter-clockwise order.
double shoelace(std::span<const Vec2> points);

// Even-odd point-in-polygon test: points on a left or bottom edge count as
// inside, points on a right or top edge as outside.
bool point_in_polygon(std::span<const Vec2> polygon, Vec2 p);

}  // namespace plinwark_geom::curve

namespace plinwark_geom {
using curve::Arc;
using curve::ArcSegment;
using curve::Circle;
using curve::Ellipse;
using curve::Line;
using curve::Polyline;
using curve::PolyVertex;
using curve::Segment;
}  // namespace plinwark_geom
