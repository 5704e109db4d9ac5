#pragma once
// One span of a mixed chain of a profile loop: a straight line, a cubic
// Bezier segment or a circular arc, in millimetres and radians.

#include <span>
#include <variant>

#include "plinwark_geom/vec.hpp"
#include "plinwark_solid/error.hpp"

namespace plinwark_solid {

// A planar point (x, y) in millimetres.
using Point = plinwark_geom::vec::Vec2;

namespace profile_span {

struct Line {
    Point start;
    Point end;
    friend bool operator==(const Line&, const Line&) = default;
};

struct Cubic {
    Point start;
    Point control1;
    Point control2;
    Point end;
    friend bool operator==(const Cubic&, const Cubic&) = default;
};

// Runs from center + radius (cos start_angle, sin start_angle) to the point
// at start_angle + sweep; a positive sweep turns counter-clockwise. A sweep
// of magnitude 2 pi is a full circle.
struct Arc {
    Point center;
    double radius = 0.0;
    double start_angle = 0.0;
    double sweep = 0.0;
    friend bool operator==(const Arc&, const Arc&) = default;
};

// Variant order: Line 0, Cubic 1, Arc 2.
using ProfileSpan = std::variant<Line, Cubic, Arc>;

Point start_point(const ProfileSpan& span);
Point end_point(const ProfileSpan& span);

// The admission rules of the spans of one closed mixed chain: 1 to 512
// spans, numbers in range, arcs well formed, joints within 1e-7, chords of
// at least 0.001 and a full circle only as the single span of its loop.
Check validate(std::span<const ProfileSpan> spans);

}  // namespace profile_span

using profile_span::ProfileSpan;

}  // namespace plinwark_solid
