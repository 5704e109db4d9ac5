// Overkill through the session on model spaces of 10^5 and 10^6 entities:
// lines on a grid in many directions, one in twenty an exact copy of
// another and one in twenty a collinear piece overlapping another. The run
// is hash- and sort-based, so ten times the entities should cost about ten
// times as much, not a hundred.
//
// Argument: number of entities in model space.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"

namespace {

namespace pd = plinwark_doc;
namespace pe = plinwark_engine;
namespace json = plinwark_support::json;

const pd::Drawing& drawing(std::int64_t n) {
    static std::map<std::int64_t, pd::Drawing> drawings;
    auto it = drawings.find(n);
    if (it != drawings.end()) return it->second;
    pd::Drawing d = pd::Drawing::new_metric();
    auto add = [&](double x0, double y0, double x1, double y1) {
        if (!d.add(pd::Space::model(), pd::Common{}, pd::EntityKind{pd::entity::Line{{x0, y0, 0.0}, {x1, y1, 0.0}}}))
            throw std::runtime_error("cannot add a line");
    };
    for (std::int64_t k = 0; k < n; ++k) {
        const double x = static_cast<double>(k % 1000) * 10.0;
        const double y = static_cast<double>(k / 1000) * 10.0;
        // A direction per entity, from a small set so that direction groups
        // hold many lines.
        const double a = static_cast<double>(k % 37) * 0.17;
        const double dx = std::cos(a) * 4.0;
        const double dy = std::sin(a) * 4.0;
        if (k % 20 == 7 && k > 0) {
            // An exact copy of the previous line.
            const std::int64_t p = k - 1;
            const double px = static_cast<double>(p % 1000) * 10.0;
            const double py = static_cast<double>(p / 1000) * 10.0;
            const double pa = static_cast<double>(p % 37) * 0.17;
            add(px, py, px + std::cos(pa) * 4.0, py + std::sin(pa) * 4.0);
        } else if (k % 20 == 13 && k > 0) {
            // A collinear piece overlapping the previous line's second half.
            const std::int64_t p = k - 1;
            const double px = static_cast<double>(p % 1000) * 10.0;
            const double py = static_cast<double>(p / 1000) * 10.0;
            const double pa = static_cast<double>(p % 37) * 0.17;
            add(px + std::cos(pa) * 2.0, py + std::sin(pa) * 2.0, px + std::cos(pa) * 6.0, py + std::sin(pa) * 6.0);
        } else {
            add(x, y, x + dx, y + dy);
        }
    }
    return drawings.emplace(n, std::move(d)).first->second;
}

void BM_Overkill(benchmark::State& state) {
    const json::Value params = json::Value::object();
    const pd::Drawing& source = drawing(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        pe::Session session = pe::Session::empty();
        session.open_drawing(source, "bench", std::nullopt);
        state.ResumeTiming();
        auto r = session.execute("overkill", params);
        if (!r) {
            state.SkipWithError(r.error().message().c_str());
            break;
        }
        state.counters["deleted"] = static_cast<double>(r->find("deleted")->as_uint());
        state.PauseTiming();
        // The session and its drawings go outside the timing.
        { pe::Session gone = std::move(session); }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Overkill)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
