#pragma once
// Grip points: the handles a user sees on a selected entity and drags to
// edit it. A grip is a bare point; its meaning follows from the entity's
// kind and its position in the list, so the order below is part of the
// interface that grip editing relies on.

#include <vector>

#include "plinwark_doc/entity/kind.hpp"

namespace plinwark_doc::entity {

// The grips of a kind record, built anew on every call (z is not carried):
//   line            a; the midpoint of a and b; b
//   point           p
//   circle          center; then center + (r, 0), + (0, r), - (r, 0),
//                   - (0, r) with the radius as stored
//   arc             start point; the point at the mid angle; end point;
//                   center (absolute radius, normalised angles)
//   ellipse         center; center + major; + minor; - major; - minor
//   lwPolyline      each vertex followed by the midpoint of the polyline
//                   piece of the same index, when there is one
//   polyline3d      each point
//   spline          the fit points, or the control points when it has none
//   helix           center; the start point; the end point after all turns
//   ray, xLine      base; base + dir as stored
//   text, attDef    one grip by the text rule below
//   mText, image, tolerance
//                   the insertion point
//   insert          the insertion point, then one grip per attribute by the
//                   text rule
//   dimension       p13, p14, defpt, textMid
//   mLine           each vertex
//   leader          each vertex
//   mLeader         every point of every leader line, then the landing
//   hatch           the centre of the box of its finite loop vertices
//   region          the centre of its box
//   solid, trace, face3d
//                   the four corners as stored
//   viewport        the corners of its rectangle from the lower left,
//                   counter-clockwise
//   wipeout         each boundary point
//   table           the insertion point, then the origins of further parts
//                   when the table is broken
//   unknown         nothing
// A hatch or region with nothing to measure gets the single grip (0, 0).
//
// Text rule: the insertion point for a left, baseline text and for aligned
// or fit texts; otherwise the alignment point when present, else the
// insertion point.
[[nodiscard]] std::vector<Vec2> grips(const EntityKind& kind);

}  // namespace plinwark_doc::entity
