#include "plinwark_doc/refedit_ops.hpp"

namespace plinwark_doc {

namespace {

// The store holding the handle: model space first, then the paper spaces
// in the order of the layout list.
store::EntityStore* store_holding(Drawing& d, Handle h) {
    if (d.model.get(h) != nullptr) return &d.model;
    for (tables::Layout& layout : d.layouts) {
        if (layout.entities.get(h) != nullptr) return &layout.entities;
    }
    return nullptr;
}

}  // namespace

void end_refedit_discard(Drawing& d, const refedit::RefEdit& edit) {
    // Everything is read from `edit` before the drawing's own record is
    // cleared, since `edit` may be that very record.
    for (const refedit::WorkingEntry& w : edit.working) {
        if (w.origin) d.remove_entity(w.handle);
    }
    for (const refedit::RemovedEntry& r : edit.removed) d.remove_entity(r.handle);

    if (store::EntityStore* s = store_holding(d, edit.reference)) {
        const bool visible = edit.was_visible;
        s->modify(edit.reference, [visible](Entity& e) { e.common.visible = visible; });
    }
    d.refedit.reset();
}

Committed committed(const Drawing& d) {
    if (!d.refedit) return Committed::borrow(d);
    Drawing copy = d;
    end_refedit_discard(copy, *d.refedit);
    return Committed::own(std::move(copy));
}

}  // namespace plinwark_doc
