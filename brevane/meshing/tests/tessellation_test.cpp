#include "brevane_meshing/tessellation/triangulation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <string>

#include "brevane_meshing/analyzers/in_out_judge.hpp"
#include "brevane_meshing/parallel.hpp"
#include "brevane_meshing/polygon.hpp"
#include "brevane_meshing/tessellation/boundary_curve.hpp"
#include "plinwark_support/log.hpp"
#include "shapes.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace tessellation_test {

namespace {

using namespace meshing_test;
namespace tri = brevane_meshing::tessellation::triangulation;
using brevane_mesh::PolygonMesh;
using brevane_meshing::tessellation::MeshedShell;

constexpr double TOLERANCE = 0.05;

MeshedShell mesh_of(const sw::Shell& shell, double tolerance = TOLERANCE) {
    const auto exact = brevane_meshing::tessellation::to_boundary_shell(shell);
    auto meshed = tri::shell_tessellation(exact, tolerance, tri::search_parameter_sp(100), tri::MeshingOptions{});
    EXPECT_TRUE(meshed.has_value()) << (meshed ? "" : meshed.error().message());
    return meshed ? std::move(*meshed) : MeshedShell{};
}

std::size_t meshed_faces(const MeshedShell& shell) {
    std::size_t n = 0;
    for (const auto& f : shell) n += f.surface() && f.surface()->faces.len() > 0 ? 1 : 0;
    return n;
}

// The joined mesh's triangles as a binary STL, the form admesh reads.
void write_stl(const PolygonMesh& mesh, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    char header[80] = {};
    out.write(header, 80);
    const auto triangles = mesh.faces.triangle_iter();
    const auto count = static_cast<std::uint32_t>(triangles.size());
    out.write(reinterpret_cast<const char*>(&count), 4);
    for (const auto& t : triangles) {
        const auto& p = mesh.attributes.points;
        const auto n = brevane_core::cross(p[t[1].pos] - p[t[0].pos], p[t[2].pos] - p[t[0].pos]);
        float values[12];
        for (int k = 0; k < 3; ++k) values[k] = static_cast<float>(n[k]);
        for (int c = 0; c < 3; ++c) {
            for (int k = 0; k < 3; ++k) values[3 + 3 * c + k] = static_cast<float>(p[t[c].pos][k]);
        }
        out.write(reinterpret_cast<const char*>(values), sizeof values);
        const std::uint16_t attribute = 0;
        out.write(reinterpret_cast<const char*>(&attribute), 2);
    }
}

// admesh's report on a file: the number after each "Label :" line.
std::map<std::string, double> admesh_report(const std::string& path) {
    std::map<std::string, double> report;
    const std::string command = "admesh " + path + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return report;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        std::string text(line);
        const auto colon = text.find(':');
        if (colon == std::string::npos) continue;
        std::string key = text.substr(0, colon);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        const char* value = text.c_str() + colon + 1;
        char* end = nullptr;
        const double v = std::strtod(value, &end);
        if (end != value) report[key] = v;
    }
    return report;
}

[[maybe_unused]] bool have_admesh() { return std::system("command -v admesh > /dev/null 2>&1") == 0; }

struct ShapeCase {
    const char* name;
    sw::Shell shell;
    std::size_t faces;
};

std::vector<ShapeCase> shapes() {
    std::vector<ShapeCase> cases;
    cases.push_back({"box", box(1, 2, 3), 6});
    cases.push_back({"cylinder", cylinder(2, 5), 6});
    cases.push_back({"sphere", sphere(10, 4), 8});
    cases.push_back({"torus", torus(20, 5, 4), 16});
    cases.push_back({"revolved", revolved_body(10, 20), 200});
    return cases;
}

TEST(ShellTessellation, ClosedMeshesThatAdmeshAccepts) {
    const bool admesh = have_admesh();
    if (!admesh) std::printf("admesh is missing: the closedness checks by admesh are skipped\n");
    for (const auto& c : shapes()) {
        SCOPED_TRACE(c.name);
        const MeshedShell m = mesh_of(c.shell);
        ASSERT_EQ(m.size(), c.faces);
        EXPECT_EQ(meshed_faces(m), c.faces);
        // One slot per input face, in order, with its orientation and wires.
        for (std::size_t f = 0; f < m.size(); ++f) {
            EXPECT_EQ(m[f].orientation(), c.shell[f].orientation());
            ASSERT_EQ(m[f].absolute_boundaries().size(), c.shell[f].absolute_boundaries().size());
            for (std::size_t w = 0; w < m[f].absolute_boundaries().size(); ++w) {
                EXPECT_EQ(m[f].absolute_boundaries()[w].size(), c.shell[f].absolute_boundaries()[w].size());
            }
        }
        const PolygonMesh joined = brevane_meshing::tessellation::to_polygon(m);
        EXPECT_GT(brevane_meshing::analyzers::volume(joined), 0.0);
        if (!admesh) continue;
        const std::string path = std::string(::testing::TempDir()) + "/tessellation_" + c.name + ".stl";
        write_stl(joined, path);
        auto report = admesh_report(path);
        for (const char* key :
             {"Number of parts", "Total disconnected facets", "Backwards edges", "Facets reversed", "Edges fixed"}) {
            ASSERT_TRUE(report.contains(key)) << key;
            EXPECT_EQ(report[key], std::string(key) == "Number of parts" ? 1.0 : 0.0) << key;
        }
        std::remove(path.c_str());
    }
}

TEST(ShellTessellation, VolumesOfSphereAndTorus) {
    // The exact volume less area times tolerance, at most.
    const double sphere_volume =
        brevane_meshing::analyzers::volume(brevane_meshing::tessellation::to_polygon(mesh_of(sphere(10, 4))));
    EXPECT_GE(sphere_volume, 4125.96);
    EXPECT_LE(sphere_volume, 4188.79);
    const double torus_volume =
        brevane_meshing::analyzers::volume(brevane_meshing::tessellation::to_polygon(mesh_of(torus(20, 5, 4))));
    EXPECT_NEAR(torus_volume, 2.0 * std::numbers::pi * std::numbers::pi * 20.0 * 25.0, 197.4);
    // The meshed box encloses its centre once.
    const PolygonMesh cube = brevane_meshing::tessellation::to_polygon(mesh_of(box(1, 1, 1)));
    namespace judge = brevane_meshing::analyzers::in_out_judge;
    EXPECT_EQ(judge::mesh_crossing_count(cube, {vec3(0.5, 0.5, 0.5), vec3(0.3, 0.2, 1)}, 0), 1);
    EXPECT_EQ(judge::mesh_crossing_count(cube, {vec3(0.5, 0.5, -3), vec3(0.03, 0.02, 1)}, 0), 0);
}

// The joined mesh as bytes: every double and index in order.
std::string bytes_of(const PolygonMesh& mesh) {
    std::string out;
    auto put = [&](const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); };
    for (const auto& p : mesh.attributes.points) put(p.c.data(), 24);
    for (const auto& t : mesh.attributes.texcoords) put(t.c.data(), 16);
    for (const auto& n : mesh.attributes.normal_vectors) put(n.c.data(), 24);
    for (const auto& t : mesh.faces.triangle_iter()) {
        for (const auto& v : t) {
            const std::size_t fields[3] = {v.pos, v.uv.value_or(~std::size_t{0}), v.nor.value_or(~std::size_t{0})};
            put(fields, sizeof fields);
        }
    }
    return out;
}

TEST(ShellTessellation, SameBytesWhateverTheThreads) {
    const sw::Shell body = revolved_body(10, 20);
    std::string serial;
    {
        const brevane_meshing::parallel::ThreadLimit one(1);
        EXPECT_EQ(brevane_meshing::parallel::max_threads(), 1u);
        serial = bytes_of(brevane_meshing::tessellation::to_polygon(mesh_of(body)));
    }
    const std::string parallel = bytes_of(brevane_meshing::tessellation::to_polygon(mesh_of(body)));
    const std::string again = bytes_of(brevane_meshing::tessellation::to_polygon(mesh_of(body)));
    EXPECT_FALSE(serial.empty());
    EXPECT_TRUE(serial == parallel);
    EXPECT_TRUE(parallel == again);
}

TEST(ShellTessellation, EmptyShellAndRefusedTolerances) {
    const auto empty = tri::shell_tessellation(sw::Shell{}, TOLERANCE, tri::search_parameter_sp(100), {});
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    for (const double bad : {9.99e-7, 0.0, -1.0, std::nan("")}) {
        const auto refused = tri::shell_tessellation(box(1, 1, 1), bad, tri::search_parameter_sp(100), {});
        ASSERT_FALSE(refused.has_value()) << bad;
        EXPECT_EQ(refused.error().message(), "tolerance must be no less than 1e-6");
    }
}

// Collects the warning records of the log facade while it lives.
struct CapturedLog : plinwark_support::log::Logger {
    std::vector<std::pair<std::string, std::string>> records;
    bool enabled(plinwark_support::log::Level, std::string_view) const override { return true; }
    void log(const plinwark_support::log::Record& r) override {
        records.emplace_back(std::string(r.target), std::string(r.message));
    }
};

TEST(ShellTessellation, UnprojectableFaceIsDroppedAndReported) {
    // The bottom face of a box whose surface is lifted off its wire: no
    // point of the wire lies on it, so the wire cannot be projected.
    sw::Shell shell = box(1, 1, 1);
    const auto lifted = shell[0].surface().transformed(brevane_modeling::sweep::translation(vec3(0, 0, 5)));
    shell[0] = sw::Face::from_parts(shell[0].absolute_boundaries(),
                                    brevane_topology::Handle<brevane_modeling::geometry::Surface>(lifted),
                                    shell[0].orientation());
    auto logger = std::make_shared<CapturedLog>();
    plinwark_support::log::set_logger(logger);
    plinwark_support::log::set_max_level(plinwark_support::log::LevelFilter::Warn);
    ::setenv("BV_FACE_DROP", "", 1);
    ::testing::internal::CaptureStderr();
    const MeshedShell m = mesh_of(shell);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ::unsetenv("BV_FACE_DROP");
    plinwark_support::log::set_max_level(plinwark_support::log::LevelFilter::Off);
    plinwark_support::log::set_logger(nullptr);
    ASSERT_EQ(m.size(), 6u);
    EXPECT_FALSE(m[0].surface().has_value());
    EXPECT_EQ(meshed_faces(m), 5u);
    EXPECT_EQ(err,
              "FACE_DROP face=0 reason=boundary-projection-failed surface=brevane_modeling::geometry::surface::Surface "
              "loops=1 edges=4 periodic_u=false periodic_v=false\n");
    ASSERT_EQ(logger->records.size(), 1u);
    EXPECT_EQ(logger->records[0].first, "brevane_meshing::tessellation::triangulation::diagnostics");
    EXPECT_EQ(logger->records[0].second,
              "tessellation dropped face 0 (boundary-projection-failed): surface=brevane_modeling::geometry::surface::"
              "Surface loops=1 edges=4 periodic_u=false periodic_v=false -- the meshed shell is missing this face and "
              "its volume is understated");
}

TEST(ShellTessellation, TraceLinesOfTheTrimmedMesher) {
    ::setenv("BV_MESH_TRACE", "1", 1);
    ::testing::internal::CaptureStderr();
    const MeshedShell m = mesh_of(box(1, 1, 1));
    const std::string err = ::testing::internal::GetCapturedStderr();
    ::unsetenv("BV_MESH_TRACE");
    EXPECT_EQ(meshed_faces(m), 6u);
    EXPECT_NE(err.find("mesh_trace face=18446744073709551615 stage=cdt_boundary elapsed_ms="), std::string::npos);
    EXPECT_NE(err.find(" loops=1 boundary_vertices=4 constraints=4 skipped_constraints=0\n"), std::string::npos);
    EXPECT_NE(err.find("stage=parameter_division elapsed_ms="), std::string::npos);
    EXPECT_NE(err.find(" range=(0.000000,1.000000)x(0.000000,1.000000) planar_skip=true\n"), std::string::npos);
    EXPECT_NE(err.find("stage=insert_surface"), std::string::npos);
    EXPECT_NE(err.find("stage=cdt_surface"), std::string::npos);
    EXPECT_EQ(err.find("FACE_DROP"), std::string::npos) << "meshed faces report nothing";
}

}  // namespace

namespace {

MeshedShell mesh_with(const sw::Shell& shell, tri::MeshingOptions options) {
    auto meshed = tri::shell_tessellation(brevane_meshing::tessellation::to_boundary_shell(shell), TOLERANCE,
                                          tri::search_parameter_sp(100), options);
    EXPECT_TRUE(meshed.has_value());
    return meshed ? std::move(*meshed) : MeshedShell{};
}

TEST(ShellTessellation, PrimitiveModes) {
    tri::MeshingOptions options;
    // Merged quads: each face of a box is one quad.
    options.primitive_mode = 1;
    const PolygonMesh merged = brevane_meshing::tessellation::to_polygon(mesh_with(box(1, 2, 3), options));
    EXPECT_EQ(merged.faces.triangles.size(), 0u);
    EXPECT_EQ(merged.faces.quads.size(), 6u);
    EXPECT_NEAR(brevane_meshing::analyzers::volume(merged), 6.0, 1e-12);
    // All quads: what the merge leaves is split, so no triangle remains and
    // the volume is kept.
    options.primitive_mode = 2;
    const PolygonMesh split = brevane_meshing::tessellation::to_polygon(mesh_with(cylinder(2, 5), options));
    EXPECT_EQ(split.faces.triangles.size(), 0u);
    EXPECT_GT(split.faces.quads.size(), 0u);
    const double cylinder_volume = brevane_meshing::analyzers::volume(
        brevane_meshing::tessellation::to_polygon(mesh_with(cylinder(2, 5), tri::MeshingOptions{})));
    EXPECT_NEAR(brevane_meshing::analyzers::volume(split), cylinder_volume, 1e-9);
    // The iso-grid: interior cells of the curved faces become quads, the
    // Delaunay mesh fills the rest.
    options.primitive_mode = 3;
    const MeshedShell grid = mesh_with(cylinder(2, 5), options);
    ASSERT_EQ(grid.size(), 6u);
    const PolygonMesh side = *grid[1].surface();
    EXPECT_GT(side.faces.quads.size(), 0u);
    EXPECT_GT(side.faces.triangles.size(), 0u);
    // Negative merge tolerances are refused before any face is meshed.
    options.quality[1] = -1.0;
    const auto refused = tri::shell_tessellation(brevane_meshing::tessellation::to_boundary_shell(box(1, 1, 1)),
                                                 TOLERANCE, tri::search_parameter_sp(100), options);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "tolerance must be no less than 0e0");
}

}  // namespace

namespace {

// The booleans' instance: shells over the kernel curve itself, whose
// division ends are the curve's own evaluations.
TEST(ShellTessellation, ShellsOverKernelCurves) {
    const sw::Shell shell = box(1, 2, 3);
    auto meshed = tri::shell_tessellation(shell, 0.01, tri::search_parameter_sp(100), tri::MeshingOptions{});
    ASSERT_TRUE(meshed.has_value());
    EXPECT_EQ(meshed_faces(*meshed), 6u);
    EXPECT_NEAR(brevane_meshing::analyzers::volume(brevane_meshing::tessellation::to_polygon(*meshed)), 6.0, 1e-9);
    // Output vertices keep the input's stable ids; edges and faces get none.
    for (const auto& f : *meshed) {
        EXPECT_FALSE(f.stable_id().has_value());
        for (const auto& e : f.edge_iter()) EXPECT_FALSE(e.stable_id().has_value());
    }
    // An edge shared by two faces is one polyline: the faces' wires hold
    // the same edge, once inverted.
    const auto& a = (*meshed)[0].absolute_boundaries()[0][0];
    std::size_t uses = 0;
    for (const auto& f : *meshed) {
        for (const auto& e : f.edge_iter()) uses += e.id() == a.id() ? 1 : 0;
    }
    EXPECT_EQ(uses, 2u);
}

}  // namespace

namespace {

double area(const PolygonMesh& m) {
    double a = 0.0;
    for (const auto& t : m.faces.triangle_iter()) {
        const auto& p = m.attributes.points;
        a += brevane_core::norm(brevane_core::cross(p[t[1].pos] - p[t[0].pos], p[t[2].pos] - p[t[0].pos])) / 2.0;
    }
    return a;
}

// The surface of revolution of the segment from a to b about z, over the
// full turn.
brevane_modeling::geometry::Surface revolved_segment(const brevane_core::Point3& a, const brevane_core::Point3& b) {
    const sw::Vertex va(a), vb(b);
    const sw::Wire w{*brevane_modeling::builder::line(va, vb)};
    return brevane_modeling::builder::revolve_wire(w, vec3(0, 0, 0), vec3(0, 0, 1), RevolveAngle::full_turn(), 4)
        ->front()
        .surface();
}

// A face of one full-turn surface bounded by whole circles: its wires
// project to full-period pieces, opened at the seam and joined into a band
// or closed through the apex.
TEST(ShellTessellation, FullTurnFacesOfSurfacesOfRevolution) {
    auto circle = [](double r, double z) {
        return *brevane_modeling::primitive::circle(vec3(r, 0, z), vec3(0, 0, z), vec3(0, 0, 1), 4);
    };
    struct Case {
        const char* name;
        brevane_modeling::geometry::Surface surface;
        std::vector<sw::Wire> wires;
        double expected_area;
    };
    const Case cases[] = {
        {"band",
         revolved_segment(vec3(2, 0, 0), vec3(2, 0, 5)),
         {circle(2, 0), circle(2, 5).inverse()},
         2.0 * std::numbers::pi * 2.0 * 5.0},
        {"cone",
         revolved_segment(vec3(0, 0, 5), vec3(2, 0, 0)),
         {circle(2, 0)},
         std::numbers::pi * 2.0 * std::sqrt(29.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool flip : {false, true}) {
            std::vector<sw::Wire> wires = c.wires;
            if (flip) {
                for (auto& w : wires) w = w.inverse();
            }
            const sw::Shell shell{sw::Face::from_parts(
                wires, brevane_topology::Handle<brevane_modeling::geometry::Surface>(c.surface), true)};
            const MeshedShell m = mesh_of(shell);
            ASSERT_EQ(m.size(), 1u);
            ASSERT_TRUE(m[0].surface().has_value()) << flip;
            EXPECT_NEAR(area(*m[0].surface()), c.expected_area, c.expected_area * 0.02) << flip;
        }
    }
}

}  // namespace

namespace {

TEST(ShellTessellation, OpenWireIsAFault) {
    // A wire of one open edge: its back vertex is no edge's front vertex.
    const sw::Vertex a(vec3(0, 0, 0)), b(vec3(1, 0, 0));
    const sw::Wire open{*brevane_modeling::builder::line(a, b)};
    const sw::Shell shell{sw::Face::from_parts({open}, box(1, 1, 1)[0].surface_handle(), true)};
    const auto refused = tri::shell_tessellation(shell, TOLERANCE, tri::search_parameter_sp(100), {});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(),
              "shell tessellation: a vertex of a face has no entry in the working maps; the shell's wires are not "
              "closed");
}

}  // namespace

}  // namespace tessellation_test
