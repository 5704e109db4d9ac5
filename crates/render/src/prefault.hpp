#pragma once
// Large output buffers (display lists of a million entities, images of
// millions of pixels) are fresh memory, and the first write to each page
// costs the kernel a fault. Taken by one thread those faults can cost more
// than the work that fills the buffer; taken by the workers of the thread
// pool they overlap.

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace plinwark_render::detail {

// Writes zeros over the unused capacity of a buffer from the workers, a
// block each. Buffers whose spare room is under a few megabytes are left
// alone.
template <class T>
void prefault(std::vector<T>& v) {
    constexpr std::size_t BLOCK = std::size_t{1} << 20;
    auto* bytes = reinterpret_cast<unsigned char*>(v.data() + v.size());
    const std::size_t n = (v.capacity() - v.size()) * sizeof(T);
    if (n < 4 * BLOCK) return;
    tbb::parallel_for(std::size_t{0}, (n + BLOCK - 1) / BLOCK, [&](std::size_t k) {
        const std::size_t from = k * BLOCK;
        std::memset(bytes + from, 0, std::min(BLOCK, n - from));
    });
}

}  // namespace plinwark_render::detail
