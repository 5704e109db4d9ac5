#pragma once
// The finite-value gate: finds a new or changed entity that carries an
// infinite or undefined number, so that the session can refuse the edit
// before such a value reaches the canvas, saved files or the undo history.
//
// The gate costs in proportion to what the edit changed: stores whose chunk
// lists are the same shared chunks are skipped whole, shared chunks are
// skipped, entities that are the same shared entity under the same handle
// are skipped, and so are blocks that are the same shared block.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_support/json/finite.hpp"

namespace plinwark_engine::finite {

using plinwark_doc::Drawing;
using plinwark_doc::Entity;
using plinwark_doc::Handle;
using plinwark_doc::store::EntityStore;

// The serializer that checks every number a record holds: fails at the
// first that is infinite or not a number, or beyond a magnitude limit when
// one is given (see plinwark_support/json/finite.hpp).
using Check = plinwark_support::json::FiniteCheck;

// Whether the entity's common properties and kind record hold only finite
// numbers.
[[nodiscard]] bool record_is_finite(const Entity& e);

// The first entity of `after_store` that the edit created or changed and
// that holds a non-finite number, in its record or in the bounds it is
// shown with in `after`. `before_store` is the same space of the drawing
// before the edit, or null when the space is new.
[[nodiscard]] std::optional<Handle> changed_non_finite(const Drawing& after, const EntityStore* before_store,
                                                       const EntityStore& after_store);

// The first new or changed entity of `after` with a non-finite value: model
// space, then each layout's paper space in layout order (matched to the
// layout of the same name, ASCII case ignored, before the edit), then each
// block in name order.
[[nodiscard]] std::optional<Handle> first_non_finite(const Drawing& before, const Drawing& after);

// The project writer's number check of a whole drawing: the first number
// that is not finite refuses with "non-finite number", the first whose
// magnitude exceeds 1e12 with "native project numeric magnitude exceeds 1e12
// drawing units". The header is held to its own rule first: its extents
// (EXTMIN, EXTMAX, PEXTMIN, PEXTMAX) may be of any finite size, and a
// failing header value is the one reported. Nothing when every number
// passes.
[[nodiscard]] std::optional<std::string> check(const Drawing& drawing);

inline constexpr double MAX_PROJECT_MAGNITUDE = 1e12;
inline constexpr std::string_view TOO_LARGE = Check::TOO_LARGE;

}  // namespace plinwark_engine::finite
