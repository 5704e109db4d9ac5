#pragma once
// What the records of this package need of a material workspace, which
// this build does not read yet: the presence test of its record, the
// checked Source4 of a version-4 workspace (its project scope, its current
// components and the SHA-256 of its canonical JSON), the reader of that
// record as an installable source, and the bounded check of record JSON.
//
// Without an installed reader a drawing that holds a workspace record is
// refused ("... is not supported by this build"), never read as if it had
// none.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_io/error.hpp"
#include "plinwark_support/json/value.hpp"

namespace plinwark_io::material_workspace {

// The checked version-4 material source.
struct CheckedMaterialSource4 {
    // The "adoption" object of the source (its "scope" member is the
    // project scope).
    plinwark_support::json::Value adoption;
    // The current components as JSON objects: "role" ("outer" marks an
    // outer component) and "id" among their members.
    std::vector<plinwark_support::json::Value> components;
    // SHA-256 of the source's current canonical JSON.
    std::string sha256;

    // The project scope: a 36-character UUID text. Refused with "Material
    // Source4: required field {}" or "Material Source4: UUID required".
    [[nodiscard]] std::expected<std::string, IoError> scope() const;
};

}  // namespace plinwark_io::material_workspace

namespace plinwark_io::material_workspace::record {

// True when a named-object dictionary entry's name, ASCII letters
// upper-cased, starts with TARKO_MATERIAL_WORKSPACE_.
[[nodiscard]] bool claims(const plinwark_doc::Drawing& drawing);

}  // namespace plinwark_io::material_workspace::record

namespace plinwark_io::material_workspace::record4 {

// Reads the drawing's version-4 workspace within a work budget (decreased
// in place): its checked Source4, none, or a refusal.
using Reader = std::expected<std::optional<CheckedMaterialSource4>, IoError> (*)(const plinwark_doc::Drawing& drawing,
                                                                                 std::uint64_t& budget);
// Installs the reader (null restores the built-in one, which answers none
// for a drawing without a workspace record and refuses any other).
void set_reader(Reader reader);

[[nodiscard]] std::expected<std::optional<CheckedMaterialSource4>, IoError> read_scoped(
    const plinwark_doc::Drawing& drawing, std::uint64_t& budget);

}  // namespace plinwark_io::material_workspace::record4

namespace plinwark_io::material_workspace::record_guard {

// The most work one check may spend, whatever the budget.
inline constexpr std::uint64_t MAX_CHECK_WORK = 1'000'000;

// Checks record JSON bytes: 1 to max_bytes long, one JSON value nested at
// most max_depth deep (1 to 64) without a repeated object key, one work
// unit per value from at most the smaller of the budget and 1,000,000,
// then only white space. The work spent is deducted from the budget in
// every case. Refusals read "Material record JSON: " and a reason.
[[nodiscard]] std::expected<void, IoError> check(std::string_view bytes, std::size_t max_bytes, std::uint64_t& budget,
                                                 std::uint64_t max_depth);

}  // namespace plinwark_io::material_workspace::record_guard
