#include "plinwark_geom/curve.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

// The file's own helpers and tests, apart from the other test files built with it.
namespace curve_test {

namespace {

using namespace plinwark_geom::curve;
using plinwark_geom::Bounds2;
using plinwark_geom::Vec2;

constexpr double PI = std::numbers::pi;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

::testing::AssertionResult vec_near(Vec2 got, Vec2 want, double tol) {
    if (std::fabs(got.x - want.x) <= tol && std::fabs(got.y - want.y) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ") is not within " << tol << " of ("
                                         << want.x << ", " << want.y << ")";
}

#define EXPECT_VEC_NEAR(got, want, tol) EXPECT_TRUE(vec_near((got), (want), (tol)))

// Angular distance, so that 0 and a value just below 2*pi count as close.
double angle_gap(double a, double b) {
    const double d = norm(a - b);
    return std::min(d, TAU - d);
}

Polyline poly(std::vector<PolyVertex> vertices, bool closed) { return {std::move(vertices), closed}; }

Polyline unit_square(double first_bulge, bool closed = true) {
    return poly({{{0.0, 0.0}, first_bulge}, {{1.0, 0.0}}, {{1.0, 1.0}}, {{0.0, 1.0}}}, closed);
}

// --- Angle conventions -----------------------------------------------------

TEST(Norm, IntoHalfOpenTurn) {
    struct Case {
        double in, want;
    };
    const Case cases[] = {
        {0.0, 0.0},    {-PI / 2.0, 3.0 * PI / 2.0},
        {TAU, 0.0},    {5.0 * PI, std::fmod(5.0 * PI, TAU)},
        {-1e-17, 0.0},  // 2*pi - 1e-17 rounds to 2*pi, which wraps to 0
        {nan, 0.0},    {inf, 0.0},
        {-inf, 0.0},
    };
    for (const Case& c : cases) {
        const double got = norm(c.in);
        EXPECT_DOUBLE_EQ(got, c.want) << c.in;
        EXPECT_GE(got, 0.0);
        EXPECT_LT(got, TAU);
    }
}

TEST(InSweep, SlackAndFullTurn) {
    struct Case {
        double phi, start, sweep;
        bool want;
    };
    const Case cases[] = {
        {PI / 4.0, 0.0, PI / 2.0, true},
        {PI, 0.0, PI / 2.0, false},
        {PI / 2.0 + 5e-13, 0.0, PI / 2.0, true},  // within the slack past the end
        {PI / 2.0 + 1e-9, 0.0, PI / 2.0, false},
        {-5e-13, 0.0, PI / 2.0, true},    // within the slack before the start
        {0.1, 3.0 * PI / 2.0, PI, true},  // sweep wrapping through 0
        {PI, 3.0 * PI / 2.0, PI, false},
        {2.0, 1.0, 0.0, true},  // a zero sweep is a full turn
        {2.0, 1.0, 1e-9, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(in_sweep(c.phi, c.start, c.sweep), c.want) << c.phi << " " << c.start << " " << c.sweep;
    }
}

TEST(TessellationCount, ToleranceAndCaps) {
    const auto expected = [](double r, double w, double tol) {
        return static_cast<std::size_t>(std::ceil(w / (2.0 * std::acos(1.0 - tol / r))));
    };
    struct Case {
        double r, w, tol;
        std::size_t want;
    };
    const Case cases[] = {
        {1.0, PI / 2.0, 0.01, 6},
        // No finer than 1e-6 of the radius: 0, negative and NaN tolerances alike.
        {1.0, TAU, 0.0, expected(1.0, TAU, 1e-6)},
        {1.0, TAU, -5.0, expected(1.0, TAU, 1e-6)},
        {1.0, TAU, nan, expected(1.0, TAU, 1e-6)},
        {1e300, TAU, 1e-300, expected(1.0, TAU, 1e-6)},
        // No coarser than the radius: half a turn per piece.
        {1.0, TAU, 50.0, 2},
        {1.0, TAU, inf, 2},
        // Degenerate radius or sweep.
        {1e-10, TAU, 0.01, 1},
        {-1.0, TAU, 0.01, 1},
        {inf, TAU, 0.01, 1},
        {nan, TAU, 0.01, 1},
        {1.0, inf, 0.01, 1},
        {1.0, 0.0, 0.01, 1},
        // Saturating at the piece limit, even past the 64-bit range.
        {1.0, 1e6, 0.0, MAX_TESSELLATION_COUNT},
        {1.0, 1e300, 0.0, MAX_TESSELLATION_COUNT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tessellation_count(c.r, c.w, c.tol), c.want) << c.r << " " << c.w << " " << c.tol;
    }
    EXPECT_EQ(MAX_TESSELLATION_COUNT, 4096u);
}

// --- Bulges ----------------------------------------------------------------

TEST(BulgeToArc, HalfCircles) {
    const auto below = bulge_to_arc({0.0, 0.0}, {2.0, 0.0}, 1.0);
    ASSERT_TRUE(below.has_value());
    EXPECT_VEC_NEAR(below->arc.center, Vec2(1.0, 0.0), 1e-12);
    EXPECT_DOUBLE_EQ(below->arc.radius, 1.0);
    EXPECT_NEAR(angle_gap(below->arc.start_angle, PI), 0.0, 1e-12);
    EXPECT_NEAR(angle_gap(below->arc.end_angle, 0.0), 0.0, 1e-12);
    EXPECT_TRUE(below->ccw);
    EXPECT_VEC_NEAR(Segment{*below}.mid(), Vec2(1.0, -1.0), 1e-12);

    const auto above = bulge_to_arc({0.0, 0.0}, {2.0, 0.0}, -1.0);
    ASSERT_TRUE(above.has_value());
    EXPECT_NEAR(angle_gap(above->arc.start_angle, 0.0), 0.0, 1e-12);
    EXPECT_NEAR(angle_gap(above->arc.end_angle, PI), 0.0, 1e-12);
    EXPECT_FALSE(above->ccw);
    const Segment seg{*above};
    EXPECT_VEC_NEAR(seg.start(), Vec2(0.0, 0.0), 1e-12);
    EXPECT_VEC_NEAR(seg.end(), Vec2(2.0, 0.0), 1e-12);
    EXPECT_VEC_NEAR(seg.mid(), Vec2(1.0, 1.0), 1e-12);
}

TEST(BulgeToArc, SagittaAndEndsForAnyBulge) {
    // A positive bulge bulges to the right of the chord's direction by
    // bulge * chord / 2; the travelled piece always runs from p0 to p1.
    const Vec2 p0{1.0, 1.0};
    const Vec2 p1{3.0, 1.0};
    for (const double b : {0.1, 0.5, 0.99, 1.5, 2.0, 10.0, -0.1, -0.5, -1.5, -10.0}) {
        const auto a = bulge_to_arc(p0, p1, b);
        ASSERT_TRUE(a.has_value()) << b;
        EXPECT_EQ(a->ccw, b > 0.0);
        const Segment seg{*a};
        EXPECT_VEC_NEAR(seg.start(), p0, 1e-9);
        EXPECT_VEC_NEAR(seg.end(), p1, 1e-9);
        EXPECT_VEC_NEAR(seg.at(0.5), Vec2(2.0, 1.0 - b), 1e-9);
        EXPECT_NEAR(seg.len(), a->arc.radius * 4.0 * std::atan(std::fabs(b)), 1e-9);
        EXPECT_GT(a->arc.radius, 0.0);
    }
}

TEST(BulgeToArc, NoneForFlatOrDegenerate) {
    EXPECT_FALSE(bulge_to_arc({0.0, 0.0}, {2.0, 0.0}, 1e-13).has_value());
    EXPECT_FALSE(bulge_to_arc({0.0, 0.0}, {2.0, 0.0}, 0.0).has_value());
    EXPECT_FALSE(bulge_to_arc({0.0, 0.0}, {2.0, 0.0}, nan).has_value());
    EXPECT_FALSE(bulge_to_arc({0.0, 0.0}, {2.0, 0.0}, inf).has_value());
    EXPECT_FALSE(bulge_to_arc({1.0, 1.0}, {1.0, 1.0}, 1.0).has_value());
    EXPECT_FALSE(bulge_to_arc({1.0, 1.0}, {1.0 + 1e-10, 1.0}, 1.0).has_value());
    EXPECT_TRUE(bulge_to_arc({0.0, 0.0}, {2.0, 0.0}, 1e-12).has_value());
}

// --- Constructions ---------------------------------------------------------

TEST(CircleConstruction, FromPoints) {
    const Circle c2 = Circle::from_2_points({3.0, 0.0}, {-1.0, 0.0});
    EXPECT_EQ(c2, (Circle{{1.0, 0.0}, 2.0}));

    const auto c3 = Circle::from_3_points({0.0, 0.0}, {2.0, 0.0}, {0.0, 2.0});
    ASSERT_TRUE(c3.has_value());
    EXPECT_VEC_NEAR(c3->center, Vec2(1.0, 1.0), 1e-12);
    EXPECT_NEAR(c3->radius, std::sqrt(2.0), 1e-12);

    // Collinear within 1e-12 of the product of the leg lengths.
    EXPECT_FALSE(Circle::from_3_points({0.0, 0.0}, {1.0, 1e-13}, {2.0, 0.0}).has_value());
    EXPECT_FALSE(Circle::from_3_points({0.0, 0.0}, {1.0, 1.0}, {2.0, 2.0}).has_value());
    EXPECT_FALSE(Circle::from_3_points({0.0, 0.0}, {0.0, 0.0}, {2.0, 0.0}).has_value());
    // Non-finite input and overflowing intermediate results.
    EXPECT_FALSE(Circle::from_3_points({nan, 0.0}, {1.0, 1.0}, {2.0, 0.0}).has_value());
    EXPECT_FALSE(Circle::from_3_points({0.0, 0.0}, {1.0, inf}, {2.0, 0.0}).has_value());
    EXPECT_FALSE(Circle::from_3_points({0.0, 0.0}, {1e200, 0.0}, {0.0, 1e200}).has_value());
}

TEST(ArcConstruction, FromThreePoints) {
    const auto upper = Arc::from_3_points({1.0, 0.0}, {0.0, 1.0}, {-1.0, 0.0});
    ASSERT_TRUE(upper.has_value());
    EXPECT_NEAR(angle_gap(upper->start_angle, 0.0), 0.0, 1e-12);
    EXPECT_NEAR(angle_gap(upper->end_angle, PI), 0.0, 1e-12);
    EXPECT_NEAR(upper->radius, 1.0, 1e-12);

    // Through the lower half: stored counter-clockwise from pi to 0.
    const auto lower = Arc::from_3_points({1.0, 0.0}, {0.0, -1.0}, {-1.0, 0.0});
    ASSERT_TRUE(lower.has_value());
    EXPECT_NEAR(angle_gap(lower->start_angle, PI), 0.0, 1e-12);
    EXPECT_NEAR(angle_gap(lower->end_angle, 0.0), 0.0, 1e-12);

    EXPECT_FALSE(Arc::from_3_points({0.0, 0.0}, {1.0, 0.0}, {5.0, 0.0}).has_value());
}

TEST(ArcConstruction, FromStartCenterEnd) {
    const Arc a = Arc::from_start_center_end({3.0, 1.0}, {1.0, 1.0}, {1.0, 50.0});
    EXPECT_VEC_NEAR(a.center, Vec2(1.0, 1.0), 0.0);
    EXPECT_DOUBLE_EQ(a.radius, 2.0);
    EXPECT_DOUBLE_EQ(a.start_angle, 0.0);
    EXPECT_DOUBLE_EQ(a.end_angle, PI / 2.0);

    const Arc b = Arc::from_start_center_end({0.0, -1.0}, {0.0, 0.0}, {-1.0, 0.0});
    EXPECT_DOUBLE_EQ(b.start_angle, 3.0 * PI / 2.0);
    EXPECT_DOUBLE_EQ(b.end_angle, PI);
}

// --- Tessellation ----------------------------------------------------------

TEST(ArcTessellate, QuarterArc) {
    const Arc quarter{{0.0, 0.0}, 1.0, 0.0, PI / 2.0};
    std::vector<Vec2> pts{{9.0, 9.0}};  // appends after what is there
    quarter.tessellate(pts, 0.01);
    ASSERT_EQ(pts.size(), 1u + 7u);
    EXPECT_EQ(pts[0], Vec2(9.0, 9.0));
    EXPECT_VEC_NEAR(pts[1], Vec2(1.0, 0.0), 1e-15);
    EXPECT_VEC_NEAR(pts.back(), Vec2(0.0, 1.0), 1e-15);
    for (std::size_t i = 2; i < pts.size(); ++i) {
        // Each chord's middle stays within the tolerance of the arc.
        const Vec2 m = Vec2::mid(pts[i - 1], pts[i]);
        EXPECT_LE(1.0 - m.len(), 0.01 + 1e-15);
    }

    // A zero tolerance becomes 1e-6 of the radius.
    std::vector<Vec2> fine;
    quarter.tessellate(fine, 0.0);
    EXPECT_EQ(fine.size(), tessellation_count(1.0, PI / 2.0, 1e-6) + 1);
    std::vector<Vec2> fine_big;
    Arc{{0.0, 0.0}, 1000.0, 0.0, PI / 2.0}.tessellate(fine_big, 0.0);
    EXPECT_EQ(fine_big.size(), fine.size());
}

TEST(Tessellate, AtMost4097PointsAndDegenerateCounts) {
    std::vector<Vec2> pts;
    Circle{{0.0, 0.0}, 1e12}.tessellate(pts, 1e-300);
    EXPECT_LE(pts.size(), 4097u);
    EXPECT_GT(pts.size(), 1000u);

    pts.clear();
    Circle{{1.0, 2.0}, 1e-10}.tessellate(pts, 0.01);
    EXPECT_EQ(pts.size(), 2u);

    pts.clear();
    Arc{{1.0, 2.0}, 0.0, 0.0, 1.0}.tessellate(pts, 0.01);
    EXPECT_EQ(pts.size(), 2u);

    pts.clear();
    Ellipse{{1.0, 2.0}, {1e-10, 0.0}, 0.5, 0.0, 0.0}.tessellate(pts, 0.01);
    EXPECT_EQ(pts.size(), 9u);

    pts.clear();
    Ellipse{{0.0, 0.0}, {1e12, 0.0}, 0.5, 0.0, 0.0}.tessellate(pts, 0.0);
    EXPECT_LE(pts.size(), 4097u);

    // Even with a coarse tolerance an ellipse gets at least eight pieces.
    pts.clear();
    Ellipse{{0.0, 0.0}, {2.0, 0.0}, 0.5, 0.0, PI}.tessellate(pts, 100.0);
    ASSERT_EQ(pts.size(), 9u);
    EXPECT_VEC_NEAR(pts.front(), Vec2(2.0, 0.0), 1e-15);
    EXPECT_VEC_NEAR(pts[4], Vec2(std::cos(PI / 2.0) * 2.0, 1.0), 1e-15);
    EXPECT_VEC_NEAR(pts.back(), Vec2(-2.0, 0.0), 1e-15);
}

TEST(CircleTessellate, StartsAtAngleZeroAndCloses) {
    std::vector<Vec2> pts;
    Circle{{1.0, 1.0}, -2.0}.tessellate(pts, 0.05);
    ASSERT_GE(pts.size(), 3u);
    // The stored radius is used for the points, its magnitude for the count.
    EXPECT_VEC_NEAR(pts.front(), Vec2(-1.0, 1.0), 1e-15);
    EXPECT_VEC_NEAR(pts.back(), pts.front(), 1e-12);
    EXPECT_EQ(pts.size(), tessellation_count(2.0, TAU, 0.05) + 1);
}

// --- Full-turn arcs --------------------------------------------------------

TEST(Arc, EqualAnglesMeanFullCircle) {
    const Arc full{{0.0, 0.0}, 2.0, PI / 2.0, PI / 2.0};
    EXPECT_NEAR((Segment{ArcSegment{full, true}}.len()), 4.0 * PI, 1e-12);
    EXPECT_VEC_NEAR(full.mid_point(), Vec2(0.0, -2.0), 1e-12);

    std::vector<Vec2> pts;
    full.tessellate(pts, 0.01);
    EXPECT_EQ(pts.size(), tessellation_count(2.0, TAU, 0.01) + 1);
    EXPECT_VEC_NEAR(pts.front(), Vec2(0.0, 2.0), 1e-12);
    EXPECT_VEC_NEAR(pts.back(), Vec2(0.0, 2.0), 1e-12);

    const Bounds2 b = full.bounds();
    EXPECT_VEC_NEAR(b.min, Vec2(-2.0, -2.0), 1e-12);
    EXPECT_VEC_NEAR(b.max, Vec2(2.0, 2.0), 1e-12);
}

TEST(Arc, Bounds) {
    struct Case {
        double start, end;
        Vec2 min, max;
    };
    const double h = std::sqrt(0.5);
    const Case cases[] = {
        {0.0, PI / 2.0, {0.0, 0.0}, {1.0, 1.0}},
        {PI / 4.0, 3.0 * PI / 4.0, {-h, h}, {h, 1.0}},        // over the top
        {3.0 * PI / 2.0, PI / 2.0, {0.0, -1.0}, {1.0, 1.0}},  // through angle 0
        {PI / 2.0, 3.0 * PI / 2.0, {-1.0, -1.0}, {0.0, 1.0}},
    };
    for (const Case& c : cases) {
        const Bounds2 b = Arc{{0.0, 0.0}, 1.0, c.start, c.end}.bounds();
        EXPECT_VEC_NEAR(b.min, c.min, 1e-12) << c.start << " " << c.end;
        EXPECT_VEC_NEAR(b.max, c.max, 1e-12) << c.start << " " << c.end;
    }
}

TEST(Arc, ClosestAndMidPoint) {
    const Arc a{{0.0, 0.0}, 1.0, 0.0, PI / 2.0};
    const double h = std::sqrt(0.5);
    EXPECT_VEC_NEAR(a.closest({2.0, 2.0}), Vec2(h, h), 1e-12);
    // At the centre: the start point.
    EXPECT_EQ(a.closest({0.0, 0.0}), a.point_at(0.0));
    // Beyond the sweep: the nearer end.
    EXPECT_VEC_NEAR(a.closest({-1.0, 0.2}), Vec2(0.0, 1.0), 1e-12);
    EXPECT_VEC_NEAR(a.closest({0.2, -3.0}), Vec2(1.0, 0.0), 1e-12);
    // Equally far from both ends: the start.
    EXPECT_EQ(a.closest({-1.0, -1.0}), a.point_at(0.0));

    EXPECT_VEC_NEAR(a.mid_point(), Vec2(h, h), 1e-12);
    EXPECT_VEC_NEAR((Arc{{0.0, 0.0}, 1.0, 3.0 * PI / 2.0, PI / 2.0}.mid_point()), Vec2(1.0, 0.0), 1e-12);
}

// --- Circle, ellipse, line -------------------------------------------------

TEST(Circle, Closest) {
    const Circle c{{1.0, 1.0}, 2.0};
    EXPECT_VEC_NEAR(c.closest({1.0, 5.0}), Vec2(1.0, 3.0), 1e-12);
    EXPECT_VEC_NEAR(c.closest({1.5, 1.0}), Vec2(3.0, 1.0), 1e-12);
    EXPECT_EQ(c.closest({1.0, 1.0}), Vec2(3.0, 1.0));
}

TEST(Ellipse, BoundsAndParam) {
    const Ellipse e{{1.0, 1.0}, {2.0, 0.0}, 0.5, 0.0, TAU};
    EXPECT_VEC_NEAR(e.minor(), Vec2(0.0, 1.0), 0.0);
    Bounds2 b = e.bounds();
    EXPECT_VEC_NEAR(b.min, Vec2(-1.0, 0.0), 1e-12);
    EXPECT_VEC_NEAR(b.max, Vec2(3.0, 2.0), 1e-12);

    // Rotated: major along the diagonal, a circle of radius sqrt(2).
    b = Ellipse{{0.0, 0.0}, {1.0, 1.0}, 1.0, 0.0, 0.0}.bounds();
    EXPECT_VEC_NEAR(b.min, Vec2(-std::sqrt(2.0), -std::sqrt(2.0)), 1e-12);
    EXPECT_VEC_NEAR(b.max, Vec2(std::sqrt(2.0), std::sqrt(2.0)), 1e-12);

    // The upper half only.
    b = Ellipse{{0.0, 0.0}, {2.0, 0.0}, 0.5, 0.0, PI}.bounds();
    EXPECT_VEC_NEAR(b.min, Vec2(-2.0, 0.0), 1e-12);
    EXPECT_VEC_NEAR(b.max, Vec2(2.0, 1.0), 1e-12);

    EXPECT_NEAR(e.param_of({1.0, 2.0}), PI / 2.0, 1e-12);
    EXPECT_NEAR(e.param_of({-1.0, 1.0}), PI, 1e-12);
    EXPECT_NEAR(e.param_of({1.0, 0.0}), 3.0 * PI / 2.0, 1e-12);
    EXPECT_EQ(e.param_of(e.point_at(0.0)), 0.0);
    EXPECT_EQ((Ellipse{{0.0, 0.0}, {1e-10, 0.0}, 0.5, 0.0, 0.0}.param_of({1.0, 1.0})), 0.0);
}

TEST(Ellipse, ClosestOnTessellation) {
    const Ellipse e{{0.0, 0.0}, {2.0, 0.0}, 0.5, 0.0, TAU};
    EXPECT_VEC_NEAR(e.closest({3.0, 0.0}), Vec2(2.0, 0.0), 1e-12);
    // Near the flat top the nearest point of the chords can drift along the
    // curve, but it stays on the ellipse and as near as the true one to
    // within the chord tolerance.
    const Vec2 q = e.closest({0.0, 5.0});
    EXPECT_NEAR((q - Vec2(0.0, 5.0)).len(), 4.0, 0.002);
    EXPECT_NEAR(q.x * q.x / 4.0 + q.y * q.y, 1.0, 0.004);
    // A degenerate ellipse tessellates to its centre.
    EXPECT_EQ((Ellipse{{4.0, 5.0}, {0.0, 0.0}, 0.5, 0.0, 0.0}.closest({0.0, 0.0})), Vec2(4.0, 5.0));
}

TEST(Line, DirAndDist) {
    EXPECT_VEC_NEAR((Line{{1.0, 1.0}, {4.0, 5.0}}.dir()), Vec2(0.6, 0.8), 1e-15);
    EXPECT_EQ((Line{{1.0, 1.0}, {1.0, 1.0 + 1e-10}}.dir()), Vec2(0.0, 0.0));

    const Line l{{0.0, 0.0}, {2.0, 0.0}};
    EXPECT_DOUBLE_EQ(l.dist({1.0, 2.0}), 2.0);
    EXPECT_DOUBLE_EQ(l.dist({5.0, 4.0}), 5.0);   // beyond the end
    EXPECT_DOUBLE_EQ(l.dist({-3.0, 0.0}), 3.0);  // before the start
    EXPECT_DOUBLE_EQ((Line{{1.0, 1.0}, {1.0, 1.0}}.dist({4.0, 5.0})), 5.0);
}

// --- Segments --------------------------------------------------------------

TEST(Segment, LinePiece) {
    const Segment s{Line{{0.0, 0.0}, {4.0, 0.0}}};
    EXPECT_EQ(s.start(), Vec2(0.0, 0.0));
    EXPECT_EQ(s.end(), Vec2(4.0, 0.0));
    EXPECT_EQ(s.at(0.25), Vec2(1.0, 0.0));
    EXPECT_EQ(s.tangent(0.7), Vec2(1.0, 0.0));
    EXPECT_DOUBLE_EQ(s.len(), 4.0);
    EXPECT_EQ(s.mid(), Vec2(2.0, 0.0));
    EXPECT_EQ(s.closest({3.0, 7.0}), Vec2(3.0, 0.0));
    std::vector<Vec2> pts;
    s.tessellate(pts, 0.1);
    EXPECT_EQ(pts, (std::vector<Vec2>{{0.0, 0.0}, {4.0, 0.0}}));

    // A NaN coordinate yields to the other end's.
    const Bounds2 b = Segment{Line{{nan, 1.0}, {2.0, 3.0}}}.bounds();
    EXPECT_EQ(b, (Bounds2{{2.0, 1.0}, {2.0, 3.0}}));
    EXPECT_EQ((Segment{Line{{3.0, 1.0}, {-2.0, 5.0}}}.bounds()), (Bounds2{{-2.0, 1.0}, {3.0, 5.0}}));
}

TEST(Segment, ArcPieceFollowsTravelDirection) {
    // Bulge -1 from (0, 0) to (2, 0): clockwise over the top.
    const Segment cw{*bulge_to_arc({0.0, 0.0}, {2.0, 0.0}, -1.0)};
    EXPECT_VEC_NEAR(cw.at(0.0), Vec2(0.0, 0.0), 1e-12);
    EXPECT_VEC_NEAR(cw.at(0.5), Vec2(1.0, 1.0), 1e-12);
    EXPECT_VEC_NEAR(cw.at(1.0), Vec2(2.0, 0.0), 1e-12);
    EXPECT_VEC_NEAR(cw.tangent(0.0), Vec2(0.0, 1.0), 1e-12);
    EXPECT_VEC_NEAR(cw.tangent(0.5), Vec2(1.0, 0.0), 1e-12);
    EXPECT_NEAR(cw.len(), PI, 1e-12);

    std::vector<Vec2> pts;
    cw.tessellate(pts, 0.01);
    EXPECT_VEC_NEAR(pts.front(), Vec2(0.0, 0.0), 1e-12);
    EXPECT_VEC_NEAR(pts.back(), Vec2(2.0, 0.0), 1e-12);
    for (const Vec2 p : pts) EXPECT_GE(p.y, -1e-12);

    // Bulge 1: counter-clockwise under the chord.
    const Segment ccw{*bulge_to_arc({0.0, 0.0}, {2.0, 0.0}, 1.0)};
    EXPECT_VEC_NEAR(ccw.at(0.5), Vec2(1.0, -1.0), 1e-12);
    EXPECT_VEC_NEAR(ccw.tangent(0.0), Vec2(0.0, -1.0), 1e-12);
    EXPECT_VEC_NEAR(ccw.closest({1.0, -5.0}), Vec2(1.0, -1.0), 1e-12);
    const Bounds2 b = ccw.bounds();
    EXPECT_VEC_NEAR(b.min, Vec2(0.0, -1.0), 1e-12);
    EXPECT_VEC_NEAR(b.max, Vec2(2.0, 0.0), 1e-12);
}

// --- Polylines -------------------------------------------------------------

TEST(Polyline, SegmentCounts) {
    struct Case {
        Polyline pl;
        std::size_t want;
    };
    const Case cases[] = {
        {poly({}, false), 0},
        {poly({}, true), 0},
        {poly({{{0.0, 0.0}}}, true), 0},
        {poly({{{0.0, 0.0}}, {{1.0, 0.0}}, {{1.0, 1.0}}}, false), 2},
        {poly({{{0.0, 0.0}}, {{1.0, 0.0}}, {{1.0, 1.0}}}, true), 3},
        // A repeated vertex with no bulge adds no piece.
        {poly({{{0.0, 0.0}}, {{1.0, 0.0}}, {{1.0, 0.0}}, {{1.0, 1.0}}}, false), 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.pl.segments().size(), c.want) << c.pl.vertices.size() << " " << c.pl.closed;
    }

    // A repeated vertex with a bulge gives a zero-length straight piece.
    const auto segs = poly({{{1.0, 1.0}, 0.5}, {{1.0, 1.0}}, {{2.0, 1.0}}}, false).segments();
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[0], (Segment{Line{{1.0, 1.0}, {1.0, 1.0}}}));

    // Piece kinds and the closing piece's bulge.
    const auto closed = poly({{{0.0, 0.0}, 1.0}, {{2.0, 0.0}, 0.0}, {{2.0, 2.0}, -0.5}}, true).segments();
    ASSERT_EQ(closed.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<ArcSegment>(closed[0].piece));
    EXPECT_TRUE(std::holds_alternative<Line>(closed[1].piece));
    ASSERT_TRUE(std::holds_alternative<ArcSegment>(closed[2].piece));
    EXPECT_FALSE(std::get<ArcSegment>(closed[2].piece).ccw);
    EXPECT_VEC_NEAR(closed[2].end(), Vec2(0.0, 0.0), 1e-12);
}

TEST(Polyline, AreaWithBulges) {
    struct Case {
        const char* name;
        Polyline pl;
        double want;
    };
    const Case cases[] = {
        {"ccw square", unit_square(0.0), 1.0},
        {"outward half circle", unit_square(1.0), 1.0 + PI / 8.0},
        {"inward half circle", unit_square(-1.0), 1.0 - PI / 8.0},
        {"cw square", poly({{{0.0, 0.0}}, {{0.0, 1.0}}, {{1.0, 1.0}}, {{1.0, 0.0}}}, true), -1.0},
        {"open square counts as closed by a chord", unit_square(0.0, false), 1.0},
        {"open: last bulge ignored", poly({{{0.0, 0.0}}, {{1.0, 0.0}}, {{1.0, 1.0}}, {{0.0, 1.0}, 1.0}}, false), 1.0},
        {"closed: last bulge counts", poly({{{0.0, 0.0}}, {{1.0, 0.0}}, {{1.0, 1.0}}, {{0.0, 1.0}, 1.0}}, true),
         1.0 + PI / 8.0},
        {"two half circles make a circle", poly({{{0.0, 0.0}, 1.0}, {{2.0, 0.0}, 1.0}}, true), PI},
        {"same circle clockwise", poly({{{0.0, 0.0}, -1.0}, {{2.0, 0.0}, -1.0}}, true), -PI},
        {"no vertices", poly({}, true), 0.0},
        {"one vertex", poly({{{3.0, 4.0}, 1.0}}, true), 0.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.pl.area(), c.want, 1e-12) << c.name;
}

TEST(Polyline, LengthAndBounds) {
    EXPECT_DOUBLE_EQ(unit_square(0.0).len(), 4.0);
    EXPECT_NEAR(unit_square(1.0).len(), 3.0 + PI / 2.0, 1e-12);
    EXPECT_DOUBLE_EQ(unit_square(0.0, false).len(), 3.0);
    EXPECT_EQ(poly({}, false).len(), 0.0);

    const Bounds2 b = unit_square(1.0).bounds();
    EXPECT_VEC_NEAR(b.min, Vec2(0.0, -0.5), 1e-12);
    EXPECT_VEC_NEAR(b.max, Vec2(1.0, 1.0), 1e-12);

    // A lone vertex gives a point box; no vertices the empty box.
    EXPECT_EQ(poly({{{3.0, 4.0}}}, false).bounds(), (Bounds2{{3.0, 4.0}, {3.0, 4.0}}));
    EXPECT_TRUE(poly({}, false).bounds().is_empty());
}

TEST(Polyline, Tessellate) {
    EXPECT_EQ(poly({{{3.0, 4.0}, 1.0}}, false).tessellate(0.01), (std::vector<Vec2>{{3.0, 4.0}}));
    EXPECT_TRUE(poly({}, true).tessellate(0.01).empty());

    // The shared corner appears once.
    EXPECT_EQ(poly({{{0.0, 0.0}}, {{1.0, 0.0}}, {{1.0, 1.0}}}, false).tessellate(0.01),
              (std::vector<Vec2>{{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}}));
    EXPECT_EQ(unit_square(0.0).tessellate(0.01),
              (std::vector<Vec2>{{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}, {0.0, 0.0}}));

    // A clockwise arc piece joins its neighbours without a doubled point.
    const auto pts = poly({{{0.0, 0.0}, -1.0}, {{2.0, 0.0}}, {{2.0, -1.0}}}, false).tessellate(0.01);
    const std::size_t arc_points = tessellation_count(1.0, PI, 0.01) + 1;
    ASSERT_EQ(pts.size(), arc_points + 1);
    EXPECT_VEC_NEAR(pts.front(), Vec2(0.0, 0.0), 1e-12);
    EXPECT_VEC_NEAR(pts[arc_points - 1], Vec2(2.0, 0.0), 1e-12);
    EXPECT_EQ(pts.back(), Vec2(2.0, -1.0));
}

// --- Point lists -----------------------------------------------------------

TEST(Shoelace, SignedArea) {
    const std::vector<Vec2> ccw{{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}};
    std::vector<Vec2> cw(ccw.rbegin(), ccw.rend());
    EXPECT_DOUBLE_EQ(shoelace(ccw), 1.0);
    EXPECT_DOUBLE_EQ(shoelace(cw), -1.0);
    EXPECT_EQ(shoelace(std::vector<Vec2>{{0.0, 0.0}, {5.0, 5.0}}), 0.0);
    EXPECT_EQ(shoelace({}), 0.0);
}

TEST(PointInPolygon, EvenOddWithHalfOpenEdges) {
    const std::vector<Vec2> square{{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}};
    struct Case {
        Vec2 p;
        bool want;
    };
    const Case cases[] = {
        {{0.5, 0.5}, true},  {{0.0, 0.5}, true},  // left edge
        {{0.5, 0.0}, true},                       // bottom edge
        {{1.0, 0.5}, false},                      // right edge
        {{0.5, 1.0}, false},                      // top edge
        {{1.5, 0.5}, false}, {{-0.5, 0.5}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(point_in_polygon(square, c.p), c.want) << c.p.x << "," << c.p.y;

    // Even-odd: the hole of a self-overlapping outline is outside.
    const std::vector<Vec2> ring{{0.0, 0.0}, {3.0, 0.0}, {3.0, 3.0}, {0.0, 3.0}, {0.0, 0.0},
                                 {1.0, 1.0}, {1.0, 2.0}, {2.0, 2.0}, {2.0, 1.0}, {1.0, 1.0}};
    EXPECT_FALSE(point_in_polygon(ring, {1.5, 1.5}));
    EXPECT_TRUE(point_in_polygon(ring, {0.5, 1.5}));

    EXPECT_FALSE(point_in_polygon(std::vector<Vec2>{{0.0, 0.0}, {1.0, 1.0}}, {0.5, 0.5}));
}

}  // namespace

}  // namespace curve_test
