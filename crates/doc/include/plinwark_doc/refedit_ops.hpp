#pragma once
// Closing an in-place reference edit without saving it, and the drawing as
// it is saved while an edit is open.

#include <optional>
#include <utility>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/refedit.hpp"

namespace plinwark_doc {

// Ends the edit described by `edit` without writing anything back: removes
// the working copies of block objects (entries with an origin; objects
// drawn during the edit stay), removes the placeholders of the block
// objects left out, gives the reference back its visibility from before
// the edit and clears the drawing's open edit. Only `edit` is read, which
// may be the drawing's own record, a copy of it or another drawing's.
// Objects that no longer exist are skipped; the block definition is never
// touched.
void end_refedit_discard(Drawing& d, const refedit::RefEdit& edit);

// The drawing in the state to be saved: the drawing itself, borrowed, when
// no edit is open; otherwise a copy of it (sharing its entity stores) in
// which the open edit was discarded. The drawing itself is not changed.
class Committed {
public:
    [[nodiscard]] static Committed borrow(const Drawing& d) {
        Committed c;
        c.borrowed_ = &d;
        return c;
    }
    [[nodiscard]] static Committed own(Drawing d) {
        Committed c;
        c.owned_.emplace(std::move(d));
        return c;
    }

    [[nodiscard]] const Drawing& get() const { return owned_ ? *owned_ : *borrowed_; }
    const Drawing& operator*() const { return get(); }
    const Drawing* operator->() const { return &get(); }

    // True when this is the drawing it was made from, not a copy.
    [[nodiscard]] bool is_borrowed() const { return !owned_.has_value(); }

private:
    Committed() = default;

    const Drawing* borrowed_ = nullptr;
    std::optional<Drawing> owned_;
};

[[nodiscard]] Committed committed(const Drawing& d);

}  // namespace plinwark_doc
