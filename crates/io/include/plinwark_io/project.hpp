#pragma once
// The native project file (.brenk): one compact JSON object
//
//   {"format":"tarko-brenk-project","version":n,"solid_units":"mm",
//    "mesh_units":"mm","drawing":{...},"recovery_note":"..."}
//
// with "mesh_units" present exactly when the drawing holds meshes and
// "recovery_note" only in recovery files. The version is the lowest schema
// that can hold the drawing's content (schema_version); 3 is read, never
// written. Reading checks, in order: the size (64 MiB), the bounded JSON
// guard over the raw text, the envelope, the drawing's decoding, the owned
// records, the version against the content, and the drawing's structure.
// Writing runs the same checks on the drawing and then on its own output,
// so the writer never produces a file its reader refuses.
//
// Nothing here touches the file system: the functions take and return
// bytes. Every refusal is an IoError message starting "Brenk project: ".

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_io/error.hpp"
#include "plinwark_support/json/error.hpp"

namespace plinwark_io::project {

inline constexpr std::string_view FORMAT = "tarko-brenk-project";
// The largest project text read or written.
inline constexpr std::uint64_t MAX_BYTES = 67'108'864;
// The longest recovery note, in bytes.
inline constexpr std::uint64_t MAX_RECOVERY_NOTE = 4096;
// The newest schema this build reads.
inline constexpr std::uint32_t NEWEST_VERSION = 13;

// The message with the project prefix: "Brenk project: " + message.
[[nodiscard]] IoError invalid(std::string_view message);

// What the JSON guard found in a project text, for the version test.
struct ContentFeatures {
    bool swedge = false;
    bool native_2d_associations = false;
    bool identified_associations = false;
    bool knife_features = false;
    bool span_chains = false;
    bool material_workspace = false;
    bool physical_materials = false;
    bool web_source_identity = false;
    bool modifier_stacks = false;
    bool rect_lofts = false;
    bool straight_sweeps = false;
    bool polygon_lofts = false;
    bool curved_revolves = false;

    friend bool operator==(const ContentFeatures&, const ContentFeatures&) = default;
};

// A member of the drawing the header pass only looks for.
struct Present {
    bool present = false;
    bool non_null = false;
};

// The envelope as the header pass reads it, the drawing left undecoded.
struct ProjectHeader {
    std::string format;
    std::uint32_t version = 0;
    std::string solid_units;
    // "mesh_units": present (null included), and its text when not null.
    bool mesh_units_present = false;
    std::optional<std::string> mesh_units;
    Present meshes;
    Present web_source;
    // A non-null "recovery_note" is there (its value is not read here).
    bool recovery_note = false;
};

// Reads the envelope of a project text, skipping the drawing but for the
// presence of its "meshes" and "web_source" members.
[[nodiscard]] std::expected<ProjectHeader, plinwark_support::json::Error> read_header(std::string_view text);

// Refuses a header whose format, units or version do not fit the content.
[[nodiscard]] std::expected<void, IoError> validate_header(const ProjectHeader& header,
                                                           const ContentFeatures& features);

// The lowest schema version that can hold the drawing (never 3).
[[nodiscard]] std::uint32_t schema_version(const plinwark_doc::Drawing& drawing, bool force_exact);
[[nodiscard]] bool has_exact_cut(const plinwark_doc::Drawing& drawing);
[[nodiscard]] bool has_span_chain(const plinwark_solid::Model& solids);
[[nodiscard]] bool has_curved_revolve(const plinwark_solid::Model& solids);
// The drawing holds meshes: a mesh body, or a mesh id already issued.
[[nodiscard]] bool holds_meshes(const plinwark_doc::Drawing& drawing);

// Decodes and validates a project text; the recovery note, if any, ends up
// in the drawing's read notes.
[[nodiscard]] std::expected<plinwark_doc::Drawing, IoError> read(std::string_view bytes);
// The project bytes of the drawing's committed form.
[[nodiscard]] std::expected<std::string, IoError> write(const plinwark_doc::Drawing& drawing);
// The project bytes of a snapshot, with an optional recovery note.
[[nodiscard]] std::expected<std::string, IoError> encode_snapshot(const plinwark_doc::Drawing& snapshot,
                                                                  const std::optional<std::string>& note);
// The recovery form: open array source edits closed, with a note saying so.
[[nodiscard]] std::expected<std::string, IoError> write_recovery(const plinwark_doc::Drawing& drawing);

// The native-only content checks shared by reading and writing; answers
// whether the preserved web source claims an identity of version 2.
[[nodiscard]] std::expected<bool, IoError> validate_native_snapshot(const plinwark_doc::Drawing& drawing);
// The structure limits: entities, points, display work, handles, table
// names, units, open edits.
[[nodiscard]] std::expected<void, IoError> validate_snapshot(const plinwark_doc::Drawing& drawing);
// Whether the drawing could be saved as a project, without writing it.
[[nodiscard]] std::expected<void, IoError> check_persistence_envelope(const plinwark_doc::Drawing& drawing);

}  // namespace plinwark_io::project

namespace plinwark_io::project::json_guard {

// One bounded streaming pass over a project text: depth, work, keys,
// strings, numbers and the known containers of a project. The error text
// carries no product prefix.
[[nodiscard]] std::expected<ContentFeatures, std::string> check(std::string_view bytes);

inline constexpr std::uint64_t WORK_UNITS = 4'000'000;
inline constexpr std::uint64_t MAX_DEPTH = 64;
inline constexpr std::uint64_t MAX_KEYS = 200'000;
inline constexpr std::uint64_t MAX_STRING = 4'194'304;

}  // namespace plinwark_io::project::json_guard

namespace plinwark_io::project::finite {

// The number check of a whole drawing: "non-finite number" or "native
// project numeric magnitude exceeds 1e12 drawing units" (the header held
// first to its own rule, under which the extents may be of any size), none
// when every number passes.
[[nodiscard]] std::optional<std::string> check(const plinwark_doc::Drawing& drawing);

}  // namespace plinwark_io::project::finite
