#include "brevane_geometry/nurbs/bspline_surface.hpp"

#include <gtest/gtest.h>

// The file's own helpers and tests, apart from the other test files built with it.
namespace bspline_surface_test {

namespace {

using namespace brevane_core;
using namespace brevane_geometry::nurbs;
using Kind = brevane_geometry::errors::Error::Kind;

const KnotVector LIN({0, 0, 1, 1});

BsplineSurface<3> bilinear() {
    return *BsplineSurface<3>::try_new({LIN, LIN}, {{vec3(0, 0, 0), vec3(0, 1, 1)}, {vec3(1, 0, 2), vec3(1, 1, 5)}});
}

TEST(BsplineSurface, BilinearAndDegenerateDirections) {
    auto s = bilinear();
    EXPECT_EQ(s.evaluate(0.5, 0.5), vec3(0.5, 0.5, 2));
    EXPECT_EQ(s.derivative_mn(2, 0, 0.3, 0.7), vec3(0, 0, 0));
    EXPECT_EQ(s.derivative_mn(0, 5, 0.3, 0.7), vec3(0, 0, 0));

    auto u_flat = BsplineSurface<3>::new_unchecked({KnotVector({2, 2}), LIN}, {{vec3(0, 0, 0), vec3(2, 4, 6)}});
    EXPECT_EQ(u_flat.derivative_mn(1, 0, 2, 0.5), vec3(0, 0, 0));
    EXPECT_EQ(u_flat.derivative_mn(0, 1, 2, 0.5), vec3(2, 4, 6));
    auto both = BsplineSurface<3>::new_unchecked({KnotVector({2, 2}), KnotVector({1, 1})}, {{vec3(7, 8, 9)}});
    EXPECT_EQ(both.evaluate(0, 0), vec3(7, 8, 9));
    EXPECT_EQ(both.derivative_mn(0, 1, 0, 0), vec3(0, 0, 0));
}

TEST(BsplineSurface, SwapAxesTwiceIsIdentity) {
    auto s = *BsplineSurface<3>::try_new(
        {KnotVector::bezier_knot(2), LIN},
        {{vec3(0, 0, 0), vec3(0, 1, 1)}, {vec3(1, 0, 2), vec3(1, 1, 5)}, {vec3(2, 0, 0), vec3(2, 1, -1)}});
    auto t = s;
    t.swap_axes();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(t.evaluate(0.25, 0.6)[i], s.evaluate(0.6, 0.25)[i], 1e-15);
    t.swap_axes();
    EXPECT_EQ(t, s);
}

TEST(BsplineSurface, ConstructionChecks) {
    const Point3 o{};
    EXPECT_EQ(BsplineSurface<3>::try_new({LIN, LIN}, {}).error().kind, Kind::EmptyControlPoints);
    EXPECT_EQ(BsplineSurface<3>::try_new({KnotVector({0, 1}), LIN}, {{o, o}, {o, o}}).error().kind,
              Kind::TooShortKnotVector);
    EXPECT_EQ(BsplineSurface<3>::try_new({LIN, LIN}, {{o, o}, {o}}).error().kind, Kind::IrregularControlPoints);
    EXPECT_EQ(BsplineSurface<3>::try_new({LIN, KnotVector({0, 0, 1e-7, 1e-7})}, {{o, o}, {o, o}}).error().kind,
              Kind::ZeroRange);
}

TEST(BsplineSurface, Homotopy) {
    auto line = *BsplineCurve<3>::try_new(LIN, {vec3(0, 0, 0), vec3(1, 0, 0)});
    auto cubic = *BsplineCurve<3>::try_new(KnotVector::bezier_knot(3),
                                           {vec3(0, 1, 0), vec3(0.3, 1, 1), vec3(0.6, 1, -1), vec3(1, 1, 0)});
    auto s = *homotopy(line, cubic);
    EXPECT_EQ(s.degree_u(), 3u);
    EXPECT_EQ(s.degree_v(), 1u);
    for (double u : {0.0, 0.3, 1.0}) {
        const Point3 a = s.evaluate(u, 0), b = line.evaluate(u);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-12);
        const Point3 c = s.evaluate(u, 1), d = cubic.evaluate(u);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[i], d[i], 1e-12);
    }
    auto bent =
        *BsplineCurve<3>::try_new(KnotVector({0, 0, 0.5, 1, 1}), {vec3(0, 1, 0), vec3(0.5, 1, 1), vec3(1, 1, 0)});
    auto r = *homotopy(line, bent);
    EXPECT_EQ(r.knot_vecs().first.values(), (std::vector<double>{0, 0, 0.5, 1, 1}));
    EXPECT_EQ(r.control_points().size(), 3u);
}

TEST(NurbsSurface, UnitWeightsAndSearches) {
    auto b = *BsplineSurface<3>::try_new({KnotVector::bezier_knot(2), KnotVector::bezier_knot(2)},
                                         {{vec3(0, 0, 0), vec3(0, 1, 0.5), vec3(0, 2, 0)},
                                          {vec3(1, 0, 0.5), vec3(1, 1, 2), vec3(1, 2, 0.5)},
                                          {vec3(2, 0, 0), vec3(2, 1, 0.5), vec3(2, 2, 0)}});
    std::vector<std::vector<Vector4>> rows;
    for (const auto& row : b.control_points()) {
        rows.emplace_back();
        for (const auto& p : row) rows.back().push_back(extend(p, 1.0));
    }
    NurbsSurface n(*BsplineSurface<4>::try_new(b.knot_vecs(), rows));
    for (auto [u, v] : {std::pair{0.2, 0.7}, {0.5, 0.5}, {1.0, 0.0}}) {
        const Point3 p = n.evaluate(u, v), q = b.evaluate(u, v);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(p[i], q[i], 1e-14);
            EXPECT_NEAR(n.derivative_uv(u, v)[i], b.derivative_uv(u, v)[i], 1e-12);
        }
    }
    const Point3 on = b.evaluate(0.3, 0.6);
    for (double off : {0.0, 1e-6}) {
        const Point3 target = on + vec3(0, 0, off);
        auto a = search_parameter(b, target, std::nullopt, 100);
        auto c = search_parameter(n, target, std::nullopt, 100);
        ASSERT_TRUE(a.has_value()) << off;
        ASSERT_TRUE(c.has_value()) << off;
        EXPECT_NEAR(a->first, 0.3, 1e-6);
        EXPECT_NEAR(c->second, 0.6, 1e-6);
    }
    const Point3 far = on + vec3(0, 0, 2e-6);
    EXPECT_FALSE(search_parameter(b, far, std::nullopt, 100).has_value());
    EXPECT_FALSE(search_parameter(n, far, std::nullopt, 100).has_value());
    auto foot = search_nearest_parameter(n, far, std::nullopt, 100);
    ASSERT_TRUE(foot.has_value());
    EXPECT_NEAR(foot->first, 0.3, 1e-5);
}

TEST(BsplineSurface, IncludesCurvesLyingOnIt) {
    // The plane z = 0 over [0, 2] × [0, 2].
    const auto plane =
        *BsplineSurface<3>::try_new({LIN, LIN}, {{vec3(0, 0, 0), vec3(0, 2, 0)}, {vec3(2, 0, 0), vec3(2, 2, 0)}});
    auto arc = [](double lift) {
        return *BsplineCurve<3>::try_new(KnotVector({0, 0, 0, 0.5, 1, 1, 1}), {vec3(0.2, 0.2, 0), vec3(1.8, 0.4, lift),
                                                                               vec3(1.0, 1.8, 0), vec3(0.3, 1.0, 0)});
    };
    EXPECT_TRUE(include(plane, arc(0)));
    EXPECT_FALSE(include(plane, arc(1e-3)));
    // Beyond the knot range of the surface.
    EXPECT_FALSE(include(plane, *BsplineCurve<3>::try_new(LIN, {vec3(1, 1, 0), vec3(3, 1, 0)})));
    const auto s = std::sqrt(0.5);
    const auto circle = *NurbsCurve<4>::try_new(KnotVector::bezier_knot(2),
                                                {vec4(1.5, 1, 0, 1), vec4(1.5 * s, 1.5 * s, 0, s), vec4(1, 1.5, 0, 1)});
    EXPECT_TRUE(include(plane, circle));
}

}  // namespace

}  // namespace bspline_surface_test
