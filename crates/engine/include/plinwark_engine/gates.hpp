#pragma once
// What the session's saveability gates ask of a drawing beyond its entity
// numbers: the records the native project keeps that need the full
// persistence check, the project envelope check, and the admission checks
// that protect the physical data a project keeps verbatim (the original
// STL bytes of imported meshes and the embedded photos of photo
// references).
//
// The session gates themselves are Session::refuse_non_finite and
// Session::refuse_unpersistable_mixed (gates.cpp).

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/error.hpp"

namespace plinwark_engine::record_access {
class RecordAccess;
}

namespace plinwark_engine::gates {

using plinwark_doc::Drawing;
using plinwark_doc::Entity;

// The preserved dictionary entry of the exact-cut profile history.
inline constexpr std::string_view EXACT_CUT_ENTRY = "TARKO_EXACT_CUT_PROFILES_V1";
// A photo entity: an image with this source path, or an entity whose
// extended data has an application group of this name.
inline constexpr std::string_view PHOTO_PATH = "brenk-photo://embedded";
inline constexpr std::string_view PHOTO_APP = "TARKO_BRENK_PHOTO_V1";

// Kept original STL bytes are at most 8 MiB.
inline constexpr std::size_t MAX_ORIGINAL_STL_BYTES = 8 * 1024 * 1024;
// The shape check's work allowance for a whole project.
inline constexpr std::uint64_t PROJECT_WORK_ALLOWANCE = 4'000'000;

// ---- record presence

// A preserved foreign dictionary entry named EXACT_CUT_ENTRY (ASCII case
// ignored).
[[nodiscard]] bool has_exact_cut_record(const Drawing& drawing);
// Any owned record: exact-cut history or material workspace (asked through
// `records`). Part-material and plain 2D association records join them once
// some part of the program writes them.
[[nodiscard]] bool owned_records_any(const record_access::RecordAccess& records, const Drawing& drawing);

// Whether the entity is a photo entity.
[[nodiscard]] bool is_photo_entity(const Entity& e);
// Whether model space holds a photo entity.
[[nodiscard]] bool has_photos(const Drawing& drawing);

// Photo presence remembered per model-space chunk, so that asking again
// about a drawing that shares most of its chunks with one asked about
// before costs what changed. Each entry holds its chunk, so the address it
// is keyed by cannot be taken by another chunk while the entry lives.
class PhotoMemo {
public:
    // Starts a round of questions about drawings of about `chunks` chunks
    // in all: entries not used since the previous round are dropped once
    // the memo has grown past that size by a margin.
    void begin(std::size_t chunks);
    // has_photos, through the memo. Chunks that stand at the same position
    // in `clean`, a drawing known to hold no photo, are not looked up.
    [[nodiscard]] bool has_photos(const Drawing& drawing, const Drawing* clean = nullptr);

private:
    struct Entry {
        plinwark_support::Shared<plinwark_doc::store::Chunk> chunk;
        bool photos = false;
    };
    bool lookup(const plinwark_support::Shared<plinwark_doc::store::Chunk>& chunk);

    std::unordered_map<const plinwark_doc::store::Chunk*, Entry> fresh_;
    std::unordered_map<const plinwark_doc::store::Chunk*, Entry> old_;
};

// Whether the drawing units (INSUNITS read as a number) of the two drawings
// are the same: both absent or both equal numbers.
[[nodiscard]] bool same_units(const Drawing& a, const Drawing& b);

// ---- project envelope

// Checks, without writing, that the drawing can be stored as a complete
// native project: every number finite and within 1e12, the project's work
// and nesting limits, and its 64 MiB size. The refusal text names the
// limit. Once start-up has filled the persistence slot (cmd/file/io.hpp),
// the native project's own check answers instead.
[[nodiscard]] std::expected<void, std::string> check_persistence_envelope(const Drawing& drawing);

// ---- admission checks

// Kept original STL bytes: not empty and at most 8 MiB.
[[nodiscard]] std::expected<void, std::string> read_original_stl(std::span<const std::uint8_t> bytes);

// The quick acceptance of the persistence gate: true when neither drawing
// (nor the block editor's host, when given) carries anything that needs the
// full check. Records kept by other parts of the program are asked about
// through `records`, photo presence through `memo` when one is given.
[[nodiscard]] bool quick_accept(const record_access::RecordAccess& records, const Drawing& current,
                                const Drawing& before, const Drawing* host, PhotoMemo* memo = nullptr);

}  // namespace plinwark_engine::gates

namespace plinwark_engine::mesh_persistence {

// The invalid-parameters error of the command with the message.
[[nodiscard]] EngineError bad(std::string_view command, std::string_view message);

// Refuses an edit that changed the physical data of a retained mesh or its
// drawing units, or that brought in unreadable original STL bytes. Passes
// when `skip` is set and for undo and redo.
[[nodiscard]] std::expected<void, EngineError> check(const plinwark_doc::Drawing& before,
                                                     const plinwark_doc::Drawing& after, std::string_view command,
                                                     bool skip);

}  // namespace plinwark_engine::mesh_persistence

namespace plinwark_engine::photo_persistence {

// Refuses an edit that detached, replaced or changed an embedded photo, or
// that changed the drawing units while photos remain. Passes when `skip` is
// set and for undo and redo.
[[nodiscard]] std::expected<void, EngineError> check_with_admission(const plinwark_doc::Drawing& before,
                                                                    const plinwark_doc::Drawing& after,
                                                                    std::string_view command, bool skip);

}  // namespace plinwark_engine::photo_persistence
