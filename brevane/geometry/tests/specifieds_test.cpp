#include "brevane_geometry/specifieds.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "brevane_geometry/bspline_conversion.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace specifieds_test {

namespace {

using namespace brevane_core;
using namespace brevane_geometry;
using namespace brevane_geometry::specifieds;
using std::numbers::pi;

void expect_uv(std::optional<Uv> got, double u, double v) {
    ASSERT_TRUE(got.has_value());
    EXPECT_NEAR(got->first, u, 1e-12);
    EXPECT_NEAR(got->second, v, 1e-12);
}

TEST(Torus, SearchesAndDivision) {
    const Torus t{vec3(0, 0, 0), 2, 1};
    expect_uv(t.search_parameter(vec3(3, 0, 0), std::nullopt), 0, 0);
    expect_uv(t.search_parameter(vec3(0, -3, 0), std::nullopt), 3 * pi / 2, 0);
    expect_uv(t.search_parameter(vec3(1, 0, 0), std::nullopt), 0, pi);
    expect_uv(t.search_parameter(vec3(2, 0, 1), std::nullopt), 0, pi / 2);
    EXPECT_FALSE(t.search_parameter(vec3(3.1, 0, 0), std::nullopt).has_value());
    expect_uv(t.search_parameter(vec3(3, 0, 0), Uv{6.3, 0}), 2 * pi, 0);

    EXPECT_FALSE(t.search_nearest_parameter(vec3(0, 0, 5), std::nullopt).has_value());
    EXPECT_FALSE(t.search_nearest_parameter(vec3(2, 0, 0), std::nullopt).has_value());
    EXPECT_FALSE(t.search_nearest_parameter(vec3(0, 0, 0), std::nullopt).has_value());
    expect_uv(t.search_nearest_parameter(vec3(10, 0, 0), std::nullopt), 0, 0);

    auto d = t.parameter_division({{0, 2 * pi}, {0, 2 * pi}}, 0.03);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->first.size(), 24u);
    EXPECT_EQ(d->second.size(), 14u);
    EXPECT_EQ(t.parameter_division({{0, 1}, {0, 1}}, 9.99e-7).error().message(), "tolerance must be no less than 1e-6");
}

TEST(Sphere, Searches) {
    const Sphere s{vec3(0, 0, 0), 1};
    struct Case {
        Point3 p;
        double u, v;
    };
    for (const auto& c : {Case{vec3(0, 0, 0), 0, 0}, Case{vec3(0, 0, 5), 0, 0}, Case{vec3(0, 0, -5), pi, 0},
                          Case{vec3(0, -2, 0), pi / 2, 3 * pi / 2}, Case{vec3(2, 0, 0), pi / 2, 2 * pi}})
        expect_uv(s.search_nearest_parameter(c.p, std::nullopt), c.u, c.v);
    expect_uv(s.search_parameter(vec3(0, 0, 1), Uv{0.3, 1.7}), 0, 1.7);
    expect_uv(s.search_parameter(vec3(0, 0, 1), std::nullopt), 0, 0);
    const Sphere big{vec3(0, 0, 0), 10};
    EXPECT_FALSE(big.search_parameter(vec3(10 + 1e-7, 0, 0), std::nullopt).has_value());
}

TEST(UnitCircle, DivisionAndTrimmedArcs) {
    auto a = *UnitCircle::parameter_division({0, 2 * pi}, 0.01);
    EXPECT_EQ(a.first.size(), 24u);
    EXPECT_EQ(a.first.back(), 2 * pi);
    EXPECT_EQ(UnitCircle::parameter_division({0, 2 * pi}, 1)->first.size(), 4u);
    EXPECT_EQ(UnitCircle::parameter_division({1, 0}, 0.01)->first, (std::vector<double>{1, 0}));

    auto arc = UnitCircle::trimmed_to_nurbs_2d(0, pi / 2);
    const double s = std::sqrt(0.5);
    EXPECT_NEAR(arc.evaluate(0.5)[0], s, 1e-15);
    EXPECT_NEAR(arc.evaluate(0.5)[1], s, 1e-15);
    auto arc3 = UnitCircle::trimmed_to_nurbs_3d(0, pi / 2);
    EXPECT_EQ(arc3.knot_vec().values(), (std::vector<double>{0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1}));
    EXPECT_EQ(arc3.control_points().size(), 6u);
    for (double t : {0.1, 0.5, 0.9}) {
        EXPECT_NEAR(arc3.evaluate(t)[0], arc.evaluate(t)[0], 1e-15);
        EXPECT_NEAR(arc3.evaluate(t)[2], 0.0, 1e-15);
    }
}

TEST(Plane, SearchesDivisionAndInclusion) {
    const Plane p{vec3(1, 1, 1), vec3(3, 1, 1), vec3(1, 2, 1)};
    expect_uv(p.search_parameter(vec3(2, 1.5, 1)), 0.5, 0.5);
    EXPECT_FALSE(p.search_parameter(vec3(2, 1.5, 1.1)).has_value());
    expect_uv(p.search_nearest_parameter(vec3(2, 1.5, 7)), 0.5, 0.5);
    EXPECT_EQ(p.parameter_division({{0, 1}, {0, 1}}).first.size(), 2u);
    const auto b = p.to_bspline();
    EXPECT_EQ(b.evaluate(0.25, 0.75), p.evaluate(0.25, 0.75));

    auto curve = [](double z_inner, double w_inner) {
        return *nurbs::NurbsCurve<4>::try_new(
            nurbs::KnotVector::bezier_knot(2),
            {vec4(1, 1, 1, 1), vec4(2 * w_inner, 2 * w_inner, z_inner * w_inner, w_inner), vec4(3, 1, 1, 1)});
    };
    EXPECT_TRUE(p.include(curve(1 + 1e-6 / 2, 1)));
    EXPECT_FALSE(p.include(curve(1 + 2e-6, 1)));
    EXPECT_TRUE(p.include(nurbs::NurbsCurve<4>(nurbs::BsplineCurve<4>::new_unchecked(
        nurbs::KnotVector::bezier_knot(2), {vec4(1, 1, 1, 1), vec4(0, 0, 5, 0), vec4(3, 1, 1, 1)}))));
}

TEST(Conversion, CircleSphereTorusAndRevolution) {
    const auto circle = bspline_conversion::full_unit_circle_curve();
    const double s = std::sqrt(0.5);
    EXPECT_NEAR(to_point(circle.evaluate(0.125))[0], s, 1e-15);
    EXPECT_NEAR(to_point(circle.evaluate(0.25))[1], 1, 1e-15);
    EXPECT_NEAR(to_point(circle.evaluate(1))[0], 1, 1e-15);

    EXPECT_FALSE(bspline_conversion::try_into_homogeneous_bspline_surface(Sphere{vec3(0, 0, 0), 1e-6}));
    EXPECT_FALSE(bspline_conversion::try_into_homogeneous_bspline_surface(
        Sphere{vec3(0, 0, 0), std::numeric_limits<double>::infinity()}));
    EXPECT_TRUE(bspline_conversion::try_into_homogeneous_bspline_surface(Sphere{vec3(0, 0, 0), 1.5e-6}));
    EXPECT_TRUE(bspline_conversion::try_into_homogeneous_bspline_surface(Torus{vec3(0, 0, 0), 1, 1}));
    EXPECT_FALSE(bspline_conversion::try_into_homogeneous_bspline_surface(Torus{vec3(0, 0, 0), 1, 1.00001}));

    // Every converted surface lies on its source within rounding.
    const Sphere sp{vec3(1, -2, 0.5), 3};
    const Torus to{vec3(0.5, 0, -1), 2, 0.75};
    const nurbs::NurbsSurface ns(*bspline_conversion::try_into_homogeneous_bspline_surface(sp));
    const nurbs::NurbsSurface nt(*bspline_conversion::try_into_homogeneous_bspline_surface(to));
    // A profile segment from the axis outwards, revolved about z.
    const nurbs::BsplineCurve<4> profile =
        nurbs::BsplineCurve<4>::new_unchecked(nurbs::KnotVector::bezier_knot(1), {vec4(0, 0, 1, 1), vec4(2, 0, 3, 1)});
    const nurbs::NurbsSurface nr(*bspline_conversion::revolve_profile({vec3(0, 0, 0), vec3(0, 0, 2)}, profile));
    for (double u = 0; u <= 1.0; u += 0.1)
        for (double v = 0; v <= 1.0; v += 0.1) {
            EXPECT_NEAR(norm(ns.evaluate(u, v) - sp.center), 3.0, 1e-13);
            const Point3 q = nt.evaluate(u, v) - to.center;
            const double ring = std::hypot(q[0], q[1]) - to.large_radius;
            EXPECT_NEAR(ring * ring + q[2] * q[2], 0.75 * 0.75, 1e-13);
            const Point3 r = nr.evaluate(u, v);
            EXPECT_NEAR(std::hypot(r[0], r[1]), r[2] - 1, 1e-13);
        }
    // The pole row of the revolution repeats the axis point.
    auto rev = *bspline_conversion::revolve_profile({vec3(0, 0, 0), vec3(0, 0, 2)}, profile);
    for (const auto& h : rev.control_points()[0]) EXPECT_NEAR(to_point(h)[2], 1.0, 1e-15);
    EXPECT_FALSE(bspline_conversion::revolve_profile(
        {vec3(0, 0, 0), vec3(0, 0, 1)}, nurbs::BsplineCurve<4>::new_unchecked(nurbs::KnotVector::bezier_knot(1),
                                                                              {vec4(0, 0, 1, 1), vec4(1, 0, 0, 0)})));
    // A stand-in surface of revolution whose profile has, or has not, an
    // exact rational form.
    struct Revolution {
        std::optional<nurbs::BsplineCurve<4>> profile;
        Point3 origin() const { return vec3(0, 0, 0); }
        Vector3 axis() const { return vec3(0, 0, 2); }
        std::optional<nurbs::BsplineCurve<4>> homogeneous_profile() const { return profile; }
    };
    EXPECT_TRUE(bspline_conversion::try_into_homogeneous_bspline_surface(Revolution{profile}));
    EXPECT_FALSE(bspline_conversion::try_into_homogeneous_bspline_surface(Revolution{std::nullopt}));
    // Orientation: the converted sphere's normal points outwards like the source's.
    const Vector3 n = ns.normal(0.3, 0.4);
    EXPECT_GT(dot(n, ns.evaluate(0.3, 0.4) - sp.center), 0);
}

}  // namespace

}  // namespace specifieds_test
