// Nearest-point searches on the B-rep surfaces (sphere, torus, surface of
// revolution on both of its paths, bicubic B-spline), with and without a
// start hint, and the evaluation of an intersection curve.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "brevane_modeling/geometry/surface.hpp"

namespace {

using namespace brevane_core;
using namespace brevane_modeling::geometry;
namespace specifieds = brevane_geometry::specifieds;
namespace nurbs = brevane_geometry::nurbs;
namespace decorators = brevane_geometry::decorators;

Matrix4 placement() {
    Matrix4 m = Matrix4::identity();
    const double a = 0.7;
    m.at(0, 0) = 2 * std::cos(a);
    m.at(0, 1) = -2 * std::sin(a);
    m.at(1, 0) = 2 * std::sin(a);
    m.at(1, 1) = 2 * std::cos(a);
    m.at(2, 2) = 2;
    m.cols[3] = vec4(0.5, -1, 2, 1);
    return m;
}

Surface sphere() { return Surface{SphericalSurface{specifieds::Sphere{vec3(0, 0, 0), 2.0}, placement(), true}}; }
Surface torus() { return Surface{ToroidalSurface{specifieds::Torus{vec3(0, 0, 0), 3.0, 1.0}, placement(), true}}; }
Surface revolution() {
    const Curve profile{
        nurbs::BsplineCurve<3>::new_unchecked(nurbs::KnotVector({0, 0, 0, 0, 1, 1, 1, 1}),
                                              {vec3(2, 0, -1), vec3(4, 0, -0.5), vec3(4, 0, 0.5), vec3(2, 0, 1)})};
    return Surface{RevolutionSurface{decorators::RevolutionSurface<Curve>{profile, {vec3(0, 0, 0), vec3(0, 0, 1)}},
                                     placement(), true}};
}
Surface bicubic() {
    std::vector<std::vector<Point3>> rows(6);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) rows[i].push_back(vec3(i, j, std::sin(i + 0.5 * j)));
    const auto k = nurbs::KnotVector::uniform_knot(3, 3);
    return Surface{nurbs::BsplineSurface<3>::new_unchecked({k, k}, rows)};
}

// Query points a little off the surface near (u, v), and the hints at
// those parameters.
struct Queries {
    std::vector<Point3> points;
    std::vector<Uv> hints;
};
Queries queries(const Surface& s, Uv lo, Uv hi) {
    Queries q;
    for (int i = 0; i < 16; ++i) {
        const double f = (i + 0.5) / 16.0, g = std::fmod(0.37 * i + 0.11, 1.0);
        const double u = lo.first + f * (hi.first - lo.first), v = lo.second + g * (hi.second - lo.second);
        q.points.push_back(s.evaluate(u, v) + s.normal(u, v) * 0.01);
        q.hints.push_back({u + 1e-3, v - 1e-3});
    }
    return q;
}

void search(benchmark::State& state, const Surface& s, Uv lo, Uv hi, bool hinted) {
    const Queries q = queries(s, lo, hi);
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        const std::size_t k = i++ % q.points.size();
        const auto r = s.search_nearest_parameter(q.points[k], hinted ? UvHint(q.hints[k]) : UvHint{}, 100);
        found += r.has_value();
        benchmark::DoNotOptimize(r);
    }
    state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}

void BM_SphereNearest(benchmark::State& state) { search(state, sphere(), {0.3, 0.2}, {2.8, 6.0}, state.range(0)); }
void BM_TorusNearest(benchmark::State& state) { search(state, torus(), {0.2, 0.2}, {6.0, 6.0}, state.range(0)); }
void BM_BicubicNearest(benchmark::State& state) { search(state, bicubic(), {0.1, 0.1}, {0.9, 0.9}, state.range(0)); }

// The revolution on its fast path (the point mapped into the profile's
// frame) and on the general one (Newton on the placed surface).
void BM_RevolutionNearest(benchmark::State& state) {
    if (state.range(1))
        setenv("BV_BOOL_DISABLE_REVOLUTION_NEAREST_FAST_PATH", "", 1);
    else
        unsetenv("BV_BOOL_DISABLE_REVOLUTION_NEAREST_FAST_PATH");
    search(state, revolution(), {0.1, 0.2}, {0.9, 6.0}, state.range(0));
    unsetenv("BV_BOOL_DISABLE_REVOLUTION_NEAREST_FAST_PATH");
}

// The equator of a sphere as its intersection with a plane, led by a
// line running beside it.
void BM_IntersectionCurveEvaluate(benchmark::State& state) {
    const Curve c{IntersectionCurve{
        Box<Surface>(Surface{specifieds::Plane{vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)}}),
        Box<Surface>(Surface{SphericalSurface{specifieds::Sphere{vec3(0, 0, 0), 1.0}, Matrix4::identity(), true}}),
        Box<Curve>(Curve{specifieds::Line<3>{vec3(1.1, -0.5, 0.02), vec3(1.1, 0.5, 0.02)}}), std::nullopt,
        std::nullopt}};
    double t = 0.05;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.evaluate(t));
        t = t > 0.9 ? 0.05 : t + 0.013;
    }
}

void BM_IntersectionCurveDerivatives(benchmark::State& state) {
    const Curve c{IntersectionCurve{
        Box<Surface>(Surface{specifieds::Plane{vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)}}),
        Box<Surface>(Surface{SphericalSurface{specifieds::Sphere{vec3(0, 0, 0), 1.0}, Matrix4::identity(), true}}),
        Box<Curve>(Curve{specifieds::Line<3>{vec3(1.1, -0.5, 0.02), vec3(1.1, 0.5, 0.02)}}), std::nullopt,
        std::nullopt}};
    double t = 0.05;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.derivatives(static_cast<std::size_t>(state.range(0)), t));
        t = t > 0.9 ? 0.05 : t + 0.013;
    }
}

}  // namespace

BENCHMARK(BM_SphereNearest)->Arg(0)->Arg(1);
BENCHMARK(BM_TorusNearest)->Arg(0)->Arg(1);
BENCHMARK(BM_BicubicNearest)->Arg(0)->Arg(1);
BENCHMARK(BM_RevolutionNearest)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});
BENCHMARK(BM_IntersectionCurveEvaluate);
BENCHMARK(BM_IntersectionCurveDerivatives)->Arg(1)->Arg(3);

BENCHMARK_MAIN();
