#pragma once
// Identity of a shared geometry cell (its address) and the allocator of
// stable element identifiers.

#include <cstdint>
#include <functional>

#include <plinwark_support/json/value.hpp>

#include "brevane_core/fault.hpp"

namespace brevane_core::id {

// Names a cell by address; neither owns nor keeps it alive.
template <class T>
class Id {
public:
    explicit Id(const T* cell) : p_(cell) {}
    const void* address() const { return p_; }
    friend bool operator==(const Id&, const Id&) = default;

private:
    const T* p_;
};

struct StableIdAllocator {
    std::uint64_t next = 0;

    friend bool operator==(const StableIdAllocator&, const StableIdAllocator&) = default;
};

plinwark_support::json::Value to_json(const StableIdAllocator& a);
// Reads {"next": n}; any other shape is refused naming the record type.
Result<StableIdAllocator> stable_id_allocator_from_json(const plinwark_support::json::Value& v);

}  // namespace brevane_core::id

template <class T>
struct std::hash<brevane_core::id::Id<T>> {
    std::size_t operator()(const brevane_core::id::Id<T>& id) const noexcept {
        // Multiplicative hash of the address.
        return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(id.address()) * 0x9E3779B97F4A7C15ull);
    }
};
