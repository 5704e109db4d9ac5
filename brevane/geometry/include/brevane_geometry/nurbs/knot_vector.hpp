#pragma once
// Knot vectors and the B-spline basis functions evaluated over them.

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "brevane_geometry/errors.hpp"

namespace brevane_geometry::nurbs {

using errors::Error;
using errors::Result;

// A list of doubles held inline up to 32 entries, on the heap beyond.
class SmallValues {
public:
    static constexpr std::size_t INLINE = 32;
    SmallValues() = default;
    explicit SmallValues(std::size_t n) { resize(n); }
    // Copies carry the entries in use only.
    SmallValues(const SmallValues& o) : heap_(o.heap_), size_(o.size_) {
        if (size_ <= INLINE)
            std::copy(o.inline_.begin(), o.inline_.begin() + static_cast<long>(size_), inline_.begin());
    }
    SmallValues& operator=(const SmallValues& o) {
        if (this != &o) {
            heap_ = o.heap_;
            size_ = o.size_;
            if (size_ <= INLINE)
                std::copy(o.inline_.begin(), o.inline_.begin() + static_cast<long>(size_), inline_.begin());
        }
        return *this;
    }
    void resize(std::size_t n) {
        size_ = n;
        if (n > INLINE) {
            heap_.assign(n, 0.0);
        } else {
            heap_.clear();
            std::fill(inline_.begin(), inline_.begin() + static_cast<long>(n), 0.0);
        }
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    double* data() { return size_ > INLINE ? heap_.data() : inline_.data(); }
    const double* data() const { return size_ > INLINE ? heap_.data() : inline_.data(); }
    double& operator[](std::size_t i) { return data()[i]; }
    double operator[](std::size_t i) const { return data()[i]; }
    // Keeps the first n entries (n ≤ size).
    void truncate(std::size_t n) {
        if (size_ > INLINE && n <= INLINE)
            std::copy(heap_.begin(), heap_.begin() + static_cast<long>(n), inline_.begin());
        size_ = n;
        if (n <= INLINE) heap_.clear();
    }
    std::span<const double> span() const { return {data(), size_}; }

private:
    std::array<double, INLINE> inline_;  // only the first size_ entries are meaningful
    std::vector<double> heap_;
    std::size_t size_ = 0;
};

// The basis functions that can be non-zero at one parameter.
struct BasisWindow {
    std::size_t start = 0;
    SmallValues values;
    std::size_t full_len = 0;

    // full_len values, zero outside the window.
    std::vector<double> to_full_values() const;
};

class KnotVector {
public:
    KnotVector() = default;
    // Takes the list as it is (callers guarantee the order).
    explicit KnotVector(std::vector<double> knots) : k_(std::move(knots)) {}

    static KnotVector bezier_knot(std::size_t degree);
    static KnotVector uniform_knot(std::size_t degree, std::size_t division);
    // Sorted ascending; a NaN is refused.
    static brevane_core::Result<KnotVector> from_values(std::vector<double> values);
    // The stored form: refused with NotSortedVector when out of order.
    static Result<KnotVector> try_from_sorted(std::vector<double> values);

    std::size_t size() const { return k_.size(); }
    bool empty() const { return k_.empty(); }
    double operator[](std::size_t i) const { return k_[i]; }
    double front() const { return k_.front(); }
    double back() const { return k_.back(); }
    double range_length() const { return k_.back() - k_.front(); }
    const std::vector<double>& values() const { return k_; }
    std::vector<double>& values_mut() { return k_; }

    std::optional<std::size_t> floor_index(double t) const;
    std::size_t exact_multiplicity(std::size_t i) const;
    std::size_t near_multiplicity(double x) const;
    bool is_clamped_for(std::size_t degree) const;
    std::pair<std::vector<double>, std::vector<std::size_t>> to_single_multi() const;

    std::size_t insert(double x);
    void invert();
    Result<void> try_concat(const KnotVector& other, std::size_t degree);

    Result<BasisWindow> try_bspline_basis_functions(std::size_t degree, std::size_t derivative_order, double t) const;
    // For a knot vector and degree already known to be valid.
    BasisWindow bspline_basis_functions(std::size_t degree, std::size_t derivative_order, double t) const;
    // Writes the window into `out` without building a new one; false when
    // the knot vector cannot give one.
    Result<void> basis_into(std::size_t degree, std::size_t derivative_order, double t, BasisWindow& out) const;

    friend bool operator==(const KnotVector&, const KnotVector&) = default;

private:
    std::vector<double> k_;
};

// The basis windows of degree p at t = (1 − s)·t0 + s·t1, s = i / n, for i
// from `first` to `last` in order.
Result<std::vector<BasisWindow>> sample_basis_windows(const KnotVector& k, std::size_t p, std::size_t n, double t0,
                                                      double t1, std::size_t first, std::size_t last);

}  // namespace brevane_geometry::nurbs
