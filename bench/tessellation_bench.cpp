// Shell tessellation at 0.05 mm: a sphere of radius 10, a torus (20, 5)
// and a 200-face revolved body, each with one pool thread and with all of
// them. Counters: triangles of the joined mesh and the pool's threads.
#include <benchmark/benchmark.h>

#include <optional>
#include <thread>

#include "brevane_meshing/parallel.hpp"
#include "brevane_meshing/polygon.hpp"
#include "brevane_meshing/tessellation/boundary_curve.hpp"
#include "brevane_meshing/tessellation/triangulation.hpp"
#include "shapes.hpp"

namespace {

namespace tri = brevane_meshing::tessellation::triangulation;

const brevane_meshing::tessellation::BoundaryShell& shape(int which) {
    static const auto sphere = brevane_meshing::tessellation::to_boundary_shell(meshing_test::sphere(10, 4));
    static const auto torus = brevane_meshing::tessellation::to_boundary_shell(meshing_test::torus(20, 5, 4));
    static const auto body = brevane_meshing::tessellation::to_boundary_shell(meshing_test::revolved_body(10, 20));
    return which == 0 ? sphere : which == 1 ? torus : body;
}

// range(0): 0 sphere, 1 torus, 2 revolved body; range(1): pool threads, 0
// for all.
void BM_ShellTessellation(benchmark::State& state) {
    const auto& shell = shape(static_cast<int>(state.range(0)));
    const std::size_t threads =
        state.range(1) == 0 ? std::thread::hardware_concurrency() : static_cast<std::size_t>(state.range(1));
    const brevane_meshing::parallel::ThreadLimit limit(threads);
    const auto search = tri::search_parameter_sp(100);
    std::optional<brevane_meshing::tessellation::MeshedShell> last;
    for (auto _ : state) {
        auto meshed = tri::shell_tessellation(shell, 0.05, search, tri::MeshingOptions{});
        if (!meshed) {
            state.SkipWithError(meshed.error().message().c_str());
            return;
        }
        last = std::move(*meshed);
    }
    if (last) {
        state.counters["triangles"] =
            static_cast<double>(brevane_meshing::tessellation::to_polygon(*last).faces.triangle_count());
    }
    state.counters["threads"] = static_cast<double>(brevane_meshing::parallel::max_threads());
    state.counters["faces"] = static_cast<double>(shell.size());
}

BENCHMARK(BM_ShellTessellation)
    ->ArgNames({"shape", "threads"})
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->Args({2, 2})
    ->Args({2, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
