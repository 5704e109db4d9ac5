#pragma once
// Adding block references from other commands.

#include <expected>
#include <string_view>

#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_engine {
class Session;
}

namespace plinwark_engine::cmd::blocks {

// Adds a reference to the named block (ASCII case ignored) at the point,
// with the scales and rotation (radians), to the current space of the
// active drawing, with the current properties. NoDocument without a
// drawing; "Block \"name\" not found." for a missing block. A block with
// attribute definitions is refused until references carry their values.
std::expected<plinwark_doc::Handle, EngineError> insert_with(Session& session, std::string_view name,
                                                             plinwark_geom::Vec2 at, double x_scale, double y_scale,
                                                             double rotation);

}  // namespace plinwark_engine::cmd::blocks
