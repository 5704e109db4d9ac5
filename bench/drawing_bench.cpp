// Copying a whole drawing and editing one entity of the copy, as the engine
// does before every change (the unchanged drawing is kept as the undo
// snapshot). Entity stores share their chunks and block definitions are
// shared by reference count, so the copy should cost in proportion to the
// table records (layers, the block map, styles), not to the number of
// entities; the edit copies one chunk's reference list and one entity.
//
// Arguments: number of lines in model space, and number of extra layers and
// block definitions (0 or 200; each block holds a few lines of its own).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "plinwark_doc/drawing.hpp"

namespace {

using plinwark_doc::Drawing;
using plinwark_doc::Space;
using plinwark_doc::entity::Common;
using plinwark_doc::entity::Entity;
using plinwark_doc::entity::EntityKind;
using plinwark_doc::entity::Handle;
using plinwark_doc::entity::Line;
using plinwark_geom::Vec3;

Line line_at(double x) { return Line{Vec3{x, 0.0, 0.0}, Vec3{x + 1.0, 1.0, 0.0}}; }

// A metric drawing with `tables` extra layers and blocks and `n` lines in
// model space.
Drawing make_drawing(std::int64_t n, std::int64_t tables) {
    Drawing d = Drawing::new_metric();
    for (std::int64_t k = 0; k < tables; ++k) {
        d.ensure_layer(fmt::format("Layer{}", k));
        auto block = plinwark_doc::tables::Block::make(fmt::format("Block{}", k));
        for (std::uint64_t j = 0; j < 4; ++j)
            block.entities.push(Entity{Handle{d.handseed++}, Common{}, EntityKind{line_at(static_cast<double>(j))}});
        std::string name = block.name;
        d.blocks.emplace(std::move(name), plinwark_support::make_shared_value<plinwark_doc::tables::Block>(std::move(block)));
    }
    for (std::int64_t k = 0; k < n; ++k) {
        Common common;
        if (tables > 0) common.layer = fmt::format("Layer{}", k % tables);
        const auto added = d.add(Space::model(), std::move(common), EntityKind{line_at(static_cast<double>(k))});
        if (!added) throw std::runtime_error(added.error().message());
    }
    return d;
}

// One drawing per argument pair, built once.
const Drawing& drawing(std::int64_t n, std::int64_t tables) {
    static std::map<std::pair<std::int64_t, std::int64_t>, Drawing> drawings;
    auto it = drawings.find({n, tables});
    if (it == drawings.end()) it = drawings.emplace(std::pair{n, tables}, make_drawing(n, tables)).first;
    return it->second;
}

// A handle of model space near the middle of draw order.
Handle middle_handle(const Drawing& d) {
    const auto& chunks = d.model.chunks();
    const auto& chunk = chunks[chunks.size() / 2];
    return chunk->entities[chunk->entities.size() / 2]->handle;
}

void set_counters(benchmark::State& state, const Drawing& d) {
    state.counters["chunks"] = static_cast<double>(d.model.chunks().size());
    state.counters["layers"] = static_cast<double>(d.layers.size());
    state.counters["blocks"] = static_cast<double>(d.blocks.size());
}

void BM_CopyDrawing(benchmark::State& state) {
    const Drawing& source = drawing(state.range(0), state.range(1));
    for (auto _ : state) {
        Drawing copy = source;
        benchmark::DoNotOptimize(copy);
    }
    set_counters(state, source);
}

void BM_CopyDrawingAndEditOne(benchmark::State& state) {
    const Drawing& source = drawing(state.range(0), state.range(1));
    const Handle target = middle_handle(source);
    for (auto _ : state) {
        Drawing copy = source;
        const bool edited = copy.model.modify(target, [](Entity& e) { e.common.layer = "Edited"; });
        benchmark::DoNotOptimize(edited);
        benchmark::DoNotOptimize(copy);
    }
    set_counters(state, source);
}

void sizes(benchmark::internal::Benchmark* b) {
    for (const std::int64_t tables : {0, 200})
        for (const std::int64_t n : {10'000, 100'000, 1'000'000}) b->Args({n, tables});
    b->ArgNames({"entities", "tables"})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_CopyDrawing)->Apply(sizes);
BENCHMARK(BM_CopyDrawingAndEditOne)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
