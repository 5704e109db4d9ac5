#pragma once
// The record of an open in-place edit of a block reference: the objects of
// its block definition copied into the reference's space, transformed by
// the reference's placement, and edited there while the reference itself is
// hidden. A drawing holds at most one. The record belongs to the session
// only: no file form carries it.
//
// Copies are deep (the drawing's copy copies its open edit with it).
// Equality compares every member: texts byte for byte, the transform's six
// numbers by value (a NaN makes records unequal), lists element by element
// in order, the kept entities by entity equality.

#include <optional>
#include <string>
#include <vector>

#include "plinwark_doc/entity/common.hpp"
#include "plinwark_doc/entity/kind.hpp"
#include "plinwark_geom/mat.hpp"

namespace plinwark_doc::refedit {

using entity::Entity;
using entity::Handle;
using plinwark_geom::Mat3;

// One member of the working set.
struct WorkingEntry {
    // The block definition's entity this working object stands for; none
    // for an object that is no copy of a block object (one drawn during the
    // edit).
    std::optional<Handle> origin;
    // The working object in the reference's space.
    Handle handle;

    friend bool operator==(const WorkingEntry&, const WorkingEntry&) = default;
};

// A block object outside the working set.
struct RemovedEntry {
    // The placeholder object shown for it in the reference's space.
    Handle handle;
    // The block definition's entity.
    Handle origin;

    friend bool operator==(const RemovedEntry&, const RemovedEntry&) = default;
};

struct RefEdit {
    // Name of the block definition being edited.
    std::string block;
    // The block reference (insert) being edited.
    Handle reference;
    // The layout whose paper space holds the reference; none for model
    // space.
    std::optional<std::string> space;
    // Block coordinates to the coordinates of the reference's space.
    Mat3 transform;
    // The working set, in the order its members joined.
    std::vector<WorkingEntry> working;
    // Block objects not picked when the edit opened, and those taken out of
    // the working set later.
    std::vector<RemovedEntry> removed;
    // The block-coordinate form of each object taken out of the working set
    // during the edit, as it was then, with its block handle.
    std::vector<Entity> removed_copies;
    // The reference's visibility before the edit began.
    bool was_visible = false;

    friend bool operator==(const RefEdit&, const RefEdit&) = default;
};

}  // namespace plinwark_doc::refedit
