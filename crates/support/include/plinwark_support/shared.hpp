#pragma once

// Shared<T>: a shared, reference-counted handle to an immutable value, with an
// explicit copy-on-write step.
//
// The count and the value live in one allocation. Copying a handle increments
// the count; destroying the last handle destroys the value. Readers get const
// access only. To change the value, call make_mut(): it first makes this handle
// the only owner, cloning the value into a fresh allocation when others still
// hold it, and then hands out a mutable reference. A value that another handle
// can see is therefore never written in place.
//
// An Shared always holds a value; there is no null state. A default-constructed
// Shared<T> holds T{}. The one exception is a handle that has been moved from: it
// may only be assigned to or destroyed.
//
// Handles may be copied, moved and destroyed from several threads at once, as
// long as each thread works on its own handle object. The value itself is only
// read through shared handles, so it needs no locking of its own.
//
// WeakShared<T>: a reference that does not keep the value alive but keeps its
// identity reserved. The allocation outlives the value until the last weak
// reference goes, so no later value can be placed at the same address and be
// mistaken for the one referred to. A weak reference upgrades to a Shared
// while the value lives and never once it is gone. While weak references
// exist a Shared is not unique: make_mut() copies, so a value a weak reference
// could still upgrade to is never written in place.

#include <atomic>
#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <utility>

namespace plinwark_support {

template <class T>
class Shared;
template <class T>
class WeakShared;

template <class T, class... Args>
[[nodiscard]] Shared<T> make_shared_value(Args&&... args);

template <class T>
class Shared {
public:
    using element_type = T;

    // Holds a value-initialised T.
    Shared() requires std::default_initializable<T> : block_(new Block(std::in_place)) {}

    Shared(const Shared& other) noexcept : block_(other.block_) {
        // A new owner is made from an existing one, so the value is already
        // visible to this thread; the increment needs no ordering.
        if (block_ != nullptr) block_->counts.fetch_add(ONE_OWNER, std::memory_order_relaxed);
    }

    Shared(Shared&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}

    Shared& operator=(const Shared& other) noexcept {
        Shared(other).swap(*this);
        return *this;
    }

    Shared& operator=(Shared&& other) noexcept {
        Shared(std::move(other)).swap(*this);
        return *this;
    }

    ~Shared() { release(); }

    [[nodiscard]] const T* get() const noexcept {
        assert(block_ != nullptr && "use of a moved-from Shared");
        return &block_->value;
    }
    [[nodiscard]] const T& operator*() const noexcept { return *get(); }
    [[nodiscard]] const T* operator->() const noexcept { return get(); }

    // True when no other handle shares this value and no weak reference names
    // it. The acquire loads pair with the release decrement of every handle that
    // has gone away, so their reads of the value are finished before the caller
    // writes to it. A weak reference could upgrade at any moment, so its mere
    // existence makes the value shared.
    [[nodiscard]] bool is_unique() const noexcept {
        assert(block_ != nullptr && "use of a moved-from Shared");
        return block_->counts.load(std::memory_order_acquire) == (ONE_OWNER | ONE_WEAK);
    }

    // Makes this handle the only owner, copying the value when it is shared, and
    // returns it for writing. Other handles keep the old value.
    [[nodiscard]] T& make_mut() {
        if (!is_unique()) {
            Shared fresh(new Block(std::in_place, std::as_const(block_->value)));
            fresh.swap(*this);
        }
        return block_->value;
    }

    // Number of handles sharing the value, for diagnostics. Other threads may
    // change it at any moment; use is_unique() to decide whether to write.
    [[nodiscard]] std::size_t use_count() const noexcept {
        return block_ == nullptr ? 0 : owners(block_->counts.load(std::memory_order_relaxed));
    }

    // Two handles are equal when their values are equal.
    [[nodiscard]] bool operator==(const Shared& other) const requires std::equality_comparable<T> {
        return **this == *other;
    }

    // True when both handles share the same allocation.
    [[nodiscard]] friend bool ptr_eq(const Shared& a, const Shared& b) noexcept { return a.block_ == b.block_; }

private:
    static constexpr std::uint64_t ONE_OWNER = 1;
    static constexpr std::uint64_t ONE_WEAK = std::uint64_t{1} << 32;
    static constexpr std::uint64_t owners(std::uint64_t counts) noexcept { return counts & (ONE_WEAK - 1); }

    // The counts and the value. One word holds both counts, so that a handle
    // costs no more memory than without weak references: the number of owners
    // in the low 32 bits, the number of weak references plus one (held jointly
    // by all owners) in the high 32 bits. The value is destroyed with the last
    // owner, the block with the last weak reference after that.
    struct Block {
        template <class... Args>
        explicit Block(std::in_place_t, Args&&... args) {
            ::new (static_cast<void*>(&value)) T(std::forward<Args>(args)...);
        }
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;
        ~Block() {}

        std::atomic<std::uint64_t> counts{ONE_OWNER | ONE_WEAK};
        union {
            T value;
        };
    };

    // Drops one weak count; the last one frees the block.
    static void release_weak(Block* block) noexcept {
        if (block->counts.fetch_sub(ONE_WEAK, std::memory_order_release) == ONE_WEAK) {
#if defined(__SANITIZE_THREAD__)
            (void)block->counts.load(std::memory_order_acquire);
#else
            std::atomic_thread_fence(std::memory_order_acquire);
#endif
            delete block;
        }
    }

    explicit Shared(Block* block) noexcept : block_(block) {}

    void swap(Shared& other) noexcept { std::swap(block_, other.block_); }

    void release() noexcept {
        if (block_ == nullptr) return;
        // Release publishes this owner's reads of the value; the acquire fence in
        // the last owner makes all of them happen before the value is destroyed.
        if (owners(block_->counts.fetch_sub(ONE_OWNER, std::memory_order_release)) == 1) {
#if defined(__SANITIZE_THREAD__)
            // The thread sanitizer does not model fences; an acquire load of the
            // count gives the same ordering in a form it understands.
            (void)block_->counts.load(std::memory_order_acquire);
#else
            std::atomic_thread_fence(std::memory_order_acquire);
#endif
            block_->value.~T();
            release_weak(block_);
        }
        block_ = nullptr;
    }

    template <class U, class... Args>
    friend Shared<U> make_shared_value(Args&&... args);
    friend class WeakShared<T>;

    Block* block_;
};

template <class T>
class WeakShared {
public:
    // Refers to nothing: never upgrades, never names a live value.
    WeakShared() noexcept = default;

    explicit WeakShared(const Shared<T>& owner) noexcept : block_(owner.block_) {
        assert(block_ != nullptr && "use of a moved-from Shared");
        block_->counts.fetch_add(Shared<T>::ONE_WEAK, std::memory_order_relaxed);
    }

    WeakShared(const WeakShared& other) noexcept : block_(other.block_) {
        if (block_ != nullptr) block_->counts.fetch_add(Shared<T>::ONE_WEAK, std::memory_order_relaxed);
    }
    WeakShared(WeakShared&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}

    WeakShared& operator=(const WeakShared& other) noexcept {
        WeakShared(other).swap(*this);
        return *this;
    }
    WeakShared& operator=(WeakShared&& other) noexcept {
        WeakShared(std::move(other)).swap(*this);
        return *this;
    }

    ~WeakShared() {
        if (block_ != nullptr) Shared<T>::release_weak(block_);
    }

    // An owner of the value while it lives; none once it is gone (or for an
    // empty reference). The count is only raised from a non-zero value, so a
    // value being destroyed is never revived.
    [[nodiscard]] std::optional<Shared<T>> upgrade() const noexcept {
        if (block_ == nullptr) return std::nullopt;
        std::uint64_t n = block_->counts.load(std::memory_order_relaxed);
        while (Shared<T>::owners(n) != 0) {
            if (block_->counts.compare_exchange_weak(n, n + Shared<T>::ONE_OWNER, std::memory_order_acquire,
                                                     std::memory_order_relaxed)) {
                return Shared<T>(block_);
            }
        }
        return std::nullopt;
    }

    // True when the value is gone or the reference is empty.
    [[nodiscard]] bool expired() const noexcept {
        return block_ == nullptr || Shared<T>::owners(block_->counts.load(std::memory_order_acquire)) == 0;
    }

    // True when the reference names exactly the value `owner` holds. An empty
    // reference never does; one whose value is gone never does either, since a
    // live value cannot occupy a reserved allocation.
    [[nodiscard]] bool refers_to(const Shared<T>& owner) const noexcept { return block_ == owner.block_; }

    // True when both references name the same allocation (both empty included).
    [[nodiscard]] friend bool ptr_eq(const WeakShared& a, const WeakShared& b) noexcept { return a.block_ == b.block_; }

private:
    void swap(WeakShared& other) noexcept { std::swap(block_, other.block_); }

    typename Shared<T>::Block* block_ = nullptr;
};

// Allocates a new value, constructed from `args`, with one owner.
template <class T, class... Args>
Shared<T> make_shared_value(Args&&... args) {
    return Shared<T>(new typename Shared<T>::Block(std::in_place, std::forward<Args>(args)...));
}

}  // namespace plinwark_support
