#pragma once
// Whether a grind fits its blade, decided before any solid is built: the
// recipe's numbers, the side rules of the grind kind, the selected outline
// edges, the edge thickness and bevel angle the drive implies, the tallest
// grind the blade allows, the clearance to round holes and the steel a
// swedge leaves on the ground blade. Every refusal is one sentence.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plinwark_solid/error.hpp"
#include "plinwark_solid/recipes.hpp"

namespace plinwark_solid::grind_check {

struct GrindFit {
    double edge_mm = 0.0;
    // Bevel angle per side, degrees.
    double angle_deg = 0.0;
    // The tallest grind the outline allows, at most 1,000,000.
    double max_height_mm = 0.0;
};

struct GrindOutline {
    std::vector<Point> points;
    bool counter_clockwise = false;
};

// One ground edge oriented counter-clockwise about the blade.
struct RunEdge {
    Point start;
    Point direction;
    // Inward unit normal.
    Point normal;
    double length = 0.0;
};

struct GrindRun {
    std::vector<RunEdge> edges;
    std::size_t start_vertex = 0;
    std::size_t end_vertex = 0;
};

struct SwedgeWall {
    Point point;
    // Steel left between the swedged faces; may be negative.
    double wall_mm = 0.0;
    // Thickness of the ground blade there.
    double ground_mm = 0.0;
};

SolidResult<GrindFit> check(const Profile& outline, const GrindSpec& spec, double thickness, double min_edge,
                            double min_wall);
Check validate_recipe(const GrindRecipe& recipe);
SolidResult<double> max_height(const Profile& profile, std::uint64_t first_segment, std::uint64_t segment_count);
SolidResult<GrindOutline> outline(const Profile& profile);
SolidResult<GrindRun> run(const GrindOutline& outline, std::uint64_t first_segment, std::uint64_t segment_count);
// The run's vertices ordered counter-clockwise about the blade.
std::vector<Point> chain(const GrindOutline& outline, std::uint64_t first_segment, std::uint64_t segment_count);
// The thinnest steel the swedge leaves on the ground blade; none when it
// removes nothing.
SolidResult<std::optional<SwedgeWall>> swedge_wall(const Profile& profile, const GrindSpec& spec, const Swedge& swedge,
                                                   double stock_z, double thickness, double edge_thickness);
// Three decimals trimmed; below 0.0005 in magnitude "0".
std::string mm(double v);

}  // namespace plinwark_solid::grind_check
