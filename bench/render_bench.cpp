// Renderer speed: the display-list build of model spaces of 10^5 and 10^6
// mixed entities (lines, circles, arcs, polylines with a bulge and a wide
// one, one-letter texts in the stroke font, references to a small block),
// sequential and parallel; the parallel build of 10^6 plain lines (target:
// under 0.5 s on 8 cores); and the rasterising of 10^5 lines into a
// 1920 x 1200 image (target: under 100 ms). The parallel builds and the
// rasterising also run with the thread pool held to 1, 2, 4 and 8 workers
// (`threads`), for the scaling. A layout of 16 viewports over the 10^5
// mixed model space (target: no slower than building that model space once
// per viewport, BM_BuildMixed at 10^5 times 16), and 1,000 hatches with an
// island each, half ANSI31 pattern, half gradient. 10^4 dimensions of
// mixed kinds drawn from their definitions into one display list; the
// time per dimension is the total divided by 10^4.

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cstdint>
#include <optional>
#include <random>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_render/dim_render.hpp"
#include "plinwark_render/raster.hpp"
#include "plinwark_render/space.hpp"

namespace {

using namespace plinwark_doc;
using namespace plinwark_doc::entity;
using plinwark_geom::Vec2;
using plinwark_geom::Vec3;

EntityKind mixed(std::uint64_t i) {
    const double x = static_cast<double>(i % 1000);
    const double y = static_cast<double>(i / 1000);
    switch (i % 7) {
        case 0:
            return EntityKind{Line{Vec3{x, y, 0}, Vec3{x + 0.7, y + 0.3, 0}}};
        case 1:
            return EntityKind{Circle{Vec3{x, y, 0}, 0.4}};
        case 2:
            return EntityKind{Arc{Vec3{x, y, 0}, 0.4, 0.0, 2.0}};
        case 3: {
            LwPolyline pl;
            pl.vertices = {{{x, y}, 0.4, 0, 0}, {{x + 0.5, y}, 0, 0, 0}, {{x + 0.5, y + 0.5}, 0, 0, 0}};
            return EntityKind{pl};
        }
        case 4: {
            LwPolyline pl;
            pl.vertices = {{{x, y}, 0, 0, 0}, {{x + 0.5, y + 0.2}, 0, 0, 0}};
            pl.const_width = 0.1;
            return EntityKind{pl};
        }
        case 5: {
            Text t;
            t.insert = {x, y, 0};
            t.height = 0.2;
            t.value = "A";
            return EntityKind{t};
        }
        default: {
            Insert ins;
            ins.block = "B";
            ins.insert = {x, y, 0};
            return EntityKind{ins};
        }
    }
}

Drawing make_drawing(std::uint64_t n, bool lines_only) {
    Drawing d = Drawing::bare();
    tables::Block b;
    b.name = "B";
    Entity l1;
    l1.handle = Handle(d.handseed++);
    l1.kind = EntityKind{Line{Vec3{0, 0, 0}, Vec3{0.3, 0.3, 0}}};
    b.entities.push(l1);
    Entity c1;
    c1.handle = Handle(d.handseed++);
    c1.kind = EntityKind{Circle{Vec3{0, 0, 0}, 0.1}};
    b.entities.push(c1);
    d.blocks["B"] = plinwark_support::make_shared_value<tables::Block>(std::move(b));
    for (std::uint64_t i = 0; i < n; ++i) {
        Entity e;
        e.handle = Handle(d.handseed++);
        const double x = static_cast<double>(i % 1000);
        const double y = static_cast<double>(i / 1000);
        e.kind = lines_only ? EntityKind{Line{Vec3{x, y, 0}, Vec3{x + 0.7, y + 0.3, 0}}} : mixed(i);
        d.model.push(std::move(e));
    }
    return d;
}

// Each drawing is made on first use only.
const Drawing& drawing(std::uint64_t n, bool lines_only) {
    if (lines_only) {
        static const Drawing lines6 = make_drawing(1'000'000, true);
        return lines6;
    }
    if (n == 100'000) {
        static const Drawing mixed5 = make_drawing(100'000, false);
        return mixed5;
    }
    static const Drawing mixed6 = make_drawing(1'000'000, false);
    return mixed6;
}

plinwark_render::Options options() {
    plinwark_render::Options o;
    // One pixel of a view showing the whole 1000 x 1000 drawing.
    o.tolerance = 0.25;
    o.pixel_size = 0.5;
    return o;
}

void BM_BuildMixed(benchmark::State& state) {
    const auto n = static_cast<std::uint64_t>(state.range(0));
    const bool parallel = state.range(1) != 0;
    const Drawing& d = drawing(n, false);
    const plinwark_render::Options o = options();
    std::size_t items = 0;
    std::uint64_t vertices = 0;
    bool truncated = false;
    for (auto _ : state) {
        const auto list = parallel ? plinwark_render::build_space(d, std::nullopt, o, false)
                                   : plinwark_render::build_space_sequential(d, std::nullopt, o, false);
        items = list.items.size();
        vertices = list.vertex_count();
        truncated = list.truncated;
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["truncated"] = truncated ? 1.0 : 0.0;
    state.counters["entities_per_s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BuildMixed)
    ->ArgsProduct({{100'000, 1'000'000}, {0, 1}})
    ->ArgNames({"entities", "parallel"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The pool's worker count for the benchmark's run; 0 leaves it alone.
std::optional<tbb::global_control> hold_threads(std::int64_t threads) {
    if (threads <= 0) return std::nullopt;
    return std::optional<tbb::global_control>(std::in_place, tbb::global_control::max_allowed_parallelism,
                                              static_cast<std::size_t>(threads));
}

void BM_BuildLines(benchmark::State& state) {
    const Drawing& d = drawing(1'000'000, true);
    const plinwark_render::Options o = options();
    const bool parallel = state.range(0) != 0;
    const auto hold = hold_threads(state.range(1));
    for (auto _ : state) {
        const auto list = parallel ? plinwark_render::build_space(d, std::nullopt, o, false)
                                   : plinwark_render::build_space_sequential(d, std::nullopt, o, false);
        benchmark::DoNotOptimize(list.items.data());
    }
    state.counters["entities_per_s"] = benchmark::Counter(1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BuildLines)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({1, 4})
    ->Args({1, 8})
    ->ArgNames({"parallel", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RasterLines(benchmark::State& state) {
    // 10^5 short lines scattered over the view, as a drawing at a normal zoom.
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> pos(0.0, 1000.0);
    std::uniform_real_distribution<double> off(-15.0, 15.0);
    plinwark_render::DisplayList list;
    plinwark_render::DrawItem it;
    it.contrast = true;
    for (int i = 0; i < 100'000; ++i) {
        const Vec2 a{pos(rng), pos(rng) * 0.625};
        plinwark_render::push_raw(list, it, plinwark_render::DrawKind::Polyline, {a, a + Vec2{off(rng), off(rng)}});
    }
    const auto view = plinwark_render::raster::View::fit({{0, 0}, {1000, 625}}, 1920, 1200, 0.0);
    const auto style = plinwark_render::raster::RasterStyle::dark();
    const auto hold = hold_threads(state.range(0));
    for (auto _ : state) {
        auto img = plinwark_render::raster::render(list, view, style);
        benchmark::DoNotOptimize(img->rgba.data());
    }
}
BENCHMARK(BM_RasterLines)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The 10^5 mixed model space seen through a 4 x 4 grid of viewports, each
// showing all of it.
const Drawing& layout_drawing() {
    static const Drawing d = [] {
        Drawing out = make_drawing(100'000, false);
        const std::string name = out.layouts.front().name;
        for (int i = 0; i < 16; ++i) {
            Viewport vp;
            vp.center = {30.0 + 60.0 * (i % 4), 20.0 + 40.0 * (i / 4), 0};
            vp.width = 56;
            vp.height = 36;
            vp.viewCenter = {500, 50};
            vp.viewHeight = 110;
            vp.id = static_cast<std::uint32_t>(i + 2);
            (void)out.add(Space::paper(name), {}, EntityKind{vp});
        }
        return out;
    }();
    return d;
}

void BM_BuildLayoutViewports(benchmark::State& state) {
    const Drawing& d = layout_drawing();
    const plinwark_render::Options o = options();
    const std::string name = d.layouts.front().name;
    std::size_t items = 0;
    for (auto _ : state) {
        const auto list = plinwark_render::build_space(d, name, o, false);
        items = list.items.size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["viewports"] = 16;
}
BENCHMARK(BM_BuildLayoutViewports)->Unit(benchmark::kMillisecond)->UseRealTime();

Drawing make_hatches() {
    Drawing d = Drawing::bare();
    const auto loop = [](double x, double y, double s) {
        HatchLoop l;
        for (Vec2 p : {Vec2{x, y}, Vec2{x + s, y}, Vec2{x + s, y + s}, Vec2{x, y + s}})
            l.vertices.push_back({p, 0, 0, 0});
        return l;
    };
    for (int i = 0; i < 1000; ++i) {
        const double x = 12.0 * (i % 40);
        const double y = 12.0 * (i / 40);
        Hatch h;
        h.loops = {loop(x, y, 10), loop(x + 3, y + 3, 4)};
        if (i % 2 == 0) {
            h.pattern = "ANSI31";
        } else {
            Gradient g;
            g.name = "LINEAR";
            g.color1 = plinwark_color::Color::index(1);
            g.color2 = plinwark_color::Color::index(5);
            h.gradient = g;
        }
        Entity e;
        e.handle = Handle(d.handseed++);
        e.kind = EntityKind{h};
        d.model.push(std::move(e));
    }
    return d;
}

void BM_BuildHatches(benchmark::State& state) {
    static const Drawing d = make_hatches();
    plinwark_render::Options o;
    o.tolerance = 0.05;
    o.pixel_size = 0.25;
    std::size_t items = 0;
    std::uint64_t vertices = 0;
    bool truncated = false;
    for (auto _ : state) {
        const auto list = plinwark_render::build_space(d, std::nullopt, o, false);
        items = list.items.size();
        vertices = list.vertex_count();
        truncated = list.truncated;
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["truncated"] = truncated ? 1.0 : 0.0;
}
BENCHMARK(BM_BuildHatches)->Unit(benchmark::kMillisecond)->UseRealTime();

Dimension mixed_dimension(std::uint64_t i) {
    const double x = static_cast<double>(i % 100) * 20.0;
    const double y = static_cast<double>(i / 100) * 20.0;
    Dimension d{};
    switch (i % 6) {
        case 0:
            d.kind = DimKind::linear(0.0);
            d.p13 = {x, y, 0};
            d.p14 = {x + 10, y + 2, 0};
            d.defpt = {x, y + 5, 0};
            break;
        case 1:
            d.kind = DimKind::plain(DimKind::Kind::Aligned);
            d.p13 = {x, y, 0};
            d.p14 = {x + 6, y + 8, 0};
            d.defpt = {x + 4, y + 11, 0};
            break;
        case 2:
            d.kind = DimKind::plain(DimKind::Kind::Angular3P);
            d.p15 = {x, y, 0};
            d.p13 = {x + 5, y, 0};
            d.p14 = {x, y + 5, 0};
            d.defpt = {x + 4, y + 4, 0};
            break;
        case 3:
            d.kind = DimKind::plain(DimKind::Kind::Radius);
            d.defpt = {x, y, 0};
            d.p15 = {x + 3, y + 3, 0};
            break;
        case 4:
            d.kind = DimKind::plain(DimKind::Kind::Diameter);
            d.defpt = {x - 3, y, 0};
            d.p15 = {x + 3, y, 0};
            break;
        default:
            d.kind = DimKind::ordinate(true);
            d.p13 = {x + 2, y + 2, 0};
            d.p14 = {x + 2, y + 8, 0};
            break;
    }
    return d;
}

void BM_BuildDimensions(benchmark::State& state) {
    constexpr std::uint64_t COUNT = 10'000;
    Drawing d = Drawing::bare();
    std::vector<Entity> dims;
    dims.reserve(COUNT);
    for (std::uint64_t i = 0; i < COUNT; ++i) {
        Entity e;
        e.handle = Handle(i + 1);
        e.kind = EntityKind{mixed_dimension(i)};
        dims.push_back(std::move(e));
    }
    const plinwark_render::Options o;
    for (auto _ : state) {
        plinwark_render::PointBudget budget;
        plinwark_render::Builder b(o, budget);
        for (const Entity& e : dims) {
            const auto ctx = plinwark_render::Ctx::top(d, e.handle.value);
            plinwark_render::dimension(b, ctx, e, *e.kind.get_if<KindId::Dimension>(), nullptr, 0.25f, 1.0);
        }
        benchmark::DoNotOptimize(b.list.points.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * COUNT));
}
BENCHMARK(BM_BuildDimensions)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
