#include "plinwark_engine/undoctl.hpp"

#include <algorithm>

#include "heavy.hpp"
#include "plinwark_engine/doc_state.hpp"

namespace plinwark_engine {

namespace {

void drop_marks_above(std::vector<std::size_t>& marks, std::size_t len) {
    std::erase_if(marks, [len](std::size_t m) { return m > len; });
}

}  // namespace

std::int64_t undoctl_value(const UndoCtl& ctl) {
    std::int64_t v = 0;
    switch (ctl.mode) {
        case UndoControl::All:
            v = 1;
            break;
        case UndoControl::None:
            v = 0;
            break;
        case UndoControl::One:
            v = 3;
            break;
    }
    if (ctl.auto_) v += 4;
    if (ctl.group) v += 8;
    if (ctl.combine) v += 16;
    if (ctl.layer) v += 32;
    return v;
}

std::size_t undomarks(const DocState& doc) {
    return static_cast<std::size_t>(std::count_if(doc.undo_ctl.marks.begin(), doc.undo_ctl.marks.end(),
                                                  [&](std::size_t m) { return m <= doc.undo.size(); }));
}

void push_undo(DocState& doc, Snapshot snapshot) {
    doc.redo.clear();
    switch (doc.undo_ctl.mode) {
        case UndoControl::None:
            doc.undo.clear();
            heavy::trim(doc);
            return;
        case UndoControl::One:
            doc.undo.clear();
            doc.undo.push_back(std::move(snapshot));
            break;
        case UndoControl::All: {
            const std::size_t len = doc.undo.size();
            drop_marks_above(doc.undo_ctl.marks, len);
            // Steps of the open group were undone: the group starts here now.
            if (doc.undo_ctl.group && *doc.undo_ctl.group > len) doc.undo_ctl.group = len;
            doc.undo.push_back(std::move(snapshot));
            break;
        }
    }
    heavy::trim(doc);
}

bool end_undo_group(DocState& doc) {
    if (!doc.undo_ctl.group) return false;
    const std::size_t s = *doc.undo_ctl.group;
    doc.undo_ctl.group.reset();
    if (doc.undo.size() > s) {
        doc.undo.erase(doc.undo.begin() + static_cast<std::ptrdiff_t>(s) + 1, doc.undo.end());
        doc.undo[s].label = "Group";
    }
    drop_marks_above(doc.undo_ctl.marks, s);
    return true;
}

void begin_undo_group(DocState& doc) {
    end_undo_group(doc);
    doc.undo_ctl.group = doc.undo.size();
}

std::size_t undo_mark(DocState& doc) {
    auto& marks = doc.undo_ctl.marks;
    drop_marks_above(marks, doc.undo.size());
    marks.push_back(doc.undo.size());
    if (marks.size() > MAX_UNDO_MARKS) marks.erase(marks.begin());
    return marks.size();
}

void set_undo_control(DocState& doc, UndoControl mode) {
    doc.undo_ctl.mode = mode;
    if (mode == UndoControl::All) return;
    doc.undo_ctl.group.reset();
    doc.undo_ctl.marks.clear();
    doc.redo.clear();
    const std::size_t keep = mode == UndoControl::One ? 1 : 0;
    if (doc.undo.size() > keep) {
        doc.undo.erase(doc.undo.begin(), doc.undo.end() - static_cast<std::ptrdiff_t>(keep));
    }
    heavy::trim(doc);
}

}  // namespace plinwark_engine
