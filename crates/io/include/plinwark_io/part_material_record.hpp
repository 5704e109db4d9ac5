#pragma once
// The part-material record as it lives in a drawing: one preserved XRECORD
// registered in the named object dictionary as TARKO_PHYSICAL_MATERIALS_V1,
// whose code-1 tags hold, in chunks of at most 65,536 bytes, the canonical
// JSON of the `Wire` envelope: the format and version, the material
// workspace scope and outer component ids it belongs to, and the canonical
// part-materials document with its SHA-256. It is readable only together
// with the drawing's version-4 material workspace. Reasons are shown after
// "Physical materials record: ".

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_io/error.hpp"
#include "plinwark_io/material_workspace/source4.hpp"
#include "plinwark_io/part_materials.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_io::part_material_record {

inline constexpr std::string_view PREFIX = "Physical materials record: ";
inline constexpr std::string_view RECORD_NAME = "TARKO_PHYSICAL_MATERIALS_V1";
inline constexpr std::string_view CLAIM_PREFIX = "TARKO_PHYSICAL_MATERIALS_";
inline constexpr std::string_view FORMAT = "tarko-physical-materials";
inline constexpr std::size_t MAX_CHUNK_BYTES = 65'536;
inline constexpr std::size_t MAX_PAYLOAD_BYTES = 2'162'688;

// The envelope of the record.
struct Wire {
    std::string format;
    std::uint8_t version = 0;
    std::string scope;
    std::vector<std::string> componentIds;
    std::string materialsJson;
    std::string materialsSha256;
    friend bool operator==(const Wire&, const Wire&) = default;
};

constexpr auto describe(plinwark_support::json::Tag<Wire>) {
    namespace json = plinwark_support::json;
    return json::record<Wire>("Wire", json::field("format", &Wire::format), json::field("version", &Wire::version),
                              json::field("scope", &Wire::scope), json::field("componentIds", &Wire::componentIds),
                              json::field("materialsJson", &Wire::materialsJson),
                              json::field("materialsSha256", &Wire::materialsSha256))
        .deny_unknown_fields();
}

// Reads the envelope from the complete input (object or array form); the
// JSON reader's error with its position.
[[nodiscard]] std::expected<Wire, plinwark_support::json::Error> read_wire(std::string_view bytes);

struct Record {
    Wire wire;
    part_materials::CheckedPartMaterials materials;
    std::string bytes;
};

struct LocatedRecord {
    std::uint64_t handle = 0;
    std::uint64_t owner = 0;
    std::string payload;
};

// True when a dictionary entry's name, ASCII letters upper-cased, starts
// with TARKO_PHYSICAL_MATERIALS_.
[[nodiscard]] bool claims(const plinwark_doc::Drawing& drawing);
// A canonical bounded handle: 1 to FFFFFFFEFFFFFFFE in upper-case
// hexadecimal without leading zeros.
[[nodiscard]] std::expected<std::uint64_t, IoError> handle(std::string_view text);
// True when an entity of model space, of a layout or of a block definition
// has the handle.
[[nodiscard]] bool entity(const plinwark_doc::Drawing& drawing, std::uint64_t handle);
// Finds and checks the stored record's object and joins its chunks.
[[nodiscard]] std::expected<std::optional<LocatedRecord>, IoError> object(const plinwark_doc::Drawing& drawing);
// Reads the record against an optional Source4, spending from the budget.
[[nodiscard]] std::expected<std::optional<Record>, IoError> read_with_source(
    const plinwark_doc::Drawing& drawing, const material_workspace::CheckedMaterialSource4* source,
    std::uint64_t& budget);
// Reads the record against the drawing's own material workspace.
[[nodiscard]] std::expected<std::optional<Record>, IoError> read(const plinwark_doc::Drawing& drawing);
// The ids of the outer components, sorted by bytes.
[[nodiscard]] std::vector<std::string> outer_ids(const std::vector<plinwark_support::json::Value>& components);
// Writes or replaces the record and reads it back.
[[nodiscard]] std::expected<void, IoError> install(plinwark_doc::Drawing& drawing,
                                                   const part_materials::CheckedPartMaterials& materials,
                                                   std::string_view scope,
                                                   const std::vector<std::string>& component_ids);
// The end offsets of the chunks a payload is cut into: at most 65,536
// bytes each, never inside a UTF-8 character.
[[nodiscard]] std::vector<std::size_t> chunk_ends(std::string_view payload);

// Row selection and order of a reconciliation: the rows (JSON objects in
// the PartMaterialSpec form) whose text "componentId" is one of ids, in
// their order; and a stable sort by "componentId" bytes, rows without a
// text id first.
[[nodiscard]] std::vector<plinwark_support::json::Value> select_rows(
    const std::vector<plinwark_support::json::Value>& rows, const std::vector<std::string>& ids);
void sort_rows(std::vector<plinwark_support::json::Value>& rows);

// ---------------------------------------------------------------- operations
// Each works on a copy of the drawing, for the caller to commit as one
// change or drop.

// Replaces the part materials after checking that neither the materials
// (their digest as the caller saw it, none when it saw no record) nor the
// workspace (scope and basis) changed in between.
[[nodiscard]] std::expected<plinwark_doc::Drawing, IoError> prepare_apply(
    const plinwark_doc::Drawing& drawing, const part_materials::CheckedPartMaterials& materials, std::string_view scope,
    std::string_view basis, const std::optional<std::string>& expected_digest);
// Carries the record of `old` over to `next`, whose workspace received a
// new Source4: rows of components that stayed are kept, a new component
// continuing an old one (pairs of new id, old id) gets a copy of its row.
[[nodiscard]] std::expected<void, IoError> reconcile(const plinwark_doc::Drawing& old, plinwark_doc::Drawing& next,
                                                     const std::vector<std::pair<std::string, std::string>>& pairs);
// The drawing without the record, once its part list is empty.
[[nodiscard]] std::expected<plinwark_doc::Drawing, IoError> remove_when_empty(const plinwark_doc::Drawing& drawing);

}  // namespace plinwark_io::part_material_record
