#include "plinwark_geom/fillet.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

// The file's own helpers and tests, apart from the other test files built with it.
namespace fillet_test {

namespace {

using namespace plinwark_geom::fillet;

constexpr double PI = std::numbers::pi;
constexpr double TAU = 2.0 * PI;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

::testing::AssertionResult vec_near(Vec2 got, Vec2 want, double tol) {
    if (std::fabs(got.x - want.x) <= tol && std::fabs(got.y - want.y) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ") is not within " << tol << " of ("
                                         << want.x << ", " << want.y << ")";
}

TanCurve line(Vec2 a, Vec2 b) { return {Line{a, b}}; }
TanCurve circle(Vec2 c, double r) { return {Circle{c, r}}; }

// The parabola y = x^2 for x in [-1, 1] as a quadratic Bezier spline.
Spline parabola() { return Spline::from_control({{-1, 1}, {0, -1}, {1, 1}}, 2); }

// A quarter of the unit circle from (1, 0) to (0, 1), exact as a rational
// quadratic.
Spline quarter_circle() {
    Spline s;
    s.degree = 2;
    s.knots = {0, 0, 0, 1, 1, 1};
    s.control = {{1, 0}, {1, 1}, {0, 1}};
    s.weights = {1, std::sqrt(0.5), 1};
    return s;
}

// --- Curve points, offsets and ranges -------------------------------------

TEST(TanCurve, Offset) {
    struct Case {
        std::string name;
        TanCurve c;
        double t, d;
        std::optional<Vec2> want;
    };
    const Case cases[] = {
        {"circle, positive inside", circle({0, 0}, 1), 0.0, 0.25, Vec2{0.75, 0}},
        {"circle, negative outside", circle({1, 1}, 2), PI / 2, -1.0, Vec2{1, 4}},
        {"line, positive to the left", line({0, 0}, {1, 0}), 0.5, 1.0, Vec2{0.5, 1}},
        {"line parameter beyond its end", line({0, 0}, {0, 2}), 2.0, 1.0, Vec2{-1, 4}},
        {"zero distance is the curve point", line({0, 0}, {2, 2}), 0.25, 0.0, Vec2{0.5, 0.5}},
        {"zero distance on a degenerate circle", circle({3, 4}, 0), 1.0, 0.0, Vec2{3, 4}},
        {"degenerate circle has no normal", circle({3, 4}, 0), 1.0, 0.5, std::nullopt},
        {"line of no length has no normal", line({1, 1}, {1, 1}), 0.0, 0.5, std::nullopt},
        {"non-finite point", line({0, 0}, {1, 0}), inf, 0.0, std::nullopt},
        {"ellipse at the end of its major axis", TanCurve{Ellipse{{0, 0}, {2, 0}, 0.5, 0, TAU}}, 0.0, 0.25,
         Vec2{1.75, 0}},
        {"ellipse at the end of its minor axis", TanCurve{Ellipse{{0, 0}, {2, 0}, 0.5, 0, TAU}}, PI / 2, -0.5,
         Vec2{0, 1.5}},
        {"straight spline like its line", TanCurve{Spline::from_control({{0, 0}, {1, 0}}, 1)}, 0.5, 1.0, Vec2{0.5, 1}},
        {"parabola at its vertex", TanCurve{parabola()}, 0.5, 0.5, Vec2{0, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = c.c.offset(c.t, c.d);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_TRUE(vec_near(*got, *c.want, 1e-12));
        }
    }
}

TEST(TanCurve, RationalSplineOffsetFollowsItsNormal) {
    // Offsetting a quarter of the unit circle inwards by its radius lands on
    // the centre everywhere, which needs the exact rational derivative.
    const TanCurve q{quarter_circle()};
    for (const double t : {0.0, 0.1, 0.5, 0.77, 1.0}) {
        SCOPED_TRACE(t);
        const auto p = q.offset(t, 1.0);
        ASSERT_TRUE(p.has_value());
        EXPECT_TRUE(vec_near(*p, {0, 0}, 1e-12));
        EXPECT_NEAR(q.point(t).len(), 1.0, 1e-12);
    }
    // A parameter outside the domain uses the end of the curve.
    EXPECT_TRUE(vec_near(*q.offset(2.0, -1.0), {0, 2}, 1e-12));
}

TEST(TanCurve, Range) {
    const Bounds2 box{{-1, -1}, {2, 3}};
    Spline shifted = parabola();
    shifted.knots = {2, 2, 2, 5, 5, 5};
    Spline bad_knots = parabola();
    bad_knots.knots = {0, 0, 1, 0, 1, 1};
    Spline flat_domain = parabola();
    flat_domain.knots = {0, 0, 0, 0, 0, 0};
    Spline too_few = parabola();
    too_few.degree = 3;

    struct Case {
        std::string name;
        TanCurve c;
        std::optional<ParamRange> want;
    };
    const Case cases[] = {
        {"circle", circle({5, 5}, 2), ParamRange{0, TAU, false}},
        {"circle of no radius", circle({5, 5}, 0), std::nullopt},
        {"circle of negative radius", circle({5, 5}, -1), std::nullopt},
        {"circle of NaN radius", circle({5, 5}, nan), std::nullopt},
        {"ellipse", TanCurve{Ellipse{{0, 0}, {2, 0}, 0.5, 1, 2}}, ParamRange{0, TAU, false}},
        {"flat ellipse", TanCurve{Ellipse{{0, 0}, {2, 0}, 0.0, 0, TAU}}, std::nullopt},
        {"ellipse without axis", TanCurve{Ellipse{{0, 0}, {0, 0}, 0.5, 0, TAU}}, std::nullopt},
        {"spline domain", TanCurve{shifted}, ParamRange{2, 5, true}},
        {"decreasing knots", TanCurve{bad_knots}, std::nullopt},
        {"empty domain", TanCurve{flat_domain}, std::nullopt},
        {"degree not below the control count", TanCurve{too_few}, std::nullopt},
        {"horizontal line over the box", line({0, 0}, {1, 0}), ParamRange{-1, 2, false}},
        {"diagonal line over the box", line({0, 0}, {1, 1}), ParamRange{-1, 2.5, false}},
        {"reversed line", line({1, 0}, {0, 0}), ParamRange{-1, 2, false}},
        {"line of no length", line({1, 0}, {1, 0}), std::nullopt},
        {"perpendicular box of no width", line({0, 0}, {1, 0}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bounds2 b = c.name == "perpendicular box of no width" ? Bounds2{{1, -1}, {1, 3}} : box;
        const auto got = c.c.range(b);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (!got) continue;
        EXPECT_NEAR(got->lo, c.want->lo, 1e-12);
        EXPECT_NEAR(got->hi, c.want->hi, 1e-12);
        EXPECT_EQ(got->clamp, c.want->clamp);
    }
}

// --- Sampling --------------------------------------------------------------

TEST(Sample, StepCounts) {
    std::vector<Vec2> many;
    for (int i = 0; i < 300; ++i) many.push_back({static_cast<double>(i), 0.0});
    std::vector<Vec2> twenty;
    for (int i = 0; i < 20; ++i) twenty.push_back({static_cast<double>(i), std::sin(i)});

    struct Case {
        std::string name;
        TanCurve c;
        double lo, hi;
        std::size_t samples;
    };
    const Case cases[] = {
        {"line", line({0, 0}, {1, 0}), -3, 4, 2},
        {"circle", circle({0, 0}, 1), 0, TAU, 721},
        {"ellipse", TanCurve{Ellipse{{0, 0}, {2, 0}, 0.5, 0, TAU}}, 0, TAU, 721},
        {"spline with few control points", TanCurve{parabola()}, 0, 1, 257},
        {"spline of 20 control points", TanCurve{Spline::from_control(twenty, 3)}, 0, 1, 321},
        {"spline of many control points", TanCurve{Spline::from_control(many, 3)}, 0, 1, 2049},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto runs = sample(c.c, c.lo, c.hi, 0.1);
        ASSERT_EQ(runs.size(), 1u);
        ASSERT_EQ(runs[0].size(), c.samples);
        EXPECT_EQ(runs[0].front().t, c.lo);
        EXPECT_NEAR(runs[0].back().t, c.hi, 1e-12);
        for (std::size_t i = 1; i < runs[0].size(); ++i) ASSERT_LT(runs[0][i - 1].t, runs[0][i].t);
        for (const Sample& s : runs[0]) ASSERT_TRUE(vec_near(s.p, *c.c.offset(s.t, 0.1), 0.0));
    }
}

TEST(Sample, MissingOffsetsSplitRuns) {
    // The middle piece of this polyline-like spline has no length, so it has
    // no normal: the offset curve falls apart into two runs. Without an
    // offset no normal is needed and the curve stays whole.
    const TanCurve c{Spline::from_control({{0, 0}, {1, 0}, {1, 0}, {2, 0}}, 1)};
    const auto runs = sample(c, 0, 1, 0.5);
    ASSERT_EQ(runs.size(), 2u);
    for (const SampleRun& run : runs) {
        EXPECT_GE(run.size(), 2u);
        for (const Sample& s : run) EXPECT_TRUE(s.t < 1.0 / 3.0 || s.t >= 2.0 / 3.0) << s.t;
    }
    EXPECT_EQ(runs[0].front().t, 0.0);
    EXPECT_EQ(runs[1].back().t, 1.0);
    EXPECT_EQ(sample(c, 0, 1, 0.0).size(), 1u);

    // No offset point at all gives no runs.
    EXPECT_TRUE(sample(circle({0, 0}, 0), 0, TAU, 1.0).empty());
}

// --- Tangent circles -------------------------------------------------------

struct Expected {
    Vec2 center, p1, p2;
};

void expect_solutions(const std::vector<TanCircle>& got, const std::vector<Expected>& want, double tol) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(vec_near(got[i].center, want[i].center, tol));
        EXPECT_TRUE(vec_near(got[i].p1, want[i].p1, tol));
        EXPECT_TRUE(vec_near(got[i].p2, want[i].p2, tol));
    }
}

TEST(TangentCircles, TwoAxes) {
    const TanCurve x_axis = line({-1, 0}, {1, 0});
    const TanCurve y_axis = line({0, -1}, {0, 1});
    const std::vector<Vec2> hints{{0.5, 0}, {0, 0.5}};

    // One solution per side choice, in the order of the side choices: left
    // of the x axis is up, left of the y axis is -x.
    const auto four = tangent_circles(x_axis, y_axis, hints, 1.0);
    expect_solutions(four,
                     {{{-1, 1}, {-1, 0}, {0, 1}},
                      {{1, 1}, {1, 0}, {0, 1}},
                      {{-1, -1}, {-1, 0}, {0, -1}},
                      {{1, -1}, {1, 0}, {0, -1}}},
                     1e-9);
    for (const TanCircle& s : four) {
        EXPECT_TRUE(vec_near(x_axis.point(s.t1), s.p1, 1e-12));
        EXPECT_TRUE(vec_near(y_axis.point(s.t2), s.p2, 1e-12));
    }

    // Radius 0: the crossing itself.
    const auto crossing = tangent_circles(x_axis, y_axis, hints, 0.0);
    expect_solutions(crossing, {{{0, 0}, {0, 0}, {0, 0}}}, 1e-12);
    EXPECT_NEAR(crossing[0].t1, 0.5, 1e-12);
    EXPECT_NEAR(crossing[0].t2, 0.5, 1e-12);

    for (const double bad : {-1.0, nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(tangent_circles(x_axis, y_axis, hints, bad).empty());
    }
}

TEST(TangentCircles, StraightSplineActsLikeItsLine) {
    // The spline's parameters are held within its domain, yet the touch
    // points lie inside it, so the answer matches the line's.
    const TanCurve x_spline{Spline::from_control({{-2, 0}, {2, 0}}, 1)};
    const auto got = tangent_circles(x_spline, line({0, -1}, {0, 1}), {}, 1.0);
    expect_solutions(got,
                     {{{-1, 1}, {-1, 0}, {0, 1}},
                      {{1, 1}, {1, 0}, {0, 1}},
                      {{-1, -1}, {-1, 0}, {0, -1}},
                      {{1, -1}, {1, 0}, {0, -1}}},
                     1e-9);
    EXPECT_NEAR(got[0].t1, 0.25, 1e-9);
}

TEST(TangentCircles, TwoCircles) {
    const TanCurve a = circle({0, 0}, 1);
    const TanCurve b = circle({2.5, 0}, 1);
    const std::vector<Vec2> hints{{1, 0}, {1.5, 0}};
    const auto got = tangent_circles(a, b, hints, 0.5);

    // Only the circles touching both from outside exist, one on each side of
    // the line of centres; the side met first along the first circle leads.
    const double y = std::sqrt(1.5 * 1.5 - 1.25 * 1.25);
    expect_solutions(got,
                     {{{1.25, y}, Vec2{1.25, y} / 1.5, Vec2{2.5, 0} + (Vec2{-1.25, y} / 1.5)},
                      {{1.25, -y}, Vec2{1.25, -y} / 1.5, Vec2{2.5, 0} + (Vec2{-1.25, -y} / 1.5)}},
                     1e-9);
    for (const TanCircle& s : got) {
        EXPECT_TRUE(vec_near(a.point(s.t1), s.p1, 1e-12));
        EXPECT_TRUE(vec_near(b.point(s.t2), s.p2, 1e-12));
    }
}

TEST(TangentCircles, LineAndCircle) {
    // Circles of radius 1 above the x axis touching the circle about (0, 2)
    // of radius 1 from outside; inside it there is no room.
    const auto got = tangent_circles(line({-3, 0}, {3, 0}), circle({0, 2}, 1), {}, 1.0);
    const double x = std::sqrt(3.0);
    std::vector<Expected> want{{{-x, 1}, {-x, 0}, Vec2{0, 2} + Vec2{-x, -1} / 2.0},
                               {{x, 1}, {x, 0}, Vec2{0, 2} + Vec2{x, -1} / 2.0}};
    std::vector<TanCircle> sorted = got;
    std::sort(sorted.begin(), sorted.end(),
              [](const TanCircle& p, const TanCircle& q) { return p.center.x < q.center.x; });
    expect_solutions(sorted, want, 1e-9);
}

TEST(TangentCircles, EllipseAndLine) {
    // The ellipse (x/2)^2 + y^2 = 1 and the line y = 1.2 above it: the
    // circles of radius 0.5 between them touch the ellipse from outside and
    // the line from below.
    const Ellipse e{{0, 0}, {2, 0}, 0.5, 0, TAU};
    const auto got = tangent_circles(TanCurve{e}, line({-4, 1.2}, {4, 1.2}), {}, 0.5);
    ASSERT_EQ(got.size(), 2u);
    for (const TanCircle& s : got) {
        EXPECT_NEAR(s.center.y, 0.7, 1e-9);
        EXPECT_TRUE(vec_near(s.p2, {s.center.x, 1.2}, 1e-9));
        EXPECT_NEAR((s.center - s.p1).len(), 0.5, 1e-9);
        // p1 on the ellipse, and the radius along the ellipse's normal.
        EXPECT_NEAR(s.p1.x * s.p1.x / 4.0 + s.p1.y * s.p1.y, 1.0, 1e-9);
        const Vec2 normal{s.p1.x / 4.0, s.p1.y};
        EXPECT_NEAR((s.center - s.p1).cross(normal), 0.0, 1e-9);
    }
    EXPECT_NEAR(got[0].center.x, -got[1].center.x, 1e-9);
}

TEST(TangentCircles, CrossingsOfASplineAndALine) {
    const auto got = tangent_circles(TanCurve{parabola()}, line({-2, 0.25}, {2, 0.25}), {}, 0.0);
    expect_solutions(got, {{{-0.5, 0.25}, {-0.5, 0.25}, {-0.5, 0.25}}, {{0.5, 0.25}, {0.5, 0.25}, {0.5, 0.25}}}, 1e-9);
    EXPECT_NEAR(got[0].t1, 0.25, 1e-9);
    EXPECT_NEAR(got[0].t2, 0.375, 1e-9);
    EXPECT_NEAR(got[1].t1, 0.75, 1e-9);
}

TEST(TangentCircles, NoTwoSolutionsCoincide) {
    // Crossings that fall on sample points are found by several pieces; each
    // solution is listed once.
    const TanCurve x_axis = line({0, 0}, {4, 0});
    const TanCurve c = circle({2, 0}, 1);
    for (const double r : {0.0, 0.25}) {
        SCOPED_TRACE(r);
        const auto got = tangent_circles(x_axis, c, {}, r);
        EXPECT_FALSE(got.empty());
        // The duplicate tolerance here is 1000 * 4 * 1e-9 (the region is 4 wide).
        const double dup = 4e-6;
        for (std::size_t i = 0; i < got.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE((got[i].center - got[j].center).len() <= dup && (got[i].p1 - got[j].p1).len() <= dup &&
                             (got[i].p2 - got[j].p2).len() <= dup)
                    << i << " repeats " << j;
    }
    EXPECT_EQ(tangent_circles(x_axis, c, {}, 0.0).size(), 2u);
}

TEST(TangentCircles, AtMostSixtyFourSolutions) {
    // A zigzag across the x axis crosses it 399 times.
    std::vector<Vec2> zigzag;
    for (int i = 0; i < 400; ++i) zigzag.push_back({static_cast<double>(i), i % 2 == 0 ? 1.0 : -1.0});
    const TanCurve z{Spline::from_control(zigzag, 1)};
    const TanCurve axis = line({0, 0}, {399, 0});

    const auto crossings = tangent_circles(z, axis, {}, 0.0);
    ASSERT_EQ(crossings.size(), MAX_TAN_CIRCLES);
    for (std::size_t i = 0; i < crossings.size(); ++i) {
        // Found in order along the zigzag.
        EXPECT_TRUE(vec_near(crossings[i].center, {static_cast<double>(i) + 0.5, 0}, 1e-9)) << i;
    }

    EXPECT_EQ(tangent_circles(z, axis, {}, 0.1).size(), MAX_TAN_CIRCLES);
}

TEST(TangentCircles, DegenerateInputGivesNothing) {
    const TanCurve axis = line({-1, 0}, {1, 0});
    Spline invalid = parabola();
    invalid.degree = 0;
    struct Case {
        std::string name;
        TanCurve c1, c2;
        std::vector<Vec2> hints;
    };
    const Case cases[] = {
        {"invalid spline", TanCurve{invalid}, axis, {}},
        {"circle of no radius", circle({0, 0}, 0), axis, {}},
        {"flat ellipse", TanCurve{Ellipse{{0, 0}, {1, 0}, 0, 0, TAU}}, axis, {}},
        {"line of no length", line({0, 0}, {0, 0}), axis, {}},
        {"line to infinity", line({0, 0}, {inf, 1}), axis, {}},
        {"region of infinite width", line({-1e308, 0}, {1e308, 1}), line({0, -1}, {0, 1}), {}},
        {"hints of infinite width", axis, line({0, -1}, {0, 1}), {{-1e308, 0}, {1e308, 0}}},
        {"parallel lines", axis, line({-1, 2}, {1, 2}), {}},
        {"nothing finite", line({nan, 0}, {nan, 1}), circle({nan, 0}, 1), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(tangent_circles(c.c1, c.c2, c.hints, 1.0).empty());
    }
}

}  // namespace

}  // namespace fillet_test
