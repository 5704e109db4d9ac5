#include "brevane_core/derivatives.hpp"

namespace brevane_core::derivatives {

namespace {
u128 factorial(std::size_t n) {
    u128 f = 1;
    for (std::size_t i = 2; i <= n; ++i) f *= i;
    return f;
}
}  // namespace

u128 multiplicity(std::span<const std::size_t> parts) {
    std::size_t sum = 0;
    for (auto p : parts) sum += p;
    u128 r = factorial(sum);
    for (auto p : parts) r /= factorial(p);
    std::size_t run = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        ++run;
        if (i + 1 == parts.size() || parts[i + 1] != parts[i]) {
            r /= factorial(run);
            run = 0;
        }
    }
    return r;
}

void detail::fill_partition(std::span<std::size_t> parts, std::size_t cap, std::size_t total) {
    std::size_t previous = cap, remaining = total;
    for (std::size_t j = 0; j < parts.size(); ++j) {
        const std::size_t left = parts.size() - j;
        const std::size_t v = std::min(previous, remaining - (left - 1));
        parts[j] = v;
        previous = v;
        remaining -= v;
    }
}

Result<bool> next(std::span<std::size_t> p) {
    if (p.empty()) return std::unexpected(index_fault(0, 0));
    if (p.size() == 1) return false;
    std::size_t s = 0;
    for (std::size_t i = 1; i < p.size(); ++i) s += p[i];
    auto tail = next(p.subspan(1));
    if (!tail) return tail;
    if (*tail) return true;
    const std::size_t r = p.size() - 1, t = s + 1;
    if (p[0] == 0) return false;
    const std::size_t h = p[0] - 1;
    if (t < r || h * r < t) return false;
    p[0] = h;
    detail::fill_partition(p.subspan(1), h, t);
    return true;
}

}  // namespace brevane_core::derivatives
