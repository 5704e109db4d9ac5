#pragma once
// Boxed<T>: a record kept out of line that behaves as the record itself.
//
// The record lives in a shared, reference-counted block. Copying a box
// shares the block; the first write through a box that shares its block
// copies the record (copy on write), so a box never changes what another box
// sees. Two boxes are equal when their records are. A box always holds a
// record; a default box holds T{}.
//
// Large or rarely used entity kinds are boxed so that an entity is only as
// large as the small kinds (lines, circles, points) need; copying an entity
// whose kind record is boxed, as a store does before an edit, shares the
// record until the edit writes to it.

#include <utility>

#include "plinwark_support/shared.hpp"

namespace plinwark_doc::entity {

template <class T>
class Boxed {
public:
    using value_type = T;

    Boxed() = default;
    Boxed(const T& value) : value_(plinwark_support::make_shared_value<T>(value)) {}
    Boxed(T&& value) : value_(plinwark_support::make_shared_value<T>(std::move(value))) {}

    Boxed& operator=(const T& value) {
        value_ = plinwark_support::make_shared_value<T>(value);
        return *this;
    }
    Boxed& operator=(T&& value) {
        value_ = plinwark_support::make_shared_value<T>(std::move(value));
        return *this;
    }

    // The record, for reading.
    [[nodiscard]] const T& get() const noexcept { return *value_; }
    // The record, for writing: copied first when another box shares it.
    [[nodiscard]] T& get_mut() { return value_.make_mut(); }

    [[nodiscard]] const T& operator*() const noexcept { return *value_; }
    [[nodiscard]] const T* operator->() const noexcept { return value_.get(); }

    // True when the two boxes share one record.
    [[nodiscard]] friend bool same_record(const Boxed& a, const Boxed& b) noexcept {
        return ptr_eq(a.value_, b.value_);
    }

    friend bool operator==(const Boxed& a, const Boxed& b) { return same_record(a, b) || *a.value_ == *b.value_; }

private:
    plinwark_support::Shared<T> value_;
};

// The record type a kind alternative holds: the record itself, or the
// record in a box.
template <class T>
struct Unboxed {
    using type = T;
};
template <class T>
struct Unboxed<Boxed<T>> {
    using type = T;
};
template <class T>
using unboxed_t = typename Unboxed<T>::type;

// The record of an alternative, boxed or not.
template <class T>
[[nodiscard]] const T& unbox(const T& v) noexcept {
    return v;
}
template <class T>
[[nodiscard]] T& unbox(T& v) noexcept {
    return v;
}
template <class T>
[[nodiscard]] const T& unbox(const Boxed<T>& v) noexcept {
    return v.get();
}
template <class T>
[[nodiscard]] T& unbox(Boxed<T>& v) {
    return v.get_mut();
}

}  // namespace plinwark_doc::entity
