// Edge-break planning as the operations-stack panel runs it on every edit:
// top and bottom chamfers of a rounded plate with knife holes, then the
// holes' clearance to the broken edges; and a large circular plate whose
// arcs are divided at the fine polygon's smallest angular step.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "plinwark_solid/native/edge_break.hpp"
#include "plinwark_solid/stack.hpp"

namespace {

using namespace plinwark_solid;
namespace eb = native::edge_break;
constexpr double PI = std::numbers::pi;

// A w x h rectangle with corner radius r, counter-clockwise from the lower
// left corner's bottom tangent point.
ProfileLoop rounded_rect(double w, double h, double r) {
    loop::SpanChain c;
    c.spans = {
        profile_span::Line{{r, 0}, {w - r, 0}}, profile_span::Arc{{w - r, r}, r, -PI / 2, PI / 2},
        profile_span::Line{{w, r}, {w, h - r}}, profile_span::Arc{{w - r, h - r}, r, 0, PI / 2},
        profile_span::Line{{w - r, h}, {r, h}}, profile_span::Arc{{r, h - r}, r, PI / 2, PI / 2},
        profile_span::Line{{0, h - r}, {0, r}}, profile_span::Arc{{r, r}, r, PI, PI / 2},
    };
    return c;
}

std::vector<KnifeHole> holes_along(double y, int n) {
    std::vector<KnifeHole> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(KnifeHole{"hole-" + std::to_string(i),
                                {25.0 + 10.0 * i, y},
                                4.0,
                                hole_kind::Simple{},
                                hole_depth::Through{},
                                HoleFace::Top});
    }
    return out;
}

void BM_rounded_plate(benchmark::State& state) {
    // 120 mm long and 50 mm wide, so that 20 mm corners fit.
    const Profile plate{rounded_rect(120, 50, 20), {}};
    const std::vector<eb::LoopBreak> settings{
        {eb::FaceBreak{eb::BreakStyle::Chamfer, 0.5}, eb::FaceBreak{eb::BreakStyle::Chamfer, 0.5}}};
    const auto holes = holes_along(25, 8);
    for (auto _ : state) {
        auto plan = eb::plan(plate, settings, 0, 4);
        if (!plan) state.SkipWithError(plan.error().message().c_str());
        auto clear = eb::plan_clearance(*plan, holes, 1.0);
        benchmark::DoNotOptimize(clear);
    }
}
BENCHMARK(BM_rounded_plate)->Unit(benchmark::kMillisecond);

void BM_stack_card_statuses(benchmark::State& state) {
    StackRecipe s;
    s.outline = Profile{rounded_rect(120, 50, 20), {}};
    s.cards.push_back({"00000000-0000-4000-8000-000000000001", true, stack::Thickness{4}});
    s.cards.push_back({"00000000-0000-4000-8000-000000000002", true, stack::Holes{1.0, holes_along(25, 8)}});
    s.cards.push_back({"00000000-0000-4000-8000-000000000003", true,
                       stack::EdgeBreak{stack::BreakStyle::Chamfer, 0.5, true, true, true}});
    for (auto _ : state) {
        auto statuses = stack::card_statuses(s);
        if (!statuses) state.SkipWithError(statuses.error().message().c_str());
        benchmark::DoNotOptimize(statuses);
    }
}
BENCHMARK(BM_stack_card_statuses)->Unit(benchmark::kMillisecond);

void BM_large_circle_at_step_floor(benchmark::State& state) {
    // A radius of 20,000 mm puts every arc's step at the 1e-4 rad floor:
    // about 15,708 fine points per quarter turn.
    const Profile disc{loop::Circle{{0, 0}, 20'000}, {}};
    const std::vector<eb::LoopBreak> settings{{eb::FaceBreak{eb::BreakStyle::Chamfer, 1.0}, std::nullopt}};
    for (auto _ : state) {
        auto plan = eb::plan(disc, settings, 0, 4);
        if (!plan) state.SkipWithError(plan.error().message().c_str());
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(BM_large_circle_at_step_floor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
