// JSON reader and writer throughput on a generated document of geometry
// records of about 64 MiB, and the tessellation of arcs and splines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "plinwark_geom/curve.hpp"
#include "plinwark_geom/json.hpp"

namespace json = plinwark_support::json;
using namespace plinwark_geom;

namespace benchdoc {

struct Shape {
    Vec3 origin;
    std::vector<curve::PolyVertex> outline;
    spline::Spline path;
    bool closed = false;
};
constexpr auto describe(json::Tag<Shape>) {
    return json::record<Shape>("Shape", json::field("origin", &Shape::origin), json::field("outline", &Shape::outline),
                               json::field("path", &Shape::path), json::field("closed", &Shape::closed));
}

struct Doc {
    std::vector<Shape> shapes;
};
constexpr auto describe(json::Tag<Doc>) { return json::record<Doc>("Doc", json::field("shapes", &Doc::shapes)); }

}  // namespace benchdoc

namespace {

// Builds a document whose compact text is just under 64 MiB (the project
// bound), with a realistic mix of round and long coordinates.
const benchdoc::Doc& document() {
    static const benchdoc::Doc doc = [] {
        std::mt19937_64 rng(7);
        std::uniform_real_distribution<double> coord(-5000.0, 5000.0);
        benchdoc::Doc d;
        std::uint64_t size = 0;
        const std::uint64_t target = json::PROJECT_MAX_BYTES - (1u << 20);
        while (size < target) {
            benchdoc::Shape s;
            s.origin = {std::round(coord(rng)), coord(rng), 0.0};
            for (int k = 0; k < 12; ++k)
                s.outline.push_back({{coord(rng), std::round(coord(rng) * 100) / 100},
                                     k % 3 == 0 ? 0.4142135623730951 : 0.0,
                                     0.0,
                                     0.0});
            std::vector<Vec2> ctl;
            for (int k = 0; k < 8; ++k) ctl.push_back({coord(rng), coord(rng)});
            s.path = spline::Spline::from_control(std::move(ctl), 3);
            s.closed = rng() % 2 == 0;
            size += json::to_text(s).size() + 1;
            d.shapes.push_back(std::move(s));
        }
        return d;
    }();
    return doc;
}

const std::string& document_text() {
    static const std::string text = json::to_text(document());
    return text;
}

void BM_JsonWriteText(benchmark::State& state) {
    const auto& doc = document();
    (void)document_text();
    std::size_t bytes = 0;
    // The buffer is reused, as a long-lived output buffer would be, so that
    // the figure is the writer's and not the first touch of fresh pages.
    std::string out;
    out.reserve(document_text().size());
    for (auto _ : state) {
        out.clear();
        json::StringSink sink{out};
        json::TextWriter<json::StringSink> w(sink);
        json::Codec<benchdoc::Doc>::write(w, doc);
        w.finish();
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_JsonWriteText)->Unit(benchmark::kMillisecond);

void BM_JsonWriteByteCount(benchmark::State& state) {
    const auto& doc = document();
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        json::ByteCount count;
        auto r = json::write_text(doc, count);
        if (!r) state.SkipWithError("byte count refused the document");
        bytes = count.count();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_JsonWriteByteCount)->Unit(benchmark::kMillisecond);

void BM_JsonShapeCheck(benchmark::State& state) {
    const auto& doc = document();
    for (auto _ : state) {
        json::shape::State st(UINT64_MAX);
        benchmark::DoNotOptimize(json::check_shape(doc, st));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(document_text().size() * state.iterations()));
}
BENCHMARK(BM_JsonShapeCheck)->Unit(benchmark::kMillisecond);

void BM_JsonReadRecords(benchmark::State& state) {
    const std::string& text = document_text();
    for (auto _ : state) {
        auto doc = json::from_text<benchdoc::Doc>(text);
        if (!doc) state.SkipWithError(doc.error().message().c_str());
        benchmark::DoNotOptimize(doc->shapes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_JsonReadRecords)->Unit(benchmark::kMillisecond);

void BM_JsonParseTree(benchmark::State& state) {
    const std::string& text = document_text();
    for (auto _ : state) {
        auto v = json::parse(text);
        benchmark::DoNotOptimize(v->is_object());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_JsonParseTree)->Unit(benchmark::kMillisecond);

void BM_ArcTessellate(benchmark::State& state) {
    const curve::Arc arc{{10, 20}, 150.0, 0.3, 2.9};
    const double tol = 1.0 / static_cast<double>(state.range(0));
    std::vector<Vec2> pts;
    for (auto _ : state) {
        pts.clear();
        arc.tessellate(pts, tol);
        benchmark::DoNotOptimize(pts.data());
    }
    state.counters["points"] = static_cast<double>(pts.size());
}
BENCHMARK(BM_ArcTessellate)->Arg(10)->Arg(1000)->Arg(1000000);

void BM_SplineTessellate(benchmark::State& state) {
    std::vector<Vec2> ctl;
    for (int k = 0; k < 20; ++k) ctl.push_back({k * 10.0, (k % 2) * 15.0});
    const auto s = spline::Spline::from_control(std::move(ctl), 3);
    const double tol = 1.0 / static_cast<double>(state.range(0));
    std::size_t n = 0;
    for (auto _ : state) {
        auto pts = s.tessellate(tol);
        n = pts.size();
        benchmark::DoNotOptimize(pts.data());
    }
    state.counters["points"] = static_cast<double>(n);
}
BENCHMARK(BM_SplineTessellate)->Arg(10)->Arg(1000)->Arg(1000000);

}  // namespace

BENCHMARK_MAIN();
