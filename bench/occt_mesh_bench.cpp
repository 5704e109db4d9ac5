// OpenCASCADE's incremental mesher on the shapes of tessellation_bench, for
// comparing our shell tessellation with a peer: a sphere of radius 10, a
// torus (20, 5) and a 200-face revolved body (on cones, as OpenCASCADE
// revolves lines, and on the lines' surfaces of revolution), meshed at
// linear deflection 0.05 single-threaded and in parallel on OpenCASCADE's
// own thread pool.
// Counters: triangles over all faces, faces, and the threads the mesher may
// use. Built only where OpenCASCADE is installed (see CMakeLists.txt).
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepExtrema_TriangleSet.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <GC_MakeSegment.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_Surface.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <OSD_ThreadPool.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace {

constexpr double DEFLECTION = 0.05;
// OpenCASCADE's default angular deflection; at 0.05 mm the linear bound is
// the tighter one on all three shapes.
constexpr double ANGULAR_DEFLECTION = 0.5;

// The faces are made from their surfaces with BRepBuilderAPI rather than by
// BRepPrimAPI: Debian's OpenCASCADE 7.6 development files lack a header that
// the BRepPrimAPI and BRep_Tool headers need, so those cannot be compiled
// against. A face made from a whole sphere or torus is the one face that
// BRepPrimAPI's sphere or torus has, seams and poles included.
TopoDS_Shape whole_surface(const Handle(Geom_Surface) & surface) {
    return BRepBuilderAPI_MakeFace(surface, Precision::Confusion()).Shape();
}

// The profile of meshing_test::revolved_body: `edges` lines from (0, 0, 40)
// down to the origin, the inner points on 10 + 3 sin(3πt) at height 40t.
std::vector<gp_Pnt> body_profile(std::size_t edges) {
    std::vector<gp_Pnt> points{gp_Pnt(0, 0, 40)};
    for (std::size_t k = 1; k < edges; ++k) {
        const double t = 1.0 - static_cast<double>(k) / static_cast<double>(edges);
        points.emplace_back(10.0 + 3.0 * std::sin(t * 3.0 * std::numbers::pi), 0, 40.0 * t);
    }
    points.emplace_back(0, 0, 0);
    return points;
}

// The cone that BRepPrimAPI_MakeRevol puts under a line from `from` to `to`
// (both in the xz plane, `from` the higher) revolved about z: apex side
// placed at `from`, axis pointing down, angles running counter-clockwise
// about +z, generator parameter 0 at `from` and its length at `to`.
Handle(Geom_Surface) revolved_line_cone(const gp_Pnt& from, const gp_Pnt& to) {
    gp_Ax3 place(gp_Pnt(0, 0, from.Z()), gp_Dir(0, 0, -1), gp_Dir(1, 0, 0));
    place.YReverse();
    return new Geom_ConicalSurface(place, std::atan2(to.X() - from.X(), from.Z() - to.Z()), from.X());
}

// The profile revolved about z in `division` equal steps, one face per line
// and step, sewn into one shell of edges × division faces that share their
// edges, as the kernel's body does. With `cones` each face lies on the cone
// BRepPrimAPI_MakeRevol would give; otherwise on the line's surface of
// revolution, the general form the kernel's revolve builds. Either surface
// faces the axis as the profile runs down, so the faces are reversed to face
// outwards.
TopoDS_Shape revolved_body(std::size_t edges, std::size_t division, bool cones) {
    const auto points = body_profile(edges);
    const gp_Ax1 axis(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    const double step = 2.0 * std::numbers::pi / static_cast<double>(division);
    BRepBuilderAPI_Sewing sewing(1e-6);
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const Handle(Geom_TrimmedCurve) line = GC_MakeSegment(points[k], points[k + 1]).Value();
        const Handle(Geom_Surface) surface = cones ? revolved_line_cone(points[k], points[k + 1])
                                                   : Handle(Geom_Surface)(new Geom_SurfaceOfRevolution(line, axis));
        const double v0 = cones ? 0.0 : line->FirstParameter();
        const double v1 = cones ? points[k].Distance(points[k + 1]) : line->LastParameter();
        for (std::size_t j = 0; j < division; ++j) {
            sewing.Add(BRepBuilderAPI_MakeFace(surface, step * static_cast<double>(j),
                                               step * static_cast<double>(j + 1), v0, v1, Precision::Confusion())
                           .Shape()
                           .Reversed());
        }
    }
    sewing.Perform();
    return sewing.SewedShape();
}

// 0 sphere, 1 torus, 2 revolved body on cones, 3 revolved body on surfaces
// of revolution.
TopoDS_Shape& shape(int which) {
    static TopoDS_Shape sphere = whole_surface(new Geom_SphericalSurface(gp_Ax3(), 10));
    static TopoDS_Shape torus = whole_surface(new Geom_ToroidalSurface(gp_Ax3(), 20, 5));
    static TopoDS_Shape body = revolved_body(10, 20, true);
    static TopoDS_Shape body_revolution = revolved_body(10, 20, false);
    switch (which) {
        case 0:
            return sphere;
        case 1:
            return torus;
        case 2:
            return body;
        default:
            return body_revolution;
    }
}

struct MeshCount {
    std::size_t faces = 0;
    std::size_t triangles = 0;
};

MeshCount count(const TopoDS_Shape& shape) {
    MeshCount c;
    BRepExtrema_ShapeList faces;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) faces.Append(TopoDS::Face(it.Current()));
    c.faces = static_cast<std::size_t>(faces.Size());
    // The triangle set gathers the triangles of every face's triangulation.
    const BRepExtrema_TriangleSet triangles(faces);
    c.triangles = static_cast<std::size_t>(triangles.Size());
    return c;
}

// range(0): the shape (see shape()); range(1): 0 single-threaded, 1 parallel.
void BM_OcctIncrementalMesh(benchmark::State& state) {
    TopoDS_Shape& s = shape(static_cast<int>(state.range(0)));
    const bool parallel = state.range(1) != 0;
    for (auto _ : state) {
        // Drop the previous pass's triangulations so that every pass meshes
        // from scratch rather than finding the faces already meshed.
        state.PauseTiming();
        BRepTools::Clean(s);
        state.ResumeTiming();
        BRepMesh_IncrementalMesh mesher(s, DEFLECTION, false, ANGULAR_DEFLECTION, parallel);
        if (!mesher.IsDone()) {
            state.SkipWithError("the incremental mesher did not finish");
            return;
        }
        benchmark::DoNotOptimize(mesher.GetStatusFlags());
    }
    const MeshCount c = count(s);
    state.counters["triangles"] = static_cast<double>(c.triangles);
    state.counters["faces"] = static_cast<double>(c.faces);
    state.counters["threads"] = parallel ? static_cast<double>(OSD_ThreadPool::DefaultPool()->NbThreads()) : 1.0;
}

BENCHMARK(BM_OcctIncrementalMesh)
    ->ArgNames({"shape", "parallel"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
