#include "plinwark_engine/solid/undo_memory.hpp"

#include <utility>

namespace plinwark_engine::solid {

std::uint64_t estimate_body(const plinwark_solid::Body&) { return 0; }

UndoMemoryCache::UndoMemoryCache() : estimate_(&estimate_body) {}

UndoMemoryCache::UndoMemoryCache(Estimator estimate) : estimate_(std::move(estimate)) {}

std::uint64_t UndoMemoryCache::body_memory(const plinwark_support::Shared<plinwark_solid::Body>& body) {
    if (!entries_.empty()) {
        auto it = entries_.find(body.get());
        if (it != entries_.end() && ptr_eq(it->second.body, body)) return it->second.bytes;
    }
    const std::uint64_t bytes = estimate_ ? estimate_(*body) : 0;
    if (bytes != 0) entries_.insert_or_assign(body.get(), Entry{body, bytes});
    return bytes;
}

void UndoMemoryCache::drop_released() {
    std::erase_if(entries_, [](const auto& kv) { return kv.second.body.is_unique(); });
}

}  // namespace plinwark_engine::solid
