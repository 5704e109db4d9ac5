#include "brevane_geometry/nurbs/bspline_curve.hpp"

#include <gtest/gtest.h>

#include <cmath>

// The file's own helpers and tests, apart from the other test files built with it.
namespace bspline_curve_test {

namespace {

using namespace brevane_core;
using namespace brevane_geometry::nurbs;
using Kind = brevane_geometry::errors::Error::Kind;

const Point3 P0 = vec3(0, 0, 0), P1 = vec3(1, 2, 0), P2 = vec3(3, 2, 0), P3 = vec3(4, 0, 0);

BsplineCurve<3> quadratic() { return *BsplineCurve<3>::try_new(KnotVector({0, 0, 0, 1, 1, 1}), {P1, P2, P3}); }

void expect_near(const Point3& a, const Point3& b, double tol = 1e-12) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << i;
}

TEST(BsplineCurve, ConstructionChecks) {
    EXPECT_EQ(BsplineCurve<3>::try_new(KnotVector({0, 0, 1, 1}), {}).error().kind, Kind::EmptyControlPoints);
    auto e = BsplineCurve<3>::try_new(KnotVector({0, 0, 1, 1}), {P0, P1, P2, P3}).error();
    EXPECT_EQ(e.message(),
              "The knot vector must be more than the control points.\nthe length of knot_vec: 4\nthe number of "
              "control points: 4");
    EXPECT_EQ(BsplineCurve<3>::try_new(KnotVector({0, 1}), {P0, P1}).error(),
              brevane_geometry::errors::Error::too_short_knot_vector(2, 2));
    EXPECT_EQ(BsplineCurve<3>::try_new(KnotVector({0, 0, 5e-7, 5e-7}), {P0, P1}).error().kind, Kind::ZeroRange);
}

TEST(BsplineCurve, CubicBezierPointAndDerivative) {
    auto c = *BsplineCurve<3>::try_new(KnotVector::bezier_knot(3), {P0, P1, P2, P3});
    EXPECT_EQ(c.evaluate(0.5), vec3(2, 1.5, 0));
    EXPECT_EQ(c.derivative(0.5), vec3(4.5, 0, 0));
    auto d = *c.derivatives(2, 0.5);
    EXPECT_EQ(d.max_order, 2u);
    EXPECT_EQ(d[1], vec3(4.5, 0, 0));
    EXPECT_TRUE(c.derivatives(31, 0.5).has_value());
    EXPECT_FALSE(c.derivatives(32, 0.5).has_value());
}

TEST(BsplineCurve, QuadraticValuesRangesAndLine) {
    auto q = quadratic();
    expect_near(q.evaluate(0.5), P1 * 0.25 + P2 * 0.5 + P3 * 0.25);
    expect_near(q.derivative(0.5), P3 - P1);
    expect_near(q.evaluate(2), P1 - P2 * 4 + P3 * 4);
    auto line = *BsplineCurve<3>::try_new(KnotVector({0, 0, 1, 1}), {vec3(0, 0, 0), vec3(2, 0, 0)});
    EXPECT_EQ(line.evaluate(0.5), vec3(1, 0, 0));
    EXPECT_EQ(line.range_tuple(), (std::pair{0.0, 1.0}));
    const KnotVector uni({0, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(BsplineCurve<3>::try_new(uni, {P0, P1, P2, P3})->range_tuple(), (std::pair{2.0, 4.0}));
    EXPECT_EQ(NurbsCurve<4>::try_new(uni, std::vector<Vector4>(4, vec4(0, 0, 0, 1)))->range_tuple(),
              (std::pair{0.0, 6.0}));
}

TEST(BsplineCurve, KnotInsertionKeepsTheCurve) {
    struct Case {
        double x;
        std::vector<double> knots;
        std::vector<Point3> points;
    };
    for (const auto& c : {Case{0.5, {0, 0, 0, 0.5, 1, 1, 1}, {P1, (P1 + P2) * 0.5, (P2 + P3) * 0.5, P3}},
                          Case{1, {0, 0, 0, 1, 1, 1, 1}, {P1, P2, P3, vec3(0, 0, 0)}},
                          Case{-1, {-1, 0, 0, 0, 1, 1, 1}, {vec3(0, 0, 0), P1, P2, P3}}}) {
        auto q = quadratic();
        q.add_knot(c.x);
        EXPECT_EQ(q.knot_vec().values(), c.knots) << c.x;
        ASSERT_EQ(q.control_points().size(), c.points.size());
        for (std::size_t i = 0; i < c.points.size(); ++i) expect_near(q.control_point(i), c.points[i]);
        const auto orig = quadratic();
        for (double t = 0; t <= 1.0; t += 0.125) expect_near(q.evaluate(t), orig.evaluate(t));
    }
}

TEST(BsplineCurve, CutSplitsAtTheKnot) {
    auto q = quadratic();
    auto back = q.cut(0.5);
    EXPECT_EQ(q.knot_vec().values(), (std::vector<double>{0, 0, 0, 0.5, 0.5, 0.5}));
    EXPECT_EQ(back.knot_vec().values(), (std::vector<double>{0.5, 0.5, 0.5, 1, 1, 1}));
    const Point3 mid = (P1 + P2 * 2 + P3) * 0.25;
    expect_near(q.control_point(1), (P1 + P2) * 0.5);
    expect_near(q.control_point(2), mid);
    expect_near(back.control_point(0), mid);
    expect_near(back.control_point(1), (P2 + P3) * 0.5);

    auto a = quadratic();
    auto whole = a.cut(5e-7);
    EXPECT_EQ(whole, quadratic());
    EXPECT_EQ(a.knot_vec().values(), (std::vector<double>{0, 0}));
    EXPECT_EQ(a.evaluate(0.3), P1);
    auto b = quadratic();
    auto tip = b.cut(1 - 5e-7);
    EXPECT_EQ(b, quadratic());
    EXPECT_EQ(tip.control_points(), (std::vector<Point3>{P3}));
    auto c = quadratic();
    EXPECT_EQ(c.cut(-1), quadratic());
    EXPECT_EQ(c.knot_vec().values(), (std::vector<double>{-1, 0}));

    // Snapping: a simple interior knot 0.5 of a quadratic.
    auto s = *BsplineCurve<3>::try_new(KnotVector({0, 0, 0, 0.5, 1, 1, 1}), {P0, P1, P2, P3});
    auto s2 = s;
    s2.cut(0.5000004);
    EXPECT_EQ(s2.knot_vec().values(), (std::vector<double>{0, 0, 0, 0.5, 0.5, 0.5}));
    auto s3 = s;
    s3.cut(0.4999996);
    EXPECT_EQ(s3.knot_vec().values(), (std::vector<double>{0, 0, 0, 0.4999996, 0.4999996, 0.4999996}));
}

TEST(BsplineCurve, DegreeElevation) {
    const Point3 a = vec3(0, 0, 0), b = vec3(1, 1, 0), c = vec3(3, 0, 1);
    auto poly = *BsplineCurve<3>::try_new(KnotVector({0, 0, 1, 2, 2}), {a, b, c});
    const auto before = poly;
    ASSERT_TRUE(poly.elevate_degree().has_value());
    EXPECT_EQ(poly.degree(), 2u);
    EXPECT_EQ(poly.knot_vec().values(), (std::vector<double>{0, 0, 0, 1, 1, 1, 2, 2, 2}));
    const std::vector<Point3> want{a, (a + b) * 0.5, b, b, (b + c) * 0.5, c};
    ASSERT_EQ(poly.control_points().size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) expect_near(poly.control_point(i), want[i]);
    for (double t = 0; t <= 2.0; t += 0.25) expect_near(poly.evaluate(t), before.evaluate(t));

    auto q = quadratic();
    ASSERT_TRUE(q.elevate_degree().has_value());
    EXPECT_EQ(q.knot_vec().values(), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    expect_near(q.control_point(1), (P1 + P2 * 2) / 3);
    expect_near(q.control_point(2), (P2 * 2 + P3) / 3);
}

TEST(BsplineCurve, InterpolationAndElimination) {
    const Point3 a = vec3(1, 2, 3), b = vec3(-1, 0, 4);
    auto seg = BsplineCurve<3>::try_interpolate(KnotVector({0, 0, 1, 1}), {{0, a}, {1, b}});
    ASSERT_TRUE(seg.has_value());
    EXPECT_EQ(seg->control_points(), (std::vector<Point3>{a, b}));
    EXPECT_EQ(BsplineCurve<3>::try_interpolate(KnotVector({0, 0, 1, 1}), {{0, a}, {0, b}}).error().kind,
              Kind::GaussianEliminationFailure);
    std::vector<std::vector<double>> one{{2, 4}};
    EXPECT_EQ(gaussian_elimination(one), (std::vector<double>{2}));
    std::vector<std::vector<double>> swap{{0, 1, 1}, {1, 0, 2}};
    EXPECT_FALSE(gaussian_elimination(swap).has_value());
}

TEST(NurbsCurve, QuarterCircle) {
    const double s = std::sqrt(0.5);
    auto c =
        *NurbsCurve<4>::try_new(KnotVector::bezier_knot(2), {vec4(1, 0, 0, 1), vec4(s, s, 0, s), vec4(0, 1, 0, 1)});
    for (double t : {0.0, 0.25, 0.5, 0.8, 1.0}) {
        const Point3 p = c.evaluate(t);
        EXPECT_NEAR(norm(p), 1.0, 1e-14);
        EXPECT_NEAR(dot(p, c.derivative(t)), 0.0, 1e-14);
        auto d = *c.derivatives(2, t);
        expect_near(d[1], c.derivative(t));
        expect_near(d[2], c.derivative_2(t), 1e-12);
    }
    // Reversal: s ↦ first + last − s.
    auto r = c;
    r.invert();
    expect_near(r.evaluate(0.3), c.evaluate(0.7));
}

}  // namespace

}  // namespace bspline_curve_test
