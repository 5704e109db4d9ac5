#pragma once
// Layer-stack drawing order: instead of the store's draw order, a space can
// be drawn layer by layer, the layers in their table order, so that
// reordering the layer table reorders what covers what. The header variable
// TARKO_LAYER_STACK_V1 holding the integer 1 turns it on. The stored order
// of the entities is never changed here.

#include <vector>

#include "plinwark_doc/drawing.hpp"

namespace plinwark_doc::layer_stack {

// True exactly when the header holds TARKO_LAYER_STACK_V1 as the integer 1
// (not the real 1.0, not the text 1).
[[nodiscard]] bool active(const Drawing& d);

// The store's entities in the order to draw them, first drawn first (the
// last lies in front). Without the layer stack this is the store's draw
// order. With it: first the entities whose layer is missing from the table,
// then those of the last layer of the table, and so on up to those of the
// first layer, which lie on top. Layer names match ignoring ASCII case; when
// two table entries match, the later one's place counts. Entities of one
// layer keep their store order.
[[nodiscard]] std::vector<Shared<Entity>> entities(const Drawing& d, const store::EntityStore& store);

}  // namespace plinwark_doc::layer_stack
