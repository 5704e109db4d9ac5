// Fitting splines through many points: interpolation of an open and of a
// closed curve at the largest point count that is still interpolated, and a
// tolerance fit at the largest count that is still approximated.

#include <cmath>
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

#include "plinwark_geom/spline.hpp"
#include "plinwark_geom/spline_fit.hpp"

namespace {

using plinwark_geom::Vec2;
using plinwark_geom::spline::Spline;
using plinwark_geom::spline_fit::FitOptions;
using plinwark_geom::spline_fit::KnotParam;

// A wobbly open path of n points.
std::vector<Vec2> open_points(std::size_t n) {
    std::vector<Vec2> pts;
    pts.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = 0.5 * static_cast<double>(i);
        pts.emplace_back(x, 5.0 * std::sin(x * 0.37) + 2.0 * std::cos(x * 1.3));
    }
    return pts;
}

// A wobbly closed loop of n points around the origin.
std::vector<Vec2> closed_points(std::size_t n) {
    std::vector<Vec2> pts;
    pts.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n);
        const double r = 300.0 + 10.0 * std::sin(17.0 * a);
        pts.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return pts;
}

void fit(benchmark::State& state, const std::vector<Vec2>& pts, bool closed, const FitOptions& o) {
    for (auto _ : state) {
        Spline s = Spline::fit_with(pts, closed, o);
        benchmark::DoNotOptimize(s.control.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pts.size()));
}

void BM_FitOpen(benchmark::State& state) {
    const auto pts = open_points(static_cast<std::size_t>(state.range(0)));
    fit(state, pts, false, FitOptions{});
}

void BM_FitOpenTangents(benchmark::State& state) {
    const auto pts = open_points(static_cast<std::size_t>(state.range(0)));
    FitOptions o;
    o.start_tangent = Vec2{1, 0};
    o.end_tangent = Vec2{1, 1};
    fit(state, pts, false, o);
}

void BM_FitClosed(benchmark::State& state) {
    const auto pts = closed_points(static_cast<std::size_t>(state.range(0)));
    FitOptions o;
    o.knots = KnotParam::SqrtChord;
    fit(state, pts, true, o);
}

void BM_FitOpenTolerance(benchmark::State& state) {
    const auto pts = open_points(static_cast<std::size_t>(state.range(0)));
    FitOptions o;
    o.tolerance = 0.05;
    fit(state, pts, false, o);
}

void BM_FitClosedTolerance(benchmark::State& state) {
    const auto pts = closed_points(static_cast<std::size_t>(state.range(0)));
    FitOptions o;
    o.tolerance = 0.05;
    fit(state, pts, true, o);
}

}  // namespace

BENCHMARK(BM_FitOpen)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitOpenTangents)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitClosed)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitOpenTolerance)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitClosedTolerance)->Arg(300)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
