#include "plinwark_doc/entity/name.hpp"

#include <array>
#include <deque>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>

namespace plinwark_doc::entity::name_detail {

namespace {

// Every name text the program has met. The texts live in a deque, which
// never moves an element, and the map's keys view them. The table is never
// destroyed, so names stay valid while other static objects are torn down.
struct Table {
    std::mutex mutex;
    std::deque<std::string> texts;
    std::unordered_map<std::string_view, const std::string*> by_text;

    Table() {
        for (const std::string* s : {&EMPTY, &ZERO, &BY_LAYER}) by_text.emplace(std::string_view(*s), s);
    }
};

Table& table() {
    static Table* const t = new Table;
    return *t;
}

// Each thread remembers the texts it interned last, one per hash bucket,
// so that a reader assigning the same few layer names to many entities
// takes the lock only once per name.
constexpr std::size_t CACHE_SLOTS = 64;
thread_local std::array<const std::string*, CACHE_SLOTS> recent{};

}  // namespace

const std::string* intern(std::string_view text) {
    if (text.empty()) return &EMPTY;
    const std::size_t hash = std::hash<std::string_view>{}(text);
    const std::string*& slot = recent[hash % CACHE_SLOTS];
    if (slot != nullptr && *slot == text) return slot;
    Table& t = table();
    const std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.by_text.find(text);
    if (it == t.by_text.end()) {
        const std::string& stored = t.texts.emplace_back(text);
        it = t.by_text.emplace(std::string_view(stored), &stored).first;
    }
    slot = it->second;
    return slot;
}

}  // namespace plinwark_doc::entity::name_detail

namespace plinwark_doc::entity {

std::ostream& operator<<(std::ostream& os, Name n) { return os << n.view(); }

}  // namespace plinwark_doc::entity
