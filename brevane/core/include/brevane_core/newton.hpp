#pragma once
// Newton's method on a square system of one to four unknowns. Success means
// the last step was small in every component, never that the residual is
// small; callers that need a true root check the result themselves.

#include <cmath>
#include <cstddef>
#include <expected>
#include <optional>
#include <vector>

#include "brevane_core/vec.hpp"

namespace brevane_core::newton {

template <class X>
struct JacobianOf;
template <>
struct JacobianOf<double> {
    using type = double;
};
template <std::size_t N>
struct JacobianOf<Vec<N>> {
    using type = Mat<N>;
};

template <class X>
struct NewtonEval {
    X value;
    typename JacobianOf<X>::type jacobian;
};

template <class X>
struct NewtonFailure {
    // The iterates tried; recording is off, so always absent.
    std::optional<std::vector<X>> history;
    // True when the Jacobian had no inverse; false when the trials ran out.
    bool degenerate = false;
};

namespace detail {
inline std::optional<double> invert(double j) {
    if (j == 0.0) return std::nullopt;
    return 1.0 / j;
}
template <std::size_t N>
std::optional<Mat<N>> invert(const Mat<N>& j) {
    return inverse(j);
}
inline bool small_step(double a, double b) { return std::abs(a - b) <= TOLERANCE; }
template <std::size_t N>
bool small_step(const Vec<N>& a, const Vec<N>& b) {
    for (std::size_t i = 0; i < N; ++i)
        if (!(std::abs(a[i] - b[i]) <= TOLERANCE)) return false;
    return true;
}
}  // namespace detail

// Iterates x' = x - J⁻¹F from the hint, evaluating f at most trials + 1
// times. A Jacobian with an exactly zero determinant ends the solve at once
// (degenerate); running out of trials fails with degenerate false.
template <class X, class F>
std::expected<X, NewtonFailure<X>> solve(F&& f, X x, std::size_t trials) {
    NewtonFailure<X> failure;
    for (std::size_t k = 0; k <= trials; ++k) {
        const NewtonEval<X> e = f(x);
        const auto inv = detail::invert(e.jacobian);
        if (!inv) {
            failure.degenerate = true;
            return std::unexpected(std::move(failure));
        }
        const X next = x - (*inv) * e.value;
        if (detail::small_step(next, x)) return next;
        x = next;
        if (k == trials) break;
    }
    return std::unexpected(std::move(failure));
}

}  // namespace brevane_core::newton
