#pragma once
// The per-document runtime of native branch continuity, as far as the
// document state needs it: a pending local incoming file with its locator,
// and the branch record admitted as the document's current parent. The
// locator and the record are stored in drawings by the linked-project code;
// until that code exists neither can be present in a drawing, so both are
// empty records here.

#include <optional>
#include <string_view>

#include "plinwark_engine/error.hpp"

namespace plinwark_engine::native_branch_continuity {

// The locator of a pending local incoming file, also stored in its drawing.
struct LocalIncomingLocator {
    friend bool operator==(const LocalIncomingLocator&, const LocalIncomingLocator&) = default;
};

// A branch-state record.
struct Record {
    friend bool operator==(const Record&, const Record&) = default;
};

struct LocalIncoming {
    LocalIncomingLocator locator;
};

struct Runtime {
    // The pending local incoming file of the document.
    std::optional<LocalIncoming> local_incoming;
    // The branch record admitted as the document's current parent.
    std::optional<Record> admitted;
};

// Refusals of the continuity code: "Native save continuity: " and the text.
inline EngineError bad(std::string_view text) {
    return EngineError::message(fmt::format("Native save continuity: {}", text));
}

}  // namespace plinwark_engine::native_branch_continuity
