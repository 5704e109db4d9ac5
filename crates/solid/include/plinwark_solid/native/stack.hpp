#pragma once
// The builder's verdict on an operations stack's edge-break card.

#include <optional>
#include <string>

#include "plinwark_solid/stack.hpp"

namespace plinwark_solid::native::stack {

// Plans the edge break of the first switched-on Edge break card on the
// stack's outline, with the plate thickness and, from the first switched-on
// Holes card, its holes and minimum wall when `holes_valid`; none when the
// plan succeeds or there is nothing to plan, otherwise the planning
// failure's sentence.
std::optional<std::string> edge_break_refusal(const StackRecipe& stack, bool holes_valid);

}  // namespace plinwark_solid::native::stack
