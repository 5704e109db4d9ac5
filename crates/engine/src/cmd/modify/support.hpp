#pragma once
// Lookups and edits the modify operations share: the space that receives
// edits, entity lookup across spaces, the layer lock test, in-place edits
// of a kind record, new pieces with copied properties, and the JSON form of
// handle lists.

#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine {
class Session;
}

namespace plinwark_engine::cmd::modify {

// The space that receives edits: model space, or the current layout's
// paper space.
[[nodiscard]] plinwark_doc::Space edit_space(const Session& session);

// The entity in model space, then in each layout's paper space; nullptr
// when no space holds it.
[[nodiscard]] const plinwark_doc::Entity* find_entity(const plinwark_doc::Drawing& d, plinwark_doc::Handle h);

// Whether the entity's layer exists (ASCII case ignored) and is locked.
[[nodiscard]] bool layer_locked(const plinwark_doc::Drawing& d, const plinwark_doc::Entity& e);

// Replaces the kind record of the entity in the store that holds it,
// keeping its handle and common properties; the document's not-found error
// when no space holds it.
std::expected<void, plinwark_doc::DocError> replace_kind(plinwark_doc::Drawing& d, plinwark_doc::Handle h,
                                                         plinwark_doc::entity::EntityKind kind);

// A new entity with the next handle of the seed appended to the space.
std::expected<plinwark_doc::Handle, EngineError> add_piece(plinwark_doc::Drawing& d, const plinwark_doc::Space& space,
                                                           plinwark_doc::Common common,
                                                           plinwark_doc::entity::EntityKind kind);

// The refusal for an edit whose receiving space no longer exists; checked
// before anything is removed so that no object is lost with its pieces.
[[nodiscard]] std::expected<void, EngineError> require_space(const plinwark_doc::Drawing& d,
                                                             const plinwark_doc::Space& space);

// ["1A", "1B", ...]
[[nodiscard]] plinwark_support::json::Value hex_list(std::span<const plinwark_doc::Handle> handles);
// {"key": [hex, ...]}
[[nodiscard]] plinwark_support::json::Value reply_handles(std::string_view key,
                                                          std::span<const plinwark_doc::Handle> handles);

// A line record with z = 0 at both ends.
[[nodiscard]] plinwark_doc::entity::EntityKind flat_line(plinwark_geom::Vec2 a, plinwark_geom::Vec2 b);
// An arc record (counter-clockwise from start to end) with z = 0.
[[nodiscard]] plinwark_doc::entity::EntityKind flat_arc(plinwark_geom::Vec2 c, double r, double start, double end);
// An open lightweight polyline with constant width 0, elevation 0 and
// linetype generation off.
[[nodiscard]] plinwark_doc::entity::EntityKind plain_pline(std::vector<plinwark_geom::PolyVertex> vertices,
                                                           bool closed);

// The segments of a lightweight polyline record.
[[nodiscard]] std::vector<plinwark_geom::Segment> pline_segments(const plinwark_doc::entity::LwPolyline& p);

// Angle normalisation: into [0, 2*pi); a non-finite angle and a result that
// rounds to 2*pi give 0.
[[nodiscard]] double norm(double angle);
// norm(end - start), 2*pi when that is at most 1e-9.
[[nodiscard]] double sweep_of(double start, double end);

}  // namespace plinwark_engine::cmd::modify
