#include "brevane_traits/algo/curve.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace brevane_core;
using namespace brevane_traits;
using traits::curve::Bound;
using traits::curve::ParameterRange;

// Stand-in curves.
struct Line {
    Point3 a, b;
    Point3 evaluate(double t) const { return a + (b - a) * t; }
    Vector3 derivative(double) const { return b - a; }
    Vector3 derivative_2(double) const { return {}; }
    ParameterRange parameter_range() const { return {Bound::included(0), Bound::included(1)}; }
};
struct Circle {
    double r = 1.0;
    bool bounded = true;
    Point3 evaluate(double t) const { return vec3(r * std::cos(t), r * std::sin(t), 0); }
    Vector3 derivative(double t) const { return vec3(-r * std::sin(t), r * std::cos(t), 0); }
    Vector3 derivative_2(double t) const { return vec3(-r * std::cos(t), -r * std::sin(t), 0); }
    ParameterRange parameter_range() const {
        if (!bounded) return {Bound::included(0), Bound::unbounded()};
        return {Bound::included(0), Bound::excluded(2 * std::numbers::pi)};
    }
};
static_assert(traits::curve::ParametricCurve<Line>);

TEST(CurvePresearch, SamplesAndTies) {
    const Line l{vec3(0, 0, 0), vec3(10, 0, 0)};
    EXPECT_EQ(algo::curve::presearch(l, vec3(3.1, 1, 0), {0, 1}, 10), 0.3);
    EXPECT_EQ(algo::curve::presearch(l, vec3(3.1, 1, 0), {0.7, 0.7}, 10), 0.7);
    // Equally near samples at both ends: the earlier wins.
    const Line m{vec3(-1, 0, 0), vec3(1, 0, 0)};
    EXPECT_EQ(algo::curve::presearch(m, vec3(0, 1, 0), {0, 1}, 1), 0.0);
    // A reversed range samples from t0.
    EXPECT_EQ(algo::curve::presearch(l, vec3(9, 0, 0), {1, 0}, 10), 0.9);
}

TEST(CurveSearch, PointInversionWithinTolerancePerCoordinate) {
    const Line l{vec3(0, 0, 0), vec3(1, 0, 0)};
    struct Case {
        double off;
        bool found;
    };
    for (auto c : {Case{0.0, true}, Case{1e-6, true}, Case{2e-6, false}}) {
        auto t = algo::curve::search_parameter(l, vec3(0.5, c.off, 0), 0.2, 10);
        EXPECT_EQ(t.has_value(), c.found) << c.off;
        if (t) {
            EXPECT_NEAR(*t, 0.5, 1e-12);
        }
    }
    // Newton converges to the foot point, which is not on the curve.
    EXPECT_FALSE(algo::curve::search_parameter(l, vec3(0.5, 1, 0), 0.2, 10).has_value());
}

TEST(CurveSearch, FootPoint) {
    const Circle c;
    auto t = algo::curve::search_nearest_parameter(c, vec3(2, 2, 0), 0.5, 20);
    ASSERT_TRUE(t.has_value());
    EXPECT_NEAR(*t, std::numbers::pi / 4, 1e-9);
    // From the centre the derivative C''·(C − P) + C'·C' is exactly zero.
    EXPECT_FALSE(algo::curve::search_nearest_parameter(c, vec3(0, 0, 0), 0.5, 20).has_value());
}

TEST(CurveSearch, HintsResolve) {
    const Circle c;
    const Point3 p = c.evaluate(2.0);
    auto whole = algo::curve::resolve_hint(c, p, algo::curve::CurveSearchHint::none());
    ASSERT_TRUE(whole.has_value());
    EXPECT_NEAR(*whole, 2.0, 0.13);
    EXPECT_EQ(*algo::curve::resolve_hint(c, p, algo::curve::CurveSearchHint::from(1.25)), 1.25);
    const Circle open{1.0, false};
    auto bad = algo::curve::resolve_hint(open, p, algo::curve::CurveSearchHint::none());
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().message(), "Parameter range is unbounded.");
}

TEST(CurveDivision, ToleranceLinesAndClosedCurves) {
    const Line l{vec3(0, 0, 0), vec3(1, 2, 3)};
    auto bad = algo::curve::parameter_division(l, {0, 1}, 9.99e-7);
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().message(), "tolerance must be no less than 1e-6");
    auto line = algo::curve::parameter_division(l, {0, 1}, 1e-6);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->params, (std::vector<double>{0, 1}));

    const Circle c;
    auto reversed = *algo::curve::parameter_division(c, {1, 0}, 1e-3);
    EXPECT_EQ(reversed.params.size(), 2u);

    auto a = *algo::curve::parameter_division(c, {0, 2 * std::numbers::pi}, 1e-3);
    auto b = *algo::curve::parameter_division(c, {0, 2 * std::numbers::pi}, 1e-3);
    EXPECT_GT(a.params.size(), 2u);
    EXPECT_EQ(a.params, b.params);
    EXPECT_EQ(a.points.front(), c.evaluate(0));
    for (std::size_t i = 0; i + 1 < a.params.size(); ++i) {
        EXPECT_LT(a.params[i], a.params[i + 1]);
        // Every chord's sagitta on a unit circle stays within the tolerance.
        const double half = (a.params[i + 1] - a.params[i]) / 2;
        EXPECT_LE(1 - std::cos(half), 1e-3 * 1.0001);
    }
}

TEST(ConcatError, Texts) {
    using E = traits::curve::ConcatError<Point3>;
    E p{E::DisconnectedParameters{1.0, 1.5}};
    EXPECT_EQ(p.message(),
              "The end parameter 1 of the first curve is different from the start parameter 1.5 of the second curve.");
    E q{E::DisconnectedPoints{vec3(0, 0, 0), vec3(1, 0.5, 0)}};
    EXPECT_EQ(q.message(),
              "The end point [0.0, 0.0, 0.0] of the first curve is different from the start point [1.0, 0.5, 0.0] of "
              "the second curve.");
}

}  // namespace
