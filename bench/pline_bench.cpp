// A long polyline drawn point by point through the session, as a user
// drawing it: the typed command "pline", then 10,000 points, then Enter, on
// drawings of 10^3 and 10^6 lines. Every point is one step of the running
// command: the live polyline in the drawing is brought up to date (a copy
// of its vertex list), the persistence gate looks at what the step changed
// and the document's revision moves on. The figure to compare is the time
// per vertex against one line command on the same drawing (session_bench).
//
// Argument: number of lines in model space.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <utility>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"

namespace {

namespace pd = plinwark_doc;
namespace pe = plinwark_engine;

constexpr std::int64_t VERTICES = 10'000;

pd::EntityKind line_at(double x) { return pd::EntityKind{pd::entity::Line{{x, 0.0, 0.0}, {x + 1.0, 1.0, 0.0}}}; }

const pd::Drawing& drawing(std::int64_t n) {
    static std::map<std::int64_t, pd::Drawing> drawings;
    auto it = drawings.find(n);
    if (it == drawings.end()) {
        pd::Drawing d = pd::Drawing::new_metric();
        for (std::int64_t k = 0; k < n; ++k) {
            if (!d.add(pd::Space::model(), pd::Common{}, line_at(static_cast<double>(k)))) {
                throw std::runtime_error("cannot add a line");
            }
        }
        it = drawings.emplace(n, std::move(d)).first;
    }
    return it->second;
}

void BM_PlinePointByPoint(benchmark::State& state) {
    pe::Session session = pe::Session::empty();
    session.open_drawing(drawing(state.range(0)), "bench", std::nullopt);
    for (auto _ : state) {
        if (!session.cmdline("pline")) state.SkipWithError("pline did not start");
        for (std::int64_t i = 0; i < VERTICES; ++i) {
            const double x = static_cast<double>(i);
            auto fed = session.input(pe::Input::point(x, std::sin(x)));
            if (!fed) state.SkipWithError(fed.error().message().c_str());
        }
        if (!session.input(pe::Input::enter())) state.SkipWithError("Enter refused");
    }
    state.counters["vertex_us"] =
        benchmark::Counter(static_cast<double>(VERTICES) * 1e-6,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["entities"] = static_cast<double>(session.active_doc()->drawing->model.len());
}
BENCHMARK(BM_PlinePointByPoint)->Arg(1'000)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
