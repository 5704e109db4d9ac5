// Stored exact solids: a solid of 4,096 faces (a 4,094-gon extruded)
// compressed, written as JSON text, read back and rebuilt with every check,
// as opening a project does for each body.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include <plinwark_support/json.hpp>

#include "brevane_modeling/stored_solid.hpp"
#include "brevane_modeling/sweep.hpp"

namespace {

using namespace brevane_core;
namespace sw = brevane_modeling::sweep;
namespace ss = brevane_modeling::stored_solid;
namespace tc = brevane_topology::compress;
namespace json = plinwark_support::json;
namespace specifieds = brevane_geometry::specifieds;

ss::Solid prism(std::size_t sides) {
    std::vector<sw::Vertex> vs;
    for (std::size_t i = 0; i < sides; ++i) {
        const double a = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(sides);
        vs.emplace_back(vec3(std::cos(a), std::sin(a), 0));
    }
    sw::Wire w;
    for (std::size_t i = 0; i < sides; ++i) {
        const auto& a = vs[i];
        const auto& b = vs[(i + 1) % sides];
        w.push_back(*sw::Edge::try_new(a, b, sw::Curve{specifieds::Line<3>{a.point(), b.point()}}));
    }
    const auto f = *sw::Face::try_new({w}, sw::Surface{specifieds::Plane{vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)}});
    return sw::extrude(f, vec3(0, 0, 1));
}

void BM_StoredSolidRoundTrip(benchmark::State& state) {
    const ss::Solid solid = prism(4094);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = json::print(ss::to_json(tc::compress(solid)));
        auto read = ss::from_json(*json::parse_buffered(text));
        auto back = tc::extract(std::move(*read));
        benchmark::DoNotOptimize(back);
        bytes = text.size();
    }
    state.counters["faces"] = static_cast<double>(solid.boundaries[0].size());
    state.counters["json_bytes"] = static_cast<double>(bytes);
}

void BM_CompressOnly(benchmark::State& state) {
    const ss::Solid solid = prism(4094);
    for (auto _ : state) benchmark::DoNotOptimize(tc::compress(solid));
}

void BM_ExtractOnly(benchmark::State& state) {
    const auto c = tc::compress(prism(4094));
    for (auto _ : state) benchmark::DoNotOptimize(tc::extract(c));
}

}  // namespace

BENCHMARK(BM_StoredSolidRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompressOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractOnly)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
