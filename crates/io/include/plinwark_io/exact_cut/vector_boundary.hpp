#pragma once
// The boundary between a drawing with exact-cut ownership links and the
// plain 2D formats: such links live in the native project only, and a 2D
// file that carried them would cut them loose from their solids.

#include <expected>
#include <string_view>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_io/error.hpp"

namespace plinwark_io::exact_cut::vector_boundary {

// The refusal's sentence.
inline constexpr std::string_view REFUSAL =
    "This drawing contains exact-cut ownership links. Open or save the complete .brenk project, or explicitly "
    "export a separate 2D copy with those links removed.";

// Refuses a drawing that carries exact-cut ownership links or another
// record that binds it to native content: an entry of the kept root
// dictionary (`foreign` `dictionary`) claimed by the part-material record
// (TARKO_PHYSICAL_MATERIALS_...), the material workspace
// (TARKO_MATERIAL_WORKSPACE_...), the exact-cut history (exactly
// TARKO_EXACT_CUT_PROFILES_V1), the 2D association record
// (TARKO_NATIVE_2D_ASSOCIATIONS_...) or the identified 2D record
// (TARKO_IDENTIFIED_2D_...), ASCII case ignored. Accepts any other.
[[nodiscard]] std::expected<void, IoError> require_clear(const plinwark_doc::Drawing& drawing);

// The gate of a file written to `path`: require_clear for the types that
// would carry the links (no extension, dxf, dwg, dwt, tarkocad; case
// ignored); every other type passes without a look.
[[nodiscard]] std::expected<void, IoError> require_export_clear(const plinwark_doc::Drawing& drawing,
                                                                std::string_view path);

// A copy of the drawing without the exact-cut history's dictionary entries
// (the record they point to stays preserved); refused when the stored
// history does not read.
[[nodiscard]] std::expected<plinwark_doc::Drawing, IoError> vector_only_copy(const plinwark_doc::Drawing& drawing);

}  // namespace plinwark_io::exact_cut::vector_boundary
