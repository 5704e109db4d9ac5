#pragma once
// Derivatives of a rational curve or surface from the derivatives of its
// homogeneous form (weight last): the quotient rule and its Leibniz
// recurrence.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "brevane_core/derivatives.hpp"
#include "brevane_core/fault.hpp"
#include "brevane_core/vec.hpp"

namespace brevane_core::rational {

inline double binomial(std::size_t k, std::size_t j) {
    std::uint64_t b = 1;
    for (std::size_t i = 1; i <= j; ++i) b = b * (k - i + 1) / i;
    return static_cast<double>(b);
}

// Fills evals[0..L) with the derivatives of the projected curve.
template <std::size_t N>
Result<void> rational_derivatives(std::span<const Vec<N>> ders, std::span<Vec<N - 1>> evals) {
    if (evals.size() < ders.size()) return fault("evals must be no shorter than ders.");
    const double w0 = weight(ders[0]);
    for (std::size_t k = 0; k < ders.size(); ++k) {
        Vec<N - 1> sum{};
        for (std::size_t j = 0; j < k; ++j) sum += evals[j] * (binomial(k, j) * weight(ders[k - j]));
        evals[k] = (truncate(ders[k]) - sum) / w0;
    }
    return {};
}

// The highest derivative of the projected curve that ders allows.
template <std::size_t N>
Vec<N - 1> rational_derivative(std::span<const Vec<N>> ders) {
    using R = Vec<N - 1>;
    const std::size_t l = ders.size();
    if (l == 0) return R{};
    const double w = weight(ders[0]);
    if (l == 1) return truncate(ders[0]) / w;
    if (l == 2) return (truncate(ders[1]) * w - truncate(ders[0]) * weight(ders[1])) / (w * w);
    if (l == 3) {
        const double w1 = weight(ders[1]), w2 = weight(ders[2]);
        const double h = 2.0 * w1 / (w * w);
        const double g = 2.0 * w1 * w1 / (w * w * w) - w2 / (w * w);
        return truncate(ders[0]) * g + truncate(ders[2]) / w - truncate(ders[1]) * h;
    }
    if (l < derivatives::CAPACITY) {
        std::array<R, derivatives::CAPACITY> buf{};
        (void)rational_derivatives<N>(ders, std::span<R>(buf.data(), l));
        return buf[l - 1];
    }
    std::vector<R> buf(l);
    (void)rational_derivatives<N>(ders, std::span<R>(buf));
    return buf[l - 1];
}

// The mixed derivative of order (rows − 1, len(row 0) − 1) of the projected
// surface. rows[i][j] is the homogeneous derivative i times along u, j
// times along v. Rows shorter than row 0 are refused.
template <std::size_t N, class Rows>
Result<Vec<N - 1>> multi_rational_derivative(const Rows& rows) {
    using R = Vec<N - 1>;
    if (rows.size() == 0 || rows[0].size() == 0) return R{};
    const std::size_t m = rows.size() - 1, n = rows[0].size() - 1;
    for (std::size_t i = 0; i <= m; ++i)
        if (rows[i].size() < n + 1) return std::unexpected(derivatives::index_fault(n, rows[i].size()));
    auto a = [&](std::size_t i, std::size_t j) -> const Vec<N>& { return rows[i][j]; };
    const double w = weight(a(0, 0));
    if (m == 0 && n == 0) return truncate(a(0, 0)) / w;
    // Gathers a row or a column without allocating when it is short.
    auto gather = [&](std::size_t len, auto&& get) -> R {
        if (len < derivatives::CAPACITY) {
            std::array<Vec<N>, derivatives::CAPACITY> buf{};
            for (std::size_t k = 0; k < len; ++k) buf[k] = get(k);
            return rational_derivative<N>(std::span<const Vec<N>>(buf.data(), len));
        }
        std::vector<Vec<N>> buf(len);
        for (std::size_t k = 0; k < len; ++k) buf[k] = get(k);
        return rational_derivative<N>(std::span<const Vec<N>>(buf));
    };
    if (m == 0) return gather(n + 1, [&](std::size_t j) { return a(0, j); });
    if (m == 1 && n == 0) return (truncate(a(1, 0)) * w - truncate(a(0, 0)) * weight(a(1, 0))) / (w * w);
    if (n == 0) return gather(m + 1, [&](std::size_t i) { return a(i, 0); });
    if (m == 1 && n == 1) {
        const double w01 = weight(a(0, 1)), w10 = weight(a(1, 0)), w11 = weight(a(1, 1));
        const double t = 2.0 * w01 * w10 / (w * w * w) - w11 / (w * w);
        return truncate(a(0, 0)) * t + truncate(a(1, 1)) / w - truncate(a(1, 0)) * (w01 / (w * w)) -
               truncate(a(0, 1)) * (w10 / (w * w));
    }
    std::array<R, 64> fixed{};
    std::vector<R> heap;
    R* s = fixed.data();
    if (m + 1 >= 8 || n + 1 >= 8) {
        heap.resize((m + 1) * (n + 1));
        s = heap.data();
    }
    auto at = [&](std::size_t i, std::size_t j) -> R& { return s[i * (n + 1) + j]; };
    for (std::size_t p = 0; p <= m; ++p)
        for (std::size_t q = 0; q <= n; ++q) {
            R sum{};
            for (std::size_t i = 0; i <= p; ++i)
                for (std::size_t j = 0; j <= q; ++j) {
                    if (i == p && j == q) continue;
                    sum += at(i, j) * (binomial(p, i) * binomial(q, j) * weight(a(p - i, q - j)));
                }
            at(p, q) = (truncate(a(p, q)) - sum) / w;
        }
    return at(m, n);
}

// The rational record of a homogeneous curve record.
template <std::size_t N>
Result<derivatives::CurveDerivatives<Vec<N - 1>>> rational_derivatives(const derivatives::CurveDerivatives<Vec<N>>& h) {
    if (h.max_order >= derivatives::CAPACITY)
        return std::unexpected(derivatives::index_fault(h.max_order, derivatives::CAPACITY));
    derivatives::CurveDerivatives<Vec<N - 1>> r;
    r.max_order = h.max_order;
    auto ok = rational_derivatives<N>(h.entries(), std::span<Vec<N - 1>>(r.ders.data(), h.max_order + 1));
    if (!ok) return std::unexpected(ok.error());
    return r;
}

}  // namespace brevane_core::rational
