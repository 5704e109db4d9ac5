#pragma once
// Knife-holes recipes as the builder sees them.

#include "plinwark_solid/recipes.hpp"
#include "plinwark_solid/stack.hpp"

namespace plinwark_solid::native::holes {

// The operations stack equivalent to a version 2 knife-holes recipe: the
// same stock outline and base Z with three switched-on cards, Thickness,
// Holes and Edge break (cut-outs included), under fixed card identities.
StackRecipe legacy_stack(const KnifeHolesRecipe& recipe);

}  // namespace plinwark_solid::native::holes
