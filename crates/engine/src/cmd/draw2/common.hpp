#pragma once
// Pieces the further drawing commands share inside the module: number
// texts for prompt defaults, the angle of a vector, header variables read
// as numbers, and editing a new entity in place.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_engine {
class Session;
}

namespace plinwark_engine::cmd::draw2 {

using plinwark_geom::Vec2;

inline constexpr double DEG = 0.017453292519943295;

// A number with four decimals, as number prompts show their defaults.
[[nodiscard]] std::string four(double v);

// The angle of a vector in [0, 2*pi); 0 when not finite.
[[nodiscard]] double angle_of(Vec2 v);

// The active drawing's header variable as a finite real (an integer
// converted, a text trimmed and read); none when missing, unreadable, not
// finite or without a drawing.
[[nodiscard]] std::optional<double> header_real(const Session& session, std::string_view name);

// Runs the edit on the entity of the active drawing (whichever space holds
// it), after the capture-delivery gate; NoDocument without a drawing and
// "no such object" when no space holds it.
std::expected<void, EngineError> edit_entity(Session& session, plinwark_doc::Handle handle,
                                             const std::function<void(plinwark_doc::Entity&)>& edit);

// Stores a real in the active drawing's header, after the capture-delivery
// gate.
std::expected<void, EngineError> set_header_real(Session& session, std::string_view name, double value);

}  // namespace plinwark_engine::cmd::draw2
