// Markers along a long curve through the session, on a model space of 10^6
// lines: DIVIDE of a cubic spline of 2,000 spans into 32,767 parts, and
// MEASURE of the same spline into 20,000 markers. Walking the curve stays
// linear in the markers, so each run should cost well under a second
// (target: < 1 s each), most of it adding the markers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"

namespace {

namespace pd = plinwark_doc;
namespace pe = plinwark_engine;
namespace json = plinwark_support::json;
using plinwark_geom::Vec2;

constexpr std::int64_t LINES = 1000000;
constexpr std::size_t SPANS = 2000;

struct Setup {
    pd::Drawing drawing;
    pd::Handle spline;
    double length = 0.0;
};

const Setup& setup() {
    static const Setup built = [] {
        Setup s{pd::Drawing::new_metric(), {}, 0.0};
        for (std::int64_t k = 0; k < LINES; ++k) {
            const double x = static_cast<double>(k % 1000) * 10.0;
            const double y = static_cast<double>(k / 1000) * 10.0;
            if (!s.drawing.add(pd::Space::model(), pd::Common{},
                               pd::EntityKind{pd::entity::Line{{x, y, 0.0}, {x + 4.0, y + 3.0, 0.0}}})) {
                throw std::runtime_error("cannot add a line");
            }
        }
        // A wave of 2,000 cubic spans: n control points give n - 3 spans.
        std::vector<Vec2> control;
        for (std::size_t i = 0; i < SPANS + 3; ++i) {
            const double t = static_cast<double>(i);
            control.push_back({t * 5.0, 20.0 * std::sin(t * 0.37) + 7.0 * std::cos(t * 1.3)});
        }
        pd::entity::Spline spline = pd::entity::Spline::from_control(std::move(control), 3);
        s.length = spline.length_between(0.0, 1.0);
        auto h = s.drawing.add(pd::Space::model(), pd::Common{}, pd::EntityKind{std::move(spline)});
        if (!h) throw std::runtime_error("cannot add the spline");
        s.spline = *h;
        return s;
    }();
    return built;
}

void run_markers(benchmark::State& state, const std::string& command, const json::Value& params) {
    const Setup& source = setup();
    for (auto _ : state) {
        state.PauseTiming();
        pe::Session session = pe::Session::empty();
        session.open_drawing(source.drawing, "bench", std::nullopt);
        state.ResumeTiming();
        auto r = session.execute(command, params);
        if (!r) {
            state.SkipWithError(r.error().message().c_str());
            break;
        }
        state.counters["markers"] = static_cast<double>(r->find("handles")->as_array().size());
        state.PauseTiming();
        // The session and its drawings go outside the timing.
        { pe::Session gone = std::move(session); }
        state.ResumeTiming();
    }
}

void BM_DivideSpline(benchmark::State& state) {
    json::Value params = json::Value::object();
    params.set("handle", json::Value(setup().spline.hex()));
    params.set("segments", json::Value(std::uint64_t{32767}));
    run_markers(state, "divide", params);
}

// How many markers MEASURE places on the spline alone at that length.
std::size_t markers_at(double length) {
    const Setup& source = setup();
    pd::Drawing alone = pd::Drawing::new_metric();
    const auto* spline = source.drawing.entity(source.spline);
    if (spline == nullptr) throw std::runtime_error("no spline");
    auto h = alone.add(pd::Space::model(), pd::Common{}, (*spline)->kind);
    if (!h) throw std::runtime_error("cannot add the spline");
    pe::Session session = pe::Session::empty();
    session.open_drawing(std::move(alone), "probe", std::nullopt);
    json::Value params = json::Value::object();
    params.set("handle", json::Value(h->hex()));
    params.set("length", json::Value(length));
    auto r = session.execute("measure", params);
    if (!r) throw std::runtime_error(r.error().message());
    return r->find("handles")->as_array().size();
}

void BM_MeasureSpline(benchmark::State& state) {
    // Markers follow the tessellated curve, a little shorter than the
    // spline: a probe at the spline's length over 20,000 finds how much,
    // and the length is stretched so that just under 20,000 markers fit.
    const double first = setup().length / 20000.0;
    const double length = first * static_cast<double>(markers_at(first) + 1) / 20000.0;
    json::Value params = json::Value::object();
    params.set("handle", json::Value(setup().spline.hex()));
    params.set("length", json::Value(length));
    run_markers(state, "measure", params);
}

}  // namespace

BENCHMARK(BM_DivideSpline)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MeasureSpline)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
