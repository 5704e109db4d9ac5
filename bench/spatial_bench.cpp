// Spatial index speed on a model space of one million mixed entities (lines,
// circles, arcs, polylines, texts) spread over a 1000 x 1000 grid: the bulk
// build, the update after a command that edited one entity, the candidates
// of a pick (a small square around a point) and of a window holding about
// 10^4 entities, each also by scanning every entity's bounds for the ratio;
// picking and window selection as the selection module does them; an object
// snap, and its gathering by scanning for the ratio. The
// counter `base_MiB` is the memory of one index's tree, `own_KiB` what one
// index holds beyond the tree it shares with its predecessor.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/extents.hpp"
#include "plinwark_engine/select.hpp"
#include "plinwark_engine/snap/osnap.hpp"
#include "plinwark_engine/snap/pointmod.hpp"
#include "plinwark_engine/snap/select.hpp"
#include "plinwark_engine/spatial.hpp"

namespace {

using namespace plinwark_doc;
using namespace plinwark_doc::entity;
using plinwark_geom::Bounds2;
using plinwark_geom::Vec2;
using plinwark_geom::Vec3;
namespace sp = plinwark_engine::spatial;
namespace sel = plinwark_engine::select;

constexpr std::uint64_t kEntities = 1'000'000;

EntityKind mixed(std::uint64_t i) {
    const double x = static_cast<double>(i % 1000);
    const double y = static_cast<double>(i / 1000);
    switch (i % 5) {
        case 0:
            return EntityKind{Line{Vec3{x, y, 0}, Vec3{x + 0.7, y + 0.3, 0}}};
        case 1:
            return EntityKind{Circle{Vec3{x, y, 0}, 0.4}};
        case 2:
            return EntityKind{entity::Arc{Vec3{x, y, 0}, 0.5, 0.3, 2.5}};
        case 3: {
            LwPolyline p;
            p.vertices = {PolyVertex{{x, y}, 0.0, 0, 0}, PolyVertex{{x + 0.5, y}, 0.4, 0, 0},
                          PolyVertex{{x + 0.5, y + 0.5}, 0.0, 0, 0}};
            return EntityKind{p};
        }
        default: {
            Text t;
            t.insert = {x, y, 0};
            t.height = 0.25;
            t.value = "Bolt M12";
            return EntityKind{t};
        }
    }
}

Drawing& drawing() {
    static Drawing* d = [] {
        auto* out = new Drawing;
        Common c;
        for (std::uint64_t i = 0; i < kEntities; ++i) (void)out->add(Space::model(), c, mixed(i));
        return out;
    }();
    return *d;
}

sp::IndexRef ready_index() { return sp::index_store(drawing(), drawing().model); }

void BM_BulkBuild(benchmark::State& state) {
    const Drawing& d = drawing();
    sp::IndexRef ix;
    for (auto _ : state) {
        sp::clear_cache();
        ix = sp::index_store(d, d.model);
        benchmark::DoNotOptimize(ix.get());
    }
    state.counters["base_MiB"] = static_cast<double>(ix->base_bytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_BulkBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// One command moves one entity; the next query asks for the index again.
void BM_UpdateAfterOneEdit(benchmark::State& state) {
    Drawing& d = drawing();
    sp::clear_cache();
    (void)ready_index();
    const Handle h = (*d.model.begin())->handle;
    double shift = 0;
    sp::IndexRef ix;
    for (auto _ : state) {
        state.PauseTiming();
        shift += 1e-3;
        d.model.modify(h, [&](Entity& e) { e.kind = EntityKind{Line{Vec3{shift, 0, 0}, Vec3{1, 1, 0}}}; });
        state.ResumeTiming();
        ix = sp::index_store(d, d.model);
        benchmark::DoNotOptimize(ix.get());
    }
    state.counters["own_KiB"] = static_cast<double>(ix->own_bytes()) / 1024.0;
}
BENCHMARK(BM_UpdateAfterOneEdit)->Unit(benchmark::kMicrosecond);

Bounds2 pick_box() { return {{500.2, 500.2}, {500.3, 500.3}}; }
// About 10^4 entities: a 100 x 100 square of the grid.
Bounds2 window_box() { return {{200.1, 300.1}, {299.9, 399.9}}; }

void BM_PickCandidates(benchmark::State& state) {
    const Drawing& d = drawing();
    const auto ix = ready_index();
    for (auto _ : state) {
        auto c = sel::candidates(d, Space::model(), ix, pick_box(), true, true);
        benchmark::DoNotOptimize(c->data());
    }
}
BENCHMARK(BM_PickCandidates)->Unit(benchmark::kMicrosecond);

void BM_WindowCandidates(benchmark::State& state) {
    const Drawing& d = drawing();
    const auto ix = ready_index();
    std::size_t n = 0;
    for (auto _ : state) {
        auto c = sel::candidates(d, Space::model(), ix, window_box(), false, false);
        n = c->size();
        benchmark::DoNotOptimize(c->data());
    }
    state.counters["entities"] = static_cast<double>(n);
}
BENCHMARK(BM_WindowCandidates)->Unit(benchmark::kMicrosecond);

// What the index saves: every entity's bounds measured and tested.
void BM_ScanCandidates(benchmark::State& state) {
    const Drawing& d = drawing();
    for (auto _ : state) {
        const Bounds2 r = window_box();
        std::size_t n = 0;
        extents::BoundsCache cache(d);
        for (const auto& e : d.model) {
            const Bounds2 b = cache.entity_at(*e, 0);
            if (!b.is_empty() && b.min.x <= r.max.x && r.min.x <= b.max.x && b.min.y <= r.max.y && r.min.y <= b.max.y)
                ++n;
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ScanCandidates)->Unit(benchmark::kMillisecond);

void BM_Pick(benchmark::State& state) {
    const Drawing& d = drawing();
    (void)ready_index();
    for (auto _ : state) {
        auto h = plinwark_engine::snap::select::pick(d, Space::model(), Vec2{500.35, 500.15}, 0.05);
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(BM_Pick)->Unit(benchmark::kMicrosecond);

void BM_Window(benchmark::State& state) {
    const Drawing& d = drawing();
    (void)ready_index();
    std::size_t n = 0;
    for (auto _ : state) {
        auto hs = plinwark_engine::snap::select::select_window(d, Space::model(), window_box(), false);
        n = hs.size();
        benchmark::DoNotOptimize(hs.data());
    }
    state.counters["selected"] = static_cast<double>(n);
}
BENCHMARK(BM_Window)->Unit(benchmark::kMillisecond);

constexpr std::uint32_t kOsnapMode = 1 | 2 | 4 | 32;  // end, mid, centre, intersection

void BM_Osnap(benchmark::State& state) {
    const Drawing& d = drawing();
    (void)ready_index();
    for (auto _ : state) {
        auto s =
            plinwark_engine::snap::osnap(d, Space::model(), kOsnapMode, std::nullopt, false, Vec2{500.68, 500.31}, 0.1);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_Osnap)->Unit(benchmark::kMicrosecond);

// The same gathering without the index: every entity of the space looked at.
void BM_OsnapGatherScan(benchmark::State& state) {
    const Drawing& d = drawing();
    for (auto _ : state) {
        auto g =
            plinwark_engine::snap::gather_in(d, Space::model(), nullptr, kOsnapMode, {}, Vec2{500.68, 500.31}, 0.1);
        benchmark::DoNotOptimize(g);
    }
}
BENCHMARK(BM_OsnapGatherScan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
