// Planar region building on 10,000 segments: a lattice of crossing chains,
// scattered short segments with gap bridging, and a picked boundary with its
// islands.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <utility>
#include <vector>

#include "plinwark_geom/region.hpp"

using namespace plinwark_geom;
using region::Chain;

namespace {

// 50 horizontal and 50 vertical chains of 100 segments each: 10,000
// segments crossing in 2,500 points.
const std::vector<Chain>& lattice() {
    static const std::vector<Chain> chains = [] {
        std::vector<Chain> out;
        for (int dir = 0; dir < 2; ++dir) {
            for (int line = 0; line < 50; ++line) {
                Chain c;
                const double at = 1.0 + 2.0 * line;
                for (int i = 0; i <= 100; ++i) {
                    const double along = i;
                    c.push_back(dir == 0 ? Vec2{along, at} : Vec2{at, along});
                }
                out.push_back(std::move(c));
            }
        }
        return out;
    }();
    return chains;
}

// 10,000 random short segments in a 1,000 x 1,000 square (fixed seed).
const std::vector<Chain>& scatter() {
    static const std::vector<Chain> chains = [] {
        std::mt19937_64 rng(7);
        std::uniform_real_distribution<double> pos(0.0, 1000.0);
        std::uniform_real_distribution<double> off(-5.0, 5.0);
        std::vector<Chain> out;
        for (int i = 0; i < 10'000; ++i) {
            const Vec2 p{pos(rng), pos(rng)};
            out.push_back({p, {p.x + off(rng), p.y + off(rng)}});
        }
        return out;
    }();
    return chains;
}

// A 2,500-segment outer square around 1,875 small squares (7,500 segments).
const std::vector<Chain>& squares() {
    static const std::vector<Chain> chains = [] {
        std::vector<Chain> out;
        Chain outer;
        for (int i = 0; i <= 625; ++i) outer.push_back({0.2 * i, 0.0});
        for (int i = 1; i <= 625; ++i) outer.push_back({125.0, 0.2 * i});
        for (int i = 1; i <= 625; ++i) outer.push_back({125.0 - 0.2 * i, 125.0});
        for (int i = 1; i <= 625; ++i) outer.push_back({0.0, 125.0 - 0.2 * i});
        out.push_back(std::move(outer));
        for (int k = 0; k < 1875; ++k) {
            const double x = 2.0 + 3.0 * (k % 40);
            const double y = 2.0 + 2.5 * (k / 40);
            out.push_back({{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}, {x, y}});
        }
        return out;
    }();
    return chains;
}

std::size_t segment_count(const std::vector<Chain>& chains) {
    std::size_t n = 0;
    for (const Chain& c : chains) n += c.size() - 1;
    return n;
}

void BM_RegionBuildLattice(benchmark::State& state) {
    const auto& chains = lattice();
    for (auto _ : state) {
        auto g = region::build_gap(chains, 1e-9, 0.0);
        benchmark::DoNotOptimize(g);
    }
    state.counters["segments"] = static_cast<double>(segment_count(chains));
}
BENCHMARK(BM_RegionBuildLattice)->Unit(benchmark::kMillisecond);

void BM_RegionBuildScatterGap(benchmark::State& state) {
    const auto& chains = scatter();
    for (auto _ : state) {
        auto g = region::build_gap(chains, 1e-9, 0.5);
        benchmark::DoNotOptimize(g);
    }
    state.counters["segments"] = static_cast<double>(segment_count(chains));
}
BENCHMARK(BM_RegionBuildScatterGap)->Unit(benchmark::kMillisecond);

void BM_RegionBoundaryWithIslands(benchmark::State& state) {
    const auto& chains = squares();
    for (auto _ : state) {
        auto b = region::boundary_at_gap(chains, {1.0, 0.5}, 1e-9, 0.0);
        benchmark::DoNotOptimize(b);
    }
    state.counters["segments"] = static_cast<double>(segment_count(chains));
}
BENCHMARK(BM_RegionBoundaryWithIslands)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
