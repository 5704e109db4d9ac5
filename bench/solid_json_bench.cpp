// The solid model's JSON: a model of about 64 MiB (four bodies with stored
// topologies of about 15.5 MiB and operations-stack recipes) written as
// text, counted against a budget without building text (the storage counter
// and the project byte counter, for comparison) and read back; and the
// stored-topology check over a topology of about 16 MiB. Bytes per second
// are those of the compact text. The machine's load average at the start is
// reported in the context, since other builds may share the machine.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "plinwark_solid/json.hpp"
#include "plinwark_solid/storage.hpp"
#include "plinwark_solid/validate.hpp"
#include "plinwark_support/json.hpp"

namespace {

namespace json = plinwark_support::json;
namespace ps = plinwark_solid;
using json::Value;

// One kernel face: an identity, a label and a bicubic rational surface.
Value face(std::size_t i) {
    Value f = Value::object();
    char id[48];
    std::snprintf(id, sizeof id, "face-%08zx-%08zx-%08zx", i, i * 7919u, i * 104729u);
    f.set("id", Value(std::string(id)));
    f.set("label", Value(std::string(3000, static_cast<char>('a' + i % 26))));
    Value rows = Value::array();
    for (int r = 0; r < 4; ++r) {
        Value row = Value::array();
        for (int c = 0; c < 4; ++c) {
            Value p = Value::array();
            p.push(Value(0.1234567890123 * static_cast<double>(i + r)));
            p.push(Value(1.2345678901234 * static_cast<double>(c + 1)));
            p.push(Value(-2.3456789012345 * static_cast<double>(r + c)));
            p.push(Value(1.0 + 0.01 * c));
            row.push(std::move(p));
        }
        rows.push(std::move(row));
    }
    Value knots = *json::parse("[[0,0,0,0,1,1,1,1],[0,0,0,0,1,1,1,1]]");
    Value nurbs = Value::object();
    nurbs.set("control_points", std::move(rows));
    nurbs.set("knot_vecs", std::move(knots));
    Value surface = Value::object();
    surface.set("NurbsSurface", std::move(nurbs));
    f.set("surface", std::move(surface));
    return f;
}

// A stored topology of about `bytes` bytes of compact text.
Value topology(std::uint64_t bytes) {
    const std::uint64_t per_face = json::to_text(face(0)).size() + 1;
    Value faces = Value::array();
    for (std::size_t i = 0; i < bytes / per_face; ++i) faces.push(face(i));
    Value solid = Value::object();
    solid.set("faces", std::move(faces));
    Value t = Value::object();
    t.set("schema", Value(1));
    t.set("kernel", Value("brevane-0.4.1"));
    t.set("solid", std::move(solid));
    return t;
}

ps::Feature stack_feature(std::uint64_t body) {
    ps::StackRecipe s;
    s.outline = ps::Profile{ps::loop::Polygon{{{0, 0}, {120, 0}, {120, 30}, {0, 30}}, {}}, {}};
    char id[40];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012llx", static_cast<unsigned long long>(body * 100));
    s.cards.push_back(ps::stack::StackCard{id, true, ps::stack::Thickness{3.0}});
    ps::stack::Holes holes{1.0, {}};
    for (int h = 0; h < 8; ++h) {
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012llx",
                      static_cast<unsigned long long>(body * 100 + 1 + h));
        holes.holes.push_back(ps::KnifeHole{id, {10.0 + 12 * h, 15}, 4.0, ps::hole_kind::Simple{},
                                            ps::hole_depth::Through{}, ps::HoleFace::Top});
    }
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012llx", static_cast<unsigned long long>(body * 100 + 99));
    s.cards.push_back(ps::stack::StackCard{id, true, std::move(holes)});
    return ps::feature::ModifierStack{std::move(s)};
}

const ps::Model& model() {
    static const ps::Model m = [] {
        ps::Model out;
        const Value t = topology(15'500'000);
        for (std::uint64_t id = 1; id <= 4; ++id) {
            ps::Body b;
            b.id = id;
            b.name = "Part " + std::to_string(id);
            b.topology = t;
            b.feature = stack_feature(id);
            out.bodies.push_back(plinwark_support::make_shared_value<ps::Body>(std::move(b)));
        }
        out.next_id = 5;
        return out;
    }();
    return m;
}

const std::string& model_text() {
    static const std::string text = json::to_text(model());
    return text;
}

void BM_WriteModel(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(json::to_text(model()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * model_text().size()));
}
BENCHMARK(BM_WriteModel)->Unit(benchmark::kMillisecond);

void BM_CountModel(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ps::serialized_size(model(), ps::DOCUMENT_LIMIT, "too large"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * model_text().size()));
}
BENCHMARK(BM_CountModel)->Unit(benchmark::kMillisecond);

void BM_ByteCountModel(benchmark::State& state) {
    for (auto _ : state) {
        json::ByteCount count;
        benchmark::DoNotOptimize(json::write_text(model(), count));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * model_text().size()));
}
BENCHMARK(BM_ByteCountModel)->Unit(benchmark::kMillisecond);

void BM_ReadModel(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(json::from_text<ps::Model>(model_text()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * model_text().size()));
}
BENCHMARK(BM_ReadModel)->Unit(benchmark::kMillisecond);

void BM_ValidateTopology(benchmark::State& state) {
    static const Value t = topology(16'000'000);
    const auto bytes = json::to_text(t).size();
    for (auto _ : state) benchmark::DoNotOptimize(ps::validate_topology(t));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["MiB"] = static_cast<double>(bytes) / 1048576.0;
    const auto verdict = ps::validate_topology(t);
    if (!verdict) state.SkipWithError(verdict.error().message().c_str());
}
BENCHMARK(BM_ValidateTopology)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::ifstream load("/proc/loadavg");
    std::string one;
    if (load >> one) benchmark::AddCustomContext("load", one);
    benchmark::AddCustomContext("model_MiB", std::to_string(static_cast<double>(model_text().size()) / 1048576.0));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
