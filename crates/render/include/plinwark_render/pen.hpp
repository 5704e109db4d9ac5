#pragma once
// Plot pens: after a styled build, wide polylines whose pen sets an end or
// join style become filled outlines with those caps and joins, and fills
// whose pen sets a pattern become the pattern's triangles.

#include <cstdint>
#include <optional>
#include <vector>

#include "plinwark_render/display_list.hpp"

namespace plinwark_render::pen {

// Pattern cells one pass may test in all.
inline constexpr std::uint64_t MAX_PATTERN_CELLS = 2'000'000;

// Applies the list's pen codes (taken out of it) at the given paper
// millimetres per drawing unit.
void apply(DisplayList& list, double mm_per_unit);

// The outline of a path at half-width hw with the given end and join
// ordinals, as counter-clockwise triangles.
[[nodiscard]] std::vector<Vec2> stroke(const std::vector<Vec2>& points, std::uint8_t end, std::uint8_t join, double hw);

// Appends the cap of an open end at p whose outward unit direction is d.
void cap(std::vector<Vec2>& out, std::uint8_t end, Vec2 p, Vec2 d, double hw);

// Appends a fan round c of radius r from the direction of `from` to that of
// `to`, the short way, at most 15 degrees a step.
void round_fan(std::vector<Vec2>& out, Vec2 c, double r, Vec2 from, Vec2 to);

// The triangles of a fill pattern over the triangles, at pattern unit
// `unit`; none (the fill kept) when the cells would pass `budget`, which is
// decreased by the cells tested.
[[nodiscard]] std::optional<std::vector<Vec2>> pattern(const std::vector<Vec2>& tris, std::uint8_t fill,
                                                       std::uint64_t& budget, double unit);

}  // namespace plinwark_render::pen
