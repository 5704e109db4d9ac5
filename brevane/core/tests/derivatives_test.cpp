#include "brevane_core/derivatives.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "brevane_core/rational.hpp"

namespace {

using namespace brevane_core;
using namespace brevane_core::derivatives;

TEST(CurveDerivatives, CollectsAtMostThirtyTwo) {
    std::vector<Vector3> v(32, vec3(1, 2, 3));
    auto r = CurveDerivatives<Vector3>::collect(v);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->max_order, 31u);
    v.push_back(vec3(0, 0, 0));
    auto bad = CurveDerivatives<Vector3>::collect(v);
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().message(), "too long iterator");
}

TEST(CurveDerivatives, FirstAndElementWise) {
    auto a = *CurveDerivatives<Vector2>::collect(std::vector<Vector2>(4, vec2(3, 3)));
    auto b = *CurveDerivatives<Vector2>::collect(std::vector<Vector2>(6, vec2(1, 2)));
    auto d = a.element_wise_derivatives(b, [](const Vector2& x, const Vector2& y) { return x - y; });
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->max_order, 3u);
    EXPECT_EQ((*d)[3], vec2(2, 1));
    EXPECT_TRUE(a.first<4>().has_value());
    auto r = a.first<5>();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "length of the returned array is longer than given CurveDerivatives");
    EXPECT_FALSE(a.get(4).has_value());
}

TEST(Partitions, MultiplicityAndNext) {
    struct M {
        std::vector<std::size_t> parts;
        unsigned long long value;
    };
    for (const auto& m : {M{{2, 1, 1}, 6}, M{{1, 1}, 1}, M{{3}, 1}, M{{}, 1}, M{{2, 2, 1}, 15}})
        EXPECT_EQ(static_cast<unsigned long long>(multiplicity(m.parts)), m.value);

    std::vector<std::size_t> p{1};
    EXPECT_FALSE(*next(p));
    p = {3, 1, 1};
    EXPECT_TRUE(*next(p));
    EXPECT_EQ(p, (std::vector<std::size_t>{2, 2, 1}));
    EXPECT_FALSE(*next(p));
    EXPECT_EQ(p, (std::vector<std::size_t>{2, 2, 1}));
    p = {4, 1, 1};
    std::vector<std::vector<std::size_t>> seen{p};
    while (*next(p)) seen.push_back(p);
    EXPECT_EQ(seen, (std::vector<std::vector<std::size_t>>{{4, 1, 1}, {3, 2, 1}, {2, 2, 2}}));
    std::vector<std::size_t> empty;
    EXPECT_FALSE(next(empty).has_value());
}

// A surface record of S(u, v) = (u², uv, v³) at (u, v).
SurfaceDerivatives<Vector3> poly_surface(double u, double v, std::size_t order) {
    SurfaceDerivatives<Vector3> s;
    s.max_order = order;
    s.at(0, 0) = vec3(u * u, u * v, v * v * v);
    s.at(1, 0) = vec3(2 * u, v, 0);
    s.at(0, 1) = vec3(0, u, 3 * v * v);
    s.at(2, 0) = vec3(2, 0, 0);
    s.at(1, 1) = vec3(0, 1, 0);
    s.at(0, 2) = vec3(0, 0, 6 * v);
    s.at(0, 3) = vec3(0, 0, 6);
    return s;
}

TEST(CompositeDerivative, ChainRuleOnPolynomial) {
    // Curve (u, v) = (t, t²) at t = 1: S(t) = (t², t³, t⁶).
    const double t = 1.0;
    auto s = poly_surface(t, t * t, 3);
    auto c = *CurveDerivatives<Vector2>::collect(
        std::vector<Vector2>{vec2(t, t * t), vec2(1, 2 * t), vec2(0, 2), vec2(0, 0)});
    EXPECT_EQ(*composite_derivative(s, c, 0), vec3(0, 0, 0));
    const Vector3 d1 = *composite_derivative(s, c, 1);
    const Vector3 d2 = *composite_derivative(s, c, 2);
    const Vector3 d3 = *composite_derivative(s, c, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(d1[i], (vec3(2, 3, 6))[i], 1e-12);
        EXPECT_NEAR(d2[i], (vec3(2, 6, 30))[i], 1e-12);
        EXPECT_NEAR(d3[i], (vec3(0, 6, 120))[i], 1e-12);
    }
    auto bad = composite_derivative(s, c, 4);
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().message(),
              "calculating derivative with order=4, but the orders of given derivatives are less than 4.");
    EXPECT_EQ(s.row(4).error().message(), "the index must be no more than 3.");
}

TEST(Rational, NonRationalInputPassesThrough) {
    std::vector<Vector4> h{vec4(1, 2, 3, 1), vec4(4, 5, 6, 0), vec4(7, 8, 9, 0), vec4(1, 1, 1, 0), vec4(2, 2, 2, 0)};
    for (std::size_t l = 1; l <= h.size(); ++l)
        EXPECT_EQ(rational::rational_derivative<4>(std::span<const Vector4>(h.data(), l)), truncate(h[l - 1]));
    EXPECT_EQ(rational::rational_derivative<4>(std::span<const Vector4>()), vec3(0, 0, 0));
    std::vector<Vector3> out(h.size());
    EXPECT_TRUE(rational::rational_derivatives<4>(h, out).has_value());
    std::vector<Vector3> shorter(h.size() - 1);
    EXPECT_EQ(rational::rational_derivatives<4>(h, shorter).error().message(), "evals must be no shorter than ders.");
}

TEST(Rational, ClosedFormsAgreeWithRecurrence) {
    std::vector<Vector4> h{vec4(1, 2, 3, 2), vec4(0.5, -1, 2, 0.3), vec4(1, 0.25, -2, -0.7)};
    std::vector<Vector3> out(3);
    ASSERT_TRUE(rational::rational_derivatives<4>(h, out).has_value());
    for (std::size_t l = 2; l <= 3; ++l) {
        auto c = rational::rational_derivative<4>(std::span<const Vector4>(h.data(), l));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[i], out[l - 1][i], 1e-12);
    }
}

TEST(Rational, QuarterCircleTangentIsPerpendicular) {
    // Rational quadratic quarter circle: poles (1,0,w=1), (1,1,w=s), (0,1,w=1).
    const double s = std::sqrt(0.5);
    const Vector3 p0 = vec3(1, 0, 1), p1 = vec3(s, s, s), p2 = vec3(0, 1, 1);
    for (double t : {0.0, 0.3, 0.5, 0.9}) {
        const Vector3 a = p0 * ((1 - t) * (1 - t)) + p1 * (2 * t * (1 - t)) + p2 * (t * t);
        const Vector3 da = (p1 - p0) * (2 * (1 - t)) + (p2 - p1) * (2 * t);
        std::vector<Vector3> h{a, da};
        const Vector2 pt = rational::rational_derivative<3>(std::span<const Vector3>(h.data(), 1));
        const Vector2 tan = rational::rational_derivative<3>(std::span<const Vector3>(h));
        EXPECT_NEAR(norm(pt), 1.0, 1e-12);
        EXPECT_NEAR(dot(pt, tan), 0.0, 1e-12);
    }
}

TEST(Rational, SurfaceClosedFormsAndTables) {
    // Arbitrary homogeneous table: closed form (1, 1) against the recurrence
    // written out by hand.
    std::vector<std::vector<Vector4>> t{{vec4(1, 2, 3, 2), vec4(0.5, 1, -1, 0.25)},
                                        {vec4(-1, 0.5, 2, 0.5), vec4(0.3, 0.2, 0.1, -0.4)}};
    const double w = 2, w10 = 0.5, w01 = 0.25, w11 = -0.4;
    const Vector3 s00 = truncate(t[0][0]) / w;
    const Vector3 s10 = (truncate(t[1][0]) - s00 * w10) / w;
    const Vector3 s01 = (truncate(t[0][1]) - s00 * w01) / w;
    const Vector3 s11 = (truncate(t[1][1]) - s10 * w01 - s01 * w10 - s00 * w11) / w;
    const Vector3 got = *rational::multi_rational_derivative<4>(t);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], s11[i], 1e-12);

    // Non-rational tables of every size return the truncated entry, in the
    // fixed table and in the allocated one alike.
    for (auto [m, n] : {std::pair{6, 2}, {7, 2}, {2, 7}, {8, 8}}) {
        std::vector<std::vector<Vector4>> rows(m + 1, std::vector<Vector4>(n + 1));
        for (int i = 0; i <= m; ++i)
            for (int j = 0; j <= n; ++j) rows[i][j] = vec4(i + 1, j + 1, i * j, (i == 0 && j == 0) ? 1.0 : 0.0);
        EXPECT_EQ(*rational::multi_rational_derivative<4>(rows), vec3(m + 1, n + 1, m * n)) << m << "," << n;
    }
    std::vector<std::vector<Vector4>> ragged{{vec4(0, 0, 0, 1), vec4(0, 0, 0, 0)}, {vec4(0, 0, 0, 0)}};
    EXPECT_FALSE(rational::multi_rational_derivative<4>(ragged).has_value());
}

}  // namespace
