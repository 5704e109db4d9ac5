#pragma once
// Checks of knife holes: each hole on its own (sizes, depths, counterbore and
// countersink proportions, identities), then its place on the part (inside
// the outline, wall to the outline, to the sketch's own holes and to the
// other knife holes). Every refusal is one sentence; nothing is changed.

#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "plinwark_solid/error.hpp"
#include "plinwark_solid/profile.hpp"
#include "plinwark_solid/recipes.hpp"

namespace plinwark_solid::hole_check {

// A boundary to test points against.
struct Shape {
    struct Circle {
        Point center;
        double radius = 0.0;
    };
    struct Outline {
        // The exact boundary pieces.
        std::vector<ProfileSpan> spans;
        // A closed polyline within 0.005 mm of the spans.
        std::vector<Point> polyline;
    };
    std::variant<Circle, Outline> v;
};

// The recipe as a whole (version, edge break, stock), then check() with the
// wall min_wall_mm plus the edge break's distance.
Check validate_recipe(const KnifeHolesRecipe& recipe);
// Holes in a part of thickness `thickness` whose outline and cut-outs are
// those of `stock`, each keeping `wall` of material.
Check check(const Profile& stock, std::span<const KnifeHole> holes, double thickness, double wall);
Shape shape(const ProfileLoop& loop);
// Whether the point lies inside, and its distance to the boundary.
std::pair<bool, double> locate(const Shape& shape, Point p);
// Two decimals, trailing zeros and point removed.
std::string mm(double length);

}  // namespace plinwark_solid::hole_check
