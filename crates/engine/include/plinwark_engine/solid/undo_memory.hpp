#pragma once
// The undo bookkeeping's cache of solid-body memory estimates, keyed by the
// identity of the shared body record, so that a body shared by many undo
// steps is estimated once.
//
// The support library's shared handle has no weak form yet, so an entry
// holds the body itself; drop_released() forgets every body that only the
// cache still holds, and the undo trim calls it before each pass. Estimates
// of zero are not cached, so nothing is held for them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "plinwark_solid/model.hpp"
#include "plinwark_support/shared.hpp"

namespace plinwark_engine::solid {

class UndoMemoryCache {
public:
    using Estimator = std::function<std::uint64_t(const plinwark_solid::Body&)>;

    // With the program's body estimate.
    UndoMemoryCache();
    explicit UndoMemoryCache(Estimator estimate);

    // The estimated memory of the body, from the cache when this very body
    // was estimated before.
    std::uint64_t body_memory(const plinwark_support::Shared<plinwark_solid::Body>& body);

    // Forgets the bodies nothing else holds any more.
    void drop_released();

    [[nodiscard]] std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        plinwark_support::Shared<plinwark_solid::Body> body;
        std::uint64_t bytes;
    };
    std::unordered_map<const plinwark_solid::Body*, Entry> entries_;
    Estimator estimate_;
};

// The memory estimate of one body. The solid kernel's estimators are not
// part of this build yet, so it answers 0 and solids do not count against
// the undo budget.
std::uint64_t estimate_body(const plinwark_solid::Body& body);

}  // namespace plinwark_engine::solid
