#pragma once
// Records of the simple geometric kinds: lines, points, circles, arcs,
// ellipses, polylines, splines, helices, rays and construction lines,
// four-corner solids and faces, regions and wipeouts.
//
// Points are drawing coordinates, lengths drawing units, angles radians
// counter-clockwise from the positive x axis.

#include <array>
#include <cstdint>
#include <vector>

#include "plinwark_doc/entity/common.hpp"
#include "plinwark_geom/curve.hpp"
#include "plinwark_geom/spline.hpp"

namespace plinwark_doc::entity {

using plinwark_geom::PolyVertex;
using plinwark_geom::spline::Spline;

struct Line {
    Vec3 a;
    Vec3 b;

    friend bool operator==(const Line&, const Line&) = default;
};

struct Point {
    Vec3 p;
    // Orientation; transforms leave it unchanged.
    double angle = 0.0;

    friend bool operator==(const Point&, const Point&) = default;
};

struct Circle {
    Vec3 center;
    double radius = 0.0;

    friend bool operator==(const Circle&, const Circle&) = default;
};

// Runs counter-clockwise from `start` to `end`; start > end passes through 0.
struct Arc {
    Vec3 center;
    double radius = 0.0;
    double start = 0.0;
    double end = 0.0;

    friend bool operator==(const Arc&, const Arc&) = default;
};

// The point at parameter t is center + cos t * major + sin t * ratio *
// major turned by +90 degrees in the xy plane. Complete when end - start is
// 2 pi.
struct Ellipse {
    Vec3 center;
    Vec3 major;
    double ratio = 0.0;
    double start = 0.0;
    double end = 0.0;

    friend bool operator==(const Ellipse&, const Ellipse&) = default;
};

// A polyline in the plane of the entity; each vertex carries the bulge and
// widths of the segment that starts there.
struct LwPolyline {
    std::vector<PolyVertex> vertices;
    bool closed = false;
    double const_width = 0.0;
    double elevation = 0.0;
    // Linetype pattern runs on over the vertices.
    bool plinegen = false;

    friend bool operator==(const LwPolyline&, const LwPolyline&) = default;
};

struct Polyline3d {
    std::vector<Vec3> points;
    bool closed = false;

    friend bool operator==(const Polyline3d&, const Polyline3d&) = default;
};

// Which quantity of a helix is held fixed; kept, not used by its geometry.
enum class HelixConstrain : std::uint8_t { TurnHeight = 0, Turns = 1, Height = 2 };

struct Helix {
    Vec3 center;
    double baseRadius = 0.0;
    double topRadius = 0.0;
    double height = 0.0;
    double turns = 0.0;
    double startAngle = 0.0;
    bool ccw = true;
    HelixConstrain constrain = HelixConstrain::Height;

    friend bool operator==(const Helix&, const Helix&) = default;
};

// A ray (infinite in one direction from `base`) or a construction line
// (infinite both ways); the entity kind tells which.
struct RayLine {
    Vec3 base;
    Vec3 dir;

    friend bool operator==(const RayLine&, const RayLine&) = default;
};

// A 2D solid or trace. The corners are in the DXF order: the outline runs
// through the first, second, fourth and third corner.
struct Solid {
    std::array<Vec3, 4> corners{};

    friend bool operator==(const Solid&, const Solid&) = default;
};

// The edges run first, second, third, fourth and back to the first.
struct Face3d {
    std::array<Vec3, 4> corners{};
    // Flags of the edges that are not drawn; kept for the file formats.
    std::uint8_t hidden_edges = 0;

    friend bool operator==(const Face3d&, const Face3d&) = default;
};

// A closed boundary loop of a hatch or a region; the last vertex joins the
// first.
struct HatchLoop {
    std::vector<PolyVertex> vertices;
    bool outer = false;
    // The entities the loop was made from; empty when it stands alone.
    std::vector<Handle> sources;

    friend bool operator==(const HatchLoop&, const HatchLoop&) = default;
};

struct Region {
    std::vector<HatchLoop> loops;

    friend bool operator==(const Region&, const Region&) = default;
};

// A masking outline; the last point joins the first.
struct Wipeout {
    std::vector<Vec2> boundary;

    friend bool operator==(const Wipeout&, const Wipeout&) = default;
};

}  // namespace plinwark_doc::entity
