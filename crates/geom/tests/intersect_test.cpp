#include "plinwark_geom/intersect.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

// The file's own helpers and tests, apart from the other test files built with it.
namespace intersect_test {

namespace {

using namespace plinwark_geom::intersect;
using plinwark_geom::Arc;
using plinwark_geom::ArcSegment;
using plinwark_geom::Circle;
using plinwark_geom::Line;
using plinwark_geom::Segment;
using plinwark_geom::Vec2;

constexpr double PI = std::numbers::pi;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
const double HALF_SQRT3 = std::sqrt(3.0) / 2.0;

::testing::AssertionResult vec_near(Vec2 got, Vec2 want, double tol) {
    if (std::fabs(got.x - want.x) <= tol && std::fabs(got.y - want.y) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ") is not within " << tol << " of ("
                                         << want.x << ", " << want.y << ")";
}

::testing::AssertionResult points_near(const std::vector<Vec2>& got, const std::vector<Vec2>& want, double tol) {
    if (got.size() != want.size()) {
        return ::testing::AssertionFailure() << got.size() << " points, want " << want.size();
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (auto r = vec_near(got[i], want[i], tol); !r) return r << " (point " << i << ")";
    }
    return ::testing::AssertionSuccess();
}

Segment line_piece(Vec2 a, Vec2 b) { return {Line{a, b}}; }
Segment arc_piece(Vec2 c, double r, double start, double end, bool ccw = true) {
    return {ArcSegment{Arc{c, r, start, end}, ccw}};
}

// --- Lines -------------------------------------------------------------------

TEST(LineLine, BoundedSegments) {
    struct Case {
        std::string name;
        Vec2 a, b, c, d;
        std::optional<Vec2> want;
    };
    const Case cases[] = {
        {"crossing inside", {0, 0}, {2, 2}, {0, 2}, {2, 0}, Vec2{1, 1}},
        {"meets at the end within the slack", {0, 0}, {1, 0}, {1, -1}, {1, 1}, Vec2{1, 0}},
        {"just beyond the end", {0, 0}, {1, 0}, {1.00001, -1}, {1.00001, 1}, std::nullopt},
        {"beyond the start of the second", {0, 0}, {1, 0}, {0.5, 0.1}, {0.5, 1}, std::nullopt},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, std::nullopt},
        {"collinear overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, std::nullopt},
        {"first has no length", {0.5, 0}, {0.5, 0}, {0.5, -1}, {0.5, 1}, std::nullopt},
        {"NaN coordinate", {0, 0}, {nan, 1}, {0, 1}, {1, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = line_line(c.a, c.b, c.c, c.d);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_TRUE(vec_near(*got, *c.want, 1e-12));
        }
    }
}

TEST(LineLine, NearlyParallelIsJudgedRelativeToLengths) {
    // Long segments with a tiny but real angle still cross: the parallel test
    // scales with the lengths, not an absolute threshold.
    const auto got = line_line({0, 0}, {1e6, 0}, {0, -1e-3}, {1e6, 1e-3});
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(vec_near(*got, {5e5, 0}, 1e-6));
}

TEST(LineLineInfinite, ParametersOutsideTheSegments) {
    const auto got = line_line_infinite({0, 0}, {1, 0}, {3, 1}, {3, 2});
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(vec_near(got->point, {3, 0}, 1e-12));
    EXPECT_DOUBLE_EQ(got->t, 3.0);
    EXPECT_DOUBLE_EQ(got->s, -1.0);

    EXPECT_FALSE(line_line_infinite({0, 0}, {1, 1}, {0, 1}, {2, 3}).has_value());
    EXPECT_FALSE(line_line_infinite({0, 0}, {0, 0}, {0, 1}, {2, 3}).has_value());
}

// --- Line and circle -------------------------------------------------------

TEST(LineCircle, Cases) {
    struct Case {
        std::string name;
        Vec2 a, b, center;
        double r;
        std::vector<LinePoint> want;
    };
    const Case cases[] = {
        {"tangent", {-2, 1}, {2, 1}, {0, 0}, 1.0, {{{0, 1}, 0.5}}},
        {"secant", {-2, 0}, {2, 0}, {0, 0}, 1.0, {{{-1, 0}, 0.25}, {{1, 0}, 0.75}}},
        {"secant travelled backwards", {2, 0}, {-2, 0}, {0, 0}, 1.0, {{{1, 0}, 0.25}, {{-1, 0}, 0.75}}},
        {"beyond the segment ends", {2, 3}, {3, 3}, {0, 3}, 1.0, {{{-1, 3}, -3.0}, {{1, 3}, -1.0}}},
        {"miss", {-2, 1.5}, {2, 1.5}, {0, 0}, 1.0, {}},
        {"line of no length", {0.5, 0}, {0.5, 0}, {0, 0}, 1.0, {}},
        {"NaN radius", {-2, 0}, {2, 0}, {0, 0}, nan, {}},
        {"infinite point", {-inf, 0}, {2, 0}, {0, 0}, 1.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = line_circle(c.a, c.b, c.center, c.r);
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(vec_near(got[i].point, c.want[i].point, 1e-12));
            EXPECT_NEAR(got[i].t, c.want[i].t, 1e-12);
        }
    }
}

TEST(LineCircle, GrazingWithinRelativeToleranceIsOneTouch) {
    // A line missing the circle by far less than 1e-12 of r^2 is a tangent.
    const auto got = line_circle({-2e3, 1e3 + 1e-10}, {2e3, 1e3 + 1e-10}, {0, 0}, 1e3);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(vec_near(got[0].point, {0, 1e3 + 1e-10}, 1e-9));
}

// --- Two circles -------------------------------------------------------------

TEST(CircleCircle, Cases) {
    struct Case {
        std::string name;
        Circle c1, c2;
        std::vector<Vec2> want;
    };
    const Case cases[] = {
        {"touching from outside", {{0, 0}, 1}, {{2, 0}, 1}, {{1, 0}}},
        {"two points, left of the centre line first",
         {{0, 0}, 1},
         {{1, 0}, 1},
         {{0.5, HALF_SQRT3}, {0.5, -HALF_SQRT3}}},
        {"centre line along y", {{0, 0}, 1}, {{0, 1}, 1}, {{-HALF_SQRT3, 0.5}, {HALF_SQRT3, 0.5}}},
        {"touching from inside", {{0, 0}, 2}, {{1, 0}, 1}, {{2, 0}}},
        {"apart", {{0, 0}, 1}, {{3, 0}, 1}, {}},
        {"nested", {{0, 0}, 3}, {{0.5, 0}, 1}, {}},
        {"concentric", {{0, 0}, 1}, {{0, 0}, 1}, {}},
        {"negative radius", {{0, 0}, -1}, {{1, 0}, 1}, {}},
        {"second radius negative", {{0, 0}, 1}, {{1, 0}, -1}, {}},
        {"infinite radius", {{0, 0}, inf}, {{1, 0}, 1}, {}},
        {"NaN centre", {{nan, 0}, 1}, {{1, 0}, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(points_near(circle_circle(c.c1, c.c2), c.want, 1e-12));
    }
}

TEST(CircleCircle, HugeAndTinyScalesKeepTheirPrecision) {
    // Squares of these lengths overflow or underflow; the scaled computation
    // must still place the points.
    for (const double s : {1e200, 1e-200}) {
        SCOPED_TRACE(s);
        const auto got = circle_circle({{0, 0}, s}, {{s, 0}, s});
        ASSERT_EQ(got.size(), 2u);
        EXPECT_NEAR(got[0].x / s, 0.5, 1e-12);
        EXPECT_NEAR(got[0].y / s, HALF_SQRT3, 1e-12);
        EXPECT_NEAR(got[1].y / s, -HALF_SQRT3, 1e-12);
    }
}

// --- Polyline pieces -------------------------------------------------------

TEST(IntersectSegmentsExt, Cases) {
    const Segment quarter = arc_piece({0, 0}, 1, 0, PI / 2);
    const Segment quarter_cw = arc_piece({0, 0}, 1, 0, PI / 2, false);
    const Segment x_axis = line_piece({-2, 0}, {2, 0});
    struct Case {
        std::string name;
        Segment s1, s2;
        bool extend;
        std::vector<Vec2> want;
    };
    const Case cases[] = {
        {"arc and line, off the sweep left out", quarter, x_axis, false, {{1, 0}}},
        {"arc and line extended", quarter, x_axis, true, {{-1, 0}, {1, 0}}},
        {"line first", x_axis, quarter, false, {{1, 0}}},
        {"travel direction of the arc plays no part", quarter_cw, x_axis, false, {{1, 0}}},
        {"order follows the line", line_piece({2, 0}, {-2, 0}), quarter, true, {{1, 0}, {-1, 0}}},
        {"line too short to reach", line_piece({-2, 0}, {0.5, 0}), quarter, false, {}},
        {"negative arc radius counts as its size", arc_piece({0, 0}, -1, 0, PI / 2), x_axis, false, {{1, 0}}},
        {"lines crossing", line_piece({0, 0}, {2, 2}), line_piece({0, 2}, {2, 0}), false, {{1, 1}}},
        {"lines short of each other", line_piece({0, 0}, {1, 0}), line_piece({3, 1}, {3, 2}), false, {}},
        {"lines extended", line_piece({0, 0}, {1, 0}), line_piece({3, 1}, {3, 2}), true, {{3, 0}}},
        {"parallel lines extended", line_piece({0, 0}, {1, 0}), line_piece({0, 1}, {1, 1}), true, {}},
        {"arcs, one point on both sweeps", quarter, arc_piece({1, 0}, 1, PI / 2, PI), false, {{0.5, HALF_SQRT3}}},
        {"arcs extended", quarter, arc_piece({1, 0}, 1, PI / 2, PI), true, {{0.5, HALF_SQRT3}, {0.5, -HALF_SQRT3}}},
        {"arcs whose circles meet off both sweeps", quarter, arc_piece({1, 0}, 1, 3 * PI / 2, 0), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(points_near(intersect_segments_ext(c.s1, c.s2, c.extend), c.want, 1e-12));
    }
}

// --- Tangents ----------------------------------------------------------------

TEST(TangentPoints, Cases) {
    const Circle unit{{0, 0}, 1};
    EXPECT_TRUE(points_near(tangent_points(unit, {2, 0}), {{0.5, HALF_SQRT3}, {0.5, -HALF_SQRT3}}, 1e-12));
    EXPECT_TRUE(points_near(tangent_points(unit, {0, -2}), {{HALF_SQRT3, -0.5}, {-HALF_SQRT3, -0.5}}, 1e-12));
    EXPECT_TRUE(tangent_points(unit, {1, 0}).empty());
    EXPECT_TRUE(tangent_points(unit, {1 + 5e-10, 0}).empty());
    EXPECT_TRUE(tangent_points(unit, {0.2, 0.3}).empty());

    // Each touch point sees the outside point at a right angle.
    const Circle c{{3, -1}, 2};
    const Vec2 p{-4, 5};
    const auto got = tangent_points(c, p);
    ASSERT_EQ(got.size(), 2u);
    for (const Vec2 q : got) {
        EXPECT_NEAR((q - c.center).len(), 2.0, 1e-12);
        EXPECT_NEAR((q - c.center).dot(p - q), 0.0, 1e-9);
    }
}

TEST(CommonTangents, Cases) {
    struct Case {
        std::string name;
        Circle c1, c2;
        std::vector<CommonTangent> want;
    };
    const Case cases[] = {
        {"separate",
         {{0, 0}, 1},
         {{4, 0}, 1},
         {{{0, 1}, {4, 1}},
          {{0, -1}, {4, -1}},
          {{0.5, HALF_SQRT3}, {3.5, -HALF_SQRT3}},
          {{0.5, -HALF_SQRT3}, {3.5, HALF_SQRT3}}}},
        {"touching: the inner pair is left out", {{0, 0}, 1}, {{2, 0}, 1}, {{{0, 1}, {2, 1}}, {{0, -1}, {2, -1}}}},
        {"overlapping", {{0, 0}, 1}, {{1, 0}, 1}, {{{0, 1}, {1, 1}}, {{0, -1}, {1, -1}}}},
        {"nested", {{0, 0}, 3}, {{0.5, 0}, 1}, {}},
        {"concentric", {{0, 0}, 1}, {{0, 0}, 2}, {}},
        {"infinite radius", {{0, 0}, inf}, {{4, 0}, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = common_tangents(c.c1, c.c2);
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(vec_near(got[i].on_first, c.want[i].on_first, 1e-12)) << i;
            EXPECT_TRUE(vec_near(got[i].on_second, c.want[i].on_second, 1e-12)) << i;
        }
    }
}

TEST(CommonTangents, UnequalCirclesGiveTrueTangents) {
    const Circle c1{{-1, 2}, 1.5};
    const Circle c2{{5, -1}, 0.5};
    const auto got = common_tangents(c1, c2);
    ASSERT_EQ(got.size(), 4u);
    for (const CommonTangent& t : got) {
        const Vec2 dir = t.on_second - t.on_first;
        EXPECT_NEAR((t.on_first - c1.center).len(), 1.5, 1e-12);
        EXPECT_NEAR((t.on_second - c2.center).len(), 0.5, 1e-12);
        EXPECT_NEAR((t.on_first - c1.center).dot(dir), 0.0, 1e-9);
        EXPECT_NEAR((t.on_second - c2.center).dot(dir), 0.0, 1e-9);
    }
}

TEST(CommonTangents, PointCircleGivesTangentsFromThePoint) {
    // A circle of radius 0 is a point: the outer and inner pairs coincide and
    // both pass through it.
    const auto got = common_tangents({{0, 0}, 1}, {{2, 0}, 0});
    ASSERT_EQ(got.size(), 4u);
    const auto touch = tangent_points({{0, 0}, 1}, {2, 0});
    EXPECT_TRUE(vec_near(got[0].on_first, touch[0], 1e-12));
    EXPECT_TRUE(vec_near(got[1].on_first, touch[1], 1e-12));
    for (const CommonTangent& t : got) EXPECT_TRUE(vec_near(t.on_second, {2, 0}, 1e-12));
}

}  // namespace

}  // namespace intersect_test
