// One "line" command in the Block Editor against the same command outside
// it. The block holds 10^5 lines and has its base at (5, 5), so the working
// drawing is the block moved to the origin; the outside case runs on a
// drawing whose model space holds the same 10^5 lines. After each step the
// session applies the finite-value and persistence gates; in a plain
// drawing the persistence gate accepts by presence tests alone, so the
// editor should cost no more than twice the outside command.
//
// A third benchmark saves the edited block back into its drawing (the
// compose step), for reference.
//
// Argument: number of lines in the block.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <utility>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"

namespace {

namespace pd = plinwark_doc;
namespace pe = plinwark_engine;
namespace json = plinwark_support::json;

pd::Entity line_at(std::uint64_t handle, double x) {
    pd::Entity e;
    e.handle = pd::Handle{handle};
    e.kind = pd::EntityKind{pd::entity::Line{{x, 0.0, 0.0}, {x + 1.0, 1.0, 0.0}}};
    return e;
}

// A drawing with `n` lines in block "B" (base (5, 5)), or in model space.
pd::Drawing drawing(std::int64_t n, bool in_block) {
    pd::Drawing d = pd::Drawing::new_metric();
    pd::tables::Block block = pd::tables::Block::make("B");
    block.base = {5.0, 5.0, 0.0};
    for (std::int64_t k = 0; k < n; ++k) {
        pd::Entity e = line_at(d.handseed++, static_cast<double>(k));
        if (in_block) {
            block.entities.push(std::move(e));
        } else {
            d.model.push(std::move(e));
        }
    }
    d.blocks.insert_or_assign("B", plinwark_support::make_shared_value<pd::tables::Block>(std::move(block)));
    return d;
}

void run_lines(benchmark::State& state, pe::Session& session) {
    const json::Value params = json::parse(R"({"points": [[0, 0], [10, 0]]})").value();
    for (auto _ : state) {
        auto r = session.execute("line", params);
        if (!r) state.SkipWithError(r.error().message().c_str());
        benchmark::DoNotOptimize(r);
    }
}

void BM_LineInBlockEditor(benchmark::State& state) {
    pe::Session session = pe::Session::empty();
    session.open_drawing(drawing(state.range(0), true), "bench", std::nullopt);
    auto* doc = session.state_mut().value();
    if (!doc->open_block_editor(session.environment().records(), "B", false)) throw std::runtime_error("no editor");
    run_lines(state, session);
    state.counters["entities"] = static_cast<double>(session.active_doc()->drawing->model.len());
}
BENCHMARK(BM_LineInBlockEditor)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_LineOutside(benchmark::State& state) {
    pe::Session session = pe::Session::empty();
    session.open_drawing(drawing(state.range(0), false), "bench", std::nullopt);
    run_lines(state, session);
    state.counters["entities"] = static_cast<double>(session.active_doc()->drawing->model.len());
}
BENCHMARK(BM_LineOutside)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_BlockEditorSave(benchmark::State& state) {
    pe::Session session = pe::Session::empty();
    session.open_drawing(drawing(state.range(0), true), "bench", std::nullopt);
    const auto& records = session.environment().records();
    if (!session.state_mut().value()->open_block_editor(records, "B", false)) throw std::runtime_error("no editor");
    const json::Value params = json::parse(R"({"points": [[0, 0], [10, 0]]})").value();
    if (!session.execute("line", params)) throw std::runtime_error("no line");
    for (auto _ : state) {
        auto r = session.state_mut().value()->save_block_editor(records);
        if (!r) state.SkipWithError(r.error().message().c_str());
    }
}
BENCHMARK(BM_BlockEditorSave)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
