#include "plinwark_doc/layer_stack.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>

#include "plinwark_support/unicode.hpp"

namespace plinwark_doc::layer_stack {

bool active(const Drawing& d) {
    const header::HVal* v = d.header.get("TARKO_LAYER_STACK_V1");
    if (v == nullptr) return false;
    const std::int64_t* n = v->if_int();
    return n != nullptr && *n == 1;
}

std::vector<Shared<Entity>> entities(const Drawing& d, const store::EntityStore& store) {
    std::vector<Shared<Entity>> list(store.begin(), store.end());
    if (!active(d)) return list;

    // Layer name, ASCII lowered, to its place in the table; a later entry of
    // the same lowered name replaces an earlier one.
    std::unordered_map<std::string, std::uint64_t> place;
    place.reserve(d.layers.size());
    for (std::size_t i = 0; i < d.layers.size(); ++i) {
        place.insert_or_assign(plinwark_support::unicode::ascii_lower(d.layers[i].name), i);
    }
    if (list.size() <= 1) return list;

    constexpr std::uint64_t MISSING = std::numeric_limits<std::uint64_t>::max();
    // One key per entity, paired with its store position so that any sort
    // gives the stable order.
    std::vector<std::pair<std::uint64_t, std::size_t>> keyed;
    keyed.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto it = place.find(plinwark_support::unicode::ascii_lower(list[i]->common.layer));
        keyed.emplace_back(it == place.end() ? MISSING : it->second, i);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first > b.first;
        return a.second < b.second;
    });

    std::vector<Shared<Entity>> sorted;
    sorted.reserve(list.size());
    for (const auto& [key, pos] : keyed) sorted.push_back(std::move(list[pos]));
    return sorted;
}

}  // namespace plinwark_doc::layer_stack
