#pragma once
// Edge-break planning: the exact 2D half of a chamfered or rounded edge on a
// flat part. Every profile loop becomes a clean chain of line and arc spans
// with near-tangent joints made exactly tangent; each size and clearance is
// checked, and the boundary of the flat face left on the top and on the
// bottom (the loop inset by the break size) is computed. The construction of
// the solid takes the plan as it is.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "plinwark_solid/error.hpp"
#include "plinwark_solid/profile.hpp"
#include "plinwark_solid/recipes.hpp"

namespace plinwark_solid::native::edge_break {

struct Line {
    Point start;
    Point end;
    friend bool operator==(const Line&, const Line&) = default;
};

// From center + radius (cos start_angle, sin start_angle) through a signed
// sweep (positive counter-clockwise).
struct Arc {
    double radius = 0.0;
    double start_angle = 0.0;
    double sweep = 0.0;
    Point center;
    friend bool operator==(const Arc&, const Arc&) = default;
};

using Seg = std::variant<Line, Arc>;
// A closed chain: span i ends where span i + 1 starts.
using Loop = std::vector<Seg>;

enum class BreakStyle : std::uint8_t { Chamfer, Round };

struct FaceBreak {
    BreakStyle style = BreakStyle::Chamfer;
    double size_mm = 0.0;
    friend bool operator==(const FaceBreak&, const FaceBreak&) = default;
};

// The setting of one loop: outline first, then the holes in profile order.
struct LoopBreak {
    std::optional<FaceBreak> top;
    std::optional<FaceBreak> bottom;
    friend bool operator==(const LoopBreak&, const LoopBreak&) = default;
};

// The fine polygon of a loop, chords within 2e-5 of their arcs.
struct Poly {
    std::vector<Point> points;
    // The span each point came from.
    std::vector<std::size_t> seg_index;
    std::size_t seg_count = 0;
};

struct TangentFix {
    std::size_t loop_index = 0;
    // The span that ends at the joint.
    std::size_t joint = 0;
    // The joint's angle before the fix.
    double angle = 0.0;
    double moved_mm = 0.0;
};

struct Plan {
    std::vector<Loop> loops;
    std::vector<Loop> top;
    std::vector<Loop> bottom;
    std::vector<std::string> names;
    std::vector<TangentFix> tangent_fixes;
    double max_fix_mm = 0.0;
    double thickness = 0.0;
    double top_depth = 0.0;
    double bottom_depth = 0.0;
};

SolidResult<Plan> plan(const Profile& profile, std::span<const LoopBreak> settings, double z0, double thickness);
// The holes against the planned top and bottom face boundaries.
Check plan_clearance(const Plan& plan, std::span<const KnifeHole> holes, double min_wall);
Check check_face(std::span<const Loop> loops, std::span<const std::string> names, std::string_view face);

Poly fine_poly(const Loop& loop);
double distance_to_loop(Point p, const Loop& loop);
bool point_in_poly(std::span<const Point> points, Point p);
std::vector<Point> intersections(const Seg& a, const Seg& b);
bool smooth_joint(const Seg& a, const Seg& b);
std::string mm3(double v);

Point start_of(const Seg& s);
Point end_of(const Seg& s);

}  // namespace plinwark_solid::native::edge_break
