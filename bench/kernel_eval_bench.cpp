// Evaluation speed of the kernel's exact geometry: cubic curve points,
// bicubic B-spline and NURBS surface points with first derivatives,
// nearest-point searches and the torus division. Each benchmark also
// reports the heap allocations made per evaluation (allocs_per_item),
// counted by a replaced global operator new; evaluation should make none.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>

#include "brevane_geometry/nurbs/bspline_curve.hpp"
#include "brevane_geometry/nurbs/bspline_surface.hpp"
#include "brevane_geometry/specifieds.hpp"
#include "brevane_traits/algo/curve.hpp"

namespace {
std::atomic<long> g_allocs{0};
}  // namespace

// The replaced operator new takes its memory from malloc, so free is the
// matching release; GCC cannot see through the replacement.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace brevane_core;
using namespace brevane_geometry;

nurbs::BsplineCurve<3> cubic_curve() {
    std::vector<Point3> pts;
    for (int i = 0; i < 12; ++i) pts.push_back(vec3(i, std::sin(i), std::cos(0.5 * i)));
    return *nurbs::BsplineCurve<3>::try_new(nurbs::KnotVector::uniform_knot(3, 9), pts);
}

template <std::size_t N>
std::vector<std::vector<Vec<N>>> grid() {
    std::vector<std::vector<Vec<N>>> rows(8);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            Vec<N> p;
            p[0] = i;
            p[1] = j;
            p[2] = std::sin(i + 0.5 * j);
            if constexpr (N == 4) {
                const double w = 1 + 0.25 * ((i + j) % 3);
                p = p * w;
                p[3] = w;
            }
            rows[static_cast<std::size_t>(i)].push_back(p);
        }
    return rows;
}

void report(benchmark::State& state, long allocs) {
    state.counters["allocs_per_item"] =
        static_cast<double>(allocs) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}

void BM_CubicCurvePoint(benchmark::State& state) {
    const auto c = cubic_curve();
    double t = 0.0;
    const long before = g_allocs.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.evaluate(t));
        t += 0.000123;
        if (t > 1) t = 0;
    }
    report(state, g_allocs.load() - before);
}
BENCHMARK(BM_CubicCurvePoint);

void BM_BicubicSurfacePointAndFirstDerivatives(benchmark::State& state) {
    const auto k = nurbs::KnotVector::uniform_knot(3, 5);
    const auto s = *nurbs::BsplineSurface<3>::try_new({k, k}, grid<3>());
    double u = 0.0;
    const long before = g_allocs.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.evaluate(u, 1 - u));
        benchmark::DoNotOptimize(s.derivative_u(u, 1 - u));
        benchmark::DoNotOptimize(s.derivative_v(u, 1 - u));
        u += 0.000123;
        if (u > 1) u = 0;
    }
    report(state, g_allocs.load() - before);
}
BENCHMARK(BM_BicubicSurfacePointAndFirstDerivatives);

void BM_NurbsSurfacePointAndFirstDerivatives(benchmark::State& state) {
    const auto k = nurbs::KnotVector::uniform_knot(3, 5);
    const nurbs::NurbsSurface s(*nurbs::BsplineSurface<4>::try_new({k, k}, grid<4>()));
    double u = 0.0;
    const long before = g_allocs.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.evaluate(u, 1 - u));
        benchmark::DoNotOptimize(s.derivative_u(u, 1 - u));
        benchmark::DoNotOptimize(s.derivative_v(u, 1 - u));
        u += 0.000123;
        if (u > 1) u = 0;
    }
    report(state, g_allocs.load() - before);
}
BENCHMARK(BM_NurbsSurfacePointAndFirstDerivatives);

void BM_CurveNearestPoint(benchmark::State& state) {
    const auto c = cubic_curve();
    double t = 0.1;
    const long before = g_allocs.load();
    for (auto _ : state) {
        const Point3 p = c.evaluate(t) + vec3(0, 0, 0.05);
        benchmark::DoNotOptimize(brevane_traits::algo::curve::search_nearest_parameter(c, p, t + 0.01, 100));
        t += 0.0123;
        if (t > 0.9) t = 0.1;
    }
    report(state, g_allocs.load() - before);
}
BENCHMARK(BM_CurveNearestPoint);

void BM_SurfaceNearestPoint(benchmark::State& state) {
    const auto k = nurbs::KnotVector::uniform_knot(3, 5);
    const auto s = *nurbs::BsplineSurface<3>::try_new({k, k}, grid<3>());
    double u = 0.2;
    const long before = g_allocs.load();
    for (auto _ : state) {
        const Point3 p = s.evaluate(u, u) + vec3(0, 0, 0.05);
        benchmark::DoNotOptimize(nurbs::search_nearest_parameter(s, p, std::pair{u + 0.01, u - 0.01}, 100));
        u += 0.0123;
        if (u > 0.8) u = 0.2;
    }
    report(state, g_allocs.load() - before);
}
BENCHMARK(BM_SurfaceNearestPoint);

void BM_TorusDivision(benchmark::State& state) {
    const specifieds::Torus t{vec3(0, 0, 0), 2, 1};
    const double tau = 2 * std::numbers::pi;
    for (auto _ : state) benchmark::DoNotOptimize(t.parameter_division({{0, tau}, {0, tau}}, 0.001));
}
BENCHMARK(BM_TorusDivision);

}  // namespace

BENCHMARK_MAIN();
