#include "plinwark_support/flat_index.hpp"

#include <utility>

namespace plinwark_support {

namespace {

// Smallest slot array a map allocates.
constexpr std::size_t MIN_SLOTS = 16;

// Spreads every bit of a key over the whole word, so that keys which agree in
// many bits (sequential handles, or the handles of one shard of the entity
// store's index, which agree in the top bits of their shard product) still
// start their probes at different slots.
constexpr std::uint64_t mix(std::uint64_t x) noexcept {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDULL;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ULL;
    x ^= x >> 33;
    return x;
}

}  // namespace

std::size_t FlatIndex::home_of(std::uint64_t key) const noexcept {
    return static_cast<std::size_t>(mix(key)) & (slots_.size() - 1);
}

std::size_t FlatIndex::probe(std::uint64_t key) const noexcept {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = home_of(key);
    while (slots_[at].key != 0 && slots_[at].key != key) at = (at + 1) & mask;
    return at;
}

FlatIndex::Iterator FlatIndex::find(std::uint64_t key) const {
    if (key == 0) return has_zero_ ? Iterator(this, slots_.size()) : end();
    if (slots_.empty()) return end();
    const std::size_t at = probe(key);
    return slots_[at].key == key ? Iterator(this, at) : end();
}

std::optional<std::uint32_t> FlatIndex::value_of(std::uint64_t key) const {
    if (key == 0) return has_zero_ ? std::optional<std::uint32_t>(zero_.value) : std::nullopt;
    if (slots_.empty()) return std::nullopt;
    const Slot& slot = slots_[probe(key)];
    if (slot.key != key) return std::nullopt;
    return slot.value;
}

bool FlatIndex::insert_or_assign(std::uint64_t key, std::uint32_t value) {
    if (key == 0) {
        const bool fresh = !has_zero_;
        has_zero_ = true;
        zero_.value = value;
        if (fresh) ++size_;
        return fresh;
    }
    if (slots_.empty()) rehash(MIN_SLOTS);
    std::size_t at = probe(key);
    if (slots_[at].key == key) {
        slots_[at].value = value;
        return false;
    }
    // Keep the array at most 70% full after this entry.
    const std::size_t in_slots = size_ - (has_zero_ ? 1 : 0);
    if ((in_slots + 1) * 10 > slots_.size() * 7) {
        rehash(slots_.size() * 2);
        at = probe(key);
    }
    slots_[at] = Slot{key, value};
    ++size_;
    return true;
}

std::size_t FlatIndex::erase(std::uint64_t key) {
    if (key == 0) {
        if (!has_zero_) return 0;
        has_zero_ = false;
        zero_ = Slot{};
        --size_;
        return 1;
    }
    if (slots_.empty()) return 0;
    std::size_t hole = probe(key);
    if (slots_[hole].key != key) return 0;
    // Close the gap: walk the rest of the probe chain and pull back every
    // entry whose home does not lie strictly between the hole and its slot,
    // so that each entry stays reachable from its home without a gap.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = (hole + 1) & mask; slots_[at].key != 0; at = (at + 1) & mask) {
        const std::size_t home = home_of(slots_[at].key);
        if (((at - home) & mask) >= ((at - hole) & mask)) {
            slots_[hole] = slots_[at];
            hole = at;
        }
    }
    slots_[hole] = Slot{};
    --size_;
    return 1;
}

void FlatIndex::rehash(std::size_t capacity) {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
    for (const Slot& slot : old)
        if (slot.key != 0) slots_[probe(slot.key)] = slot;
}

bool operator==(const FlatIndex& a, const FlatIndex& b) {
    if (a.size_ != b.size_ || a.has_zero_ != b.has_zero_) return false;
    if (a.has_zero_ && a.zero_.value != b.zero_.value) return false;
    for (const FlatIndex::Slot& slot : a.slots_)
        if (slot.key != 0 && b.value_of(slot.key) != std::optional<std::uint32_t>(slot.value)) return false;
    return true;
}

}  // namespace plinwark_support
