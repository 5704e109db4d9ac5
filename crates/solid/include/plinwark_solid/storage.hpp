#pragma once
// Byte budgets of the solid model, measured on compact JSON without building
// the text, and the limits of a stored kernel topology.

#include <cstdint>
#include <string_view>

#include "plinwark_solid/error.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_solid {

inline constexpr std::uint64_t BODY_STORAGE_BUDGET = 67'108'864;
inline constexpr std::uint64_t DOCUMENT_LIMIT = 67'108'864;
inline constexpr std::uint64_t TOPOLOGY_BODY_LIMIT = 16'777'216;
inline constexpr std::uint64_t SHARED_MILLING_TOPOLOGY_BUDGET = 16'777'216;
inline constexpr std::uint64_t MILLING_RECIPE_BUDGET = 16'777'216;
// 16 MiB plus 256 KiB.
inline constexpr std::uint64_t SWEDGE_RECIPE_BUDGET = 17'039'360;

inline constexpr std::string_view TOPOLOGY_SCHEMA_KERNEL = "brevane-0.4.1";

// A byte sink that stores nothing: a write that would pass `limit` is
// refused and sets `exceeded`.
struct StorageCounter {
    std::uint64_t count = 0;
    std::uint64_t limit = 0;
    bool exceeded = false;

    bool write(const char*, std::size_t n) {
        if (n == 0) return true;
        if (n > limit || count > limit - n) {
            exceeded = true;
            return false;
        }
        count += n;
        return true;
    }
    std::string_view error_text() const { return "Solid storage budget exceeded"; }
};

// The size of a value's compact JSON text, refused with `message` once it
// passes `limit` (a size equal to the limit passes).
template <class T>
SolidResult<std::uint64_t> serialized_size(const T& value, std::uint64_t limit, std::string_view message) {
    StorageCounter counter{0, limit, false};
    if (auto r = plinwark_support::json::write_text(value, counter); !r) {
        if (counter.exceeded) return refuse(message);
        return refuse(r.error().text());
    }
    return counter.count;
}

// A stored topology: its version members, then a bounded walk over every
// value (count, depth, numbers, text, array and object sizes, control
// geometry of every spline), then its 16 MiB size.
Check validate_topology(const plinwark_support::json::Value& topology);
// The control points and knot vectors of one spline curve or surface; either
// knot argument may be missing (null pointer).
Check validate_control_geometry_kind(const plinwark_support::json::Value& control_points,
                                     const plinwark_support::json::Value* knot_vec,
                                     const plinwark_support::json::Value* knot_vecs, bool rational);

}  // namespace plinwark_solid
