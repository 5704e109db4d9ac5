#include "brevane_meshing/tessellation/triangulation/diagnostics.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "brevane_meshing/tessellation/triangulation/boundary/projection_debug.hpp"
#include "shapes.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace diagnostics_test {

namespace {

namespace diag = brevane_meshing::tessellation::triangulation::diagnostics;
namespace pdebug = brevane_meshing::tessellation::triangulation::boundary::projection_debug;
using brevane_modeling::geometry::Surface;

Surface plane() {
    return Surface{brevane_geometry::specifieds::Plane{brevane_core::vec3(0, 0, 0), brevane_core::vec3(1, 0, 0),
                                                       brevane_core::vec3(0, 1, 0)}};
}

// Standard error of `f` with the given switches set (to the empty value).
template <class F>
std::string with_switches(std::initializer_list<const char*> names, F f) {
    for (const char* n : names) ::setenv(n, "", 1);
    ::testing::internal::CaptureStderr();
    f();
    const std::string err = ::testing::internal::GetCapturedStderr();
    for (const char* n : names) ::unsetenv(n);
    return err;
}

TEST(Diagnostics, FaceDropLines) {
    const Surface p = plane();
    const Surface round = meshing_test::sphere(10, 4)[0].surface();
    const brevane_mesh::PolygonMesh empty;
    struct Case {
        const char* name;
        std::initializer_list<const char*> switches;
        const Surface* surface;
        std::optional<std::size_t> face;
        const brevane_mesh::PolygonMesh* mesh;
        bool empty_boundary;
        std::string expected;
    };
    const Case cases[] = {
        {"no switch", {}, &p, 3, nullptr, false, ""},
        {"unbounded",
         {"BV_FACE_DROP"},
         &p,
         3,
         nullptr,
         true,
         "FACE_DROP face=3 reason=unbounded-domain surface=brevane_modeling::geometry::surface::Surface loops=2 "
         "edges=7 periodic_u=false periodic_v=false\n"},
        {"empty mesh under the trace switch",
         {"BV_MESH_TRACE"},
         &round,
         std::nullopt,
         &empty,
         false,
         "FACE_DROP face=-1 reason=empty-tessellation surface=brevane_modeling::geometry::surface::Surface loops=2 "
         "edges=7 periodic_u=false periodic_v=true\n"},
        {"both switches, one line",
         {"BV_FACE_DROP", "BV_MESH_TRACE"},
         &p,
         0,
         nullptr,
         false,
         "FACE_DROP face=0 reason=boundary-projection-failed surface=brevane_modeling::geometry::surface::Surface "
         "loops=2 edges=7 periodic_u=false periodic_v=false\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(with_switches(c.switches,
                                [&] { diag::observe_face_drop(*c.surface, c.face, c.mesh, c.empty_boundary, 2, 7); }),
                  c.expected);
    }
    // A usable mesh reports nothing, whatever the switches.
    brevane_mesh::PolygonMesh one;
    one.attributes.points.assign(3, brevane_core::vec3(0, 0, 0));
    one.faces.triangles.push_back({brevane_mesh::StandardVertex{0, {}, {}}, {1, {}, {}}, {2, {}, {}}});
    EXPECT_EQ(
        with_switches({"BV_FACE_DROP", "BV_MESH_TRACE"}, [&] { diag::observe_face_drop(p, 1, &one, false, 1, 3); }),
        "");
}

TEST(Diagnostics, TraceAndProjectionLines) {
    const auto future = std::chrono::steady_clock::now() + std::chrono::hours(1);
    EXPECT_EQ(with_switches({"BV_MESH_TRACE"}, [&] { diag::log_mesh_trace(7, "cdt_surface", "vertices=4", future); }),
              "mesh_trace face=7 stage=cdt_surface elapsed_ms=0.000 vertices=4\n");
    EXPECT_EQ(with_switches({}, [&] { diag::log_mesh_trace(7, "cdt_surface", "vertices=4", future); }), "");
    const std::string timed = with_switches({"BV_MESH_TRACE"}, [&] {
        diag::log_mesh_trace(18446744073709551615ull, "cdt_boundary", "x",
                             std::chrono::steady_clock::now() - std::chrono::microseconds(2500));
    });
    EXPECT_EQ(timed.rfind("mesh_trace face=18446744073709551615 stage=cdt_boundary elapsed_ms=2.5", 0), 0u) << timed;
    // The projection face is per thread: "?" until set.
    std::string fresh;
    std::thread([&] { fresh = pdebug::projection_debug_face(); }).join();
    EXPECT_EQ(fresh, "?");
    std::string set;
    std::thread([&] {
        pdebug::set_projection_debug_face(12);
        set =
            with_switches({"BV_DEBUG_BOUNDARY_PROJECTION"}, [] { pdebug::report_projection_outcome("ladder", true); });
    }).join();
    EXPECT_EQ(set, "BPROJ_OUTCOME face=12 attempt=ladder ok=true\n");
    EXPECT_EQ(with_switches({}, [] { pdebug::report_projection_outcome("ladder", false); }), "");
    EXPECT_EQ(diag::to_string(diag::FaceDropReason::EmptyTessellation), "empty-tessellation");
}

}  // namespace

namespace {

TEST(Diagnostics, ProjectionFailureReport) {
    // A point above the unit plane cannot be found on it by the exact
    // search: the first vertex of the head attempt fails.
    const Surface p = plane();
    std::string line;
    std::thread([&] {
        pdebug::set_projection_debug_face(4);
        line = with_switches({"BV_DEBUG_BOUNDARY_PROJECTION"}, [&] {
            pdebug::report_projection_failure(p, "head", 0, 0, 3, brevane_core::vec3(0.5, 0.5, 2), std::nullopt,
                                              std::nullopt);
        });
    }).join();
    EXPECT_EQ(line.rfind("BPROJ_FAIL face=4 attempt=head start=0 vertex=0/3 stage=solver-none "
                         "point=(0.500000000,0.500000000,2.000000000) prev_uv=none raw_uv=none "
                         "urange=[0.000000000,1.000000000] vrange=[0.000000000,1.000000000] period_u=none "
                         "period_v=none residual=NaN |du|=NaN |dv|=NaN |point|=2.121320 prev=none "
                         "near_uv=(0.500000000,0.500000000) near_dist=2.000000000 near_at_u_edge=false "
                         "near_at_v_edge=false ",
                         0),
              0u)
        << line;
    EXPECT_NE(line.find(" snp_hint["), std::string::npos);
    EXPECT_NE(line.find("] surface=brevane_modeling::geometry::surface::Surface\n"), std::string::npos);
    EXPECT_EQ(with_switches({},
                            [&] {
                                pdebug::report_projection_failure(p, "head", 0, 0, 3, brevane_core::vec3(0, 0, 2),
                                                                  std::nullopt, std::nullopt);
                            }),
              "");
}

}  // namespace

}  // namespace diagnostics_test
