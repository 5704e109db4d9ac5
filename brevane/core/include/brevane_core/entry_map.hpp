#pragma once
// Memo table used when shared topology is copied: each source element,
// named by identity, is converted exactly once.

#include <unordered_map>
#include <utility>

namespace brevane_core::entry_map {

template <class K, class V, class KF, class VF, class Hash = std::hash<K>>
class EntryMap {
public:
    EntryMap(KF key_fn, VF value_fn) : key_fn_(std::move(key_fn)), value_fn_(std::move(value_fn)) {}

    // The value stored for key_fn(p), computing value_fn(p) first when the
    // key is new. The table grows before the value is computed.
    template <class P>
    V& entry_or_insert(P&& p) {
        K k = key_fn_(p);
        if (auto it = map_.find(k); it != map_.end()) return it->second;
        map_.reserve(map_.size() + 1);
        V v = value_fn_(p);
        return map_.emplace(std::move(k), std::move(v)).first->second;
    }
    std::size_t size() const { return map_.size(); }

private:
    KF key_fn_;
    VF value_fn_;
    std::unordered_map<K, V, Hash> map_;
};

template <class K, class V, class KF, class VF>
EntryMap<K, V, KF, VF> make_entry_map(KF kf, VF vf) {
    return EntryMap<K, V, KF, VF>(std::move(kf), std::move(vf));
}

}  // namespace brevane_core::entry_map
