#pragma once
// Readers of DXF entity records: the properties every entity shares, and the
// kind records of the line-work and planar kinds (LINE, POINT, CIRCLE, ARC,
// ELLIPSE, RAY, XLINE, SOLID, TRACE, 3DFACE, WIPEOUT), lightweight polylines
// (with the program's regions stored as marked polylines) and splines.
//
// Every reader takes all tags of one record in file order, reads the first
// tag of each group code it uses and never fails: a missing group has a
// stated default and a value that is not a number reads as 0.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "plinwark_doc/entity/common.hpp"
#include "plinwark_doc/entity/curves.hpp"
#include "plinwark_doc/entity/kind.hpp"
#include "plinwark_dxf/tag.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_io::dxf_entities {

using plinwark_dxf::Tag;
using plinwark_geom::Vec2;
using plinwark_geom::Vec3;

// Entries any list filled from one record may hold (points, vertices, knots,
// weights).
inline constexpr std::size_t MAX_LIST_ENTRIES = 1'000'000;
// Loops a program region may hold, its first loop included.
inline constexpr std::size_t MAX_REGION_LOOPS = 9'999;

// --------------------------------------------------------------- readings

// The 3D point of groups n, n + 10 and n + 20; each absent coordinate is 0.
[[nodiscard]] Vec3 point_of(std::span<const Tag> tags, std::int32_t n);

// The reals of all groups n paired in file order with the reals of all
// groups n + 10; the longer list's excess is dropped. At most
// MAX_LIST_ENTRIES points.
[[nodiscard]] std::vector<Vec2> points_of(std::span<const Tag> tags, std::int32_t n);

// The properties every entity carries: layer (8), linetype (6), colour (62,
// overridden by a true colour in 420), lineweight (370), linetype scale (48),
// visibility (60), transparency (440), thickness (39) and extrusion (210,
// 220, 230). Plot style, annotation scales and extension data keep their
// defaults; handles are read elsewhere.
[[nodiscard]] plinwark_doc::entity::Common common(std::span<const Tag> tags);

// ------------------------------------------------------------ kind readers
//
// `e` is the record's extrusion direction (the `extrusion` of `common`).

// LINE: start (10) and end (11), as written.
[[nodiscard]] plinwark_doc::entity::Line line(std::span<const Tag> tags);

// POINT: location (10) as written and the angle (50, degrees) in radians.
[[nodiscard]] plinwark_doc::entity::Point point(std::span<const Tag> tags);

// CIRCLE: the centre in world coordinates and the absolute radius (1 when
// group 40 is absent).
[[nodiscard]] plinwark_doc::entity::Circle circle(std::span<const Tag> tags, Vec3 e);

// ARC: as a circle, with the angles in radians (0 and 2 pi when absent). An
// arc whose extrusion points down is mirrored: its angles become the
// wrapped supplements of each other.
[[nodiscard]] plinwark_doc::entity::Arc arc(std::span<const Tag> tags, Vec3 e);

// ELLIPSE: centre and major axis as written, the ratio clamped to
// [1e-9, 1], the parameters as written except that a partial ellipse whose
// extrusion points down has them mirrored.
[[nodiscard]] plinwark_doc::entity::Ellipse ellipse(std::span<const Tag> tags, Vec3 e);

// RAY or XLINE: base point (10) and direction (11), as written.
[[nodiscard]] plinwark_doc::entity::RayLine ray_line(std::span<const Tag> tags);

// SOLID or TRACE: corners 10, 11, 12 and 13 in world coordinates; without a
// group 13 the third corner is repeated.
[[nodiscard]] plinwark_doc::entity::Solid solid(std::span<const Tag> tags, Vec3 e);

// 3DFACE: corners 10 to 13 as written (an absent corner is the origin) and
// the hidden-edge flags (low 8 bits of group 70).
[[nodiscard]] plinwark_doc::entity::Face3d face3d(std::span<const Tag> tags);

// WIPEOUT: the clip vertices (14/24), given in the image's pixel frame,
// placed through the insertion point (10) and the u (11) and v (12)
// vectors.
[[nodiscard]] plinwark_doc::entity::Wipeout wipeout(std::span<const Tag> tags);

// LWPOLYLINE: the polyline, or the program's region when the record carries
// the PLINWARK marker "REGION", or nothing when it carries "REGIONPART" (a
// further piece of a region already read from its first polyline). A
// polyline whose extrusion points down is mirrored into the world XY plane.
[[nodiscard]] std::optional<plinwark_doc::entity::EntityKind> lw_polyline(std::span<const Tag> tags, Vec3 e);

// SPLINE: the control-point form when it is a consistent B-spline (degree
// from 71, clamped to 1 ... 10, 3 when absent); otherwise a fit through the
// fit points when there are two or more, otherwise a clamped uniform spline
// over the control points when there are two or more, otherwise the record
// as read. Only x and y of the points are kept.
[[nodiscard]] plinwark_doc::entity::Spline spline(std::span<const Tag> tags);

}  // namespace plinwark_io::dxf_entities
