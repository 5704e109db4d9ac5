#pragma once
// An owned value on the heap that copies deeply: the holder of a nested
// curve or surface inside a curve or surface sum type, where a member of
// the type's own kind has to live behind a pointer. A copy owns a fresh copy
// of the value; nothing is shared.

#include <memory>
#include <utility>

namespace brevane_core {

template <class T>
class Box {
public:
    Box() : p_(std::make_unique<T>()) {}
    Box(T v) : p_(std::make_unique<T>(std::move(v))) {}
    Box(const Box& o) : p_(std::make_unique<T>(*o.p_)) {}
    Box(Box&&) noexcept = default;
    Box& operator=(const Box& o) {
        if (this != &o) p_ = std::make_unique<T>(*o.p_);
        return *this;
    }
    Box& operator=(Box&&) noexcept = default;
    ~Box() = default;

    T& operator*() { return *p_; }
    const T& operator*() const { return *p_; }
    T* operator->() { return p_.get(); }
    const T* operator->() const { return p_.get(); }

    friend bool operator==(const Box& a, const Box& b) { return *a.p_ == *b.p_; }

private:
    std::unique_ptr<T> p_;
};

// The value itself, whether held inline or in a box; generic code over
// either form reads its members through this.
template <class T>
const T& unbox(const T& v) {
    return v;
}
template <class T>
T& unbox(T& v) {
    return v;
}
template <class T>
const T& unbox(const Box<T>& b) {
    return *b;
}
template <class T>
T& unbox(Box<T>& b) {
    return *b;
}

}  // namespace brevane_core
