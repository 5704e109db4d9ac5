// Sweeps of vertices, edges, wires and faces.

#include <gtest/gtest.h>

#include "brevane_modeling/builder.hpp"
#include "brevane_modeling/sweep.hpp"
#include "support.hpp"

namespace {

using namespace modeling_test;
namespace sw = brevane_modeling::sweep;
namespace tc = brevane_topology::compress;

// A closed square loop of line edges through the corners in order.
sw::Wire square_loop(std::vector<Point3> corners) {
    std::vector<sw::Vertex> vs;
    for (const auto& p : corners) vs.emplace_back(p);
    sw::Wire w;
    for (std::size_t i = 0; i < vs.size(); ++i) {
        const auto& a = vs[i];
        const auto& b = vs[(i + 1) % vs.size()];
        w.push_back(*sw::Edge::try_new(a, b, line(a.point(), b.point())));
    }
    return w;
}

sw::Face unit_square() {
    return *sw::Face::try_new({square_loop({vec3(0, 0, 0), vec3(1, 0, 0), vec3(1, 1, 0), vec3(0, 1, 0)})},
                              plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)));
}

TEST(Sweep, ExtrudedSquareIsAClosedBox) {
    sw::Face f = unit_square();
    f.set_stable_id(11);
    const auto solid = sw::extrude(f, vec3(0, 0, 1));
    ASSERT_EQ(solid.boundaries.size(), 1u);
    const auto& shell = solid.boundaries[0];
    ASSERT_EQ(shell.size(), 6u);
    EXPECT_TRUE(brevane_topology::check_solid_boundary(shell).has_value());
    EXPECT_FALSE(shell[0].orientation());
    EXPECT_EQ(shell[0].stable_id(), std::optional<std::uint64_t>(11));
    EXPECT_TRUE(shell[5].orientation());
    EXPECT_FALSE(shell[5].stable_id().has_value());
    const auto c = tc::compress(shell);
    EXPECT_EQ(c.vertices.size(), 8u);
    EXPECT_EQ(c.edges.size(), 12u);
    // The top lies at z = 1; side face 1 runs along the first edge.
    const auto top = shell[5].surface();
    EXPECT_EQ(top.evaluate(0.5, 0.5), vec3(0.5, 0.5, 1));
    const auto side = shell[1].surface();
    EXPECT_EQ(side.evaluate(0.5, 1), vec3(0.5, 0, 1));
    // Every face's normal points out of the box centre.
    for (const auto& face : shell) {
        const Surface s = face.surface();
        Vector3 n = s.normal(0.5, 0.5);
        if (!face.orientation()) n = -n;
        EXPECT_GT(dot(n, s.evaluate(0.5, 0.5) - vec3(0.5, 0.5, 0.5)), 0.0);
    }
}

TEST(Sweep, MovedVerticesKeepTheirIds) {
    sw::Vertex v(vec3(2, 0, 0));
    v.set_stable_id(4);
    const sw::Edge e = sw::sweep(v, sw::translation(vec3(0, 0, 1)), {sw::line_connector(), {}});
    EXPECT_EQ(e.absolute_back().stable_id(), std::optional<std::uint64_t>(4));
    EXPECT_EQ(e.absolute_back().point(), vec3(2, 0, 1));
    EXPECT_EQ(e.curve().evaluate(0.5), vec3(2, 0, 0.5));
}

TEST(Sweep, SquareWithAHoleGivesTenFaces) {
    const auto outer = square_loop({vec3(0, 0, 0), vec3(3, 0, 0), vec3(3, 3, 0), vec3(0, 3, 0)});
    const auto hole = square_loop({vec3(1, 1, 0), vec3(1, 2, 0), vec3(2, 2, 0), vec3(2, 1, 0)});
    const auto f = *sw::Face::try_new({outer, hole}, plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)));
    const auto solid = sw::extrude(f, vec3(0, 0, 1));
    ASSERT_EQ(solid.boundaries[0].size(), 10u);
    EXPECT_TRUE(brevane_topology::check_solid_boundary(solid.boundaries[0]).has_value());
}

TEST(Sweep, ClosedSweepsAboutAnAxis) {
    const Vector3 z = vec3(0, 0, 1);
    const std::size_t n = 4;
    const auto t = sw::rotation(vec3(0, 0, 0), z, 2 * std::numbers::pi / n);
    const sw::Connectors c{sw::arc_connector(vec3(0, 0, 0), z, 2 * std::numbers::pi / n),
                           sw::revolute_connector(vec3(0, 0, 0), z)};
    const auto w = sw::closed_sweep(sw::Vertex(vec3(2, 0, 0)), t, c, n);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_TRUE(w.is_closed());
    EXPECT_EQ(w.vertex_iter().size(), 4u);
    const Point3 mid = w[0].curve().evaluate(0.5);
    EXPECT_NEAR(norm(mid), 2.0, 1e-12);
    // A square face with a hole, off the axis, turned a full turn: two
    // closed shells, no caps.
    const auto outer = square_loop({vec3(2, 0, 0), vec3(5, 0, 0), vec3(5, 0, 3), vec3(2, 0, 3)});
    const auto hole = square_loop({vec3(3, 0, 1), vec3(3, 0, 2), vec3(4, 0, 2), vec3(4, 0, 1)});
    const auto f = *sw::Face::try_new({outer, hole}, plane(vec3(2, 0, 0), vec3(3, 0, 0), vec3(2, 0, 1)));
    const auto solid = sw::closed_sweep(f, t, c, n);
    ASSERT_EQ(solid.boundaries.size(), 2u);
    for (const auto& s : solid.boundaries) {
        EXPECT_EQ(s.size(), 16u);
        EXPECT_TRUE(brevane_topology::check_solid_boundary(s).has_value());
    }
}

}  // namespace

namespace {

// A square face on z = 0 whose corner (1, 1) is lifted by h.
sw::Face lifted_square(double h) {
    std::vector<Point3> c{vec3(0, 0, 0), vec3(1, 0, 0), vec3(1, 1, h), vec3(0, 1, 0)};
    std::vector<sw::Vertex> vs;
    for (const auto& p : c) vs.emplace_back(p);
    sw::Wire w;
    for (std::size_t i = 0; i < 4; ++i)
        w.push_back(*sw::Edge::try_new(vs[i], vs[(i + 1) % 4], line(c[i], c[(i + 1) % 4])));
    return *sw::Face::try_new({w}, plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)));
}

TEST(Consistency, EdgesOnTheirFaces) {
    namespace ti = brevane_modeling::topo_impls;
    EXPECT_TRUE(ti::is_geometric_consistent(lifted_square(1e-7)));
    EXPECT_FALSE(ti::is_geometric_consistent(lifted_square(2e-6)));
    // Every face of an extruded box and of a revolved solid is consistent.
    const auto box = sw::extrude(unit_square(), vec3(0, 0, 1));
    for (const auto& f : box.boundaries[0]) EXPECT_TRUE(ti::is_geometric_consistent(f));
    const auto t = sw::rotation(vec3(0, 0, 0), vec3(0, 0, 1), std::numbers::pi / 2);
    const sw::Connectors c{sw::arc_connector(vec3(0, 0, 0), vec3(0, 0, 1), std::numbers::pi / 2),
                           sw::revolute_connector(vec3(0, 0, 0), vec3(0, 0, 1))};
    const auto ring = square_loop({vec3(2, 0, 0), vec3(3, 0, 0), vec3(3, 0, 1), vec3(2, 0, 1)});
    const auto band = sw::closed_sweep(ring, t, c, 4);
    for (const auto& f : band) EXPECT_TRUE(ti::is_geometric_consistent(f));
    // A vertex 2e-6 away from its curve's end.
    const sw::Vertex a(vec3(0, 0, 0)), b(vec3(1, 0, 0)), d(vec3(1, 1, 0)), e(vec3(0, 1, 0));
    sw::Wire w{*sw::Edge::try_new(a, b, line(vec3(0, 0, 0), vec3(1, 2e-6, 0))),
               *sw::Edge::try_new(b, d, line(b.point(), d.point())),
               *sw::Edge::try_new(d, e, line(d.point(), e.point())),
               *sw::Edge::try_new(e, a, line(e.point(), a.point()))};
    EXPECT_FALSE(
        ti::is_geometric_consistent(*sw::Face::try_new({w}, plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)))));
}

}  // namespace
