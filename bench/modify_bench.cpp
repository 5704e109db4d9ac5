// Modify commands through the session on model spaces of 10^5 and 10^6
// lines laid out on a 1000-wide grid: a move of one entity and of 10^4
// entities (the cost should follow the chunks the move changed, not the
// size of the drawing), and one trim of a line between two crossing lines
// (its cutting edges gathered through the spatial index, which the first
// run builds and later runs reuse).
//
// Argument: number of lines in model space.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/spatial.hpp"

namespace {

namespace pd = plinwark_doc;
namespace pe = plinwark_engine;
namespace json = plinwark_support::json;

pd::EntityKind line_at(double x, double y) {
    return pd::EntityKind{pd::entity::Line{{x, y, 0.0}, {x + 0.6, y + 0.3, 0.0}}};
}

const pd::Drawing& drawing(std::int64_t n) {
    static std::map<std::int64_t, pd::Drawing> drawings;
    auto it = drawings.find(n);
    if (it == drawings.end()) {
        pd::Drawing d = pd::Drawing::new_metric();
        for (std::int64_t k = 0; k < n; ++k) {
            if (!d.add(pd::Space::model(), pd::Common{},
                       line_at(static_cast<double>(k % 1000), static_cast<double>(k / 1000)))) {
                throw std::runtime_error("cannot add a line");
            }
        }
        it = drawings.emplace(n, std::move(d)).first;
    }
    return it->second;
}

json::Value parse(const std::string& text) {
    auto v = json::parse(text);
    if (!v) throw std::runtime_error("bad JSON");
    return *v;
}

// Moves `count` lines (handles from the first line on) by a small delta
// back and forth.
void move_lines(benchmark::State& state, std::int64_t count) {
    pe::Session session = pe::Session::empty();
    session.open_drawing(drawing(state.range(0)), "bench", std::nullopt);
    std::string handles;
    for (std::int64_t k = 0; k < count; ++k) {
        handles +=
            fmt::format("{}\"{:X}\"", k == 0 ? "" : ",", pd::Drawing::FIRST_HANDLE + static_cast<std::uint64_t>(k));
    }
    const json::Value there = parse(fmt::format(R"({{"handles": [{}], "delta": [0.5, 0]}})", handles));
    const json::Value back = parse(fmt::format(R"({{"handles": [{}], "delta": [-0.5, 0]}})", handles));
    bool forth = true;
    for (auto _ : state) {
        auto r = session.execute("move", forth ? there : back);
        if (!r) state.SkipWithError(r.error().message().c_str());
        forth = !forth;
        benchmark::DoNotOptimize(r);
    }
    state.counters["moved"] = static_cast<double>(count);
}

void BM_MoveOne(benchmark::State& state) { move_lines(state, 1); }
void BM_MoveTenThousand(benchmark::State& state) { move_lines(state, 10'000); }
BENCHMARK(BM_MoveOne)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveTenThousand)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// One trim: a line crossed by two others, picked between them, through the
// session (the trimmed line is put back by undo between runs). The counter
// first_ms is the first trim, which builds the spatial index.
void BM_Trim(benchmark::State& state) {
    pe::Session session = pe::Session::empty();
    pd::Drawing d = drawing(state.range(0));
    const auto target =
        d.add(pd::Space::model(), pd::Common{}, pd::EntityKind{pd::entity::Line{{2000, 0, 0}, {2010, 0, 0}}});
    (void)d.add(pd::Space::model(), pd::Common{}, pd::EntityKind{pd::entity::Line{{2003, -1, 0}, {2003, 1, 0}}});
    (void)d.add(pd::Space::model(), pd::Common{}, pd::EntityKind{pd::entity::Line{{2007, -1, 0}, {2007, 1, 0}}});
    session.open_drawing(std::move(d), "bench", std::nullopt);
    const json::Value params = parse(fmt::format(R"({{"handle": "{}", "pick": [2005, 0]}})", target->hex()));
    const json::Value undo = json::Value::object();
    // The first trim builds the space's index; it is timed apart.
    pe::spatial::clear_cache();
    const auto cold = std::chrono::steady_clock::now();
    if (auto r = session.execute("trim", params); !r) state.SkipWithError(r.error().message().c_str());
    state.counters["first_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - cold).count();
    (void)session.execute("u", undo);
    for (auto _ : state) {
        auto r = session.execute("trim", params);
        if (!r) state.SkipWithError(r.error().message().c_str());
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        (void)session.execute("u", undo);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Trim)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
