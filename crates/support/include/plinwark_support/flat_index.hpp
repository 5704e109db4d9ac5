#pragma once
// FlatIndex: a flat hash map from 64-bit keys to 32-bit values, for indexes
// that are copied often (a copy is one allocation and one contiguous copy).

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

namespace plinwark_support {

// A flat hash map from 64-bit keys to 32-bit values: one array of
// (key, value) slots with linear probing, a power-of-two capacity kept at
// most 70% full, and backward-shift deletion, so that no tombstones build up
// and a lookup stops at the first empty slot. A zero key marks an empty slot;
// the one entry whose key is zero, when there is one, is kept beside the
// array. Copying the map is one allocation and one contiguous copy, and
// destroying it one release, however many entries it holds.
class FlatIndex {
public:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t value = 0;
    };

    // Visits the entries in no particular order.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Slot;
        using difference_type = std::ptrdiff_t;
        using pointer = const Slot*;
        using reference = const Slot&;

        Iterator() = default;

        reference operator*() const { return at_ < map_->slots_.size() ? map_->slots_[at_] : map_->zero_; }
        pointer operator->() const { return &**this; }
        Iterator& operator++() {
            ++at_;
            settle();
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) noexcept { return a.at_ == b.at_; }

    private:
        friend class FlatIndex;
        // Position `slots_.size()` stands for the zero-key entry, one past it
        // for the end.
        Iterator(const FlatIndex* map, std::size_t at) : map_(map), at_(at) {}
        void settle() {
            const std::size_t n = map_->slots_.size();
            while (at_ < n && map_->slots_[at_].key == 0) ++at_;
            if (at_ == n && !map_->has_zero_) ++at_;
        }

        const FlatIndex* map_ = nullptr;
        std::size_t at_ = 0;
    };
    using const_iterator = Iterator;
    using iterator = Iterator;

    // Empty, with no slots allocated.
    FlatIndex() = default;

    [[nodiscard]] std::size_t size() const noexcept { return size_; }
    [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
    // Number of slots in the array (zero or a power of two).
    [[nodiscard]] std::size_t capacity() const noexcept { return slots_.size(); }

    [[nodiscard]] Iterator begin() const {
        Iterator it(this, 0);
        it.settle();
        return it;
    }
    [[nodiscard]] Iterator end() const { return Iterator(this, slots_.size() + 1); }

    // The entry with this key, or end().
    [[nodiscard]] Iterator find(std::uint64_t key) const;
    [[nodiscard]] bool contains(std::uint64_t key) const { return find(key) != end(); }
    // The value stored under the key, if any.
    [[nodiscard]] std::optional<std::uint32_t> value_of(std::uint64_t key) const;

    // Stores the value under the key; true when the key was new.
    bool insert_or_assign(std::uint64_t key, std::uint32_t value);
    // Removes the key's entry; the number of entries removed (0 or 1).
    std::size_t erase(std::uint64_t key);

    // Same entries, whatever the capacity or the order of the slots.
    friend bool operator==(const FlatIndex& a, const FlatIndex& b);

private:
    // Slot index where a probe for the key starts.
    [[nodiscard]] std::size_t home_of(std::uint64_t key) const noexcept;
    // Index of the slot holding the key, or of the empty slot that ends its
    // probe chain; needs at least one slot.
    [[nodiscard]] std::size_t probe(std::uint64_t key) const noexcept;
    // Reallocates to this many slots (a power of two) and reinserts.
    void rehash(std::size_t capacity);

    std::vector<Slot> slots_;
    // Entries in `slots_` plus the zero-key entry.
    std::size_t size_ = 0;
    bool has_zero_ = false;
    Slot zero_;
};

}  // namespace plinwark_support
