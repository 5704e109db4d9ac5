#include "plinwark_geom/spline.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

// The file's own helpers and tests, apart from the other test files built with it.
namespace spline_test {

namespace {

using plinwark_geom::Vec2;
using plinwark_geom::spline::basis;
using plinwark_geom::spline::solve;
using plinwark_geom::spline::Spline;
using plinwark_geom::spline_fit::FitOptions;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

std::vector<Vec2> points(std::size_t n) {
    std::vector<Vec2> pts;
    for (std::size_t i = 0; i < n; ++i) pts.push_back({static_cast<double>(i), static_cast<double>((i * 7) % 3)});
    return pts;
}

Spline quarter_circle() {
    Spline s;
    s.degree = 2;
    s.knots = {0, 0, 0, 1, 1, 1};
    s.control = {{1, 0}, {1, 1}, {0, 1}};
    s.weights = {1, std::numbers::sqrt2 / 2, 1};
    return s;
}

TEST(SplineFromControl, DegreeAndKnots) {
    struct Case {
        std::size_t points;
        std::size_t degree;
        std::size_t want_degree;
        std::vector<double> want_knots;
        bool valid;
    };
    const Case cases[] = {
        {4, 3, 3, {0, 0, 0, 0, 1, 1, 1, 1}, true},
        {6, 3, 3, {0, 0, 0, 0, 1.0 / 3.0, 2.0 / 3.0, 1, 1, 1, 1}, true},
        {3, 5, 2, {0, 0, 0, 1, 1, 1}, true},
        {3, 0, 1, {0, 0, 0.5, 1, 1}, true},
        {2, 3, 1, {0, 0, 1, 1}, true},
        {1, 3, 1, {0, 0, 1, 1}, false},
        {0, 3, 1, {0, 0, 1, 1}, false},
        {0, 0, 1, {0, 0, 1, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points, degree " << c.degree);
        const auto pts = points(c.points);
        const Spline s = Spline::from_control(pts, c.degree);
        EXPECT_EQ(s.degree, c.want_degree);
        EXPECT_EQ(s.knots, c.want_knots);
        EXPECT_EQ(s.control, pts);
        EXPECT_TRUE(s.weights.empty());
        EXPECT_TRUE(s.fit.empty());
        EXPECT_FALSE(s.closed);
        EXPECT_EQ(s.fit_opts, FitOptions{});
        EXPECT_EQ(s.is_valid(), c.valid);
    }
}

TEST(SplineValidity, InvalidSplinesFallBackToControlPoints) {
    const Spline good = Spline::from_control({{0, 0}, {1, 2}, {3, 1}, {4, 4}}, 3);
    ASSERT_TRUE(good.is_valid());

    Spline degree_zero = good;
    degree_zero.degree = 0;
    degree_zero.knots = {0, 0.25, 0.5, 0.75, 1};  // n + 0 + 1 knots

    Spline too_few_knots = good;
    too_few_knots.knots = {0, 0, 1, 1};  // as many knots as control points

    Spline decreasing = Spline::from_control({{0, 0}, {1, 1}, {2, 0}}, 2);
    decreasing.knots = {0, 0, 1, 0.5, 1, 1};

    Spline nan_knot = good;
    nan_knot.knots[4] = NaN;

    Spline too_high_degree = good;
    too_high_degree.degree = 4;
    too_high_degree.knots = {0, 0, 0, 0, 0, 1, 1, 1, 1};

    for (const Spline* s : {&degree_zero, &too_few_knots, &decreasing, &nan_knot, &too_high_degree}) {
        EXPECT_FALSE(s->is_valid());
        EXPECT_EQ(s->eval(0.5), s->control.front());
        EXPECT_EQ(s->eval(NaN), s->control.front());
        EXPECT_EQ(s->tessellate(0.01), s->control);
    }

    const Spline empty;
    EXPECT_FALSE(empty.is_valid());
    EXPECT_EQ(empty.eval(0.5), Vec2(0, 0));
    EXPECT_TRUE(empty.tessellate(0.01).empty());

    // Only the four structural rules are checked.
    Spline odd_data = good;
    odd_data.weights = {-1, NaN};
    odd_data.control[1] = {Inf, NaN};
    odd_data.knots = {-5, -5, -5, -5, 7, 7, 7, 7};
    EXPECT_TRUE(odd_data.is_valid());
}

TEST(SplineEval, ClampedEndsAndOutOfDomainParameters) {
    const Spline s = Spline::from_control({{0, 0}, {1, 2}, {3, 1}, {4, 4}, {6, 0}, {7, 3}}, 3);
    EXPECT_EQ(s.eval(0.0), Vec2(0, 0));
    EXPECT_EQ(s.eval(1.0), Vec2(7, 3));
    EXPECT_EQ(s.eval(-3.0), Vec2(0, 0));
    EXPECT_EQ(s.eval(42.0), Vec2(7, 3));
    EXPECT_EQ(s.eval(-Inf), Vec2(0, 0));
    EXPECT_EQ(s.eval(Inf), Vec2(7, 3));

    const Vec2 nan_point = s.eval(NaN);
    EXPECT_TRUE(std::isnan(nan_point.x));
    EXPECT_TRUE(std::isnan(nan_point.y));
}

TEST(SplineEval, KnotRepeatedAtTheDomainEnd) {
    // The last span is empty (as after inserting a knot at the end); the
    // end of the domain still evaluates on the curve, not to the origin.
    Spline s;
    s.degree = 3;
    s.knots = {0, 0, 0, 0, 1, 1, 1, 1, 1};
    s.control = {{1, 1}, {2, 3}, {3, 0}, {4, 1}, {4, 1}};
    ASSERT_TRUE(s.is_valid());
    EXPECT_EQ(s.eval(1.0), (Vec2{4, 1}));
    EXPECT_EQ(s.eval(5.0), (Vec2{4, 1}));
    EXPECT_EQ(s.tessellate(0.01).back(), (Vec2{4, 1}));
}

TEST(SplineEval, DegreeOneIsThePolyline) {
    const Spline s = Spline::from_control({{0, 0}, {2, 0}, {2, 4}}, 1);  // knots 0 0 .5 1 1
    EXPECT_EQ(s.eval(0.25), Vec2(1, 0));
    EXPECT_EQ(s.eval(0.5), Vec2(2, 0));
    EXPECT_EQ(s.eval(0.75), Vec2(2, 2));
}

TEST(SplineEval, BezierMidpoint) {
    // A clamped cubic with four points is the cubic Bezier curve:
    // B(1/2) = (P0 + 3 P1 + 3 P2 + P3) / 8.
    const Spline s = Spline::from_control({{0, 0}, {1, 2}, {3, 2}, {4, 0}}, 3);
    const Vec2 p = s.eval(0.5);
    EXPECT_DOUBLE_EQ(p.x, 2.0);
    EXPECT_DOUBLE_EQ(p.y, 1.5);
}

TEST(SplineEval, WeightsShortOrAllOne) {
    const Spline plain = Spline::from_control({{0, 0}, {1, 3}, {2, -1}, {4, 2}, {5, 0}}, 3);

    Spline ones = plain;
    ones.weights = {1, 1, 1};  // shorter than the control list, all one
    Spline heavy_front = plain;
    heavy_front.weights = {1, 4};  // the missing weights act as 1
    Spline heavy_full = plain;
    heavy_full.weights = {1, 4, 1, 1, 1};

    for (double t : {0.0, 0.1, 0.37, 0.5, 0.81, 1.0}) {
        SCOPED_TRACE(t);
        const Vec2 a = plain.eval(t);
        const Vec2 b = ones.eval(t);
        EXPECT_DOUBLE_EQ(a.x, b.x);
        EXPECT_DOUBLE_EQ(a.y, b.y);
        EXPECT_EQ(heavy_front.eval(t), heavy_full.eval(t));
    }
    // The weight pulls the curve towards its control point.
    const Vec2 pulled = heavy_front.eval(0.2);
    const Vec2 free = plain.eval(0.2);
    EXPECT_LT(std::hypot(pulled.x - 1, pulled.y - 3), std::hypot(free.x - 1, free.y - 3));
}

TEST(SplineEval, RationalQuarterCircle) {
    const Spline s = quarter_circle();
    ASSERT_TRUE(s.is_valid());
    for (int i = 0; i <= 16; ++i) {
        const Vec2 p = s.eval(i / 16.0);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-12) << i;
        EXPECT_GE(p.x, -1e-15);
        EXPECT_GE(p.y, -1e-15);
    }
    EXPECT_EQ(s.eval(0), Vec2(1, 0));
    EXPECT_EQ(s.eval(1), Vec2(0, 1));
    const Vec2 mid = s.eval(0.5);
    EXPECT_NEAR(mid.x, std::numbers::sqrt2 / 2, 1e-15);
    EXPECT_NEAR(mid.y, std::numbers::sqrt2 / 2, 1e-15);
}

TEST(SplineBasis, PartitionOfUnityAndEntries) {
    const std::vector<double> knots = {0, 0, 0, 0, 1.0 / 3.0, 2.0 / 3.0, 1, 1, 1, 1};
    // Span 4 holds [1/3, 2/3); at its start only three functions are non-zero.
    const auto at_knot = basis(4, 3, knots, 1.0 / 3.0);
    ASSERT_EQ(at_knot.size(), 4u);
    EXPECT_DOUBLE_EQ(at_knot[3], 0.0);

    for (std::size_t span : {3u, 4u, 5u}) {
        for (double t : {0.0, 0.2, 0.4, 0.55, 0.9, 1.0}) {
            const auto n = basis(span, 3, knots, t);
            double sum = 0;
            for (double v : n) sum += v;
            if (t >= knots[span] && t < knots[span + 1]) {
                EXPECT_NEAR(sum, 1.0, 1e-14) << span << ' ' << t;
                for (double v : n) EXPECT_GE(v, 0.0);
            }
        }
    }

    // Degree 1 on span [0, 1]: the hat functions 1 - t and t.
    const auto lin = basis(1, 1, std::vector<double>{0, 0, 1, 1}, 0.25);
    ASSERT_EQ(lin.size(), 2u);
    EXPECT_DOUBLE_EQ(lin[0], 0.75);
    EXPECT_DOUBLE_EQ(lin[1], 0.25);

    // Indices outside the list do not read out of bounds.
    EXPECT_EQ(basis(0, 3, std::vector<double>{}, 0.5).size(), 4u);
    EXPECT_EQ(basis(9, 2, std::vector<double>{0, 1}, 0.5).size(), 3u);
}

TEST(SplineTessellate, SegmentCounts) {
    std::vector<Vec2> same(5, Vec2{2, 3});
    const std::vector<Vec2> line100 = {{0, 0}, {100, 0}};
    const std::vector<Vec2> cubic100 = {{0, 0}, {30, 0}, {30, 40}, {60, 40}};  // 30 + 40 + 30
    const std::vector<Vec2> huge = {{0, 0}, {1e9, 0}, {1e9, 1e9}, {0, 1e9}, {0, 2e9}};

    struct Case {
        const char* what;
        std::vector<Vec2> control;
        std::size_t degree;
        double tol;
        std::size_t want;
    };
    const Case cases[] = {
        {"zero-length degree 1", same, 1, 0.01, 9},    {"line, 8 segments minimum", line100, 1, 100.0, 9},
        {"line 100, tol 0.01", line100, 1, 0.01, 201}, {"cubic 100, tol 0.01", cubic100, 3, 0.01, 601},
        {"huge degree 1", huge, 1, 1e-6, 2001},        {"huge degree 2", huge, 2, 1e-6, 4001},
        {"huge degree 3", huge, 3, 1e-6, 4001},        {"huge degree 4", huge, 4, 0.0, 4001},
        {"zero tolerance", line100, 1, 0.0, 2001},     {"negative tolerance", line100, 1, -5.0, 2001},
        {"NaN tolerance", line100, 1, NaN, 2001},      {"infinite polygon", {{0, 0}, {Inf, 0}}, 1, 1.0, 2001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Spline s = Spline::from_control(c.control, c.degree);
        ASSERT_TRUE(s.is_valid());
        const auto pts = s.tessellate(c.tol);
        ASSERT_EQ(pts.size(), c.want);
        if (std::isfinite(c.control.back().x) && std::isfinite(c.control[1].x)) {
            EXPECT_EQ(pts.front(), c.control.front());
            EXPECT_EQ(pts.back(), c.control.back());
        }
    }
}

TEST(SplineTessellate, UniformInParameter) {
    const Spline s = Spline::from_control({{0, 0}, {1, 2}, {3, 1}, {4, 4}}, 3);
    const auto pts = s.tessellate(1.0);
    const std::size_t segs = pts.size() - 1;
    for (std::size_t i = 0; i <= segs; ++i)
        EXPECT_EQ(pts[i], s.eval(static_cast<double>(i) / static_cast<double>(segs))) << i;
}

TEST(SplineTessellate, NaNControlCoordinateGivesOneNaNPoint) {
    Spline s = Spline::from_control({{0, 0}, {1, 2}, {3, 1}, {4, 4}}, 3);
    s.control[2].y = NaN;
    ASSERT_TRUE(s.is_valid());
    const auto pts = s.tessellate(0.01);
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_TRUE(std::isnan(pts[0].x));
    EXPECT_TRUE(std::isnan(pts[0].y));
}

TEST(SplineEquality, MemberWiseByValue) {
    const Spline a = quarter_circle();
    Spline b = a;
    EXPECT_EQ(a, b);

    b.control[2].x = -0.0;  // was 0
    b.knots[0] = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(Spline::from_control({{0, 0}, {1, 1}}, 1), Spline::from_control({{-0.0, 0}, {1, 1}}, 1));

    const auto differs = [&](auto edit) {
        Spline c = a;
        edit(c);
        return !(c == a);
    };
    EXPECT_TRUE(differs([](Spline& c) { c.degree = 3; }));
    EXPECT_TRUE(differs([](Spline& c) { c.knots.back() = 2; }));
    EXPECT_TRUE(differs([](Spline& c) { c.control[1].y = 2; }));
    EXPECT_TRUE(differs([](Spline& c) { c.weights.pop_back(); }));
    EXPECT_TRUE(differs([](Spline& c) { c.fit.push_back({0, 0}); }));
    EXPECT_TRUE(differs([](Spline& c) { c.closed = true; }));
    EXPECT_TRUE(differs([](Spline& c) { c.fit_opts.tolerance = 0.1; }));
    EXPECT_TRUE(differs([](Spline& c) { c.fit_opts.tolerance = NaN; }));

    Spline n = a;
    n.weights[1] = NaN;
    EXPECT_NE(n, n);
}

TEST(SplineSolve, Systems) {
    const auto swapped = solve({{0, 1}, {1, 0}}, {2, 3});
    ASSERT_TRUE(swapped);
    EXPECT_EQ(*swapped, (std::vector<double>{3, 2}));

    const auto three = solve({{2, 1, -1}, {-3, -1, 2}, {-2, 1, 2}}, {8, -11, -3});
    ASSERT_TRUE(three);
    ASSERT_EQ(three->size(), 3u);
    EXPECT_NEAR((*three)[0], 2, 1e-12);
    EXPECT_NEAR((*three)[1], 3, 1e-12);
    EXPECT_NEAR((*three)[2], -1, 1e-12);

    EXPECT_FALSE(solve({{1, 2}, {2, 4}}, {1, 2}));      // rank 1
    EXPECT_FALSE(solve({{1e-15, 0}, {0, 1}}, {1, 1}));  // pivot below 1e-14
    EXPECT_TRUE(solve({{1e-14, 0}, {0, 1}}, {1, 1}));   // pivot at 1e-14
    EXPECT_FALSE(solve({{1, 2}, {3}}, {1, 1}));         // short row
    EXPECT_FALSE(solve({{1, 2}}, {1, 1}));              // missing row

    const auto empty = solve({}, {});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(SplineSolve, PivotTiesAndNaN) {
    // Both rows have pivot magnitude 0.3; the later one is taken. The two
    // choices round differently: the first row as pivot would give
    // x = 0.4166666666666667.
    const auto tie = solve({{0.3, 0.2}, {-0.3, 3}}, {0.2, 1});
    ASSERT_TRUE(tie);
    EXPECT_EQ((*tie)[0], 0.41666666666666596);
    EXPECT_EQ((*tie)[1], 0.37499999999999994);

    // A NaN entry counts as the largest magnitude: it becomes the pivot, is
    // not "below 1e-14", and the solution carries NaN instead of being
    // refused for the tiny entry beside it.
    for (const auto& a : {std::vector<std::vector<double>>{{1e-20, 1}, {NaN, 1}},
                          std::vector<std::vector<double>>{{NaN, 1}, {1e-20, 1}}}) {
        const auto x = solve(a, {1, 1});
        ASSERT_TRUE(x);
        EXPECT_TRUE(std::isnan((*x)[0]));
    }
}

}  // namespace

}  // namespace spline_test
