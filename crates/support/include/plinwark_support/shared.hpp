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

#include <atomic>
#include <cassert>
#include <concepts>
#include <cstddef>
#include <utility>

namespace plinwark_support {

template <class T>
class Shared;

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
        if (block_ != nullptr) block_->strong.fetch_add(1, std::memory_order_relaxed);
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

    // True when no other handle shares this value. The acquire load pairs with
    // the release decrement of every handle that has gone away, so their reads of
    // the value are finished before the caller writes to it.
    [[nodiscard]] bool is_unique() const noexcept {
        assert(block_ != nullptr && "use of a moved-from Shared");
        return block_->strong.load(std::memory_order_acquire) == 1;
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
        return block_ == nullptr ? 0 : block_->strong.load(std::memory_order_relaxed);
    }

    // Two handles are equal when their values are equal.
    [[nodiscard]] bool operator==(const Shared& other) const requires std::equality_comparable<T> {
        return **this == *other;
    }

    // True when both handles share the same allocation.
    [[nodiscard]] friend bool ptr_eq(const Shared& a, const Shared& b) noexcept { return a.block_ == b.block_; }

private:
    struct Block {
        template <class... Args>
        explicit Block(std::in_place_t, Args&&... args) : value(std::forward<Args>(args)...) {}

        std::atomic<std::size_t> strong{1};
        T value;
    };

    explicit Shared(Block* block) noexcept : block_(block) {}

    void swap(Shared& other) noexcept { std::swap(block_, other.block_); }

    void release() noexcept {
        if (block_ == nullptr) return;
        // Release publishes this owner's reads of the value; the acquire fence in
        // the last owner makes all of them happen before the value is destroyed.
        if (block_->strong.fetch_sub(1, std::memory_order_release) == 1) {
#if defined(__SANITIZE_THREAD__)
            // The thread sanitizer does not model fences; an acquire load of the
            // count gives the same ordering in a form it understands.
            (void)block_->strong.load(std::memory_order_acquire);
#else
            std::atomic_thread_fence(std::memory_order_acquire);
#endif
            delete block_;
        }
        block_ = nullptr;
    }

    template <class U, class... Args>
    friend Shared<U> make_shared_value(Args&&... args);

    Block* block_;
};

// Allocates a new value, constructed from `args`, with one owner.
template <class T, class... Args>
Shared<T> make_shared_value(Args&&... args) {
    return Shared<T>(new typename Shared<T>::Block(std::in_place, std::forward<Args>(args)...));
}

}  // namespace plinwark_support
