#pragma once
// The Block Editor's document operations: the checks that decide whether a
// block may be edited, moving a store by a transform, and whether a drawing
// can be stored as a complete native project. Opening, saving and closing an
// editor are DocState members (doc_state.hpp), composing is BlockEdit's.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_geom/mat.hpp"

namespace plinwark_engine::record_access {
class RecordAccess;
}

namespace plinwark_engine::blockedit {

// The name under which the whole drawing is edited.
inline constexpr std::string_view CURRENT_DRAWING = "<Current Drawing>";
// The label of the outer document's undo step made by a save.
inline constexpr std::string_view UNDO_LABEL = "Block Editor";

// Why the block cannot be edited (missing, an external reference, or
// anonymous), or none.
[[nodiscard]] std::optional<std::string> refusal(const plinwark_doc::Drawing& drawing, std::string_view name);

// A new store holding every entity of `store` transformed, in order, with
// unchanged handles.
[[nodiscard]] plinwark_doc::store::EntityStore moved(const plinwark_doc::store::EntityStore& store,
                                                     const plinwark_geom::Mat3& m);

// Succeeds when the drawing can be stored as a complete native project: at
// once when it holds nothing that only the project holds, else when it
// passes the project's limits.
[[nodiscard]] std::expected<void, EngineError> check_native_candidate(const record_access::RecordAccess& records,
                                                                      const plinwark_doc::Drawing& drawing);

// Whether the block carries dynamic-block data kept from the file it was
// read from.
[[nodiscard]] bool has_dynamic_data(const plinwark_doc::Drawing& drawing, std::string_view block);

}  // namespace plinwark_engine::blockedit
