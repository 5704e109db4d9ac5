#pragma once
// Large output buffers (display lists of a million entities, images of
// millions of pixels) are fresh memory, and the first write to each page
// costs the kernel a fault. Taken by one thread those faults can cost more
// than the work that fills the buffer; taken by the workers of the thread
// pool they overlap.

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace plinwark_render::detail {

// Writes zeros over the unused capacity of a buffer from the workers, a
// block each. Buffers whose spare room is under a few megabytes are left
// alone. The room is first offered to the kernel for huge pages (where the
// system leaves that to the program), which makes one fault of every 512.
template <class T>
void prefault(std::vector<T>& v) {
    constexpr std::size_t BLOCK = std::size_t{1} << 20;
    auto* bytes = reinterpret_cast<unsigned char*>(v.data() + v.size());
    const std::size_t n = (v.capacity() - v.size()) * sizeof(T);
    if (n < 4 * BLOCK) return;
#ifdef __linux__
    constexpr std::uintptr_t HUGE_PAGE = std::uintptr_t{1} << 21;
    const auto from = (reinterpret_cast<std::uintptr_t>(bytes) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(bytes) + n) & ~(HUGE_PAGE - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
    tbb::parallel_for(std::size_t{0}, (n + BLOCK - 1) / BLOCK, [&](std::size_t k) {
        const std::size_t from = k * BLOCK;
        std::memset(bytes + from, 0, std::min(BLOCK, n - from));
    });
}

}  // namespace plinwark_render::detail
