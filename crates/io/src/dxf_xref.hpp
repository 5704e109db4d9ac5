#pragma once
// The form in which a drawing with external references is saved: without
// the records that came from the referenced files (blocks and style records
// whose names carry the "|" separator) and with the content of
// external-reference blocks left out.

#include <optional>
#include <string_view>

#include "plinwark_doc/drawing.hpp"

namespace plinwark_io::dxf_xref {

// Whether a name belongs to an external reference: it holds a "|".
[[nodiscard]] bool dependent(std::string_view name);

// None when nothing needs leaving out; else the copy to write. The given
// drawing is never changed.
[[nodiscard]] std::optional<plinwark_doc::Drawing> saved_view(const plinwark_doc::Drawing& drawing);

}  // namespace plinwark_io::dxf_xref
