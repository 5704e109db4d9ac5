#pragma once
// Whether a row of jimping notches can be cut across a straight edge of a
// flat blade without leaving too little steel, running off its edge or
// touching another edge or a hole, and where the row lies on its edge.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "plinwark_solid/error.hpp"
#include "plinwark_solid/grind_curve.hpp"
#include "plinwark_solid/recipes.hpp"

namespace plinwark_solid::jimping_check {

// The placement of a row's edge.
struct Layout {
    // The blade outline, counter-clockwise.
    std::vector<grind_curve::Seg> outline;
    // The jimping edge in that list.
    std::size_t index = 0;
    // The edge's first point in the stored order of the outer loop.
    Point origin;
    // Along the edge in the stored order.
    Point direction;
    // Perpendicular to the edge, into the blade.
    Point normal;
    double length = 0.0;

    // The plan corners of notch i: two on the edge, then two inside.
    std::array<Point, 4> corners(std::uint32_t i, const JimpingRow& row) const;
};

Check validate_recipe(const JimpingRecipe& recipe);
// The row against the recipe's stock outline with the given thickness and
// minimum wall.
Check check(const JimpingRecipe& recipe, const JimpingRow& row, double thickness, double min_wall);
SolidResult<Layout> layout(const JimpingRecipe& recipe, std::uint64_t edge);
// Three decimals, trailing zeros and point removed.
std::string mm(double v);

}  // namespace plinwark_solid::jimping_check
