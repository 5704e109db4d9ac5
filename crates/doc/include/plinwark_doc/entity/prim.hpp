#pragma once
// Display primitives: the geometry of an entity kind record reduced to a
// short list of planar pieces (lines and arcs, circles, ellipses, splines,
// points, infinite lines and corner polygons). Bounds, snaps, hit tests,
// trimming and the renderer work on this list without caring about the
// kind. Texts, block references, dimensions, tables, images and tolerance
// frames give only their insertion point here.
//
// All coordinates are planar: the z of a record's points is not carried.
// Degenerate input gives degenerate primitives rather than none (a
// zero-length line gives a zero-length piece).

#include <variant>
#include <vector>

#include "plinwark_doc/entity/kind.hpp"
#include "plinwark_geom/curve.hpp"
#include "plinwark_geom/spline.hpp"

namespace plinwark_doc::entity {

namespace prim {

// A line piece or an arc piece with its direction of travel.
using Seg = plinwark_geom::Segment;
using Circle = plinwark_geom::Circle;
using Ellipse = plinwark_geom::Ellipse;
using Spline = plinwark_geom::spline::Spline;

struct Point {
    Vec2 p;

    friend bool operator==(const Point&, const Point&) = default;
};

// A line through `base` in both directions, or a half-line from it when
// `ray` is set. `dir` is unit length or zero.
struct Infinite {
    Vec2 base;
    Vec2 dir;
    bool ray = false;

    friend bool operator==(const Infinite&, const Infinite&) = default;
};

// A closed outline through the corners in order.
struct Polygon {
    std::vector<Vec2> corners;

    friend bool operator==(const Polygon&, const Polygon&) = default;
};

}  // namespace prim

// One display primitive; the variants in this order.
using Prim =
    std::variant<prim::Seg, prim::Circle, prim::Ellipse, prim::Spline, prim::Point, prim::Infinite, prim::Polygon>;

// The primitives of a kind record, built anew on every call:
//   line                 one line piece from a to b
//   point                one point
//   circle               one circle with the absolute radius
//   arc                  one counter-clockwise arc piece with the absolute
//                        radius and normalised angles
//   ellipse              one ellipse as stored
//   lwPolyline           the polyline's pieces, bulges as arcs
//   polyline3d           a line per pair of consecutive points, and one
//                        closing line when closed
//   spline               a copy of the spline
//   helix                its plan-view fitted spline
//   ray, xLine           one infinite line with the unit (or zero) direction
//   text, attDef, mText, insert, image, table, tolerance
//                        one point at the insertion point
//   dimension            one point at the definition point
//   mLine                the multiline's element lines, caps and joints
//   leader               a line per pair of consecutive vertices
//   mLeader              the lines of each leader line, then a point at the
//                        block content's insertion point when present
//   hatch, region        the pieces of each loop as a closed polyline
//   solid, trace         one polygon through corners 1, 2, 4, 3
//   face3d               the four edges around the corners in stored order
//   viewport             the four sides of its rectangle, bottom side first
//   wipeout              a line per pair of consecutive boundary points, the
//                        first point repeated at the end
//   unknown              nothing
[[nodiscard]] std::vector<Prim> prims(const EntityKind& kind);

}  // namespace plinwark_doc::entity
