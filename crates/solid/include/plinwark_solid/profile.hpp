#pragma once
// Profiles: the planar outlines recipes are built from. A profile is an
// outer loop and any number of hole loops; a loop is a polygon with optional
// bulges, a circle, a closed chain of cubic Bezier curves or a closed chain
// of mixed spans. The records hold any numbers; the rules below admit them.

#include <cstddef>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "plinwark_solid/error.hpp"
#include "plinwark_solid/profile_span.hpp"

namespace plinwark_solid {

// One cubic Bezier segment.
struct CubicSpan {
    Point start;
    Point control1;
    Point control2;
    Point end;
    friend bool operator==(const CubicSpan&, const CubicSpan&) = default;
};

namespace loop {

// Edge i runs from point i to point (i + 1) mod n; the closing edge is
// implicit. `bulges` is empty (all straight) or holds one bulge per edge.
struct Polygon {
    std::vector<Point> points;
    std::vector<double> bulges;
    friend bool operator==(const Polygon&, const Polygon&) = default;
};

struct Circle {
    Point center;
    double radius = 0.0;
    friend bool operator==(const Circle&, const Circle&) = default;
};

// Each curve ends where the next begins; the last closes onto the first.
struct CubicChain {
    std::vector<CubicSpan> curves;
    friend bool operator==(const CubicChain&, const CubicChain&) = default;
};

struct SpanChain {
    std::vector<ProfileSpan> spans;
    friend bool operator==(const SpanChain&, const SpanChain&) = default;
};

}  // namespace loop

// Variant order: Polygon 0, Circle 1, CubicChain 2, SpanChain 3.
using ProfileLoop = std::variant<loop::Polygon, loop::Circle, loop::CubicChain, loop::SpanChain>;

struct Profile {
    ProfileLoop outer;
    std::vector<ProfileLoop> holes;
    friend bool operator==(const Profile&, const Profile&) = default;
};

// Edge weight of a loop for the edge limits: points of a polygon, 4 for a
// circle, curves of a cubic chain, spans of a span chain.
std::size_t edge_weight(const ProfileLoop& loop);

inline constexpr std::size_t PROFILE_EDGE_LIMIT = 512;
inline constexpr std::size_t PROFILE_HOLE_LIMIT = 128;

// A whole profile: at most 128 holes, every loop by the loop rules, and an
// edge total of at most 512.
Check validate_profile_feature(const Profile& profile);
// Loops admitted together with an edge total of at most 512 and no hole
// count.
Check validate_profile_loops(std::span<const ProfileLoop* const> loops);
Check validate_profile_loops_with_limit(std::span<const ProfileLoop* const> loops, std::size_t edge_limit);
// The loop rules of one loop.
Check validate_profile_loop(const ProfileLoop& loop);

// A cubic chain of at least 3 curves that are all straight and do not make
// the polygon cross itself, as the equivalent polygon without bulges; none
// for anything else.
std::optional<ProfileLoop> straight_chain_as_polygon(const ProfileLoop& loop);

}  // namespace plinwark_solid
