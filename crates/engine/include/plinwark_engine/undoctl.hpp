#pragma once
// Undo control of a document: undo steps, the UNDO modes, groups and marks.
//
// An undo step keeps the whole drawing from before a change. Drawings share
// their unchanged parts, so a step costs only what the change made new; the
// memory budget of the history is kept by heavy::trim.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/solid/undo_memory.hpp"
#include "plinwark_support/shared.hpp"

namespace plinwark_engine {

struct DocState;

// One undo or redo step.
struct Snapshot {
    // The command or operation that made the change, or "Group".
    std::string label;
    // The selection when the command started.
    std::vector<plinwark_doc::Handle> selection;
    // The drawing before the change (for a redo step: the drawing the undo
    // replaced).
    plinwark_support::Shared<plinwark_doc::Drawing> drawing;
};

// The UNDO modes: normal, undo off, only the last step.
enum class UndoControl : std::uint8_t { All = 0, None = 1, One = 2 };

// At most this many marks are kept, oldest dropped first.
inline constexpr std::size_t MAX_UNDO_MARKS = 1000;

struct UndoCtl {
    // While a group is open: the undo length when it began.
    std::optional<std::size_t> group;
    // Undo lengths at which UNDO Mark ran, oldest first.
    std::vector<std::size_t> marks;
    // Solid-body memory estimates, kept across trims.
    solid::UndoMemoryCache memory;
    // Stored and reported only.
    bool auto_ = true;
    bool combine = true;
    bool layer = true;
    UndoControl mode = UndoControl::All;
};

// The UNDOCTL value: 1 for All, 0 for None, 3 for One; +4 auto, +8 while a
// group is open, +16 combine, +32 layer. A new document reads 53.
[[nodiscard]] std::int64_t undoctl_value(const UndoCtl& ctl);
// The UNDOMARKS value: the marks not greater than the undo length.
[[nodiscard]] std::size_t undomarks(const DocState& doc);

// Records the snapshot as the newest undo step, as the mode allows; always
// discards redo, then trims the history to the memory budget.
void push_undo(DocState& doc, Snapshot snapshot);
// Closes the open group, collapsing the steps made inside it into one step
// labelled "Group". False when no group was open.
bool end_undo_group(DocState& doc);
// UNDO BEgin: closes any open group, then opens one at the undo length.
void begin_undo_group(DocState& doc);
// Records a mark at the undo length; returns the number of marks.
std::size_t undo_mark(DocState& doc);
// Sets the mode; None and One also close the group without collapsing,
// clear marks and redo, and cut the undo list to nothing or its newest step.
void set_undo_control(DocState& doc, UndoControl mode);

}  // namespace plinwark_engine
