#pragma once
// Small exact shells for the tessellation tests: a box, a cylinder, a
// sphere and a torus from the kernel's builders, and a revolved body of
// many faces.

#include <cmath>
#include <numbers>

#include "brevane_modeling/builder.hpp"
#include "brevane_modeling/sweep.hpp"

namespace meshing_test {

namespace sw = brevane_modeling::sweep;
using brevane_core::vec3;
using brevane_modeling::builder::RevolveAngle;

inline sw::Wire polygon_wire(const std::vector<brevane_core::Point3>& points) {
    std::vector<sw::Vertex> vs;
    for (const auto& p : points) vs.emplace_back(p);
    sw::Wire w;
    for (std::size_t i = 0; i < vs.size(); ++i)
        w.push_back(*brevane_modeling::builder::line(vs[i], vs[(i + 1) % vs.size()]));
    return w;
}

inline sw::Shell box(double a, double b, double c) {
    auto face = brevane_modeling::builder::try_attach_plane(
        {polygon_wire({vec3(0, 0, 0), vec3(a, 0, 0), vec3(a, b, 0), vec3(0, b, 0)})});
    return sw::extrude(*face, vec3(0, 0, c)).boundaries.at(0);
}

inline sw::Shell cylinder(double r, double h) {
    auto circle = brevane_modeling::primitive::circle(vec3(r, 0, 0), vec3(0, 0, 0), vec3(0, 0, 1), 4);
    auto face = brevane_modeling::builder::try_attach_plane({*circle});
    return sw::extrude(*face, vec3(0, 0, h)).boundaries.at(0);
}

// A semicircle from the north pole to the south pole revolved about z:
// running down the profile turns the faces outwards.
inline sw::Shell sphere(double r, std::size_t division) {
    const sw::Vertex north(vec3(0, 0, r)), south(vec3(0, 0, -r));
    const sw::Wire meridian{*brevane_modeling::builder::try_circle_arc(north, south, vec3(r, 0, 0))};
    return *brevane_modeling::builder::revolve_wire(meridian, vec3(0, 0, 0), vec3(0, 0, 1), RevolveAngle::full_turn(),
                                                    division);
}

// The circle of radius r about (big, 0, 0) in the xz plane, revolved about z.
inline sw::Shell torus(double big, double r, std::size_t division) {
    auto circle = brevane_modeling::primitive::circle(vec3(big + r, 0, 0), vec3(big, 0, 0), vec3(0, 1, 0), 4);
    return *brevane_modeling::builder::revolve(*circle, vec3(0, 0, 0), vec3(0, 0, 1), RevolveAngle::full_turn(),
                                               division);
}

// A vase-like profile of `edges` lines from the north pole down to the
// south pole revolved in `division` steps: edges × division faces.
inline sw::Shell revolved_body(std::size_t edges, std::size_t division) {
    std::vector<sw::Vertex> vs{sw::Vertex(vec3(0, 0, 40))};
    for (std::size_t k = 1; k < edges; ++k) {
        const double t = 1.0 - static_cast<double>(k) / static_cast<double>(edges);
        vs.emplace_back(vec3(10.0 + 3.0 * std::sin(t * 3.0 * std::numbers::pi), 0, 40.0 * t));
    }
    vs.emplace_back(vec3(0, 0, 0));
    sw::Wire profile;
    for (std::size_t k = 0; k + 1 < vs.size(); ++k)
        profile.push_back(*brevane_modeling::builder::line(vs[k], vs[k + 1]));
    return *brevane_modeling::builder::revolve_wire(profile, vec3(0, 0, 0), vec3(0, 0, 1), RevolveAngle::full_turn(),
                                                    division);
}

}  // namespace meshing_test
