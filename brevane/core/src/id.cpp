#include "brevane_core/id.hpp"

namespace brevane_core::id {

plinwark_support::json::Value to_json(const StableIdAllocator& a) {
    plinwark_support::json::Value v = plinwark_support::json::Value::object();
    v.set("next", plinwark_support::json::Value(a.next));
    return v;
}

Result<StableIdAllocator> stable_id_allocator_from_json(const plinwark_support::json::Value& v) {
    using plinwark_support::json::Value;
    if (!v.is_object()) return fault("invalid type: expected struct StableIdAllocator");
    const auto& members = v.as_object();
    const Value* next = nullptr;
    for (const auto& [key, value] : members) {
        if (key != "next") return fault("unknown field `" + key + "`, expected `next`");
        if (next) return fault("duplicate field `next`");
        next = &value;
    }
    if (!next) return fault("missing field `next`");
    if (next->type() != Value::Type::UInt) return fault("invalid type: expected u64");
    return StableIdAllocator{next->as_uint()};
}

}  // namespace brevane_core::id
