#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <variant>
#include <vector>

#include "plinwark_doc/entity/helix.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace helix_test {

using namespace plinwark_doc::entity;

namespace {

constexpr double PI = std::numbers::pi;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

Helix make_helix(double turns) {
    Helix h;
    h.center = {1.0, 2.0, 3.0};
    h.baseRadius = 5.0;
    h.topRadius = 5.0;
    h.height = 10.0;
    h.turns = turns;
    h.startAngle = 0.3;
    h.ccw = true;
    return h;
}

HatchLoop rect(double x0, double y0, double x1, double y1, bool outer, bool ccw = true) {
    HatchLoop loop;
    std::vector<Vec2> pts{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (!ccw) pts = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    for (Vec2 p : pts) loop.vertices.push_back(PolyVertex{p, 0.0, 0.0, 0.0});
    loop.outer = outer;
    return loop;
}

double angle_of(Vec2 p, Vec3 c) { return std::atan2(p.y - c.y, p.x - c.x); }

// The angle difference b - a brought into (-pi, pi].
double turn(double a, double b) { return std::remainder(b - a, 2.0 * PI); }

}  // namespace

TEST(HelixSpline, SpanCountFollowsTurns) {
    struct Case {
        double turns;
        std::size_t spans;
    } cases[] = {
        {0.0, 4},  {-3.0, 4},      {0.1, 4}, {0.5, 4}, {0.6, 5},  {1.0, 8},
        {2.5, 20}, {1000.0, 4000}, {NaN, 8}, {INF, 8}, {-INF, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turns);
        const auto [plan, heights] = spline3(make_helix(c.turns));
        // The fitted spline keeps the samples it went through.
        EXPECT_EQ(plan.fit.size(), c.spans + 1);
        EXPECT_EQ(heights.size(), plan.control.size());
    }
}

TEST(HelixSpline, SamplesLieOnTheHelix) {
    const Helix h = make_helix(1.0);
    const auto [plan, heights] = spline3(h);
    ASSERT_EQ(plan.fit.size(), 9u);
    ASSERT_TRUE(plan.is_valid());
    for (std::size_t i = 0; i < plan.fit.size(); ++i) {
        const Vec2 p = plan.fit[i];
        EXPECT_NEAR(std::hypot(p.x - 1.0, p.y - 2.0), 5.0, 1e-12);
        EXPECT_NEAR(turn(0.3 + 2.0 * PI * static_cast<double>(i) / 8.0, angle_of(p, h.center)), 0.0, 1e-12);
    }
    // An interpolating fit: the curve starts and ends at the end samples and
    // stays close to the circle in between.
    const double lo = plan.knots[plan.degree];
    const double hi = plan.knots[plan.control.size()];
    EXPECT_NEAR(plan.eval(lo).x, plan.fit.front().x, 1e-9);
    EXPECT_NEAR(plan.eval(lo).y, plan.fit.front().y, 1e-9);
    EXPECT_NEAR(plan.eval(hi).x, plan.fit.back().x, 1e-9);
    EXPECT_NEAR(plan.eval(hi).y, plan.fit.back().y, 1e-9);
    for (int k = 0; k <= 64; ++k) {
        const Vec2 p = plan.eval(lo + (hi - lo) * k / 64.0);
        EXPECT_NEAR(std::hypot(p.x - 1.0, p.y - 2.0), 5.0, 0.1);
    }
}

TEST(HelixSpline, WindingDirection) {
    for (bool ccw : {true, false}) {
        SCOPED_TRACE(ccw);
        Helix h = make_helix(1.0);
        h.ccw = ccw;
        const auto [plan, heights] = spline3(h);
        ASSERT_EQ(plan.fit.size(), 9u);
        EXPECT_NEAR(turn(0.3, angle_of(plan.fit[0], h.center)), 0.0, 1e-12);
        // Each step turns an eighth of a turn, clockwise when not ccw.
        for (std::size_t i = 1; i < plan.fit.size(); ++i) {
            const double step = turn(angle_of(plan.fit[i - 1], h.center), angle_of(plan.fit[i], h.center));
            EXPECT_NEAR(step, ccw ? PI / 4.0 : -PI / 4.0, 1e-12);
        }
    }
}

TEST(HelixSpline, RadiusChangesLinearly) {
    Helix h = make_helix(2.0);
    h.baseRadius = 1.0;
    h.topRadius = 5.0;
    const auto [plan, heights] = spline3(h);
    ASSERT_EQ(plan.fit.size(), 17u);
    for (std::size_t i = 0; i < plan.fit.size(); ++i) {
        const double t = static_cast<double>(i) / 16.0;
        EXPECT_NEAR(std::hypot(plan.fit[i].x - 1.0, plan.fit[i].y - 2.0), 1.0 + 4.0 * t, 1e-12);
    }
}

TEST(HelixSpline, HeightsFollowGrevilleAbscissae) {
    const Helix h = make_helix(1.0);
    const auto [plan, heights] = spline3(h);
    ASSERT_EQ(heights.size(), plan.control.size());
    const std::size_t p = plan.degree;
    const double lo = plan.knots[p];
    const double hi = plan.knots[plan.control.size()];
    for (std::size_t i = 0; i < heights.size(); ++i) {
        double g = 0.0;
        for (std::size_t j = i + 1; j <= i + p; ++j) g += plan.knots[j];
        g /= static_cast<double>(p);
        EXPECT_NEAR(heights[i], 3.0 + (g - lo) / (hi - lo) * 10.0, 1e-12);
    }
    EXPECT_DOUBLE_EQ(heights.front(), 3.0);
    EXPECT_DOUBLE_EQ(heights.back(), 13.0);
    for (std::size_t i = 1; i < heights.size(); ++i) EXPECT_GE(heights[i], heights[i - 1]);
}

TEST(HelixSpline, FlatHelixKeepsTheCenterHeight) {
    Helix h = make_helix(3.0);
    h.height = 0.0;
    const auto [plan, heights] = spline3(h);
    ASSERT_FALSE(heights.empty());
    for (double z : heights) EXPECT_EQ(z, 3.0);
}

TEST(HelixSpline, DegenerateHelicesGiveDefinedOutput) {
    Helix zero;
    Helix nan_center = make_helix(1.0);
    nan_center.center = {NaN, 0.0, NaN};
    Helix nan_turns = make_helix(NaN);
    Helix huge = make_helix(1.0);
    huge.baseRadius = 1e300;
    huge.topRadius = -1e300;
    huge.height = INF;
    for (const Helix& h : {zero, nan_center, nan_turns, huge}) {
        const auto [plan, heights] = spline3(h);
        EXPECT_EQ(heights.size(), plan.control.size());
    }
    const auto [plan, heights] = spline3(zero);
    for (double z : heights) EXPECT_EQ(z, 0.0);
}

// ------------------------------------------------------------------ regions

TEST(Region, SquareWithCentredHole) {
    Region r;
    r.loops = {rect(0, 0, 10, 10, true), rect(3, 3, 7, 7, false)};
    EXPECT_DOUBLE_EQ(area(r), 84.0);
    EXPECT_DOUBLE_EQ(perimeter(r), 56.0);
    const Bounds2 b = bounds(r);
    EXPECT_EQ(b.min, (Vec2{0, 0}));
    EXPECT_EQ(b.max, (Vec2{10, 10}));
    EXPECT_EQ(segments(r).size(), 8u);
    EXPECT_EQ(tessellate(r, 0.01).size(), 2u);

    // The hole may run either way, and so may the outer loop.
    for (bool outer_ccw : {true, false}) {
        for (bool hole_ccw : {true, false}) {
            SCOPED_TRACE(testing::Message() << outer_ccw << hole_ccw);
            Region q;
            q.loops = {rect(0, 0, 10, 10, true, outer_ccw), rect(3, 3, 7, 7, false, hole_ccw)};
            const RegionProps p = props(q);
            EXPECT_DOUBLE_EQ(p.area, 84.0);
            EXPECT_DOUBLE_EQ(p.perimeter, 56.0);
            EXPECT_EQ(p.bounds, b);
            EXPECT_NEAR(p.centroid.x, 5.0, 1e-12);
            EXPECT_NEAR(p.centroid.y, 5.0, 1e-12);
            // Integral of y^2 over the square less the hole.
            const double ixx = 10.0 * 1000.0 / 3.0 - 4.0 * (343.0 - 27.0) / 3.0;
            EXPECT_NEAR(p.ixx, ixx, 1e-9);
            EXPECT_NEAR(p.iyy, ixx, 1e-9);
            EXPECT_NEAR(p.ixy, 25.0 * 100.0 - 25.0 * 16.0, 1e-9);
            EXPECT_NEAR(p.ixx_c, 10000.0 / 12.0 - 256.0 / 12.0, 1e-9);
            EXPECT_NEAR(p.iyy_c, 10000.0 / 12.0 - 256.0 / 12.0, 1e-9);
            EXPECT_NEAR(p.ixy_c, 0.0, 1e-9);
        }
    }
}

TEST(Region, OffCentreRectangleMoments) {
    Region r;
    r.loops = {rect(2, 1, 6, 3, true)};
    const RegionProps p = props(r);
    EXPECT_NEAR(p.centroid.x, 4.0, 1e-12);
    EXPECT_NEAR(p.centroid.y, 2.0, 1e-12);
    EXPECT_NEAR(p.ixx_c, 4.0 * 8.0 / 12.0, 1e-9);
    EXPECT_NEAR(p.iyy_c, 2.0 * 64.0 / 12.0, 1e-9);
    EXPECT_NEAR(p.ixy, 8.0 * 4.0 * 2.0, 1e-9);
    EXPECT_NEAR(p.ixy_c, 0.0, 1e-9);
}

TEST(Region, BulgedLoopMeasuresExactArcsAndTessellatedMoments) {
    // A unit circle of two half-circle pieces.
    HatchLoop circle;
    circle.vertices = {PolyVertex{{-1, 0}, 1.0, 0, 0}, PolyVertex{{1, 0}, 1.0, 0, 0}};
    circle.outer = true;
    Region r;
    r.loops = {circle};
    EXPECT_NEAR(area(r), PI, 1e-12);
    EXPECT_NEAR(perimeter(r), 2.0 * PI, 1e-12);
    const Bounds2 b = bounds(r);
    EXPECT_NEAR(b.min.y, -1.0, 1e-12);
    EXPECT_NEAR(b.max.y, 1.0, 1e-12);
    ASSERT_EQ(segments(r).size(), 2u);
    EXPECT_TRUE(std::holds_alternative<plinwark_geom::ArcSegment>(segments(r)[0].piece));

    const RegionProps p = props(r);
    EXPECT_NEAR(p.area, PI, 1e-12);
    EXPECT_NEAR(p.perimeter, 2.0 * PI, 1e-12);
    EXPECT_NEAR(p.centroid.x, 0.0, 1e-9);
    EXPECT_NEAR(p.centroid.y, 0.0, 1e-9);
    // The moments come from the inscribed polygon: slightly below pi/4.
    EXPECT_LT(p.ixx, PI / 4.0);
    EXPECT_NEAR(p.ixx, PI / 4.0, 1e-3);
    EXPECT_NEAR(p.iyy, PI / 4.0, 1e-3);
}

TEST(Region, EmptyRegion) {
    Region r;
    EXPECT_EQ(area(r), 0.0);
    EXPECT_EQ(perimeter(r), 0.0);
    EXPECT_TRUE(bounds(r).is_empty());
    EXPECT_EQ(bounds(r), Bounds2::empty());
    EXPECT_TRUE(segments(r).empty());
    EXPECT_TRUE(tessellate(r, 0.1).empty());
    const RegionProps p = props(r);
    EXPECT_EQ(p, RegionProps{});
    renest(r);
    EXPECT_TRUE(r.loops.empty());
}

TEST(Region, RenestFromContainment) {
    // Three nested squares with the wrong flags, then two disjoint squares.
    Region nested;
    nested.loops = {rect(0, 0, 10, 10, false), rect(2, 2, 8, 8, true), rect(4, 4, 6, 6, false)};
    const Region before = nested;
    renest(nested);
    EXPECT_TRUE(nested.loops[0].outer);
    EXPECT_FALSE(nested.loops[1].outer);
    EXPECT_TRUE(nested.loops[2].outer);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(nested.loops[i].vertices, before.loops[i].vertices);

    // The order of the loops does not matter.
    Region shuffled;
    shuffled.loops = {rect(4, 4, 6, 6, true), rect(0, 0, 10, 10, false), rect(2, 2, 8, 8, true)};
    renest(shuffled);
    EXPECT_TRUE(shuffled.loops[0].outer);
    EXPECT_TRUE(shuffled.loops[1].outer);
    EXPECT_FALSE(shuffled.loops[2].outer);

    Region apart;
    apart.loops = {rect(0, 0, 1, 1, false), rect(5, 5, 6, 6, false)};
    renest(apart);
    EXPECT_TRUE(apart.loops[0].outer);
    EXPECT_TRUE(apart.loops[1].outer);
}

TEST(Region, RenestDegenerateLoops) {
    // A loop whose points coincide has no edge to test with and becomes an
    // outer loop, even inside another; nor does it make others holes.
    HatchLoop dot;
    for (int i = 0; i < 3; ++i) dot.vertices.push_back(PolyVertex{{5, 5}, 0, 0, 0});
    HatchLoop nan_loop;
    nan_loop.vertices = {PolyVertex{{NaN, 0}, 0, 0, 0}, PolyVertex{{1, NaN}, 0, 0, 0}, PolyVertex{{2, 2}, 0, 0, 0}};
    HatchLoop empty;
    Region r;
    r.loops = {rect(0, 0, 10, 10, false), dot, nan_loop, empty};
    for (HatchLoop& l : r.loops) l.outer = false;
    renest(r);
    EXPECT_TRUE(r.loops[0].outer);
    EXPECT_TRUE(r.loops[1].outer);
    EXPECT_TRUE(r.loops[3].outer);

    // Every measure of such a region is defined.
    (void)props(r);
    (void)area(r);
    (void)segments(r);
}

}  // namespace helix_test
