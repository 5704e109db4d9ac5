#pragma once
// Resolving deferred tangent and perpendicular picks: once the other end of
// a line is known (a plain point or a second deferred pick), the two ends
// of the line that is tangent or perpendicular where it was asked.

#include <optional>
#include <utility>
#include <vector>

#include "plinwark_engine/prompt.hpp"
#include "plinwark_engine/snap_pick.hpp"

namespace plinwark_engine::snap {

// Candidate (first, second) pairs for two deferred picks (possibly none);
// none when this order of the two kinds is not one handled here (the
// caller then tries them the other way round).
[[nodiscard]] std::optional<std::vector<std::pair<Vec2, Vec2>>> deferred_pairs(const DeferredSnap& a,
                                                                               const DeferredSnap& b);

// The start and end of the line between a deferred pick and the other end
// (a plain point or a second deferred pick); none when no such line exists.
// Of several solutions the one nearest the picks' hints wins.
[[nodiscard]] std::optional<std::pair<Vec2, Vec2>> resolve_deferred(const DeferredSnap& first, const Input& second);

}  // namespace plinwark_engine::snap
