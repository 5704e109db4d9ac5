#pragma once
// The engine clipboard: copies of entities, a small drawing carrying every
// definition they use (layers, linetypes, styles, blocks), a base point and
// the drawing they came from. Pasting merges those definitions into the
// target with fixed clash and renaming rules, so a paste is self-contained
// in any drawing, the one it was copied from included.
//
// The clipboard itself lives in the Session (clip, clip_entities,
// clip_base); this header declares its value type and the operations.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_geom/mat.hpp"
#include "plinwark_geom/vec.hpp"
#include "plinwark_support/shared.hpp"

namespace plinwark_engine {
class Session;
}

namespace plinwark_engine::cmd::clipboard {

// The content's origin and definitions, present once anything was copied.
struct Clip {
    // The uid of the document copied from; none for content read from
    // system text.
    std::optional<std::uint64_t> source;
    // The definitions drawing; read by pastes, never changed after set.
    plinwark_support::Shared<plinwark_doc::Drawing> defs;
    // 1 for the first content of the session, one more on every set.
    std::uint64_t serial = 0;
};

// At most this many block entities are examined when collecting the
// definitions a copy uses.
inline constexpr std::uint64_t MAX_NOTED_BLOCK_ENTITIES = 5'000'000;
// At most this many names are tried when renaming a block or naming a
// pasted block.
inline constexpr std::uint32_t MAX_NAME_CANDIDATES = 1'000'000;
// System text is rendered and read for at most this many entities.
inline constexpr std::size_t MAX_SYSTEM_ENTITIES = 50'000;
// System text longer than this is ignored.
inline constexpr std::size_t MAX_SYSTEM_TEXT = 268'435'456;

// Old block name (definitions drawing) to the name in the target.
using RenameMap = std::map<std::string, std::string>;

// The names a set of entities uses, upper-cased by ASCII rules.
struct Used {
    std::unordered_set<std::string> layers;
    std::unordered_set<std::string> linetypes;
    std::unordered_set<std::string> text_styles;
    std::unordered_set<std::string> dim_styles;
    std::unordered_set<std::string> mleader_styles;
    std::unordered_set<std::string> table_styles;
    std::unordered_set<std::string> blocks;

    // Records the names the entity uses; answers the block names it
    // references, in their own case.
    std::vector<std::string> note(const plinwark_doc::Entity& e);
};

// The definitions drawing for the entities of the source.
[[nodiscard]] plinwark_doc::Drawing defs_for(const plinwark_doc::Drawing& source,
                                             std::span<const plinwark_doc::Entity> entities);
// Merges the definitions into the target: missing table records are
// appended, named blocks the target lacks are added, anonymous ones are
// renamed on a clash. Refuses (naming `command`) before changing anything
// when an anonymous block finds no free name.
std::expected<RenameMap, EngineError> merge(plinwark_doc::Drawing& target, const plinwark_doc::Drawing& defs,
                                            std::string_view command);
// A copy of the entity for the target: a fresh handle from its seed, block
// names of references and dimensions mapped, dimension associations
// dropped. Not yet added to any space.
[[nodiscard]] plinwark_doc::Entity adopt(plinwark_doc::Drawing& target, const plinwark_doc::Entity& e,
                                         const RenameMap& renames);

// Fills the clipboard from the active drawing.
std::expected<void, EngineError> copy(Session& session, std::vector<plinwark_doc::Entity> entities,
                                      plinwark_geom::Vec2 base);
// Replaces the whole clipboard.
void set(Session& session, std::vector<plinwark_doc::Entity> entities, plinwark_doc::Drawing defs,
         std::optional<std::uint64_t> source, plinwark_geom::Vec2 base);
// Pastes every clipboard entity transformed into the current space and
// selects them; `command` names the refusals.
std::expected<std::vector<plinwark_doc::Handle>, EngineError> paste(Session& session, const plinwark_geom::Mat3& m,
                                                                    std::string_view command = "pasteclip");
// Pastes the clipboard as a new block "A$C…" and inserts one reference at
// (x, y).
std::expected<plinwark_doc::Handle, EngineError> paste_block(Session& session, double x, double y);

// The clipboard as DXF text for the operating system's clipboard; nothing
// while the host's file hooks are not installed.
[[nodiscard]] std::optional<std::string> system_text(Session& session);
// Loads DXF text from the operating system's clipboard; false (clipboard
// unchanged) for text that is not a DXF drawing within the limits, and while
// the host's file hooks are not installed.
bool load_system_text(Session& session, std::string_view text);

// Availability: "no drawing open", "the clipboard is empty".
[[nodiscard]] std::optional<std::string> has_clip(const Session& session);
// As has_clip, and refused in the drawing the content came from.
[[nodiscard]] std::optional<std::string> can_paste_orig(const Session& session);

}  // namespace plinwark_engine::cmd::clipboard
