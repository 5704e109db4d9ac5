#pragma once
// A hint for the large tag lists of big drawings.

#include <cstdint>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace plinwark_dxf::detail {

// Asks the kernel to back the large part of a freshly reserved list with
// huge pages. A drawing of 100 MB holds millions of tags, and taking their
// storage from the kernel one small page at a time costs about as much as
// reading them. Only a hint: nothing changes where it is not honoured, and
// lists smaller than a huge page are left alone.
template <class T>
void advise_huge_pages([[maybe_unused]] const std::vector<T>& list) noexcept {
#if defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t HUGE_PAGE = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(list.data());
    const auto end = begin + list.capacity() * sizeof(T);
    const auto first = (begin + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const auto last = end & ~(HUGE_PAGE - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

}  // namespace plinwark_dxf::detail
