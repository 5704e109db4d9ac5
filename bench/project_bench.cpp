// The native project on the largest drawing its limits admit, of lines and
// ten-vertex polylines in the proportion of 200,000 entities holding
// 500,000 geometry points. Reading (the guard, the decoding and every check)
// should reach 200 MB/s and the JSON text pass of writing 300 MB/s; the
// whole save (checks, text, the check of its own output) and the
// persistence check without output are reported beside them.

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "plinwark_doc/drawing_json.hpp"
#include "plinwark_io/project.hpp"
#include "plinwark_support/json.hpp"

namespace {

namespace pd = plinwark_doc;
namespace pr = plinwark_io::project;
namespace sj = plinwark_support::json;

// A drawing of `lines` lines and `polylines` ten-vertex polylines.
pd::Drawing lines_and_polylines(int lines, int polylines) {
    pd::Drawing out = pd::Drawing::new_metric();
    for (int i = 0; i < lines; ++i) {
        pd::entity::Line l;
        l.a = {i * 0.25, 1.5, 0};
        l.b = {i * 0.25 + 12.75, 40.125, 0};
        (void)out.add(pd::Space::model(), pd::Common{}, pd::EntityKind::make<pd::entity::KindId::Line>(l));
    }
    for (int i = 0; i < polylines; ++i) {
        pd::entity::LwPolyline p;
        for (int k = 0; k < 10; ++k) p.vertices.push_back({{i * 1.5 + k, k * 2.25}, k % 3 ? 0.0 : 0.5, 0, 0});
        (void)out.add(pd::Space::model(), pd::Common{}, pd::EntityKind::make<pd::entity::KindId::LwPolyline>(p));
    }
    return out;
}

struct Largest {
    pd::Drawing drawing;
    std::string text;
    int entities = 0;
};

// 150,000 lines and 50,000 polylines hold 200,000 entities and 500,000
// points, but their text needs more JSON values than the guard's work
// budget of 4,000,000 allows: both counts are scaled down together until
// the project is one the writer (and so the reader) accepts.
const Largest& largest() {
    static const Largest l = [] {
        Largest out;
        for (int percent = 100; percent > 0; --percent) {
            out.drawing = lines_and_polylines(1'500 * percent, 500 * percent);
            if (auto text = pr::write(out.drawing)) {
                out.text = std::move(*text);
                out.entities = 2'000 * percent;
                return out;
            }
        }
        throw std::runtime_error("no project of this shape is admitted");
    }();
    return l;
}

const std::string& largest_text() { return largest().text; }

void BM_ProjectRead(benchmark::State& state) {
    const std::string& text = largest_text();
    for (auto _ : state) {
        auto d = pr::read(text);
        if (!d) state.SkipWithError(d.error().message().c_str());
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["entities"] = largest().entities;
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

void BM_ProjectGuard(benchmark::State& state) {
    const std::string& text = largest_text();
    for (auto _ : state) benchmark::DoNotOptimize(pr::json_guard::check(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ProjectWriteText(benchmark::State& state) {
    const pd::Drawing& d = largest().drawing;
    std::size_t bytes = 0;
    for (auto _ : state) {
        sj::BoundedBytes out;
        if (!sj::write_text(d, out)) state.SkipWithError("write failed");
        bytes = out.bytes().size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_ProjectSave(benchmark::State& state) {
    const pd::Drawing& d = largest().drawing;
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto text = pr::write(d);
        if (!text) state.SkipWithError(text.error().message().c_str());
        bytes = text ? text->size() : 0;
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_ProjectPersistenceCheck(benchmark::State& state) {
    const pd::Drawing& d = largest().drawing;
    for (auto _ : state) {
        auto ok = pr::check_persistence_envelope(d);
        if (!ok) state.SkipWithError(ok.error().message().c_str());
        benchmark::DoNotOptimize(ok);
    }
}

BENCHMARK(BM_ProjectRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectGuard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectWriteText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectPersistenceCheck)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
