// The associativity hook after a command on a model space of 10^6 lines with
// 1,000 linear dimensions bound to the ends of lines spread over the
// drawing: a command that changed no bound line (the hook must add under
// 0.1 ms), one that moved one bound line (one dimension recomputed, the
// drawing copied once), the first run over a drawing never seen before
// (every chunk scanned for bound dimensions), and the audit of the whole
// drawing for comparison.
//
// Argument: number of lines in model space.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/assoc.hpp"
#include "plinwark_engine/audit.hpp"

namespace {

namespace pd = plinwark_doc;
namespace pe = plinwark_doc::entity;
namespace assoc = plinwark_engine::assoc;
namespace audit = plinwark_engine::audit;
using plinwark_support::Shared;

constexpr std::int64_t DIMENSIONS = 1000;

pd::EntityKind line_at(double x, double y) { return pd::EntityKind{pe::Line{{x, y, 0.0}, {x + 0.6, y, 0.0}}}; }

struct Fixture {
    pd::Drawing drawing;
    std::vector<pd::Handle> lines;
    std::vector<pd::Handle> bound;
};

const Fixture& fixture(std::int64_t n) {
    static std::map<std::int64_t, Fixture> made;
    auto it = made.find(n);
    if (it != made.end()) return it->second;
    Fixture f;
    f.drawing = pd::Drawing::new_metric();
    for (std::int64_t k = 0; k < n; ++k) {
        auto h = f.drawing.add(pd::Space::model(), pd::Common{},
                               line_at(static_cast<double>(k % 1000), static_cast<double>(k / 1000)));
        if (!h) throw std::runtime_error("cannot add a line");
        f.lines.push_back(*h);
    }
    const std::int64_t step = n / DIMENSIONS;
    for (std::int64_t i = 0; i < DIMENSIONS; ++i) {
        const pd::Handle target = f.lines[static_cast<std::size_t>(i * step)];
        const auto& l = *(*f.drawing.entity(target))->kind.get_if<pe::KindId::Line>();
        pe::Dimension dim;
        dim.kind = pe::DimKind::linear(0.0);
        dim.p13 = l.a;
        dim.p14 = l.b;
        dim.defpt = {l.a.x, l.a.y - 0.2, 0.0};
        dim.textMid = {l.a.x + 0.3, l.a.y - 0.25, 0.0};
        dim.assoc = {{"p13", target, pe::AssocSnap::plain(pe::AssocSnap::Kind::Start)},
                     {"p14", target, pe::AssocSnap::plain(pe::AssocSnap::Kind::End)}};
        if (!f.drawing.add(pd::Space::model(), pd::Common{}, pd::EntityKind{dim})) throw std::runtime_error("dim");
        f.bound.push_back(target);
    }
    return made.emplace(n, std::move(f)).first->second;
}

// The drawing after a command that moved one line.
pd::Drawing moved(const pd::Drawing& before, pd::Handle h) {
    pd::Drawing now = before;
    now.model.modify(h, [](pd::Entity& e) {
        auto* l = e.kind.get_if<pe::KindId::Line>();
        l->a.y += 0.1;
        l->b.y += 0.1;
    });
    return now;
}

void BM_HookNoBoundChange(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    // A line between two bound ones, in a chunk of its own kind.
    const pd::Handle unbound = f.lines[f.lines.size() / 2 + 1];
    auto now = plinwark_support::make_shared_value<pd::Drawing>(moved(f.drawing, unbound));
    (void)assoc::update(now, f.drawing);
    for (auto _ : state) benchmark::DoNotOptimize(assoc::update(now, f.drawing));
}
BENCHMARK(BM_HookNoBoundChange)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_HookOneBoundChange(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    const auto now = plinwark_support::make_shared_value<pd::Drawing>(moved(f.drawing, f.bound[f.bound.size() / 2]));
    {
        auto warm = now;
        if (assoc::update(warm, f.drawing) != 1) throw std::runtime_error("the bound dimension did not follow");
    }
    for (auto _ : state) {
        Shared<pd::Drawing> copy = now;
        benchmark::DoNotOptimize(assoc::update(copy, f.drawing));
    }
}
BENCHMARK(BM_HookOneBoundChange)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_HookFirstSight(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // A drawing whose chunks are all new to the hook.
        pd::Drawing before = f.drawing;
        before.model.sort_by_key([](const pd::Entity& e) { return e.handle.value; });
        auto now = plinwark_support::make_shared_value<pd::Drawing>(moved(before, f.lines[f.lines.size() / 2 + 1]));
        state.ResumeTiming();
        benchmark::DoNotOptimize(assoc::update(now, before));
    }
}
BENCHMARK(BM_HookFirstSight)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Audit(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    for (auto _ : state) {
        pd::Drawing copy = f.drawing;
        benchmark::DoNotOptimize(audit::repair(copy).size());
    }
}
BENCHMARK(BM_Audit)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
