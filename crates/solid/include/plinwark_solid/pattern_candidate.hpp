#pragma once
// Planning of a milling pattern: straight grooves cut a fixed depth into the
// top face of a flat part, one family of parallel grooves or a crosshatch of
// two families at right angles. The plan is the grooves' footprints in the
// sketch plane.

#include <vector>

#include "plinwark_solid/error.hpp"
#include "plinwark_solid/recipes.hpp"

namespace plinwark_solid::pattern_candidate {

struct PatternSpec {
    Point region_min;
    Point region_max;
    // Direction of the grooves, degrees counter-clockwise from the x axis.
    double angle = 0.0;
    double spacing = 0.0;
    double width = 0.0;
    double depth = 0.0;
    // A second family at angle + 90.
    bool crosshatch = false;

    static PatternSpec from_cut(const MillingCut& cut);
};

// Convex footprints, counter-clockwise, 3 to 8 points each, at most 32.
struct PatternPlan {
    std::vector<std::vector<Point>> grooves;
};

SolidResult<PatternPlan> plan_pattern(const PatternSpec& spec);

enum class Keep { AtLeast, AtMost };
// Cuts a convex polygon by the half-plane n . p >= f (or <= f).
SolidResult<std::vector<Point>> clip(const std::vector<Point>& polygon, Point n, double f, Keep keep);

// The sentence as an invalid-input error of any result type.
inline std::unexpected<SolidError> reject(std::string_view message) { return refuse(message); }

}  // namespace plinwark_solid::pattern_candidate
