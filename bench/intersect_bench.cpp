// Intersecting 10^4 curve pairs.
//
// Analytic: polyline pieces (lines and arcs, bounded and extended), whole
// circles and lines against circles through the closed-form intersections.
// Traced: lines, circles, ellipses and cubic splines mixed, through the
// offset-tracing search of tangent_circles, with radius 0 (crossings) and
// with a fillet radius.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "plinwark_geom/fillet.hpp"
#include "plinwark_geom/intersect.hpp"

namespace {

using plinwark_geom::Arc;
using plinwark_geom::ArcSegment;
using plinwark_geom::Circle;
using plinwark_geom::Ellipse;
using plinwark_geom::Line;
using plinwark_geom::Segment;
using plinwark_geom::Vec2;
using plinwark_geom::fillet::TanCurve;
using plinwark_geom::spline::Spline;

constexpr std::size_t PAIRS = 10'000;
constexpr double TAU = 6.283185307179586;

class Gen {
public:
    explicit Gen(unsigned seed) : rng_(seed) {}
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    Vec2 point() { return {uniform(0.0, 10.0), uniform(0.0, 10.0)}; }

    Line line() { return {point(), point()}; }
    Circle circle() { return {point(), uniform(0.5, 4.0)}; }
    Arc arc() { return {point(), uniform(0.5, 4.0), uniform(0.0, TAU), uniform(0.0, TAU)}; }
    Ellipse ellipse() {
        const double a = uniform(0.0, TAU);
        const double len = uniform(1.0, 4.0);
        return {point(), {len * std::cos(a), len * std::sin(a)}, uniform(0.2, 1.0), 0.0, TAU};
    }
    Spline spline() {
        std::vector<Vec2> control;
        for (int i = 0; i < 8; ++i) control.push_back(point());
        return Spline::from_control(std::move(control), 3);
    }

private:
    std::mt19937_64 rng_;
};

struct SegmentPair {
    Segment a, b;
};

std::vector<SegmentPair> segment_pairs() {
    Gen g(1);
    std::vector<SegmentPair> out;
    out.reserve(PAIRS);
    for (std::size_t i = 0; i < PAIRS; ++i) {
        const auto piece = [&](bool arc) -> Segment {
            if (arc) return {ArcSegment{g.arc(), g.uniform(0, 1) < 0.5}};
            return {g.line()};
        };
        // Line-line, line-arc, arc-line and arc-arc in turn.
        out.push_back({piece((i & 1) != 0), piece((i & 2) != 0)});
    }
    return out;
}

void BM_SegmentPairs(benchmark::State& state) {
    const auto pairs = segment_pairs();
    const bool extend = state.range(0) != 0;
    std::size_t points = 0;
    for (auto _ : state) {
        points = 0;
        for (const SegmentPair& p : pairs)
            points += plinwark_geom::intersect::intersect_segments_ext(p.a, p.b, extend).size();
        benchmark::DoNotOptimize(points);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pairs.size()));
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_SegmentPairs)->ArgName("extend")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CirclePairs(benchmark::State& state) {
    Gen g(2);
    std::vector<std::pair<Circle, Circle>> circles;
    std::vector<std::pair<Line, Circle>> lines;
    for (std::size_t i = 0; i < PAIRS / 2; ++i) {
        circles.emplace_back(g.circle(), g.circle());
        lines.emplace_back(g.line(), g.circle());
    }
    std::size_t points = 0;
    for (auto _ : state) {
        points = 0;
        for (const auto& [a, b] : circles) points += plinwark_geom::intersect::circle_circle(a, b).size();
        for (const auto& [l, c] : lines)
            points += plinwark_geom::intersect::line_circle(l.start, l.end, c.center, c.radius).size();
        benchmark::DoNotOptimize(points);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * PAIRS));
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_CirclePairs)->Unit(benchmark::kMicrosecond);

struct CurvePair {
    TanCurve a, b;
    std::vector<Vec2> hints;
};

// Pairs drawn from lines, circles, ellipses and cubic splines, every kind
// meeting every kind equally often.
std::vector<CurvePair> curve_pairs() {
    Gen g(3);
    const auto curve = [&](std::size_t kind) -> TanCurve {
        switch (kind) {
            case 0:
                return {g.line()};
            case 1:
                return {g.circle()};
            case 2:
                return {g.ellipse()};
            default:
                return {g.spline()};
        }
    };
    std::vector<CurvePair> out;
    out.reserve(PAIRS);
    for (std::size_t i = 0; i < PAIRS; ++i) {
        TanCurve a = curve(i % 4);
        TanCurve b = curve((i / 4) % 4);
        out.push_back({std::move(a), std::move(b), {g.point(), g.point()}});
    }
    return out;
}

void BM_TracedPairs(benchmark::State& state) {
    const auto pairs = curve_pairs();
    const double radius = static_cast<double>(state.range(0)) / 100.0;
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const CurvePair& p : pairs)
            found += plinwark_geom::fillet::tangent_circles(p.a, p.b, p.hints, radius).size();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pairs.size()));
    state.counters["solutions"] = static_cast<double>(found);
}
// Argument: radius in hundredths (0 gives the crossings).
BENCHMARK(BM_TracedPairs)->ArgName("radius_x100")->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
