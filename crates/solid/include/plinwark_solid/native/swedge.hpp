#pragma once
// Resizing a retained swedge: which endpoint moves.

#include "plinwark_solid/model.hpp"

namespace plinwark_solid::native::swedge {

// The swedge cut of a body's swedge recipe resized to `length_mm`: the
// endpoint that fixed_anchor holds stays and the other moves along the
// start-to-end direction. The same length gives the cut unchanged. Cutting
// the resized swedge from the retained stock is the builder's.
SolidResult<Swedge> resized_cut(const Body& body, double length_mm);

}  // namespace plinwark_solid::native::swedge
