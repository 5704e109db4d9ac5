#pragma once
// The tessellation's data-parallel work on the process-wide thread pool
// (oneTBB), behind a small interface so that the pool stays out of the
// headers: an indexed loop, a map whose results keep input order, and a
// thread limit that tests set to force one thread. Called from inside a
// pool thread, the work runs in that thread's arena.
//
// Work items must not throw; faults travel back as values inside the
// results, and the caller picks the one of the lowest index.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace brevane_meshing::parallel {

// Runs f(0) ... f(n - 1) on the pool, in any order and any number at once;
// returns when all have run.
void for_each_index(std::size_t n, const std::function<void(std::size_t)>& f);

// The results of f over 0 ... n - 1, in index order whatever the threads.
template <class F>
auto indexed_map(std::size_t n, F&& f) -> std::vector<decltype(f(std::size_t{}))> {
    using R = decltype(f(std::size_t{}));
    std::vector<std::optional<R>> slots(n);
    for_each_index(n, [&](std::size_t i) { slots[i].emplace(f(i)); });
    std::vector<R> out;
    out.reserve(n);
    for (auto& s : slots) out.push_back(std::move(*s));
    return out;
}

// The pairs that f gives for 0 ... n - 1, gathered per item on the pool
// and merged in index order into a hash map, the first pair of a key
// winning; `order` lists the keys in that first-seen order, so a caller
// that walks it does not depend on the hash map's order.
template <class K, class V, class Hash = std::hash<K>>
struct KeyedMap {
    std::unordered_map<K, V, Hash> map;
    std::vector<K> order;
};

template <class K, class V, class Hash = std::hash<K>, class F>
KeyedMap<K, V, Hash> flat_map_into_hash_map(std::size_t n, F&& f) {
    auto lists = indexed_map(n, std::forward<F>(f));
    KeyedMap<K, V, Hash> out;
    for (auto& list : lists) {
        for (auto& [key, value] : list) {
            if (out.map.try_emplace(key, std::move(value)).second) out.order.push_back(key);
        }
    }
    return out;
}

// The number of threads the pool may use at most while it lives (1 forces
// serial work); the previous limit returns when it is destroyed.
class ThreadLimit {
public:
    explicit ThreadLimit(std::size_t threads);
    ~ThreadLimit();
    ThreadLimit(const ThreadLimit&) = delete;
    ThreadLimit& operator=(const ThreadLimit&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The number of threads the pool uses now.
std::size_t max_threads();

}  // namespace brevane_meshing::parallel
