#pragma once
// Fixed-capacity records of a point and its derivatives (orders 0 to 31),
// and the derivative of a surface along a curve in its parameter plane.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include <fmt/format.h>

#include "brevane_core/fault.hpp"
#include "brevane_core/vec.hpp"

namespace brevane_core::derivatives {

inline constexpr std::size_t CAPACITY = 32;

__extension__ using u128 = unsigned __int128;

inline Fault index_fault(std::size_t index, std::size_t len) {
    return Fault{fmt::format("index out of bounds: the len is {} but the index is {}", len, index)};
}

template <class V>
struct CurveDerivatives {
    std::array<V, CAPACITY> ders{};
    std::size_t max_order = 0;

    // Entries 0, 1, ... from the sequence; a 33rd item is refused.
    template <class Range>
    static Result<CurveDerivatives> collect(const Range& items) {
        CurveDerivatives r;
        std::size_t n = 0;
        for (const auto& v : items) {
            if (n == CAPACITY) return fault("too long iterator");
            r.ders[n++] = v;
        }
        r.max_order = n == 0 ? 0 : n - 1;
        return r;
    }

    std::size_t size() const { return max_order + 1; }
    // Unchecked entry; valid for k <= max_order.
    const V& operator[](std::size_t k) const { return ders[k]; }
    V& operator[](std::size_t k) { return ders[k]; }
    Result<V> get(std::size_t k) const {
        if (max_order >= CAPACITY || k > max_order) return std::unexpected(index_fault(k, max_order + 1));
        return ders[k];
    }
    std::span<const V> entries() const { return {ders.data(), max_order + 1}; }

    // The first N entries.
    template <std::size_t N>
    Result<std::array<V, N>> first() const {
        if (max_order + 1 < N) return fault("length of the returned array is longer than given CurveDerivatives");
        std::array<V, N> r{};
        for (std::size_t i = 0; i < N; ++i) r[i] = ders[i];
        return r;
    }

    template <class F>
    Result<CurveDerivatives> element_wise_derivatives(const CurveDerivatives& other, F&& f) const {
        if (max_order >= CAPACITY) return std::unexpected(index_fault(max_order, CAPACITY));
        if (other.max_order >= CAPACITY) return std::unexpected(index_fault(other.max_order, CAPACITY));
        CurveDerivatives r;
        r.max_order = std::min(max_order, other.max_order);
        for (std::size_t k = 0; k <= r.max_order; ++k) r.ders[k] = f(ders[k], other.ders[k]);
        return r;
    }

    friend bool operator==(const CurveDerivatives&, const CurveDerivatives&) = default;
};

template <class V>
struct SurfaceDerivatives {
    std::array<std::array<V, CAPACITY>, CAPACITY> ders{};
    std::size_t max_order = 0;

    Result<std::span<const V>> row(std::size_t i) const {
        if (i > max_order) return fault(fmt::format("the index must be no more than {}.", max_order));
        return std::span<const V>(ders[i].data(), max_order - i + 1);
    }
    const V& at(std::size_t i, std::size_t j) const { return ders[i][j]; }
    V& at(std::size_t i, std::size_t j) { return ders[i][j]; }
};

// (sum)! / (prod parts[i]!) / (prod r! over runs of r equal adjacent parts).
u128 multiplicity(std::span<const std::size_t> parts);

// Advances a non-increasing partition to the next one of the same sum and
// length in reverse lexicographic order; false (unchanged) after the last.
// An empty sequence is refused.
Result<bool> next(std::span<std::size_t> parts);

namespace detail {
// Fills parts[0..len) as the first partition of `total` into len parts
// with parts at most `cap`.
void fill_partition(std::span<std::size_t> parts, std::size_t cap, std::size_t total);
}  // namespace detail

// The n-th derivative of S(u(t), v(t)) by t (Faà di Bruno form); the zero
// vector for n = 0.
template <class V>
Result<V> composite_derivative(const SurfaceDerivatives<V>& surface, const CurveDerivatives<Vector2>& curve,
                               std::size_t n) {
    if (n > curve.max_order || n > surface.max_order)
        return fault(fmt::format(
            "calculating derivative with order={}, but the orders of given derivatives are less than {}.", n, n));
    V sum{};
    for (std::size_t k = 1; k <= n; ++k) {
        if (k >= CAPACITY) return std::unexpected(index_fault(k, CAPACITY));
        std::array<std::size_t, CAPACITY> parts{};
        parts[0] = n - k + 1;
        for (std::size_t i = 1; i < k; ++i) parts[i] = 1;
        V term{};
        bool more = true;
        while (more) {
            std::array<std::size_t, CAPACITY> copy = parts;
            auto advanced = next(std::span<std::size_t>(parts.data(), k));
            if (!advanced) return std::unexpected(advanced.error());
            more = *advanced;
            const double m = static_cast<double>(multiplicity(std::span<const std::size_t>(copy.data(), k)));
            V inner{};
            const u128 patterns = u128(1) << k;
            for (u128 b = 0; b < patterns; ++b) {
                double p = 1.0;
                std::size_t q = 0;
                for (std::size_t i = 0; i < k; ++i) {
                    const std::size_t bit = static_cast<std::size_t>((b >> i) & 1u);
                    q += bit;
                    if (copy[i] > curve.max_order) return std::unexpected(index_fault(copy[i], curve.max_order + 1));
                    p *= curve.ders[copy[i]][bit];
                }
                auto row = surface.row(k - q);
                if (!row) return std::unexpected(row.error());
                if (q >= row->size()) return std::unexpected(index_fault(q, row->size()));
                inner += (*row)[q] * p;
            }
            term += inner * m;
        }
        sum += term;
    }
    return sum;
}

}  // namespace brevane_core::derivatives
