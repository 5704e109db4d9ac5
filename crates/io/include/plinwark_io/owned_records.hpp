#pragma once
// The common door to the records the application keeps in a drawing as
// preserved XRECORDs under the named object dictionary: part materials,
// the material workspace, the exact-cut history and the plain and
// identified 2D associations. They are found by the names of their
// dictionary entries (ASCII case ignored, so a foreign or future variant
// counts as present), read together on one work budget, checked together
// and stripped together for derivative vector exports.

#include <cstdint>
#include <expected>
#include <optional>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_io/error.hpp"
#include "plinwark_io/material_workspace/source4.hpp"

namespace plinwark_io::owned_records {

// True when any owned record is present.
[[nodiscard]] bool any(const plinwark_doc::Drawing& drawing);

// What a scoped read keeps: the version-4 material workspace, if any, and
// the drawing it was read from (not owned).
struct Context {
    std::optional<material_workspace::CheckedMaterialSource4> retained;
    const plinwark_doc::Drawing* drawing = nullptr;

    // Reads the identified 2D record, the material workspace and the part
    // materials on the caller's budget (decreased in place); the first
    // refusal is returned.
    [[nodiscard]] static std::expected<Context, IoError> read_scoped(const plinwark_doc::Drawing& drawing,
                                                                     std::uint64_t& budget);
};

// Checks every owned record of the drawing.
[[nodiscard]] std::expected<void, IoError> validate(const plinwark_doc::Drawing& drawing);

// The drawing with every owned record taken out, for a derivative vector
// export; refused where a record does not read or where taking the part
// materials out would leave a reference to them dangling.
[[nodiscard]] std::expected<plinwark_doc::Drawing, IoError> vector_only_copy(const plinwark_doc::Drawing& drawing);

}  // namespace plinwark_io::owned_records
