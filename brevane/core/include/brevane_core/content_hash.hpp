#pragma once
// Deterministic content hashing: values feed their exact bytes (IEEE-754
// bit patterns, little-endian counts) into an XXH3 64-bit stream with seed
// 0, so equal digests mean the values were built from the same numbers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "brevane_core/vec.hpp"

namespace brevane_core::content_hash {

class ContentHasher {
public:
    ContentHasher();
    ~ContentHasher();
    ContentHasher(const ContentHasher& o);
    ContentHasher& operator=(const ContentHasher& o);

    void write(std::span<const std::uint8_t> bytes);
    void write_u8(std::uint8_t v);
    void write_u64(std::uint64_t v);
    void write_f64(double v);
    // Digest of everything written so far; more bytes may follow.
    std::uint64_t finish() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// One-shot XXH3 64-bit with seed 0.
std::uint64_t xxh3_64(std::span<const std::uint8_t> bytes);

inline void content_hash(double v, ContentHasher& h) { h.write_f64(v); }
template <std::size_t N>
void content_hash(const Vec<N>& v, ContentHasher& h) {
    for (std::size_t i = 0; i < N; ++i) h.write_f64(v[i]);
}
// A matrix feeds its columns in order.
template <std::size_t N>
void content_hash(const Mat<N>& m, ContentHasher& h) {
    for (const auto& c : m.cols) content_hash(c, h);
}
template <class T>
void content_hash(const std::vector<T>& seq, ContentHasher& h);
template <class T>
void content_hash(std::span<const T> seq, ContentHasher& h) {
    h.write_u64(seq.size());
    for (const auto& e : seq) content_hash(e, h);
}
template <class T>
void content_hash(const std::vector<T>& seq, ContentHasher& h) {
    content_hash(std::span<const T>(seq), h);
}
template <class T>
void content_hash(const std::optional<T>& v, ContentHasher& h) {
    if (!v) {
        h.write_u8(0);
        return;
    }
    h.write_u8(1);
    content_hash(*v, h);
}

// Digest of one value.
template <class T>
std::uint64_t digest(const T& v) {
    ContentHasher h;
    content_hash(v, h);
    return h.finish();
}

}  // namespace brevane_core::content_hash

namespace brevane_core::hash {

// Two numbers in [0, 1) keyed by a point, with no state and no seed.
struct HashGen {
    static std::array<double, 2> hash2(const Point3& p);
};

}  // namespace brevane_core::hash
