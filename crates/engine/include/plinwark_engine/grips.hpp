#pragma once
// Grip editing: the actions an entity offers at one of its grips, applying
// such an action, stretching an entity by dragging a grip, and the transform
// of the whole-entity grip modes (move, rotate, scale, mirror).
//
// A grip is an index into the entity kind's grip list (entity/grips.hpp);
// its meaning per kind is given at stretch_grip. Every function works on a
// copy of the record and answers the edited copy, or none when the edit does
// not apply or would leave a degenerate entity; the caller stores it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_geom/mat.hpp"
#include "plinwark_geom/vec.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::grips {

using plinwark_doc::entity::EntityKind;
using plinwark_doc::entity::LwPolyline;
using plinwark_geom::Mat3;
using plinwark_geom::Vec2;

// The named edits at a grip; JSON form the camel-case name.
enum class GripAction : std::uint8_t { AddVertex, RemoveVertex, ToArc, ToLine, Lengthen, Radius };

constexpr auto describe_enum(plinwark_support::json::Tag<GripAction>) {
    return plinwark_support::json::enum_names<GripAction>("GripAction", "addVertex", "removeVertex", "toArc", "toLine",
                                                          "lengthen", "radius");
}

// The mode of the hot-grip machine.
enum class GripMode : std::uint8_t { Stretch = 0, Move = 1, Rotate = 2, Scale = 3, Mirror = 4 };

// What a grip number of a lightweight polyline stands for: vertex grips and
// the grips of non-degenerate segments alternate, vertex 0 first, and the
// vertices left over after the last segment grip follow one after another.
struct PolyGrip {
    enum class Kind : std::uint8_t { Vertex, Segment };
    Kind kind = Kind::Vertex;
    std::size_t index = 0;

    friend bool operator==(const PolyGrip&, const PolyGrip&) = default;
};
[[nodiscard]] std::optional<PolyGrip> poly_grip(const LwPolyline& pl, std::size_t grip);

// The actions offered at a grip, in the order of GripAction.
[[nodiscard]] std::vector<GripAction> grip_actions(const EntityKind& kind, std::size_t grip);

// Applies an action at a grip: `pick` is the picked point, `value` a typed
// value used when `typed` is set.
[[nodiscard]] std::optional<EntityKind> grip_action(const EntityKind& kind, std::size_t grip, GripAction action,
                                                    std::optional<Vec2> pick, bool typed, double value);

// The entity with grip `grip` dragged to `p`.
[[nodiscard]] std::optional<EntityKind> stretch_grip(const EntityKind& kind, std::size_t grip, Vec2 p);

// The transform of a whole-entity mode from the base point to the target;
// none for Stretch and for degenerate targets.
[[nodiscard]] std::optional<Mat3> mode_matrix(GripMode mode, Vec2 base, Vec2 target);

// A copy moved by the displacement.
[[nodiscard]] EntityKind translated(const EntityKind& kind, Vec2 d);

// Turns an elliptical arc's parameters by -pi/2 (after its axes swapped); a
// full ellipse keeps them.
void shift_params(plinwark_doc::entity::Ellipse& ellipse);

}  // namespace plinwark_engine::grips
