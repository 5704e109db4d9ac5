#pragma once
// The preview the stretch command shows while the user drags: copies of the
// selected entities' kind records, moved whole or stretched. The drawing is
// not changed.

#include <functional>
#include <set>
#include <span>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_geom/bounds.hpp"

namespace plinwark_doc {

// The stretch routine of the stretch command: moves the parts of a kind
// record that lie inside the crossing window by the displacement.
using StretchRoutine = std::function<void(entity::EntityKind& kind, const plinwark_geom::Bounds2& window,
                                          plinwark_geom::Vec2 displacement)>;

// At most this many selected entities are previewed.
inline constexpr std::size_t STRETCH_PREVIEW_MAX = 500;

// For the first 500 selected handles, in selection order, each looked up in
// model space and then in the layouts' spaces (a handle found nowhere is
// skipped): a copy of the kind record, translated by current - base when the
// handle is in `whole`, otherwise stretched by `stretch` with the window and
// the same displacement.
[[nodiscard]] std::vector<entity::EntityKind> stretch_preview(const Drawing& d, std::span<const Handle> selected,
                                                              const std::set<Handle>& whole,
                                                              const plinwark_geom::Bounds2& window,
                                                              plinwark_geom::Vec2 base, plinwark_geom::Vec2 current,
                                                              const StretchRoutine& stretch);

}  // namespace plinwark_doc
