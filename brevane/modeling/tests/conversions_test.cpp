// Conversions between the decorated forms: processed circle arcs, the
// construction surfaces of the sweeps, the boolean operations' surface
// curves, and the inclusion test on surfaces of revolution of B-spline and
// NURBS profiles.

#include <gtest/gtest.h>

#include "brevane_geometry/decorators/conversions.hpp"
#include "support.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace conversions_test {

namespace {

using namespace modeling_test;

void expect_near(const Vector3& a, const Vector3& b, double tol) {
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << i;
}

TEST(Conversion, ReversedCircleArcRunsBackwards) {
    Matrix4 m = translation(1, 2, 0) * scaling(3, 3, 3);
    const decorators::CircleArc arc{{decorators::UnitCircle3{}, {0.0, std::numbers::pi / 2}}, m, false};
    const auto n = decorators::to_same_geometry(arc);
    EXPECT_EQ(n.knot_vec().values(), (std::vector<double>{0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1}));
    // It starts at the arc's mapped end point and stays on the circle.
    expect_near(n.evaluate(0.0), vec3(1, 5, 0), 1e-12);
    expect_near(n.evaluate(1.0), vec3(4, 2, 0), 1e-12);
    for (double t : {0.1, 0.4, 0.9}) EXPECT_NEAR(norm(n.evaluate(t) - vec3(1, 2, 0)), 3.0, 1e-12);
    expect_near(arc.evaluate(0.0), n.evaluate(0.0), 1e-12);
}

TEST(Conversion, ExtrusionAndHomotopySurfaces) {
    const ExtrusionSurface e{line(vec3(0, 0, 0), vec3(1, 0, 0)), vec3(0, 0, 2)};
    auto s = e.to_same_geometry();
    ASSERT_TRUE(s.has_value());
    const auto& p = std::get<specifieds::Plane>(s->v);
    EXPECT_EQ(p.q, vec3(0, 0, 2));
    const Curve arc{nurbs::BsplineCurve<3>::new_unchecked(nurbs::KnotVector({0, 0, 0, 1, 1, 1}),
                                                          {vec3(0, 0, 0), vec3(1, 1, 0), vec3(2, 0, 0)})};
    auto b = ExtrusionSurface{arc, vec3(0, 0, 1)}.to_same_geometry();
    ASSERT_TRUE(b.has_value());
    expect_near(b->evaluate(0.5, 1.0), arc.evaluate(0.5) + vec3(0, 0, 1), 1e-12);
    auto refused = ExtrusionSurface{intersection(plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)),
                                                 plane(vec3(0, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1)),
                                                 line(vec3(0, 0, 0), vec3(0, 1, 0))),
                                    vec3(0, 0, 1)}
                       .to_same_geometry();
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "not implemented");
    auto h = HomotopySurface{line(vec3(0, 0, 0), vec3(1, 0, 0)), line(vec3(0, 1, 1), vec3(1, 1, 1))}.to_same_geometry();
    ASSERT_TRUE(h.has_value());
    const auto& n = std::get<nurbs::NurbsSurface>(h->v);
    for (const auto& row : n.non_rationalized().control_points())
        for (const auto& q : row) EXPECT_EQ(q[3], 1.0);
    expect_near(h->evaluate(0.5, 0.5), vec3(0.5, 0.5, 0.5), 1e-12);
}

TEST(Conversion, BooleanSurfaceCurveBecomesTheIntersectionVariant) {
    using brevane_geometry::parameter_boundary::BoundaryCurve2D;
    const Surface s0 = plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0));
    const Surface s1 = plane(vec3(0, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1));
    BooleanSurfaceCurve c{
        s0, s1, nurbs::BsplineCurve<3>::new_unchecked(nurbs::KnotVector({0, 0, 1, 1}), {vec3(0, 0, 0), vec3(0, 1, 0)}),
        BoundaryParameterCurve{BoundaryCurve2D{specifieds::Line<2>{vec2(0, 0), vec2(0, 1)}}, s0}, std::nullopt};
    const Curve m = to_model_curve(std::move(c));
    const auto& ic = std::get<IntersectionCurve>(m.v);
    EXPECT_TRUE(std::holds_alternative<nurbs::BsplineCurve<3>>(ic.lead().v));
    ASSERT_TRUE(ic.boundary0.has_value());
    EXPECT_FALSE(ic.boundary1.has_value());
    EXPECT_TRUE(std::holds_alternative<specifieds::Line<2>>(ic.boundary0->curve.v));
    expect_near(m.evaluate(0.5), vec3(0, 0.5, 0), 1e-12);
}

TEST(Conversion, CurvesOnRevolutionsOfBsplineProfiles) {
    // A cylinder of radius 2: the degree-1 profile from (2, 0, 0) to
    // (2, 0, 1) turned about z.
    const nurbs::BsplineCurve<3> profile =
        nurbs::BsplineCurve<3>::new_unchecked(nurbs::KnotVector({0, 0, 1, 1}), {vec3(2, 0, 0), vec3(2, 0, 1)});
    const decorators::RevolutionSurface<decorators::CurveRef<nurbs::BsplineCurve<3>>> cyl{
        {&profile}, {vec3(0, 0, 0), vec3(0, 0, 1)}};
    const double w = std::sqrt(0.5);
    auto circle = [&](double z, double r) {
        return nurbs::NurbsCurve<4>(nurbs::BsplineCurve<4>::new_unchecked(
            nurbs::KnotVector({0, 0, 0, 1, 1, 1}), {vec4(r, 0, z, 1), vec4(r * w, r * w, z * w, w), vec4(0, r, z, 1)}));
    };
    EXPECT_TRUE(decorators::include(cyl, circle(0.5, 2.0)));
    EXPECT_FALSE(decorators::include(cyl, circle(0.5, 2.001)));
    const auto ruling = nurbs::BsplineCurve<3>::new_unchecked(
        nurbs::KnotVector({0, 0, 0, 0, 1, 1, 1, 1}), {vec3(0, 2, 0), vec3(0, 2, 0.3), vec3(0, 2, 0.6), vec3(0, 2, 1)});
    EXPECT_TRUE(decorators::include(cyl, ruling));
    const auto chord =
        nurbs::BsplineCurve<3>::new_unchecked(nurbs::KnotVector({0, 0, 1, 1}), {vec3(2, 0, 0.5), vec3(0, 2, 0.5)});
    EXPECT_FALSE(decorators::include(cyl, chord));
}

}  // namespace

}  // namespace conversions_test
