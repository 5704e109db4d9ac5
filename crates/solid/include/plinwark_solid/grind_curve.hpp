#pragma once
// Exact line-and-arc geometry of a blade's outer outline: the outline in
// counter-clockwise order, the run of edges a grind covers with the height
// the outline allows it, and distances and contacts between pieces.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "plinwark_solid/error.hpp"
#include "plinwark_solid/profile.hpp"

namespace plinwark_solid::grind_curve {

struct LineSeg {
    Point start;
    Point end;
    friend bool operator==(const LineSeg&, const LineSeg&) = default;
};

// Runs from center + radius (cos start_angle, sin start_angle) through a
// signed sweep (positive counter-clockwise).
struct ArcSeg {
    double radius = 0.0;
    double start_angle = 0.0;
    double sweep = 0.0;
    Point center;
    friend bool operator==(const ArcSeg&, const ArcSeg&) = default;
};

using Seg = std::variant<LineSeg, ArcSeg>;

Point start_of(const Seg& s);
Point end_of(const Seg& s);
Point tangent_start(const Seg& s);
Point tangent_end(const Seg& s);
// Whether p lies within the arc's angular range.
bool within_arc(const ArcSeg& a, Point p);

// One segment per point of a polygon; a bulge that is not 0 makes an arc.
std::vector<Seg> polygon_segments(const loop::Polygon& poly);

struct Outline {
    // Counter-clockwise, each segment starting where the previous ends.
    std::vector<Seg> segments;
    // The stored loop ran clockwise and was reversed.
    bool reversed = false;
};

struct GrindRun {
    std::vector<Seg> outline;
    std::vector<Seg> segments;
    std::size_t first = 0;
    std::size_t count = 0;
    Point start;
    Point end;
    // The tallest grind the outline allows; +inf when nothing limits it.
    double clearance = 0.0;
};

// The outer loop as exact segments; refuses circles, short polygons and
// cubics that are not straight.
SolidResult<Outline> outline(const Profile& profile);
SolidResult<GrindRun> run(const Profile& profile, std::uint64_t first_segment, std::uint64_t segment_count,
                          double margin);
double point_seg(Point p, const Seg& s);
double seg_seg(const Seg& a, const Seg& b);
// Whether the straight segment from a to b touches the segment.
bool line_meets_seg(Point a, Point b, const Seg& s);

}  // namespace plinwark_solid::grind_curve
