#pragma once
// Enumerating the entities of a drawing space near a rectangle: through
// the space's spatial index when the caller has one, else by scanning the
// space in draw order. Object snap, tracking, area selection and picking
// all go through here.

#include <optional>
#include <vector>

#include "plinwark_engine/spatial.hpp"

namespace plinwark_engine::select {

using plinwark_doc::Drawing;
using plinwark_doc::Entity;
using plinwark_doc::Space;
using plinwark_geom::Bounds2;

// One candidate: the entity (kept alive by the index or the drawing the
// caller holds) and, when it came from the index, its rectangle there
// (possibly the empty rectangle). Scanned entities carry no bounds.
struct Candidate {
    const Entity* entity = nullptr;
    std::optional<Bounds2> bounds;
};

// The entities whose rectangle meets `rect` (with the index), or every
// entity of the space (without one, or when the index cannot answer the
// rectangle), in draw order or, with `reverse`, from the one drawn last.
// Rays and construction lines come along when `include_unbounded` is set.
// None when the space names a layout that does not exist.
[[nodiscard]] std::optional<std::vector<Candidate>> candidates(const Drawing& drawing, const Space& space,
                                                               const spatial::IndexRef& index, const Bounds2& rect,
                                                               bool include_unbounded, bool reverse);

}  // namespace plinwark_engine::select
