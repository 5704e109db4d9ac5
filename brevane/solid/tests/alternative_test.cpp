#include "brevane_solid/alternative.hpp"

#include <gtest/gtest.h>

namespace {

using namespace brevane_solid;
using brevane_core::vec3;
using V = brevane_topology::Vertex<Point3>;
using E = brevane_topology::Edge<Point3, alternative::Alternative>;

alternative::Alternative line(Point3 a, Point3 b) { return {Curve{brevane_geometry::specifieds::Line<3>{a, b}}}; }

TEST(Loops, SubstitutedVertexGivesOneSharedReplacement) {
    const V v(vec3(0, 0, 0)), b(vec3(1, 0, 0)), c(vec3(0, 1, 0));
    V w(vec3(0, 0, 0));
    w.set_stable_id(5);
    E e = *E::try_new(v, b, line(v.point(), b.point()));
    e.set_stable_id(9);
    // Two loops use the edge in opposite directions; a third edge does not
    // touch v.
    E in_first = e, in_second = e.inverse();
    E other = *E::try_new(b, c, line(b.point(), c.point()));
    E other_before = other;
    loops::ReplacementCache<alternative::Alternative> cache;
    ASSERT_TRUE(loops::substitute_vertex(in_first, v, w, cache).has_value());
    ASSERT_TRUE(loops::substitute_vertex(in_second, v, w, cache).has_value());
    ASSERT_TRUE(loops::substitute_vertex(other, v, w, cache).has_value());
    EXPECT_EQ(in_first.id(), in_second.id());
    EXPECT_NE(in_first.id(), e.id());
    EXPECT_TRUE(in_first.orientation());
    EXPECT_FALSE(in_second.orientation());
    EXPECT_EQ(in_first.absolute_front().id(), w.id());
    EXPECT_EQ(in_first.absolute_front().stable_id(), std::optional<std::uint64_t>(5));
    EXPECT_FALSE(in_first.stable_id().has_value());
    EXPECT_EQ(other.id(), other_before.id());
    // An edge that would join w to itself is refused.
    E to_w = *E::try_new(v, w, line(v.point(), w.point()));
    auto r = loops::substitute_vertex(to_w, v, w, cache);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "Edge::new: front and back vertices must differ");
}

TEST(Loops, PointsProjectedLastFirst) {
    const Surface plane{brevane_geometry::specifieds::Plane{vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)}};
    const auto uv = loops::project_points({vec3(0.1, 0.2, 0), vec3(0.3, 0.4, 0), vec3(0.5, 0.6, 0)}, plane, {0, 0});
    ASSERT_TRUE(uv.has_value());
    ASSERT_EQ(uv->size(), 3u);
    EXPECT_NEAR((*uv)[0].first, 0.5, 1e-12);
    EXPECT_FALSE(loops::project_points({vec3(0, 0, 0), vec3(0, 0, 1), vec3(1, 1, 0)}, plane, {0, 0}).has_value());
}

}  // namespace

namespace {

TEST(Loops, CuttingEdgesAtAVertex) {
    const V a(vec3(0, 0, 0)), b(vec3(2, 0, 0)), m(vec3(1, 0, 0)), off(vec3(1, 0, 0.00001));
    const E e = *E::try_new(a, b, line(a.point(), b.point()));
    auto halves = brevane_topology::cut_with_parameter(e, m, 0.5);
    ASSERT_TRUE(halves.has_value());
    EXPECT_EQ(halves->first.front().id(), a.id());
    EXPECT_EQ(halves->first.back().id(), m.id());
    EXPECT_EQ(halves->second.back().id(), b.id());
    EXPECT_EQ(halves->second.curve().evaluate(1.0), vec3(2, 0, 0));
    auto reversed = brevane_topology::cut_with_parameter(e.inverse(), m, 0.5);
    ASSERT_TRUE(reversed.has_value());
    EXPECT_EQ(reversed->first.front().id(), b.id());
    EXPECT_FALSE(reversed->first.orientation());
    EXPECT_FALSE(brevane_topology::cut_with_parameter(e, off, 0.5).has_value());
    const V start_vertex(vec3(0, 0, 0));
    EXPECT_FALSE(brevane_topology::cut_with_parameter(e, start_vertex, 0.0).has_value());
    // Swapped into a wire, the halves keep it continuous.
    const V c(vec3(1, 1, 0));
    brevane_topology::Wire<Point3, alternative::Alternative> w{e, *E::try_new(b, c, line(b.point(), c.point())),
                                                               *E::try_new(c, a, line(c.point(), a.point()))};
    ASSERT_TRUE(*w.swap_edge_into_wire(0, {halves->first, halves->second}));
    EXPECT_EQ(w.size(), 4u);
    EXPECT_TRUE(w.is_closed());
    // A polyline-led intersection edge is cut through its leader.
    using Leader = brevane_mesh::PolylineCurve<Point3>;
    const Surface z0{brevane_geometry::specifieds::Plane{vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)}};
    const Surface x0{brevane_geometry::specifieds::Plane{vec3(0, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1)}};
    const V p0(vec3(0, 0, 0)), p3(vec3(0, 3, 0)), px(vec3(0, 1.5, 0));
    const E ie = *E::try_new(p0, p3,
                             alternative::Alternative{alternative::PolylineIntersection{
                                 z0, x0, Leader({vec3(0, 0, 0), vec3(0, 1, 0), vec3(0, 2, 0), vec3(0, 3, 0)})}});
    auto ih = brevane_topology::cut_with_parameter(ie, px, 1.5);
    ASSERT_TRUE(ih.has_value());
    const auto& lead = std::get<alternative::PolylineIntersection>(ih->second.curve().v).leader;
    EXPECT_EQ(lead.points(), (std::vector<Point3>{vec3(0, 1.5, 0), vec3(0, 2, 0), vec3(0, 3, 0)}));
}

}  // namespace
