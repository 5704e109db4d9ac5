// Canvas speed: one frame of the canvas's OpenGL program drawing the packed
// display list of 10^5 and 10^6 mixed entities at 1600 x 1000, panned and
// zoomed between frames as the wheel and the middle button do (target:
// under 16 ms for 10^5 entities with Mesa's llvmpipe), and the same frame
// drawn afresh once the view is still; and the rebuild
// that precedes it (display list plus packing). Needs a display: run it
// under xvfb-run, e.g.
//   xvfb-run -a -s "-screen 0 1920x1200x24" ./build/bench/canvas_bench

#define GLFW_INCLUDE_NONE
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "canvas/gpu.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_render/space.hpp"
#include "plinwark_ui/canvas/rebuild.hpp"

namespace {

using namespace plinwark_doc;
using namespace plinwark_doc::entity;
using plinwark_geom::Vec3;
namespace canvas = plinwark_ui::canvas;

constexpr int W = 1600;
constexpr int H = 1000;

EntityKind mixed(std::uint64_t i) {
    const double x = static_cast<double>(i % 1000);
    const double y = static_cast<double>(i / 1000);
    switch (i % 5) {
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
        default: {
            Solid s;
            s.corners = {Vec3{x, y, 0}, Vec3{x + 0.3, y, 0}, Vec3{x, y + 0.3, 0}, Vec3{x + 0.3, y + 0.3, 0}};
            return EntityKind::make<KindId::Solid>(std::move(s));
        }
    }
}

Drawing make_drawing(std::uint64_t n) {
    Drawing d = Drawing::bare();
    for (std::uint64_t i = 0; i < n; ++i) {
        Entity e;
        e.handle = Handle(d.handseed++);
        e.kind = mixed(i);
        d.model.push(std::move(e));
    }
    return d;
}

// The hidden window whose context the frames are drawn in, and a
// framebuffer of the window's size.
struct Context {
    GLFWwindow* window = nullptr;
    GLuint fbo = 0, color = 0;
    Context() {
        if (glfwInit() != GLFW_TRUE) return;
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        window = glfwCreateWindow(W, H, "canvas bench", nullptr, nullptr);
        if (window == nullptr) return;
        glfwMakeContextCurrent(window);
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, W, H);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    }
};

Context& context() {
    static Context c;
    return c;
}

struct Scene {
    Drawing drawing;
    canvas::Built built;
    std::unique_ptr<canvas::Gpu> gpu;
};

// The drawing of n entities, its display list packed for the whole view
// and uploaded; made on first use.
Scene& scene(std::uint64_t n) {
    static std::unique_ptr<Scene> scenes[2];
    auto& s = scenes[n == 100'000 ? 0 : 1];
    if (!s) {
        s = std::make_unique<Scene>();
        s->drawing = make_drawing(n);
        const canvas::Xf xf =
            canvas::Xf::of({0, 0, W, H}, {{500, static_cast<double>(n) / 2000}, static_cast<double>(n) / 1000});
        canvas::Request r;
        r.key = canvas::key_for(1, 1, std::nullopt, xf, 0);
        r.drawing = plinwark_support::make_shared_value<Drawing>(s->drawing);
        r.options = canvas::canvas_options(r.key, static_cast<double>(n) / 1000, false, true);
        r.origin = r.key.window.center();
        s->built = std::move(*canvas::run(r));
        std::string error;
        s->gpu = canvas::Gpu::install(error);
        if (s->gpu) s->gpu->upload(s->built.mesh);
    }
    return *s;
}

// One canvas frame while the view moves (a pan step, or a wheel step about
// a point): the image drawn last, shown moved and scaled (refresh off); or
// the whole list drawn afresh for the new view, as after the view has been
// still for a moment (refresh on). Waited for with glFinish.
void BM_CanvasFrame(benchmark::State& state) {
    if (context().window == nullptr) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const auto n = static_cast<std::uint64_t>(state.range(0));
    const bool zoom = state.range(1) != 0;
    const bool refresh = state.range(2) != 0;
    Scene& s = scene(n);
    if (!s.gpu) {
        state.SkipWithError("the canvas program did not compile");
        return;
    }
    double cx = 500;
    double cy = static_cast<double>(n) / 2000;
    double height = static_cast<double>(n) / 1000;
    auto set_view = [&] {
        const double scale = H / height;
        canvas::Gpu::Frame& f = s.gpu->frame;
        f.lin[0] = static_cast<float>(scale);
        f.lin[3] = static_cast<float>(-scale);
        f.off[0] = static_cast<float>(W / 2.0 + (s.built.origin.x - cx) * scale);
        f.off[1] = static_cast<float>(H / 2.0 - (s.built.origin.y - cy) * scale);
        f.framebuffer[0] = W;
        f.framebuffer[1] = H;
        f.scissor[2] = W;
        f.scissor[3] = H;
    };
    auto draw = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, context().fbo);
        glClearColor(0.05f, 0.07f, 0.09f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        s.gpu->draw();
        glFinish();
    };
    // The image the moving frames show, drawn once beforehand.
    set_view();
    s.gpu->frame.refresh = true;
    draw();
    std::uint64_t frame = 0;
    for (auto _ : state) {
        if (zoom)
            height *= (frame % 2 == 0) ? 1.0 / 1.25 : 1.25;
        else
            cx += (frame % 2 == 0) ? 3.0 : -3.0;
        ++frame;
        set_view();
        s.gpu->frame.refresh = refresh;
        draw();
    }
    state.counters["instances"] = static_cast<double>(s.gpu->count());
}
BENCHMARK(BM_CanvasFrame)
    ->ArgsProduct({{100'000, 1'000'000}, {0, 1}, {0, 1}})
    ->ArgNames({"entities", "zoom", "refresh"})
    ->Unit(benchmark::kMillisecond);

// The same drawing drawn afresh with the view zoomed in to a 32 x 20 unit
// corner of it, where most instances lie outside the view.
void BM_CanvasRefreshZoomedIn(benchmark::State& state) {
    if (context().window == nullptr) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const auto n = static_cast<std::uint64_t>(state.range(0));
    Scene& s = scene(n);
    if (!s.gpu) {
        state.SkipWithError("the canvas program did not compile");
        return;
    }
    const double scale = H / 20.0;
    canvas::Gpu::Frame& f = s.gpu->frame;
    f.lin[0] = static_cast<float>(scale);
    f.lin[3] = static_cast<float>(-scale);
    f.off[0] = static_cast<float>(W / 2.0 + (s.built.origin.x - 500) * scale);
    f.off[1] = static_cast<float>(H / 2.0 - (s.built.origin.y - 50) * scale);
    f.framebuffer[0] = W;
    f.framebuffer[1] = H;
    f.scissor[2] = W;
    f.scissor[3] = H;
    f.refresh = true;
    for (auto _ : state) {
        glBindFramebuffer(GL_FRAMEBUFFER, context().fbo);
        s.gpu->draw();
        glFinish();
    }
}
BENCHMARK(BM_CanvasRefreshZoomedIn)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The rebuild after a change: the display list of the whole drawing and
// its packing, as the worker does it.
void BM_CanvasRebuild(benchmark::State& state) {
    const auto n = static_cast<std::uint64_t>(state.range(0));
    static const Drawing d = make_drawing(100'000);
    static const Drawing big = make_drawing(1'000'000);
    const Drawing& use = n == 100'000 ? d : big;
    const auto shared = plinwark_support::make_shared_value<Drawing>(use);
    const canvas::Xf xf =
        canvas::Xf::of({0, 0, W, H}, {{500, static_cast<double>(n) / 2000}, static_cast<double>(n) / 1000});
    canvas::Request r;
    r.key = canvas::key_for(1, 1, std::nullopt, xf, 0);
    r.drawing = shared;
    r.options = canvas::canvas_options(r.key, static_cast<double>(n) / 1000, false, true);
    r.origin = r.key.window.center();
    std::size_t instances = 0;
    for (auto _ : state) {
        auto built = canvas::run(r);
        instances = built->mesh.size();
        benchmark::DoNotOptimize(built);
    }
    state.counters["instances"] = static_cast<double>(instances);
}
BENCHMARK(BM_CanvasRebuild)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
