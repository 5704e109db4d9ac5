// One command on a large drawing, through the session: a JSON operation that
// adds one line to a drawing of up to 10^6 lines (a minimal operation of the
// benchmark's own, and the program's "line" command). The session copies the
// drawing (its stores share their chunks), runs the command, applies the
// finite-value gate and the persistence gate, records the undo step and
// trims the history. Everything after the command itself should cost in
// proportion to what the command changed, not to the size of the drawing.
//
// The second benchmark measures the two gates alone on a drawing of 10^6
// lines with one changed entity: the finite-value search and the
// persistence admission's quick acceptance (presence tests, with photo
// presence remembered per chunk as the session does).
//
// Argument: number of lines in model space.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/cmd/registry.hpp"
#include "plinwark_engine/finite.hpp"
#include "plinwark_engine/gates.hpp"
#include "plinwark_engine/record_access.hpp"
#include "plinwark_engine/session.hpp"

namespace {

namespace pd = plinwark_doc;
namespace pe = plinwark_engine;
namespace json = plinwark_support::json;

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

std::expected<json::Value, pe::EngineError> run_line(pe::Session& s, const json::Value&) {
    auto h = s.add_entity(line_at(-1.0));
    if (!h) return std::unexpected(h.error());
    return json::Value(h->hex());
}

void BM_SessionAddLine(benchmark::State& state) {
    std::vector<pe::cmd::CommandSpec> specs;
    specs.push_back({.name = "line", .title = "Line", .run = &run_line, .modifies = true});
    {
        pe::Session session = pe::Session::empty();
        session.environment().commands().set_command_specs(std::move(specs));
        session.open_drawing(drawing(state.range(0)), "bench", std::nullopt);
        const json::Value params = json::Value::object();
        for (auto _ : state) {
            auto r = session.execute("line", params);
            if (!r) state.SkipWithError(r.error().message().c_str());
            benchmark::DoNotOptimize(r);
        }
        state.counters["entities"] = static_cast<double>(session.active_doc()->drawing->model.len());
    }
}
BENCHMARK(BM_SessionAddLine)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// The program's own "line" command, given two points as JSON parameters.
void BM_SessionLineCommand(benchmark::State& state) {
    pe::Session session = pe::Session::empty();
    session.open_drawing(drawing(state.range(0)), "bench", std::nullopt);
    const json::Value params = json::parse(R"({"points": [[0, 0], [1, 1]]})").value();
    for (auto _ : state) {
        auto r = session.execute("line", params);
        if (!r) state.SkipWithError(r.error().message().c_str());
        benchmark::DoNotOptimize(r);
    }
    state.counters["entities"] = static_cast<double>(session.active_doc()->drawing->model.len());
}
BENCHMARK(BM_SessionLineCommand)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_GatesOneChange(benchmark::State& state) {
    const pd::Drawing& base = drawing(state.range(0));
    const plinwark_support::Shared<pd::Drawing> before = plinwark_support::make_shared_value<pd::Drawing>(base);
    pd::Drawing after = *before;
    const pd::Handle target = (*after.model.begin())->handle;
    after.model.modify(target, [](pd::Entity& e) { e.common.ltscale = 2.0; });
    // The session keeps one memo per document; the first round fills it.
    pe::gates::PhotoMemo memo;
    const pe::record_access::RecordAccess& records = pe::record_access::RecordAccess::none();
    for (auto _ : state) {
        benchmark::DoNotOptimize(pe::finite::first_non_finite(*before, after));
        benchmark::DoNotOptimize(pe::gates::quick_accept(records, after, *before, nullptr, &memo));
    }
}
BENCHMARK(BM_GatesOneChange)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
