#pragma once
// Grip dimensions: the lengths and angles shown at a dragged grip, measured
// from reference points of the edited entity, and the point that typed
// values for up to two of them give the grip.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/settings.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_engine {
class Session;
}

namespace plinwark_engine::grip_dims {

using plinwark_geom::Vec2;

// The kinds of grip dimension; a kind's bit in `dyndigrip` is 1 << kind.
inline constexpr std::uint8_t RESULTING_LENGTH = 0;
inline constexpr std::uint8_t LENGTH_CHANGE = 1;
inline constexpr std::uint8_t ABSOLUTE_ANGLE = 2;
inline constexpr std::uint8_t ANGLE_CHANGE = 3;
inline constexpr std::uint8_t RADIUS = 4;

struct GripDim {
    // The point the dimension is measured from.
    Vec2 reference;
    // A distance for the length kinds, an angle in [0, 2*pi) for the angles.
    double value = 0.0;
    std::uint8_t kind = RESULTING_LENGTH;

    friend bool operator==(const GripDim&, const GripDim&) = default;
};

// A typed value for the dimension at that index.
using Typed = std::pair<std::size_t, double>;

// The dimensions of grip `grip` of an entity before the settings filter them.
[[nodiscard]] std::vector<GripDim> of_grip(const plinwark_doc::entity::EntityKind& kind, std::size_t grip);

// Keeps those the dynamic-input settings show: the first (dyndivis 0), the
// first two (1), or those whose kind bit is in dyndigrip.
[[nodiscard]] std::vector<GripDim> filtered(std::vector<GripDim> dims, const Settings& settings);

// The dimensions of the hot grip of the current prompt; empty with dynamic
// input off, without a hot grip, or when its entity or grip is gone.
[[nodiscard]] std::vector<GripDim> grip_dims(Session& session);

// The grip's point from the typed values (at most the first two usable
// ones) and the cursor; the cursor itself when no typed value applies.
[[nodiscard]] Vec2 resolve(std::span<const GripDim> dims, std::span<const Typed> typed, Vec2 cursor);

}  // namespace plinwark_engine::grip_dims
