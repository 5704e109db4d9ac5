#include "brevane_solid/alternative.hpp"

#include <gtest/gtest.h>

#include "brevane_modeling/builder.hpp"
#include "brevane_modeling/sweep.hpp"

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
    // curve() answers a copy: keep it while a part of it is looked at.
    const auto lead_curve = ih->second.curve();
    const auto& lead = std::get<alternative::PolylineIntersection>(lead_curve.v).leader;
    EXPECT_EQ(lead.points(), (std::vector<Point3>{vec3(0, 1.5, 0), vec3(0, 2, 0), vec3(0, 3, 0)}));
}

// The boolean operations take model shells into their own curve type and
// bring the results back: the copy keeps every shared vertex and edge
// shared, and a curve that cannot come back ends the copy with none.
TEST(Alternative, ShellsMapIntoTheBooleanCurveTypeAndBack) {
    namespace sw = brevane_modeling::sweep;
    namespace bd = brevane_modeling::builder;
    const std::vector<sw::Vertex> v{sw::Vertex(vec3(0, 0, 0)), sw::Vertex(vec3(1, 0, 0)), sw::Vertex(vec3(1, 1, 0)),
                                    sw::Vertex(vec3(0, 1, 0))};
    sw::Wire square;
    for (std::size_t i = 0; i < 4; ++i) square.push_back(*bd::line(v[i], v[(i + 1) % 4]));
    const auto face = bd::try_attach_plane({square});
    ASSERT_TRUE(face.has_value());
    const auto box = sw::extrude(*face, vec3(0, 0, 1)).boundaries[0];

    auto same = [](const auto& x) { return x; };
    const auto input = brevane_topology::mapped(
        box, same, [](const Curve& c) { return alternative::Alternative{c}; }, same);
    static_assert(std::is_same_v<std::decay_t<decltype(input)>,
                                 brevane_topology::Shell<Point3, alternative::Alternative, Surface>>);
    ASSERT_TRUE(brevane_topology::check_solid_boundary(input).has_value());

    auto opt = [](const auto& x) { return std::optional(x); };
    auto back = brevane_topology::try_mapped(
        input, opt,
        [](const alternative::Alternative& a) -> std::optional<Curve> {
            if (const Curve* c = std::get_if<Curve>(&a.v)) return *c;
            return std::nullopt;
        },
        opt);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(brevane_topology::check_solid_boundary(*back).has_value());
    const Curve front = (*back)[1].absolute_boundaries()[0][0].curve();
    const Curve source = box[1].absolute_boundaries()[0][0].curve();
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(front.evaluate(0.5)[k], source.evaluate(0.5)[k]);

    // One edge carried as an intersection curve has no way back here.
    std::size_t n = 0;
    const auto with_intersection = brevane_topology::mapped(
        box, same,
        [&](const Curve& c) {
            if (++n != 5) return alternative::Alternative{c};
            return alternative::Alternative{
                alternative::PolylineIntersection{box[0].surface(), box[2].surface(),
                                                  brevane_mesh::PolylineCurve<Point3>({vec3(0, 0, 0), vec3(1, 0, 0)})}};
        },
        same);
    auto refused = brevane_topology::try_mapped(
        with_intersection, opt,
        [](const alternative::Alternative& a) -> std::optional<Curve> {
            if (const Curve* c = std::get_if<Curve>(&a.v)) return *c;
            return std::nullopt;
        },
        opt);
    EXPECT_FALSE(refused.has_value());
}

}  // namespace
