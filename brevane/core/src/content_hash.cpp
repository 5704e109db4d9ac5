#include "brevane_core/content_hash.hpp"

#include <cmath>
#include <cstring>

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

namespace brevane_core::content_hash {

struct ContentHasher::State {
    XXH3_state_t s;
};

ContentHasher::ContentHasher() : state_(std::make_unique<State>()) { XXH3_64bits_reset_withSeed(&state_->s, 0); }
ContentHasher::~ContentHasher() = default;
ContentHasher::ContentHasher(const ContentHasher& o) : state_(std::make_unique<State>()) {
    XXH3_copyState(&state_->s, &o.state_->s);
}
ContentHasher& ContentHasher::operator=(const ContentHasher& o) {
    if (this != &o) XXH3_copyState(&state_->s, &o.state_->s);
    return *this;
}

void ContentHasher::write(std::span<const std::uint8_t> bytes) {
    XXH3_64bits_update(&state_->s, bytes.data(), bytes.size());
}
void ContentHasher::write_u8(std::uint8_t v) { write(std::span<const std::uint8_t>(&v, 1)); }
void ContentHasher::write_u64(std::uint64_t v) {
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    write(b);
}
void ContentHasher::write_f64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    write_u64(bits);
}
std::uint64_t ContentHasher::finish() const { return XXH3_64bits_digest(&state_->s); }

std::uint64_t xxh3_64(std::span<const std::uint8_t> bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

}  // namespace brevane_core::content_hash

namespace brevane_core::hash {

namespace {
double fract(double a) { return a - std::floor(a); }
}  // namespace

std::array<double, 2> HashGen::hash2(const Point3& p) {
    constexpr double K1 = 61.909685033545934, K2 = 8.436303256302796, K3 = 220.6786200836378;
    constexpr double B = 9.784225605373198, C = 68.94807014710901, A = 81.49907289737997;
    const double f0 = fract(K3 * std::sin(K1 * p[0] + K2));
    const double f1 = fract(K3 * std::sin(K1 * p[1] + K2));
    const double f2 = fract(K3 * std::sin(K1 * p[2] + K2));
    const double g1 = fract(A * std::sin(B * f1 + C * f2));
    const double g2 = fract(A * std::sin(C * f0 + B * f2));
    const double g3 = fract(A * std::sin(C * f1 + B * f0));
    return {
        fract(280.4659654793662 * std::sin(98.54090184430027 * g1 + 67.78141684128485 * g2 + 2.0948068876946224 * g3)),
        fract(65.41804793662531 *
              std::sin(31.298218789251166 * g1 + 20.629869323489913 * g2 + 49.45405453340679 * g3))};
}

}  // namespace brevane_core::hash
