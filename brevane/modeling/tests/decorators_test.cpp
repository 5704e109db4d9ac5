// The decorated geometry as the sum types hold it: intersection curves,
// parameter curves, processors and surfaces of revolution.

#include <gtest/gtest.h>

#include "support.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace decorators_test {

namespace {

using namespace modeling_test;
namespace ic = brevane_geometry::decorators::intersection_curve;

void expect_near(const Vector3& a, const Vector3& b, double tol) {
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << i;
}

TEST(IntersectionCurve, TwoCrossingPlanesGiveTheLeadersPoints) {
    // z = 0 and x = 0 meet along the y axis, which is the leader.
    const Surface s0 = plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0));
    const Surface s1 = plane(vec3(0, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1));
    const Curve leader = line(vec3(0, -1, 0), vec3(0, 1, 0));
    for (double t : {0.0, 0.25, 0.5, 0.8}) {
        const Point3 p = leader.evaluate(t);
        const auto r = ic::double_projection(s0, std::nullopt, s1, std::nullopt, p, leader.derivative(t), 100);
        ASSERT_TRUE(r.has_value());
        expect_near(r->point, p, 1e-12);
        EXPECT_NEAR(r->uv0.second, p[1], 1e-12);
        EXPECT_NEAR(r->uv1.first, p[1], 1e-12);
    }
    const Curve c = intersection(s0, s1, leader);
    expect_near(c.evaluate(0.3), leader.evaluate(0.3), 1e-12);
    expect_near(c.derivative(0.3), leader.derivative(0.3), 1e-9);
}

TEST(IntersectionCurve, TangentialContactIsAcceptedBelowTheTolerance) {
    // Two planes through the origin whose normals differ by a small angle;
    // a zero direction makes Newton fail at once, so only the contact test
    // can answer.
    const Surface s0 = plane(vec3(0, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1));
    for (double a : {0.0, 5e-7, 9e-7, 1e-6, 1.1e-6, 2e-6, 1e-3}) {
        const Surface s1 = plane(vec3(0, 0, 0), vec3(-std::sin(a), std::cos(a), 0), vec3(0, 0, 1));
        const double sine = norm(cross(s0.normal(0, 0), s1.normal(0, 0)));
        const auto r = ic::double_projection(s0, std::nullopt, s1, std::nullopt, vec3(0, 0, 0), vec3(0, 0, 0), 10);
        EXPECT_EQ(r.has_value(), sine < 1e-6) << a;
    }
    const Surface parallel = plane(vec3(0, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1));
    EXPECT_TRUE(ic::double_projection(s0, std::nullopt, parallel, std::nullopt, vec3(0, 0, 0), vec3(0, 0, 0), 10));
    const Surface tilted = plane(vec3(0, 0, 0), vec3(-std::sin(2e-6), std::cos(2e-6), 0), vec3(0, 0, 1));
    EXPECT_FALSE(ic::double_projection(s0, std::nullopt, tilted, std::nullopt, vec3(0, 0, 0), vec3(0, 0, 0), 10));
}

// The equator of the unit sphere, as the intersection with z = 0, led by a
// line running across it outside the sphere.
Curve equator() {
    return intersection(plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)), sphere(vec3(0, 0, 0), 1.0),
                        line(vec3(1.1, -0.5, 0.02), vec3(1.1, 0.5, 0.02)));
}

TEST(IntersectionCurve, DerivativesMatchTheClosedFormAndFiniteDifferences) {
    const Curve c = equator();
    for (double t : {0.3, 0.5, 0.75}) {
        const double y = t - 0.5, x = std::sqrt(1 - y * y);
        expect_near(c.evaluate(t), vec3(x, y, 0), 1e-9);
        // The refined point stays in the plane y = y(t).
        expect_near(c.derivative(t), vec3(-y / x, 1, 0), 1e-7);
        auto d = c.derivatives(3, t);
        ASSERT_TRUE(d.has_value());
        expect_near((*d)[0], c.evaluate(t), 1e-12);
        expect_near((*d)[1], c.derivative(t), 1e-9);
        const double h = 1e-4;
        expect_near((*d)[2], (c.derivative(t + h) - c.derivative(t - h)) / (2 * h), 1e-5);
        expect_near(*c.derivative_n(2, t), (*d)[2], 1e-12);
        expect_near(c.derivative_2(t), (*d)[2], 1e-12);
    }
    EXPECT_FALSE(c.derivatives(32, 0.5).has_value());
    EXPECT_EQ(c.derivatives(32, 0.5).error().message(), "too long iterator");
    // The ends of a closed leader range are the leader's own points.
    expect_near(c.evaluate(0.0), vec3(1.1, -0.5, 0.02), 0.0);
    expect_near(c.evaluate(1.0 - 5e-7), vec3(1.1, 0.5, 0.02), 0.0);
}

TEST(IntersectionCurve, PolylineLeaderCutMeetsAtTheRefinedPoint) {
    using Leader = brevane_mesh::PolylineCurve<Point3>;
    decorators::IntersectionCurve<Leader, Surface, Surface> c{
        plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)), sphere(vec3(0, 0, 0), 1.0),
        Leader({vec3(1.1, -0.5, 0.02), vec3(1.1, 0.0, 0.02), vec3(1.1, 0.5, 0.02)})};
    auto back = c.cut(1.5);
    ASSERT_EQ(c.leader.size(), 3u);
    ASSERT_EQ(back.leader.size(), 2u);
    EXPECT_EQ(c.leader[0], vec3(1.1, -0.5, 0.02));
    EXPECT_EQ(back.leader[1], vec3(1.1, 0.5, 0.02));
    EXPECT_EQ(c.leader[2], back.leader[0]);
    expect_near(back.leader[0], vec3(std::sqrt(1 - 0.0625), 0.25, 0), 1e-9);
    const auto t = back.search_nearest_parameter(vec3(0.9, 0.4, 0.1), std::nullopt, 100);
    ASSERT_TRUE(t.has_value());
    EXPECT_GE(*t, 0.0);
    EXPECT_LE(*t, 1.0);
}

TEST(ParameterCurve, ChainRuleOnAPlaneAndASphere) {
    // The 2D line (0, 0)-(1, 2) on a plane: first derivative S_u + 2 S_v.
    const Surface pl = plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 1));
    const Curve pc{ParameterCurve{Curve2D{specifieds::Line<2>{vec2(0, 0), vec2(1, 2)}}, Box<Surface>(pl)}};
    expect_near(pc.derivative(0.3), vec3(1, 2, 2), 1e-12);
    expect_near(pc.derivative_2(0.3), vec3(0, 0, 0), 1e-12);
    // On a sphere the closed forms of orders 1 to 3 agree with the general
    // formula, and order 4 with derivative_n.
    const Curve sc{ParameterCurve{Curve2D{specifieds::Line<2>{vec2(0.3, 0.1), vec2(1.2, 2.0)}},
                                  Box<Surface>(sphere(vec3(0, 0, 0), 2.0))}};
    auto d = sc.derivatives(5, 0.4);
    ASSERT_TRUE(d.has_value());
    for (std::size_t k = 0; k <= 5; ++k) expect_near(*sc.derivative_n(k, 0.4), (*d)[k], 1e-10);
    const double h = 1e-5;
    expect_near((*d)[1], (sc.evaluate(0.4 + h) - sc.evaluate(0.4 - h)) / (2 * h), 1e-8);
    // A parameter curve found by its own nearest search.
    const auto t = sc.search_nearest_parameter(sc.evaluate(0.7) * 1.1, std::nullopt, 100);
    ASSERT_TRUE(t.has_value());
    EXPECT_NEAR(*t, 0.7, 1e-6);
}

TEST(Processor, ReversedSphereExchangesTheParameters) {
    const Surface a = sphere(vec3(1, 2, 3), 2.0);
    const Surface b = sphere(vec3(1, 2, 3), 2.0, Matrix4::identity(), false);
    for (auto [u, v] : {Uv{0.3, 1.2}, Uv{2.0, 4.0}}) {
        expect_near(b.evaluate(u, v), a.evaluate(v, u), 0.0);
        expect_near(b.derivative_u(u, v), a.derivative_v(v, u), 0.0);
        expect_near(b.derivative_uu(u, v), a.derivative_vv(v, u), 0.0);
    }
    const auto r = b.parameter_range();
    EXPECT_EQ(r.u.end.kind, brevane_traits::traits::curve::BoundKind::Excluded);
    EXPECT_DOUBLE_EQ(r.v.end.value, std::numbers::pi);
    const auto pa = a.search_parameter(a.evaluate(1.0, 2.0), std::nullopt, 10);
    const auto pb = b.search_parameter(a.evaluate(1.0, 2.0), std::nullopt, 10);
    ASSERT_TRUE(pa && pb);
    EXPECT_NEAR(pa->first, pb->second, 1e-12);
    EXPECT_NEAR(pa->second, pb->first, 1e-12);
}

TEST(Processor, TransformsComposeAndScaleTheDivisionTolerance) {
    const Matrix4 t1 = translation(1, 2, 3), t2 = rotation_z(0.5), m = scaling(2, 2, 2);
    SphericalSurface p{specifieds::Sphere{vec3(0, 0, 0), 1.0}, m, true};
    p.transform_by(t1);
    p.transform_by(t2);
    EXPECT_EQ(p.transform, t2 * t1 * m);
    // A uniform scale by 2 divides the entity with half the tolerance.
    const SphericalSurface scaled{specifieds::Sphere{vec3(0, 0, 0), 1.0}, scaling(2, 2, 2), true};
    const UvRange range{{0.0, 1.0}, {0.0, 3.0}};
    auto d = scaled.parameter_division(range, 0.02);
    auto e = scaled.entity.parameter_division(range, 0.01);
    ASSERT_TRUE(d && e);
    EXPECT_EQ(*d, *e);
    // Reversed: the first list belongs to the processor's u.
    const SphericalSurface reversed{specifieds::Sphere{vec3(0, 0, 0), 1.0}, Matrix4::identity(), false};
    auto f = reversed.parameter_division({{0.0, 3.0}, {0.0, 1.0}}, 0.01);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->first, e->second);
    EXPECT_EQ(f->second, e->first);
}

TEST(Processor, SingularMatrixFaultsInsteadOfStopping) {
    const Surface zero = sphere(vec3(0, 0, 0), 1.0, Matrix4{});
    auto d = zero.parameter_division({{0, 1}, {0, 1}}, 0.01);
    ASSERT_FALSE(d.has_value());
    EXPECT_EQ(d.error().message(), "transform matrix must be invertible!");
    auto n = zero.try_normal(0.5, 0.5);
    ASSERT_FALSE(n.has_value());
    EXPECT_EQ(n.error().message(), "invalid transform");
    EXPECT_TRUE(std::isnan(zero.normal(0.5, 0.5)[0]));
    EXPECT_FALSE(zero.search_parameter(vec3(1, 0, 0), std::nullopt, 10).has_value());
}

TEST(Processor, MirroredNormalFollowsTheProcessedPartials) {
    const Surface s = sphere(vec3(0, 0, 0), 1.0, scaling(-1, 2, 1));
    for (auto [u, v] : {Uv{0.5, 0.5}, Uv{2.0, 4.0}}) {
        Vector3 c = cross(s.derivative_u(u, v), s.derivative_v(u, v));
        expect_near(s.normal(u, v), c / norm(c), 1e-12);
    }
}

TEST(Revolution, RotationDerivativeAndAngularDivision) {
    const Matrix3 d = decorators::from_axis_angle_derivation(vec3(0, 0, 1), 0.0);
    const double rows[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 0}};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(d.at(i, j), rows[i][j]);
    // A circle of radius 10 about the axis: a full turn at 0.01 gives 141
    // intervals.
    const decorators::RevolutionSurface<Curve> r{line(vec3(10, 0, 0), vec3(10, 0, 1)), {vec3(0, 0, 0), vec3(0, 0, 1)}};
    auto div = r.parameter_division({{0.0, 1.0}, {0.0, 2 * std::numbers::pi}}, 0.01);
    ASSERT_TRUE(div.has_value());
    EXPECT_EQ(div->second.size(), 142u);
    EXPECT_EQ(div->first, (std::vector<double>{0.0, 1.0}));
    // derivative_mn (0, 4) drops the axial part of C − o.
    const decorators::RevolutionSurface<Curve> tilt{line(vec3(1, 0, 2), vec3(2, 0, 3)), {vec3(0, 0, 0), vec3(0, 0, 1)}};
    expect_near(tilt.derivative_mn(0, 4, 0.0, 0.7), tilt.evaluate(0.0, 0.7) - vec3(0, 0, 2), 1e-12);
}

TEST(Revolution, PolesAndAngles) {
    // A half circle from the south pole to the north pole: a sphere.
    const Curve half{nurbs::NurbsCurve<4>(nurbs::BsplineCurve<4>::new_unchecked(
        nurbs::KnotVector({0, 0, 0, 1, 1, 1}), {vec4(0, 0, -1, 1), vec4(1, 0, 0, 0), vec4(0, 0, 1, 1)}))};
    const decorators::RevolutionSurface<Curve> s{half, {vec3(0, 0, 0), vec3(0, 0, 1)}};
    auto front = s.search_parameter(vec3(0, 0, -1), std::nullopt, 100);
    ASSERT_TRUE(front.has_value());
    EXPECT_EQ(*front, Uv(0.0, 0.0));
    EXPECT_EQ(*s.search_parameter(vec3(0, 0, -1), Uv{0.4, 1.5}, 100), Uv(0.0, 1.5));
    EXPECT_EQ(*s.search_parameter(vec3(0, 0, 1), std::nullopt, 100), Uv(1.0, decorators::TAU));
    expect_near(s.normal(0.0, 1.0), vec3(0, 0, 1), 1e-12);
    expect_near(s.normal(1.0, 2.0), vec3(0, 0, -1), 1e-12);
    const auto q = s.search_parameter(vec3(0, -1, 0), std::nullopt, 100);
    ASSERT_TRUE(q.has_value());
    EXPECT_NEAR(q->second, 1.5 * std::numbers::pi, 1e-9);
    EXPECT_FALSE(s.search_parameter(vec3(0, -1 - 2e-6, 0), std::nullopt, 100).has_value());
    EXPECT_TRUE(s.search_nearest_parameter(vec3(0, -1 - 2e-6, 0), UvHint{}, 100).has_value());
}

}  // namespace

}  // namespace decorators_test
