#pragma once
// Geometry of helices and regions.
//
// A helix is stored by its parameters; spline3 turns it into a plan-view
// spline fitted through points sampled along it, with the height of each
// control point. A region is a set of closed boundary loops, each an outer
// boundary or a hole; the functions here measure it, tessellate it, list its
// boundary pieces and recompute which loops are holes.
//
// Every function is a pure function of the record and never fails:
// degenerate or non-finite input gives degenerate output.

#include <utility>
#include <vector>

#include "plinwark_doc/entity/curves.hpp"
#include "plinwark_geom/bounds.hpp"
#include "plinwark_geom/curve.hpp"
#include "plinwark_geom/spline.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_doc::entity {

using plinwark_geom::Bounds2;
using plinwark_geom::Segment;

// ------------------------------------------------------------------ helix

// The helix as a plan spline and the heights of its control points.
//
// The helix is sampled with n spans: 8 per turn rounded up, the turns held
// within 0.001 to 500, fewer than 5 spans raised to 4, and 8 spans for a
// non-finite number of turns (so n is 4 or 5 to 4000). The n + 1 samples at
// t = i / n lie at the angle
// startAngle + (2 pi, or -2 pi when not ccw) * turns * t, at the radius
// interpolated linearly from baseRadius to topRadius and at the height
// center.z + t * height. Their x and y are fitted as an open spline with
// uniform knots, no end tangents and no tolerance. The second member holds
// one height per control point of that spline: the control point's Greville
// abscissa mapped from the parameter domain onto 0..1, times the height,
// above center.z; with uniform knots the heights grow along the curve as
// the helix rises.
[[nodiscard]] std::pair<Spline, std::vector<double>> spline3(const Helix& helix);

// ----------------------------------------------------------------- region

// Mass properties of a region. The moments are taken over the region's
// tessellation; area and perimeter are exact, bulge arcs included.
struct RegionProps {
    Bounds2 bounds;
    Vec2 centroid;
    double area = 0.0;
    double perimeter = 0.0;
    // Second moments about the drawing's x and y axes: the integrals of y^2
    // and of x^2 over the region.
    double ixx = 0.0;
    double iyy = 0.0;
    // Product of inertia about the drawing's axes: the integral of x*y.
    double ixy = 0.0;
    // The same three about axes through the centroid, parallel to the
    // drawing's axes.
    double ixx_c = 0.0;
    double iyy_c = 0.0;
    double ixy_c = 0.0;

    friend bool operator==(const RegionProps&, const RegionProps&) = default;
};

// One point list per loop, in loop order: the tessellation of the loop as a
// closed polyline with the given tolerance. The outer flags are not carried.
[[nodiscard]] std::vector<std::vector<Vec2>> tessellate(const Region& region, double tol);

// The absolute areas of the loops (bulge arcs included), outer loops added
// and holes subtracted; 0 without loops.
[[nodiscard]] double area(const Region& region);

// The summed lengths of all loops, holes included; 0 without loops.
[[nodiscard]] double perimeter(const Region& region);

// The union of the boxes of the loops, bulge arcs included; empty loops are
// skipped, and a region without a non-empty loop has the empty box.
[[nodiscard]] Bounds2 bounds(const Region& region);

// The straight and arc pieces of every loop, loop after loop.
[[nodiscard]] std::vector<Segment> segments(const Region& region);

// Area, perimeter, box, centroid and second moments.
[[nodiscard]] RegionProps props(const Region& region);

// Recomputes every loop's outer flag from containment: a loop inside an even
// number of the other loops is an outer boundary, one inside an odd number a
// hole. The loops keep their order and vertices.
void renest(Region& region);

}  // namespace plinwark_doc::entity
