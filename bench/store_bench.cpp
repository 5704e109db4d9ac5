// Copying an entity store and editing one entity of the copy, as the engine
// does before every change (the old value is kept as the undo snapshot). The
// copy shares every chunk and shard, so its cost grows with the number of
// chunks (one per 1024 entities), not with the number of entities; the edit
// copies one chunk's reference list and one entity.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>

#include "plinwark_doc/store.hpp"

namespace {

using plinwark_doc::entity::Common;
using plinwark_doc::entity::Entity;
using plinwark_doc::entity::EntityKind;
using plinwark_doc::entity::Handle;
using plinwark_doc::entity::Line;
using plinwark_doc::store::EntityStore;
using plinwark_geom::Vec3;

// One store of n lines per size, built once.
const EntityStore& lines(std::int64_t n) {
    static std::map<std::int64_t, EntityStore> stores;
    auto it = stores.find(n);
    if (it == stores.end()) {
        EntityStore s;
        for (std::int64_t k = 1; k <= n; ++k) {
            const double x = static_cast<double>(k);
            s.push(Entity{Handle{static_cast<std::uint64_t>(k)}, Common{},
                          EntityKind{Line{Vec3{x, 0.0, 0.0}, Vec3{x + 1.0, 1.0, 0.0}}}});
        }
        it = stores.emplace(n, std::move(s)).first;
    }
    return it->second;
}

void BM_CopyStore(benchmark::State& state) {
    const EntityStore& source = lines(state.range(0));
    for (auto _ : state) {
        EntityStore copy = source;
        benchmark::DoNotOptimize(copy);
    }
    state.counters["chunks"] = static_cast<double>(source.chunks().size());
}

void BM_CopyStoreAndEditOne(benchmark::State& state) {
    const EntityStore& source = lines(state.range(0));
    const Handle middle{static_cast<std::uint64_t>(state.range(0) / 2)};
    for (auto _ : state) {
        EntityStore copy = source;
        const bool edited = copy.modify(middle, [](Entity& e) { e.common.layer = "Edited"; });
        benchmark::DoNotOptimize(edited);
        benchmark::DoNotOptimize(copy);
    }
    state.counters["chunks"] = static_cast<double>(source.chunks().size());
}

BENCHMARK(BM_CopyStore)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyStoreAndEditOne)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
