// Extents speed: the box of model space holding one million mixed entities
// (lines, circles, arcs, wide polylines, texts, multiline texts, linear
// dimensions and references to a few small blocks, some nested), measured
// with a fresh cache per pass as Drawing::extents does; and a second pass
// over the same entities through a cache that already holds every block box.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/extents.hpp"

namespace {

using namespace plinwark_doc;
using namespace plinwark_doc::entity;
using plinwark_geom::Vec2;
using plinwark_geom::Vec3;

constexpr std::uint64_t kEntities = 1'000'000;

std::string block_name(int n) {
    std::string name(2, 'B');
    name[1] = static_cast<char>('0' + n);
    return name;
}

EntityKind mixed(std::uint64_t i) {
    const double x = static_cast<double>(i % 1000);
    const double y = static_cast<double>(i / 1000);
    switch (i % 8) {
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
            p.const_width = 0.05;
            return EntityKind{p};
        }
        case 4: {
            Text t;
            t.insert = {x, y, 0};
            t.height = 0.25;
            t.value = "Bolt M12";
            return EntityKind{t};
        }
        case 5: {
            MText m;
            m.insert = {x, y, 0};
            m.height = 0.2;
            m.contents = "First line\\PSecond";
            return EntityKind{m};
        }
        case 6: {
            Dimension d;
            d.kind = DimKind::linear(0.0);
            d.p13 = {x, y, 0};
            d.p14 = {x + 0.8, y, 0};
            d.defpt = {x + 0.8, y + 0.3, 0};
            return EntityKind{d};
        }
        default: {
            Insert ins;
            ins.block = block_name(static_cast<int>(i % 5));
            ins.insert = {x, y, 0};
            ins.scale = {0.5, 0.5, 1};
            ins.rotation = 0.1 * static_cast<double>(i % 7);
            return EntityKind{ins};
        }
    }
}

const Drawing& big_drawing() {
    static const Drawing d = [] {
        Drawing out = Drawing::bare();
        std::uint64_t handle = 1;
        // Five blocks; B3 and B4 nest the others two levels deep.
        for (int b = 0; b < 5; ++b) {
            tables::Block block = tables::Block::make(block_name(b));
            for (int k = 0; k < 20; ++k) {
                const double t = static_cast<double>(k);
                block.entities.push(
                    Entity{Handle{handle++}, Common{}, EntityKind{Line{Vec3{t, 0, 0}, Vec3{t + 1, 1, 0}}}});
            }
            if (b >= 3) {
                Insert inner;
                inner.block = block_name(b - 2);
                block.entities.push(Entity{Handle{handle++}, Common{}, EntityKind{inner}});
            }
            out.blocks.emplace(block.name, plinwark_support::make_shared_value<tables::Block>(std::move(block)));
        }
        for (std::uint64_t i = 0; i < kEntities; ++i) {
            out.model.push(Entity{Handle{handle++}, Common{}, mixed(i)});
        }
        out.handseed = handle;
        return out;
    }();
    return d;
}

void BM_ExtentsFirstPass(benchmark::State& state) {
    const Drawing& d = big_drawing();
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.extents(Space::model()));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kEntities));
}
BENCHMARK(BM_ExtentsFirstPass)->Unit(benchmark::kMillisecond);

void BM_ExtentsSecondPassWarmCache(benchmark::State& state) {
    const Drawing& d = big_drawing();
    extents::BoundsCache cache(d);
    for (const auto& e : d.model) benchmark::DoNotOptimize(cache.entity_at(*e, 0));
    for (auto _ : state) {
        plinwark_geom::Bounds2 out;
        for (const auto& e : d.model) {
            if (d.is_visible(*e)) out = out.united(cache.entity_at(*e, 0));
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kEntities));
}
BENCHMARK(BM_ExtentsSecondPassWarmCache)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
