// The curve and surface sum types: evaluation, editing, conversion,
// division, searches, hashing and the same-surface test.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace geometry_test {

namespace {

using namespace modeling_test;

void expect_near(const Vector3& a, const Vector3& b, double tol) {
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << i;
}

TEST(Curve, LineEvaluation) {
    const Curve c = line(vec3(0, 0, 0), vec3(2, 4, 6));
    EXPECT_EQ(c.evaluate(0.5), vec3(1, 2, 3));
    EXPECT_EQ(c.derivative(0.5), vec3(2, 4, 6));
    EXPECT_EQ(c.derivative_2(0.5), vec3(0, 0, 0));
    EXPECT_EQ(c.range_tuple(), std::make_pair(0.0, 1.0));
    auto d = c.derivatives(31, 0.5);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->size(), 32u);
    auto refused = c.derivatives(32, 0.5);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "too long iterator");
}

TEST(Curve, RangesOfBsplineAndNurbsVariants) {
    const nurbs::KnotVector k({0, 1, 2, 3, 4, 5});
    const Curve b{nurbs::BsplineCurve<3>::new_unchecked(k, {vec3(0, 0, 0), vec3(1, 0, 0), vec3(2, 1, 0)})};
    const Curve n{nurbs::NurbsCurve<4>(
        nurbs::BsplineCurve<4>::new_unchecked(k, {vec4(0, 0, 0, 1), vec4(1, 0, 0, 1), vec4(2, 1, 0, 1)}))};
    EXPECT_EQ(b.range_tuple(), std::make_pair(2.0, 3.0));
    EXPECT_EQ(n.range_tuple(), std::make_pair(0.0, 5.0));
    // An intersection curve whose leader is an intersection curve over a
    // line runs over the line's range.
    const Curve inner =
        intersection(plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)),
                     plane(vec3(0, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1)), line(vec3(0, 0, 0), vec3(0, 1, 0)));
    const Curve outer = intersection(plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)),
                                     plane(vec3(0, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1)), inner);
    EXPECT_EQ(outer.range_tuple(), std::make_pair(0.0, 1.0));
    expect_near(outer.evaluate(0.4), vec3(0, 0.4, 0), 1e-12);
}

TEST(Curve2D, ConicsAndPolylines) {
    const Curve2D reversed{Conic2D::make(Conic2D::Kind::Ellipse, {0, std::numbers::pi}, Matrix3::identity(), false)};
    const Curve2D forward{Conic2D::make(Conic2D::Kind::Ellipse, {0, std::numbers::pi}, Matrix3::identity(), true)};
    EXPECT_NEAR(reversed.evaluate(0)[0], -1, 1e-15);
    EXPECT_NEAR(reversed.derivative(0)[1], 1, 1e-15);
    EXPECT_NEAR(forward.evaluate(0)[0], 1, 1e-15);
    EXPECT_NEAR(forward.derivative(0)[1], 1, 1e-15);
    const Curve2D parabola{Conic2D::make(Conic2D::Kind::Parabola, {0, 2}, Matrix3::identity(), true)};
    auto d = parabola.derivatives(3, 1.0);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ((*d)[0], vec2(1, 2));
    EXPECT_EQ((*d)[1], vec2(2, 2));
    EXPECT_EQ((*d)[2], vec2(2, 0));
    EXPECT_EQ((*d)[3], vec2(0, 0));
    // A reversed conic cut at 0.5 over [0, 2].
    Curve2D c{Conic2D::make(Conic2D::Kind::Ellipse, {0, 2}, Matrix3::identity(), false)};
    const Curve2D before = c;
    const Curve2D back = c.cut(0.5);
    EXPECT_EQ(std::get<Conic2D>(c.v).processor.entity.range, std::make_pair(1.5, 2.0));
    EXPECT_EQ(std::get<Conic2D>(back.v).processor.entity.range, std::make_pair(0.0, 1.5));
    EXPECT_NEAR(c.evaluate(1.5)[0], before.evaluate(0)[0], 1e-15);
    EXPECT_NEAR(back.evaluate(1.5)[0], before.evaluate(2)[0], 1e-15);
}

TEST(Curve, InvertCutAndTransform) {
    Curve b{nurbs::BsplineCurve<3>::new_unchecked(nurbs::KnotVector({0, 0, 0, 1, 3, 3, 3}),
                                                  {vec3(0, 0, 0), vec3(1, 0, 0), vec3(2, 1, 0), vec3(3, 0, 0)})};
    b.invert();
    EXPECT_EQ(std::get<nurbs::BsplineCurve<3>>(b.v).knot_vec().values(), (std::vector<double>{0, 0, 0, 2, 3, 3, 3}));
    Curve l = line(vec3(0, 0, 0), vec3(4, 0, 0));
    const Curve rest = l.cut(0.25);
    EXPECT_EQ(std::get<specifieds::Line<3>>(l.v).p1, vec3(1, 0, 0));
    EXPECT_EQ(std::get<specifieds::Line<3>>(rest.v).p0, vec3(1, 0, 0));
    Curve n{nurbs::NurbsCurve<4>(
        nurbs::BsplineCurve<4>::new_unchecked(nurbs::KnotVector({0, 0, 1, 1}), {vec4(2, 0, 0, 2), vec4(0, 2, 0, 2)}))};
    n.transform_by(translation(1, 2, 3));
    EXPECT_EQ(std::get<nurbs::NurbsCurve<4>>(n.v).control_points()[0], vec4(4, 4, 6, 2));
    // Transforming a parameter curve moves its surface only.
    Curve pc{ParameterCurve{Curve2D{specifieds::Line<2>{vec2(0, 0), vec2(1, 1)}},
                            Box<Surface>(plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)))}};
    const Curve copy = pc;
    pc.transform_by(translation(0, 0, 5));
    EXPECT_EQ(pc.evaluate(0.5), vec3(0.5, 0.5, 5));
    EXPECT_EQ(copy.evaluate(0.5), vec3(0.5, 0.5, 0));
}

TEST(Curve, HomogeneousConversions) {
    EXPECT_EQ(line(vec3(0, 0, 0), vec3(1, 0, 0)).try_into_homogeneous_bspline_curve()->knot_vec().values(),
              (std::vector<double>{0, 0, 1, 1}));
    const Curve pc{ParameterCurve{Curve2D{specifieds::Line<2>{vec2(2, 0), vec2(4, 0)}},
                                  Box<Surface>(plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)))}};
    // The 2D line over [0, 1] stands for a curve over [2, 4]: lift_up
    // samples 17 points.
    Curve2D over{nurbs::BsplineCurve<2>::new_unchecked(nurbs::KnotVector({2, 2, 4, 4}), {vec2(0, 0), vec2(1, 0)})};
    const Curve pc2{ParameterCurve{over, Box<Surface>(plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)))}};
    EXPECT_FALSE(pc.try_into_homogeneous_bspline_curve().has_value());
    auto lifted = pc2.lift_up();
    ASSERT_TRUE(lifted.has_value());
    EXPECT_EQ(lifted->control_points().size(), 17u);
    EXPECT_EQ(lifted->knot_vec().size(), 19u);
    EXPECT_EQ(lifted->control_points()[8], vec4(0.5, 0, 0, 1));
    EXPECT_EQ(lifted->control_points()[16][3], 1.0);
}

TEST(Surface, EvaluationByVariant) {
    const Surface t = torus(3, 1);
    expect_near(t.evaluate(0, 0), vec3(4, 0, 0), 0.0);
    expect_near(t.derivative_v(0, 0), vec3(0, 0, 1), 0.0);
    expect_near(t.derivative_mn(0, 2, 0, 0), vec3(-1, 0, 0), 0.0);
    const Surface s = sphere(vec3(0, 0, 0), 2.0);
    expect_near(s.evaluate(0, 0), vec3(0, 0, 2), 0.0);
    expect_near(s.derivative_mn(1, 0, std::numbers::pi / 2, 0), vec3(0, 0, -2), 1e-15);
    const Surface p = plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0));
    EXPECT_EQ(p.evaluate(0.5, 2), vec3(0.5, 2, 0));
    EXPECT_EQ(p.derivative_mn(2, 1, 0.3, 0.3), vec3(0, 0, 0));
    // A surface of revolution moved by a translation: derivatives unmoved.
    const Surface r = revolution(), moved = revolution(translation(1, 2, 3));
    expect_near(moved.evaluate(0.3, 1.0), r.evaluate(0.3, 1.0) + vec3(1, 2, 3), 1e-14);
    expect_near(moved.derivative_uv(0.3, 1.0), r.derivative_uv(0.3, 1.0), 0.0);
    auto table = r.derivatives(2, 0.3, 1.0);
    ASSERT_TRUE(table.has_value());
    expect_near(table->at(1, 1), r.derivative_uv(0.3, 1.0), 0.0);
}

TEST(Surface, NurbsOfUnitWeightsIsItsBspline) {
    std::vector<std::vector<Point3>> pts;
    std::vector<std::vector<Vector4>> hom;
    for (int i = 0; i < 9; ++i) {
        pts.emplace_back();
        hom.emplace_back();
        for (int j = 0; j < 9; ++j) {
            const Point3 p = vec3(i, j, std::sin(i * 0.7 + j * 1.3));
            pts.back().push_back(p);
            hom.back().push_back(extend(p, 1.0));
        }
    }
    const nurbs::KnotVector k({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    const Surface b{nurbs::BsplineSurface<3>::new_unchecked({k, k}, pts)};
    const Surface n{nurbs::NurbsSurface(nurbs::BsplineSurface<4>::new_unchecked({k, k}, hom))};
    for (auto [m, o] : {std::pair{0, 0}, {1, 0}, {2, 1}, {3, 3}, {6, 6}, {7, 0}}) {
        const Vector3 a = b.derivative_mn(m, o, 0.3, 0.6), c = n.derivative_mn(m, o, 0.3, 0.6);
        const double scale = std::max(1.0, norm(a));
        expect_near(a, c, 1e-9 * scale);
    }
}

TEST(Surface, ConversionsAndInverse) {
    const Surface s = sphere(vec3(0, 0, 0), 1.0, translation(1, 0, 0), false);
    auto h = s.try_into_homogeneous_bspline_surface();
    ASSERT_TRUE(h.has_value());
    const nurbs::NurbsSurface ns(*h);
    for (auto [u, v] : {Uv{0.2, 0.3}, Uv{0.7, 0.9}}) {
        const Point3 q = ns.evaluate(u, v);
        EXPECT_NEAR(norm(q - vec3(1, 0, 0)), 1.0, 1e-12);
    }
    const Surface r = revolution(rotation_z(0.3));
    auto rh = r.try_into_homogeneous_bspline_surface();
    ASSERT_TRUE(rh.has_value());
    const Point3 q = nurbs::NurbsSurface(*rh).evaluate(0.4, 0.4);
    EXPECT_TRUE(r.search_parameter(q, std::nullopt, 100).has_value());
    const Surface p = plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0));
    EXPECT_EQ(p.inverse().evaluate(0.2, 0.7), p.evaluate(0.7, 0.2));
    EXPECT_FALSE(Surface{brevane_geometry::t_spline::Tmesh{}}.try_into_homogeneous_bspline_surface().has_value());
}

TEST(Surface, PlaneSearchesAndDivisions) {
    const Surface p = plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0));
    const auto far = vec3(0.3, 0.4, 2.0), close = vec3(0.3, 0.4, 1e-7);
    ASSERT_TRUE(p.search_nearest_parameter(far, std::nullopt, 10).has_value());
    EXPECT_EQ(*p.search_nearest_parameter(far, std::nullopt, 10), Uv(0.3, 0.4));
    EXPECT_FALSE(p.search_parameter(far, std::nullopt, 10).has_value());
    EXPECT_TRUE(p.search_nearest_parameter(close, std::nullopt, 10).has_value());
    EXPECT_TRUE(p.search_parameter(close, std::nullopt, 10).has_value());
    auto d = p.parameter_division({{0, 2}, {-1, 1}}, 1e-9);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->first, (std::vector<double>{0, 2}));
    EXPECT_EQ(d->second, (std::vector<double>{-1, 1}));
}

// A table of points around a surface of revolution under a similarity.
const Point3 AROUND[] = {vec3(3.5, 0.2, 0.1), vec3(-1, 2.5, -0.5), vec3(0.5, -2.8, 0.6), vec3(2.2, 2.2, 0.0),
                         vec3(3.1, 0.0, -0.2)};

std::optional<Point3> foot(const Surface& s, const Point3& p) {
    const auto uv = s.search_nearest_parameter(p, std::nullopt, 100);
    if (!uv) return std::nullopt;
    return s.evaluate(uv->first, uv->second);
}

TEST(Surface, RevolutionFastAndGeneralPathsAgree) {
    const Matrix4 m = translation(0.5, -1, 2) * rotation_z(0.7) * scaling(2, 2, 2);
    for (bool orientation : {true, false}) {
        const Surface s = revolution(m, orientation);
        for (const Point3& q : AROUND) {
            const Point3 p = transform_point(m, q);
            unsetenv("BV_BOOL_DISABLE_REVOLUTION_NEAREST_FAST_PATH");
            const auto fast = foot(s, p);
            setenv("BV_BOOL_DISABLE_REVOLUTION_NEAREST_FAST_PATH", "", 1);
            const auto general = foot(s, p);
            unsetenv("BV_BOOL_DISABLE_REVOLUTION_NEAREST_FAST_PATH");
            ASSERT_TRUE(fast && general);
            expect_near(*fast, *general, 1e-9);
        }
    }
    // A non-uniform scale takes the general path whatever the switch says.
    const Surface stretched = revolution(scaling(2, 1, 1));
    const auto& proc = std::get<RevolutionSurface>(stretched.v);
    for (const Point3& p : AROUND) {
        const auto a = revolution_surface_nearest_parameter(proc, p, std::nullopt, 100);
        const auto b = proc.search_nearest_parameter(p, std::nullopt, 100);
        ASSERT_EQ(a.has_value(), b.has_value());
        if (a) {
            EXPECT_EQ(*a, *b);
        }
    }
}

TEST(Surface, FreeFormSearches) {
    std::vector<std::vector<Point3>> pts;
    for (int i = 0; i < 4; ++i) {
        pts.emplace_back();
        for (int j = 0; j < 4; ++j) pts.back().push_back(vec3(i, j, 0.3 * std::sin(i + j)));
    }
    const nurbs::KnotVector k({0, 0, 0, 0, 1, 1, 1, 1});
    const Surface b{nurbs::BsplineSurface<3>::new_unchecked({k, k}, pts)};
    const Point3 on = b.evaluate(0.3, 0.6);
    const auto uv = b.search_parameter(on, std::nullopt, 100);
    ASSERT_TRUE(uv.has_value());
    EXPECT_NEAR(uv->first, 0.3, 1e-6);
    const Point3 off = on + b.normal(0.3, 0.6) * 0.1;
    EXPECT_FALSE(b.search_parameter(off, std::nullopt, 100).has_value());
    const auto f = b.search_nearest_parameter(off, std::nullopt, 100);
    ASSERT_TRUE(f.has_value());
    EXPECT_NEAR(f->second, 0.6, 1e-6);
}

TEST(Surface, SameSurface) {
    const std::vector<std::vector<Point3>> pts{{vec3(0, 0, 0), vec3(0, 1, 0)}, {vec3(1, 0, 0), vec3(1, 1, 1)}};
    const Surface a{nurbs::BsplineSurface<3>::new_unchecked(
        {nurbs::KnotVector({0, 0, 1, 1}), nurbs::KnotVector({0, 0, 1, 1})}, pts)};
    const Surface b{nurbs::BsplineSurface<3>::new_unchecked(
        {nurbs::KnotVector({0, 0, 2, 2}), nurbs::KnotVector({0, 0, 2, 2})}, pts)};
    EXPECT_NE(content_hash::digest(a), content_hash::digest(b));
    EXPECT_TRUE(same_surface(a, b));
    const Surface p = plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0));
    const Surface q = plane(vec3(0, 0, 0), vec3(0, 1, 0), vec3(1, 0, 0));
    EXPECT_FALSE(same_surface(p, q));
    EXPECT_TRUE(same_surface(p, p));
    EXPECT_FALSE(same_surface(p, a));
    const Surface z = plane(vec3(-0.0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0));
    EXPECT_NE(content_hash::digest(p), content_hash::digest(z));
    EXPECT_TRUE(same_surface(p, z));
    EXPECT_FALSE(same_surface(revolution(), revolution().inverse()));
}

TEST(Surface, AnalyticInclusion) {
    // The equator of a sphere of radius 2 as a rational quadratic circle.
    const double w = std::sqrt(0.5);
    const std::vector<Vector4> quarter{vec4(2, 0, 0, 1), vec4(2 * w, 2 * w, 0, w), vec4(0, 2, 0, 1)};
    const Curve arc{
        nurbs::NurbsCurve<4>(nurbs::BsplineCurve<4>::new_unchecked(nurbs::KnotVector({0, 0, 0, 1, 1, 1}), quarter))};
    const Surface sph = sphere(vec3(0, 0, 0), 2.0);
    const auto& s = std::get<SphericalSurface>(sph.v);
    EXPECT_TRUE(analytic_surface_includes_curve(s, arc));
    EXPECT_FALSE(analytic_surface_includes_curve(s, arc.transformed(translation(0, 0, 1e-3))));
    // A chord's midpoint is inside the sphere.
    EXPECT_FALSE(analytic_surface_includes_curve(s, line(vec3(2, 0, 0), vec3(0, 2, 0))));
    const Surface tor = torus(3, 1);
    const auto& t = std::get<ToroidalSurface>(tor.v);
    const std::vector<Vector4> outer{vec4(4, 0, 0, 1), vec4(4 * w, 4 * w, 0, w), vec4(0, 4, 0, 1)};
    EXPECT_TRUE(analytic_surface_includes_curve(t, Curve{nurbs::NurbsCurve<4>(nurbs::BsplineCurve<4>::new_unchecked(
                                                       nurbs::KnotVector({0, 0, 0, 1, 1, 1}), outer))}));
}

TEST(Curve, DivisionTraceAndToleranceFault) {
    setenv("BV_PROFILE_CURVE_DIVISION", "", 1);
    testing::internal::CaptureStderr();
    auto d = line(vec3(0, 0, 0), vec3(4, 4, 4)).parameter_division({0.25, 0.75}, 0.01);
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv("BV_PROFILE_CURVE_DIVISION");
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->params, (std::vector<double>{0.25, 0.75}));
    EXPECT_EQ(d->points[1], vec3(3, 3, 3));
    const std::string head = "trace bool model_curve_division kind=Line points=2 tol=0.01 elapsed_ms=";
    ASSERT_EQ(err.substr(0, head.size()), head);
    EXPECT_EQ(err.back(), '\n');
    // The leader traces first, then the intersection curve.
    setenv("BV_PROFILE_CURVE_DIVISION", "", 1);
    testing::internal::CaptureStderr();
    (void)intersection(plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)),
                       plane(vec3(0, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1)), line(vec3(0, 0, 0), vec3(0, 1, 0)))
        .parameter_division({0, 1}, 0.001);
    const std::string two = testing::internal::GetCapturedStderr();
    unsetenv("BV_PROFILE_CURVE_DIVISION");
    EXPECT_NE(two.find("kind=Line points=2 tol=0.001 "), std::string::npos);
    EXPECT_LT(two.find("kind=Line"), two.find("kind=IntersectionCurve(Line) points=2"));
    // A degree-1 B-spline over its knots is its control polygon; a NURBS
    // curve refuses a tolerance below 1e-6.
    const Curve poly{nurbs::BsplineCurve<3>::new_unchecked(nurbs::KnotVector({0, 0, 1, 2, 2}),
                                                           {vec3(0, 0, 0), vec3(1, 0, 0), vec3(1, 1, 0)})};
    EXPECT_EQ(poly.parameter_division({0.0000005, 2}, 0.01)->params, (std::vector<double>{0, 1, 2}));
    const Curve n{nurbs::NurbsCurve<4>(nurbs::BsplineCurve<4>::new_unchecked(
        nurbs::KnotVector({0, 0, 0, 1, 1, 1}), {vec4(0, 0, 0, 1), vec4(1, 1, 0, 1), vec4(2, 0, 0, 1)}))};
    auto refused = n.parameter_division({0, 1}, 1e-7);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "tolerance must be no less than 1e-6");
}

TEST(Curve, NearestParameterByVariant) {
    EXPECT_EQ(*line(vec3(0, 0, 0), vec3(1, 0, 0)).search_nearest_parameter(vec3(2, 1, 0), std::nullopt, 10), 2.0);
    const Curve b{nurbs::BsplineCurve<3>::new_unchecked(nurbs::KnotVector({0, 0, 0, 1, 1, 1}),
                                                        {vec3(0, 0, 0), vec3(1, 2, 0), vec3(2, 0, 0)})};
    const auto t = b.search_nearest_parameter(b.evaluate(0.3) + vec3(0, 0, 0.5), std::nullopt, 100);
    ASSERT_TRUE(t.has_value());
    EXPECT_NEAR(*t, 0.3, 1e-6);
    const Curve eq = intersection(plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)), sphere(vec3(0, 0, 0), 1.0),
                                  line(vec3(1.1, -0.5, 0.02), vec3(1.1, 0.5, 0.02)));
    const auto s = eq.search_nearest_parameter(vec3(1.5, 0.25, 0.3), std::nullopt, 100);
    ASSERT_TRUE(s.has_value());
    // The refined point on the equator, then the leader's nearest parameter.
    EXPECT_NEAR(*s, 0.5 + 0.25 / std::sqrt(1.5 * 1.5 + 0.25 * 0.25), 1e-6);
}

}  // namespace

}  // namespace geometry_test
