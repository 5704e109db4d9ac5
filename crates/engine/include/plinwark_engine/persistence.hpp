#pragma once
// The editing context captured before a command changes a document, put
// back together with the previous drawing and selection when the session's
// persistence gate refuses the edit.

#include <cstdint>
#include <optional>

#include "plinwark_doc/drawing.hpp"

namespace plinwark_engine {
struct DocState;
}

namespace plinwark_engine::persistence {

struct EditContext {
    std::optional<plinwark_doc::Handle> active_vp;
    plinwark_doc::Space space;
    std::uint64_t revision = 0;

    // Copies the active viewport, space and revision of the document.
    [[nodiscard]] static EditContext from(const DocState& doc);
};

}  // namespace plinwark_engine::persistence
