// Memory an entity costs once it is stored: a store of 10^6 entities of one
// kind is built, and the resident set it adds (from /proc/self/statm) is
// divided by the number of entities. The figure includes everything the
// store holds per entity: the shared entity block, out-of-line records and
// lists, the chunk's reference list and the handle index.
//
// Freed memory is handed back to the system (malloc_trim) before each
// measure, so that a store built after another one faults in its pages
// afresh instead of reusing the first one's. Counters:
//   rss_per_entity   resident bytes added per entity
//   heap_per_entity  bytes the allocator hands out per entity (mallinfo2)
//   index_per_entity bytes of handle-index slots per entity
//   sizeof_entity    sizeof(Entity)
//
// Kinds: lines, circles, lightweight polylines of 10 vertices and
// single-line texts. Argument: number of entities.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "plinwark_doc/store.hpp"

namespace {

using plinwark_doc::entity::Circle;
using plinwark_doc::entity::Common;
using plinwark_doc::entity::Entity;
using plinwark_doc::entity::EntityKind;
using plinwark_doc::entity::Handle;
using plinwark_doc::entity::Line;
using plinwark_doc::entity::LwPolyline;
using plinwark_doc::entity::PolyVertex;
using plinwark_doc::entity::Text;
using plinwark_doc::store::EntityStore;
using plinwark_geom::Vec2;
using plinwark_geom::Vec3;

// Resident bytes of the process.
std::size_t resident_bytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    unsigned long size = 0;
    unsigned long resident = 0;
    const int read = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    if (read != 2) return 0;
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Bytes handed out by the allocator, small blocks and mapped ones.
std::size_t heap_bytes() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Bytes of index slots the store holds.
std::size_t index_bytes(const EntityStore& s) {
    std::size_t slots = 0;
    for (const auto& shard : s.shards()) slots += shard->capacity();
    return slots * sizeof(plinwark_doc::store::Shard::Slot);
}

template <class Make>
void measure(benchmark::State& state, Make make) {
    const auto n = static_cast<std::uint64_t>(state.range(0));
    double rss = 0.0;
    double heap = 0.0;
    double index = 0.0;
    std::size_t runs = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t rss_before = resident_bytes();
        const std::size_t heap_before = heap_bytes();
        {
            EntityStore s;
            for (std::uint64_t k = 1; k <= n; ++k) s.push(Entity{Handle{k}, Common{}, make(k)});
            const std::size_t rss_after = resident_bytes();
            const std::size_t heap_after = heap_bytes();
            rss += static_cast<double>(rss_after) - static_cast<double>(rss_before);
            heap += static_cast<double>(heap_after) - static_cast<double>(heap_before);
            index += static_cast<double>(index_bytes(s));
            benchmark::DoNotOptimize(s);
        }
        ++runs;
    }
    const double per = static_cast<double>(runs) * static_cast<double>(n);
    state.counters["rss_per_entity"] = rss / per;
    state.counters["heap_per_entity"] = heap / per;
    state.counters["index_per_entity"] = index / per;
    state.counters["sizeof_entity"] = static_cast<double>(sizeof(Entity));
}

double coord(std::uint64_t k) { return static_cast<double>(k % 100'000); }

void BM_Lines(benchmark::State& state) {
    measure(state, [](std::uint64_t k) {
        const double x = coord(k);
        return EntityKind{Line{Vec3{x, 0.0, 0.0}, Vec3{x + 1.0, 1.0, 0.0}}};
    });
}

void BM_Circles(benchmark::State& state) {
    measure(state, [](std::uint64_t k) { return EntityKind{Circle{Vec3{coord(k), 0.0, 0.0}, 1.0}}; });
}

void BM_Polylines10(benchmark::State& state) {
    measure(state, [](std::uint64_t k) {
        LwPolyline p;
        p.vertices.reserve(10);
        for (int v = 0; v < 10; ++v) {
            PolyVertex vertex;
            vertex.p = Vec2{coord(k) + v, static_cast<double>(v % 2)};
            p.vertices.push_back(vertex);
        }
        return EntityKind{std::move(p)};
    });
}

void BM_Texts(benchmark::State& state) {
    measure(state, [](std::uint64_t k) {
        Text t;
        t.insert = Vec3{coord(k), 0.0, 0.0};
        t.height = 2.5;
        t.value = "Room " + std::to_string(k % 1000);
        return EntityKind{std::move(t)};
    });
}

BENCHMARK(BM_Lines)->Arg(1'000'000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Circles)->Arg(1'000'000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Polylines10)->Arg(1'000'000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Texts)->Arg(1'000'000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
