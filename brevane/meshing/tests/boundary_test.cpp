#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "brevane_meshing/tessellation/triangulation/boundary/loops.hpp"
#include "brevane_meshing/tessellation/triangulation/boundary/periodic.hpp"
#include "brevane_meshing/tessellation/triangulation/mesh.hpp"
#include "shapes.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace boundary_test {

namespace {

namespace bd = brevane_meshing::tessellation::triangulation::boundary;
namespace msh = brevane_meshing::tessellation::triangulation::mesh;
using brevane_core::Point2;
using brevane_core::vec3;
using brevane_modeling::geometry::Surface;

Point2 uv(double u, double v) { return Point2{{u, v}}; }

Surface plane() { return Surface{brevane_geometry::specifieds::Plane{vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)}}; }

// A loop of parameter points on the plane z = 0 (3D point = (u, v, 0)).
bd::Polyline loop(std::initializer_list<std::pair<double, double>> points) {
    bd::Polyline out;
    for (const auto& [u, v] : points) out.push_back({uv(u, v), vec3(u, v, 0)});
    return out;
}

bd::PolyBoundary boundary_of(std::vector<bd::Polyline> loops) {
    bd::PolyBoundary b;
    bd::normalize_closed_loop_winding(loops);
    for (const auto& l : loops) {
        for (const auto& p : l) b.box.take(p.uv);
    }
    b.loops = std::move(loops);
    return b;
}

TEST(PolyBoundary, IncludeWithAHole) {
    const auto b = boundary_of({loop({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), loop({{1, 1}, {3, 1}, {3, 3}, {1, 3}})});
    EXPECT_GT(bd::signed_area(b.loops[0]), 0.0);
    EXPECT_LT(bd::signed_area(b.loops[1]), 0.0);
    struct Case {
        Point2 p;
        bool inside;
    };
    const Case cases[] = {
        {uv(0.5, 0.5), true}, {uv(3.5, 2), true}, {uv(2, 2), false},  {uv(5, 2), false},
        {uv(2, 0), false},    {uv(2, 1), false},  {uv(0.5, 1), true}, {uv(std::nan(""), 1), false},
    };
    for (const Case& c : cases) EXPECT_EQ(b.include(c.p), c.inside) << c.p[0] << "," << c.p[1];
    EXPECT_FALSE(bd::PolyBoundary{}.include(uv(0, 0))) << "no loops, no inside";
}

TEST(PolyBoundary, WindingOfLoops) {
    std::vector<bd::Polyline> one{loop({{0, 0}, {0, 1}, {1, 1}, {1, 0}})};
    bd::normalize_closed_loop_winding(one);
    EXPECT_GT(bd::signed_area(one[0]), 0.0);
    // A large clockwise loop and a small counter-clockwise one: both turn.
    std::vector<bd::Polyline> two{loop({{0, 0}, {0, 4}, {4, 4}, {4, 0}}), loop({{1, 1}, {2, 1}, {2, 2}, {1, 2}})};
    bd::normalize_closed_loop_winding(two);
    EXPECT_GT(bd::signed_area(two[0]), 0.0);
    EXPECT_LT(bd::signed_area(two[1]), 0.0);
}

TEST(PolyBoundary, InsertsLoopsAsConstraints) {
    // Two equal points make one vertex; 1e-50 is inserted as 0.
    const auto b = boundary_of({loop({{1e-50, 0}, {2, 0}, {2, 0}, {2, 2}, {1, 3}, {0, 2}})});
    brevane_meshing::cdt::Triangulation t;
    bd::BoundaryPointMap map;
    const auto counts = b.insert_to(t, map);
    EXPECT_EQ(counts.boundary_vertices, 5u);
    EXPECT_EQ(counts.constraints, 5u);
    EXPECT_EQ(counts.skipped_constraints, 0u);
    EXPECT_EQ(t.vertex(0), uv(0, 0));
    EXPECT_EQ(map.at(0), vec3(1e-50, 0, 0)) << "the boundary keeps its own 3D point";
    // A segment through a boundary vertex is split there.
    brevane_meshing::cdt::Triangulation u;
    bd::BoundaryPointMap m2;
    const auto c2 = boundary_of({loop({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}})}).insert_to(u, m2);
    EXPECT_EQ(c2.constraints, 5u);
    const auto [added, skipped] = bd::add_constraint_through_existing_vertices(
        u, {{0, uv(0, 0)}, {1, uv(1, 0)}, {2, uv(2, 0)}}, {0, uv(0, 0)}, {2, uv(2, 0)});
    EXPECT_EQ(added, 0u) << "both pieces are constraints already";
    EXPECT_EQ(skipped, 2u);
}

TEST(PolyBoundary, MadeFromPieces) {
    const Surface p = plane();
    auto piece = [](bd::Polyline l) { return bd::projection::PolyBoundaryPiece{std::move(l)}; };
    // Closed within 0.001: the last point goes; an outer loop exists, so no
    // rectangle is added.
    auto closed = bd::PolyBoundary::make({piece(loop({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.1009}}))}, p, 0.01);
    ASSERT_EQ(closed.loops.size(), 1u);
    EXPECT_EQ(closed.loops[0].size(), 3u);
    // No pieces on a bounded surface: the domain rectangle alone.
    auto none = bd::PolyBoundary::make({}, p, 0.01);
    ASSERT_EQ(none.loops.size(), 1u);
    EXPECT_EQ(none.box.min, uv(0, 0));
    EXPECT_EQ(none.box.max, uv(1, 1));
    // A single clockwise loop is turned and is the outer loop.
    auto single =
        bd::PolyBoundary::make({piece(loop({{0.2, 0.2}, {0.2, 0.4}, {0.4, 0.4}, {0.4, 0.2}, {0.2, 0.2}}))}, p, 0.01);
    ASSERT_EQ(single.loops.size(), 1u);
    EXPECT_GT(bd::signed_area(single.loops[0]), 0.0);
    // Two clockwise holes: the rectangle is added as the outer loop.
    auto holes = bd::PolyBoundary::make({piece(loop({{0.2, 0.2}, {0.2, 0.4}, {0.4, 0.4}, {0.4, 0.2}, {0.2, 0.2}})),
                                         piece(loop({{0.6, 0.6}, {0.6, 0.8}, {0.8, 0.8}, {0.8, 0.6}, {0.6, 0.6}}))},
                                        p, 0.01);
    ASSERT_EQ(holes.loops.size(), 3u);
    EXPECT_LT(bd::signed_area(holes.loops[0]), 0.0);
    EXPECT_LT(bd::signed_area(holes.loops[1]), 0.0);
    EXPECT_GT(bd::signed_area(holes.loops[2]), 0.0);
    EXPECT_FALSE(holes.include(uv(0.3, 0.3)));
    EXPECT_TRUE(holes.include(uv(0.5, 0.3)));
    // Three open pieces are dropped; the rectangle remains.
    auto three = bd::PolyBoundary::make(
        {piece(loop({{0, 0}, {0.5, 0}})), piece(loop({{0.5, 0.5}, {1, 0.5}})), piece(loop({{0, 1}, {0.5, 1}}))}, p,
        0.01);
    EXPECT_EQ(three.loops.size(), 1u);
}

TEST(Periodic, SeamsOnASurfaceOfRevolution) {
    // A face of the meshing sphere: a surface of revolution whose v is the
    // angle over [0, 2π].
    const Surface s = meshing_test::sphere(10, 4)[0].surface();
    EXPECT_FALSE(bd::periodic::surface_axis_range(s, 0).periodic);
    EXPECT_TRUE(bd::periodic::surface_axis_range(s, 1).periodic);
    EXPECT_FALSE(bd::periodic::surface_axis_range(plane(), 0).periodic);
    // A circle of constant u from v = 3 round to 3 again, crossing the seam
    // between 6.0 and 0.2.
    bd::Polyline circle;
    for (double v = 3.0; v <= 6.0001; v += 0.5) circle.push_back({uv(0.25, v), s.evaluate(0.25, v)});
    for (double v = 0.2; v <= 3.0001; v += 0.4) circle.push_back({uv(0.25, v), s.evaluate(0.25, v)});
    const auto span = bd::periodic::periodic_axis_full_span(circle, s);
    ASSERT_TRUE(span.has_value());
    EXPECT_EQ(span->first, 1);
    const auto open = bd::periodic::open_periodic_closed_loop(circle, s, 1, span->second);
    ASSERT_EQ(open.size(), circle.size() + 1);
    EXPECT_EQ(open.front().uv, uv(0.25, 0.0));
    EXPECT_EQ(open.back().uv, uv(0.25, 2.0 * std::numbers::pi));
    EXPECT_EQ(open[1].uv, uv(0.25, 0.2));
    // A small hole loop crossing the seam becomes contiguous: its first
    // point stays in the range and the others follow without a jump.
    bd::Polyline hole;
    for (const auto& [u, v] : {std::pair{0.2, 6.1}, {0.2, 6.2}, {0.3, 0.05}, {0.3, 0.1}, {0.25, 6.0}, {0.2, 6.1}}) {
        hole.push_back({uv(u, v), s.evaluate(u, v)});
    }
    bd::periodic::compact_periodic_closed_loop(hole, s);
    ASSERT_EQ(hole.size(), 6u);
    double lo = 1e9, hi = -1e9;
    for (const auto& p : hole) {
        lo = std::min(lo, p.uv[1]);
        hi = std::max(hi, p.uv[1]);
    }
    EXPECT_LT(hi - lo, 1.0);
    EXPECT_GE(hole.front().uv[1], 0.0);
    EXPECT_LE(hole.front().uv[1], 2.0 * std::numbers::pi);
    EXPECT_EQ(hole.front().uv, hole.back().uv);
    // The same loop moved off constant u is no full-span loop.
    circle[2].uv[0] += 1e-3;
    EXPECT_FALSE(bd::periodic::periodic_axis_full_span(circle, s).has_value());
}

TEST(FaceMeshers, DivisionsGridsAndFlatness) {
    struct Case {
        std::vector<double> in;
        std::size_t target;
        std::vector<double> out;
    };
    const Case cases[] = {
        {{}, 4, {-1, 1}},
        {{0.5}, 4, {-1, 1}},
        {{0, 1}, 4, {0, 0.25, 0.5, 0.75, 1}},
        {{0, 0.5, 1}, 2, {0, 0.5, 1}},
        {{0, 5e-7}, 4, {0, 5e-7}},
    };
    for (const Case& c : cases) EXPECT_EQ(msh::densify_divisions(c.in, c.target, -1, 1), c.out);
    // An untrimmed plane is one cell: four points, two triangles.
    const auto grid = msh::untrimmed_tessellation(plane(), {{0, 1}, {0, 1}}, 0, 0.01);
    EXPECT_EQ(grid.attributes.points.size(), 4u);
    EXPECT_EQ(grid.attributes.texcoords[1], uv(0, 1));
    ASSERT_EQ(grid.faces.triangles.size(), 2u);
    EXPECT_EQ(msh::untrimmed_tessellation(plane(), {{0, 1}, {0, 1}}, 1, 0.01).faces.quads.size(), 1u);
    // After the winding pass the triangles face along the plane's normal.
    const auto& t = grid.faces.triangles[0];
    const auto n = brevane_core::cross(grid.attributes.points[t[1].pos] - grid.attributes.points[t[0].pos],
                                       grid.attributes.points[t[2].pos] - grid.attributes.points[t[0].pos]);
    EXPECT_GT(n[2], 0.0);
    const auto square = boundary_of({loop({{0, 0}, {1, 0}, {1, 1}, {0, 1}})});
    EXPECT_TRUE(msh::surface_is_nearly_planar(plane(), square));
    EXPECT_FALSE(msh::surface_is_nearly_planar(plane(), bd::PolyBoundary{}));
    const Surface s = meshing_test::sphere(10, 4)[0].surface();
    bd::PolyBoundary patch;
    patch.box.take(uv(0.1, 0.5));
    patch.box.take(uv(0.3, 1.5));
    EXPECT_FALSE(msh::surface_is_nearly_planar(s, patch));
}

}  // namespace

}  // namespace boundary_test
