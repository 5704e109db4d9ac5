#pragma once
// Mutex<T>: a value behind a mutex that remembers being broken.
//
// A lock is broken when the code holding it left by an exception (a failure
// that a guard catches further up): the value may be half changed, so every
// later attempt to lock it is refused instead of handing out that value.

#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace plinwark_support {

template <class T>
class Mutex {
public:
    Mutex() = default;
    explicit Mutex(T value) : value_(std::move(value)) {}
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    class Guard {
    public:
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard(Guard&& other) noexcept
            : owner_(std::exchange(other.owner_, nullptr)),
              lock_(std::move(other.lock_)),
              unwinding_(other.unwinding_) {}
        ~Guard() {
            if (owner_ != nullptr && std::uncaught_exceptions() > unwinding_) owner_->broken_ = true;
        }
        T& operator*() const { return owner_->value_; }
        T* operator->() const { return &owner_->value_; }

    private:
        friend class Mutex;
        explicit Guard(Mutex& owner) : owner_(&owner), lock_(owner.mutex_), unwinding_(std::uncaught_exceptions()) {}
        Mutex* owner_;
        std::unique_lock<std::mutex> lock_;
        int unwinding_;
    };

    // The locked value, or nothing when the lock is broken.
    [[nodiscard]] std::optional<Guard> lock() {
        Guard g(*this);
        if (broken_) return std::nullopt;
        return std::optional<Guard>(std::move(g));
    }

    // Marks the lock broken, as a failure while holding it does.
    void break_lock() {
        std::lock_guard<std::mutex> g(mutex_);
        broken_ = true;
    }

    [[nodiscard]] bool is_broken() {
        std::lock_guard<std::mutex> g(mutex_);
        return broken_;
    }

private:
    std::mutex mutex_;
    bool broken_ = false;
    T value_{};
};

}  // namespace plinwark_support
