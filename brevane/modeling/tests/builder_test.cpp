// The elementary builders: placed arcs, circles, planes on loops and planar
// faces on wires.

#include <gtest/gtest.h>

#include "brevane_modeling/builder.hpp"
#include "support.hpp"

namespace {

using namespace modeling_test;
namespace gi = brevane_modeling::geom_impls;
namespace sw = brevane_modeling::sweep;
using ModelingError = brevane_modeling::errors::Error;

void expect_near(const Vector3& a, const Vector3& b, double tol) {
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << i;
}

TEST(Builder, ArcsThroughThreePointsAndAboutAnAxis) {
    const auto upper = gi::circle_arc_by_three_points(vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 1, 0));
    EXPECT_NEAR(upper.entity.range.second, std::numbers::pi, 1e-15);
    expect_near(truncate(upper.transform.cols[2]), vec3(0, 0, 1), 1e-15);
    expect_near(truncate(upper.transform.cols[3]), vec3(0, 0, 0), 1e-15);
    expect_near(upper.evaluate(std::numbers::pi / 2), vec3(0, 1, 0), 1e-15);
    const auto lower = gi::circle_arc_by_three_points(vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, -1, 0));
    expect_near(truncate(lower.transform.cols[2]), vec3(0, 0, -1), 1e-15);
    const auto quarter = gi::circle_arc(vec3(1, 0, 5), vec3(0, 0, 0), vec3(0, 0, 1), std::numbers::pi / 2);
    expect_near(truncate(quarter.transform.cols[3]), vec3(0, 0, 5), 0.0);
    expect_near(quarter.evaluate(std::numbers::pi / 2), vec3(0, 1, 5), 1e-15);
    auto circle = brevane_modeling::primitive::circle(vec3(2, 0, 0), vec3(0, 0, 0), vec3(0, 0, 1), 4);
    ASSERT_TRUE(circle.has_value());
    EXPECT_TRUE(circle->is_closed());
    expect_near((*circle)[1].front().point(), vec3(0, 2, 0), 1e-15);
    EXPECT_FALSE(brevane_modeling::primitive::circle(vec3(2, 0, 0), vec3(0, 0, 0), vec3(0, 0, 1), 1).has_value());
}

TEST(Builder, PlanesOnLoops) {
    const std::vector<Point3> ccw{vec3(0, 0, 3), vec3(1, 0, 3), vec3(1, 1, 3), vec3(0, 1, 3)};
    auto p = gi::attach_plane({ccw});
    ASSERT_TRUE(p.has_value());
    expect_near(p->normal(), vec3(0, 0, 1), 1e-15);
    EXPECT_NEAR(p->o[2], 3.0, 1e-15);
    const std::vector<Point3> cw(ccw.rbegin(), ccw.rend());
    expect_near(gi::attach_plane({cw})->normal(), vec3(0, 0, -1), 1e-15);
    for (auto [lift, planar] : {std::pair{1e-5, false}, {1e-7, true}}) {
        auto lifted = ccw;
        lifted[2][2] += lift;
        EXPECT_EQ(gi::attach_plane({lifted}).has_value(), planar) << lift;
    }
    EXPECT_FALSE(gi::attach_plane({}).has_value());
    EXPECT_FALSE(gi::attach_plane({{vec3(0, 0, 0), vec3(1, 0, 0), vec3(2, 0, 0)}}).has_value());
}

sw::Wire loop(const std::vector<sw::Vertex>& vs) {
    sw::Wire w;
    for (std::size_t i = 0; i < vs.size(); ++i) {
        const auto& a = vs[i];
        const auto& b = vs[(i + 1) % vs.size()];
        w.push_back(*sw::Edge::try_new(a, b, line(a.point(), b.point())));
    }
    return w;
}

TEST(Builder, PlanarFacesOnWires) {
    const sw::Vertex a(vec3(0, 0, 0)), b(vec3(2, 0, 0)), c(vec3(2, 2, 0)), d(vec3(0, 2, 0)), e(vec3(-2, 0, 0)),
        f(vec3(-2, -2, 0));
    auto face = brevane_modeling::builder::try_attach_plane({loop({a, b, c, d})});
    ASSERT_TRUE(face.has_value());
    expect_near(face->surface().normal(0, 0), vec3(0, 0, 1), 1e-15);
    // Two boundary wires sharing vertex a.
    auto shared = brevane_modeling::builder::try_attach_plane({loop({a, b, c}), loop({a, e, f})});
    ASSERT_FALSE(shared.has_value());
    EXPECT_EQ(shared.error().message(), "This wire is not simple.");
    EXPECT_EQ(shared.error().number(), 3);
    const sw::Vertex up(vec3(1, 1, 1));
    auto bent = brevane_modeling::builder::try_attach_plane({loop({a, b, up, d})});
    ASSERT_FALSE(bent.has_value());
    EXPECT_EQ(bent.error().message(), "cannot attach a plane to a wire that is not on one plane.");
    EXPECT_EQ(bent.error().number(), 9);
    EXPECT_EQ(ModelingError::of(ModelingError::Kind::EdgeCountMismatch).message(),
              "The wires must contain the same number of edges to create a homotopy.");
}

}  // namespace

namespace {

using brevane_modeling::builder::RevolveAngle;

TEST(Revolve, DivisionRefusals) {
    const sw::Vertex v(vec3(1, 0, 0));
    auto full = brevane_modeling::builder::revolve(v, vec3(0, 0, 0), vec3(0, 0, 1), RevolveAngle::full_turn(), 1);
    ASSERT_FALSE(full.has_value());
    EXPECT_EQ(full.error().message(), "division must be 2 or greater for closed revolve");
    auto part = brevane_modeling::builder::revolve(v, vec3(0, 0, 0), vec3(0, 0, 1), RevolveAngle::partial(1.0), 0);
    ASSERT_FALSE(part.has_value());
    EXPECT_EQ(part.error().message(), "division must be 1 or greater");
    auto three =
        brevane_modeling::builder::revolve(v, vec3(0, 0, 0), vec3(0, 0, 1), RevolveAngle::partial(std::numbers::pi), 3);
    ASSERT_TRUE(three.has_value());
    EXPECT_EQ(three->size(), 3u);
    expect_near(three->back_vertex()->point(), vec3(-1, 0, 0), 1e-12);
}

// Faces that all hold one vertex (by identity).
bool all_meet_in(const sw::Shell& s, const sw::Vertex& v) {
    for (const auto& f : s) {
        bool found = false;
        for (const auto& e : f.edge_iter()) found = found || e.front().id() == v.id();
        if (!found) return false;
    }
    return true;
}

TEST(Revolve, WireFromTheAxisMakesTrianglesAboutOnePole) {
    const sw::Vertex pole(vec3(0, 0, 1)), rim(vec3(1, 0, 0));
    const sw::Wire cone{*sw::Edge::try_new(pole, rim, line(pole.point(), rim.point()))};
    auto shell =
        brevane_modeling::builder::revolve_wire(cone, vec3(0, 0, 0), vec3(0, 0, 1), RevolveAngle::full_turn(), 4);
    ASSERT_TRUE(shell.has_value());
    ASSERT_EQ(shell->size(), 4u);
    for (const auto& f : *shell) EXPECT_EQ(f.absolute_boundaries()[0].size(), 3u);
    EXPECT_TRUE(all_meet_in(*shell, pole));
    const auto open = brevane_topology::extract_boundaries(*shell);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].size(), 4u);
    // The same line reversed: split at its middle, four quads and four
    // triangles about the back pole.
    const sw::Wire reversed{cone[0].inverse()};
    auto split =
        brevane_modeling::builder::revolve_wire(reversed, vec3(0, 0, 0), vec3(0, 0, 1), RevolveAngle::full_turn(), 4);
    ASSERT_TRUE(split.has_value());
    ASSERT_EQ(split->size(), 8u);
    EXPECT_EQ((*split)[0].absolute_boundaries()[0].size(), 4u);
    EXPECT_EQ((*split)[1].absolute_boundaries()[0].size(), 3u);
    // A meridian from pole to pole closes into a sphere-like shell.
    const sw::Vertex south(vec3(0, 0, -1)), north(vec3(0, 0, 1)), east(vec3(1, 0, 0));
    const sw::Wire meridian{*sw::Edge::try_new(south, east, line(south.point(), east.point())),
                            *sw::Edge::try_new(east, north, line(east.point(), north.point()))};
    auto ball =
        brevane_modeling::builder::revolve_wire(meridian, vec3(0, 0, 0), vec3(0, 0, 1), RevolveAngle::full_turn(), 4);
    ASSERT_TRUE(ball.has_value());
    EXPECT_TRUE(brevane_topology::check_solid_boundary(*ball).has_value());
}

TEST(Revolve, OnAxisToleranceIsPerComponent) {
    for (auto [dx, dy, pole] : {std::tuple{1e-6, 0.0, true}, {2e-6, 0.0, false}, {1e-6, 1e-6, true}}) {
        const sw::Vertex a(vec3(dx, dy, 1)), b(vec3(1, 0, 0));
        const sw::Wire w{*sw::Edge::try_new(a, b, line(a.point(), b.point()))};
        auto s = brevane_modeling::builder::revolve_wire(w, vec3(0, 0, 0), vec3(0, 0, 1), RevolveAngle::full_turn(), 4);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ((*s)[0].absolute_boundaries()[0].size(), pole ? 3u : 4u) << dx << " " << dy;
    }
}

}  // namespace

namespace edge_builders {

using namespace modeling_test;
namespace bd = brevane_modeling::builder;
namespace sw = brevane_modeling::sweep;

void expect_near3(const Point3& a, const Point3& b) {
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-6) << i;
}

TEST(Builder, LineArcAndBezierEdges) {
    const sw::Vertex a(vec3(1, 0, 0)), b(vec3(-1, 0, 0)), twin(vec3(1, 0, 0));
    // Edges share the vertices they are given and run from front to back.
    struct Case {
        const char* name;
        brevane_core::Result<sw::Edge> edge;
        Point3 middle;
    };
    Case cases[] = {
        {"line", bd::line(a, b), vec3(0, 0, 0)},
        {"arc", bd::try_circle_arc(a, b, vec3(0, 1, 0)), vec3(0, 1, 0)},
        {"bezier", bd::bezier(a, b, {vec3(0, 2, 0)}), vec3(0, 1, 0)},
        {"bezier of no inner points", bd::bezier(a, b, {}), vec3(0, 0, 0)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.edge.has_value()) << c.edge.error().message();
        EXPECT_EQ(c.edge->front().id(), a.id());
        EXPECT_EQ(c.edge->back().id(), b.id());
        EXPECT_TRUE(c.edge->orientation());
        const sw::Curve curve = c.edge->curve();
        const auto [t0, t1] = curve.range_tuple();
        expect_near3(curve.evaluate(t0), a.point());
        expect_near3(curve.evaluate(t1), b.point());
        expect_near3(curve.evaluate((t0 + t1) / 2), c.middle);
    }
    EXPECT_EQ(cases[0].edge->curve().v.index(), 0u);  // Line
    EXPECT_EQ(cases[1].edge->curve().v.index(), 2u);  // NurbsCurve
    // curve() answers a copy: keep it while a part of it is looked at.
    const auto segment_curve = cases[3].edge->curve();
    const auto& segment = std::get<1>(segment_curve.v);
    EXPECT_EQ(segment.degree(), 1u);
    EXPECT_EQ(segment.knot_vec(), brevane_geometry::nurbs::KnotVector({0, 0, 1, 1}));

    // Equal points on two vertices make a zero-length edge; one vertex
    // twice is refused by every edge builder.
    EXPECT_TRUE(bd::line(a, twin).has_value());
    const brevane_core::Result<sw::Edge> refused[] = {bd::line(a, a), bd::try_circle_arc(a, a, vec3(0, 1, 0)),
                                                      bd::bezier(a, a, {vec3(0, 2, 0)})};
    for (const auto& r : refused) {
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().message(), "Edge::new: front and back vertices must differ");
    }
}

sw::Wire triangle(const std::array<sw::Vertex, 3>& v) {
    sw::Wire w;
    for (std::size_t i = 0; i < 3; ++i) w.push_back(*bd::line(v[i], v[(i + 1) % 3]));
    return w;
}

TEST(Builder, WireHomotopyOfTwoTriangles) {
    const std::array<sw::Vertex, 3> lower{sw::Vertex(vec3(0, 0, 0)), sw::Vertex(vec3(1, 0, 0)),
                                          sw::Vertex(vec3(0, 1, 0))};
    const std::array<sw::Vertex, 3> upper{sw::Vertex(vec3(0, 0, 1)), sw::Vertex(vec3(1, 0, 1)),
                                          sw::Vertex(vec3(0, 1, 1))};
    auto shell = bd::try_wire_homotopy(triangle(lower), triangle(upper));
    ASSERT_TRUE(shell.has_value()) << shell.error().message();
    ASSERT_TRUE(shell->has_value()) << shell->error().message();
    ASSERT_EQ((*shell)->size(), 3u);
    // Each face is one closed loop front0 → back0 → back1 → front1, on a
    // ruled surface through its corners; neighbouring faces share the
    // connecting line, used in opposite directions.
    for (std::size_t i = 0; i < 3; ++i) {
        const sw::Face& f = (**shell)[i];
        ASSERT_EQ(f.boundaries().size(), 1u);
        const sw::Wire w = f.boundaries()[0];
        ASSERT_EQ(w.size(), 4u);
        EXPECT_TRUE(w.is_closed());
        EXPECT_EQ(w[0].front().id(), lower[i].id());
        EXPECT_EQ(w[1].back().id(), upper[(i + 1) % 3].id());
        const sw::Surface s = f.surface();
        expect_near3(s.evaluate(0, 0), lower[i].point());
        const auto next = (**shell)[(i + 1) % 3].boundaries()[0];
        EXPECT_EQ(w[1].id(), next[3].id());
        EXPECT_NE(w[1].orientation(), next[3].orientation());
    }
    std::vector<const void*> lines;
    for (const auto& f : **shell) {
        const sw::Wire w = f.boundaries()[0];
        for (const auto& e : w)
            if (std::find(lines.begin(), lines.end(), e.id()) == lines.end()) lines.push_back(e.id());
    }
    EXPECT_EQ(lines.size(), 9u);  // 3 + 3 wire edges and 3 connecting lines

    sw::Wire four = triangle(upper);
    four.push_back(*bd::line(upper[0], sw::Vertex(vec3(5, 5, 5))));
    auto mismatch = bd::try_wire_homotopy(triangle(lower), four);
    ASSERT_TRUE(mismatch.has_value());
    ASSERT_FALSE(mismatch->has_value());
    EXPECT_EQ(mismatch->error().message(), "The wires must contain the same number of edges to create a homotopy.");
    auto empty = bd::try_wire_homotopy(sw::Wire{}, sw::Wire{});
    ASSERT_TRUE(empty.has_value() && empty->has_value());
    EXPECT_TRUE((*empty)->empty());
}

}  // namespace edge_builders
