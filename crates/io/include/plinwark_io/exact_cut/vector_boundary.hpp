#pragma once
// The boundary between a drawing with exact-cut ownership links and the
// plain 2D formats: such links live in the native project only, and a 2D
// file that carried them would cut them loose from their solids.

#include <expected>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_io/error.hpp"

namespace plinwark_io::exact_cut::vector_boundary {

// The refusal's sentence.
inline constexpr std::string_view REFUSAL =
    "This drawing contains exact-cut ownership links. Open or save the complete .brenk project, or explicitly "
    "export a separate 2D copy with those links removed.";

// Refuses a drawing that carries exact-cut ownership links: an entry of the
// kept root-dictionary entries (`foreign` `dictionary`) whose name, ASCII
// case ignored, starts with TARKO_PHYSICAL_MATERIALS_ (part materials),
// TARKO_MATERIAL_WORKSPACE_ (material workspaces), TARKO_NATIVE_2D_ASSOCIATIONS_
// or TARKO_IDENTIFIED_2D_ (2D associations), or equals
// TARKO_EXACT_CUT_PROFILES_V1 (the exact-cut history). Accepts any other.
[[nodiscard]] std::expected<void, IoError> require_clear(const plinwark_doc::Drawing& drawing);

}  // namespace plinwark_io::exact_cut::vector_boundary
