#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plinwark_geom/spline.hpp"
#include "plinwark_geom/spline_fit.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace spline_fitting_test {

namespace {

using plinwark_geom::Vec2;
using plinwark_geom::spline::Spline;
using plinwark_geom::spline_fit::FitOptions;
using plinwark_geom::spline_fit::kinks;
using plinwark_geom::spline_fit::KnotParam;
using plinwark_geom::spline_fit::params;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

double dist(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

FitOptions opts(KnotParam k = KnotParam::Chord, std::optional<Vec2> start = std::nullopt,
                std::optional<Vec2> end = std::nullopt, double tolerance = 0.0) {
    FitOptions o;
    o.knots = k;
    o.start_tangent = start;
    o.end_tangent = end;
    o.tolerance = tolerance;
    return o;
}

std::vector<Vec2> random_points(std::mt19937_64& rng, std::size_t n, double spread = 100.0) {
    std::uniform_real_distribution<double> u(-spread, spread);
    std::vector<Vec2> pts;
    pts.reserve(n);
    for (std::size_t i = 0; i < n; ++i) pts.emplace_back(u(rng), u(rng));
    return pts;
}

// Points along a wobbly path, so that a long list does not fold back on
// itself as a cloud of random points would.
std::vector<Vec2> wavy_points(std::size_t n, double step = 1.0) {
    std::vector<Vec2> pts;
    pts.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) * step;
        pts.emplace_back(x, 5.0 * std::sin(x * 0.37) + 2.0 * std::cos(x * 1.3));
    }
    return pts;
}

// Points on a circle of radius r, counter-clockwise, without the closing
// point.
std::vector<Vec2> circle_points(std::size_t n, double r = 10.0) {
    std::vector<Vec2> pts;
    pts.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n);
        pts.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return pts;
}

// Largest distance from each point to the curve at the point's own
// parameter (open fits; closed fits also check the closing parameter).
double max_deviation(const Spline& s, const std::vector<Vec2>& pts, KnotParam kind, bool closed) {
    const std::vector<double> t = params(pts, kind, closed);
    double worst = 0.0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const double d = dist(s.eval(t[i]), pts[i % pts.size()]);
        if (!(d <= worst)) worst = d;
    }
    return worst;
}

// Distance from p to the curve, searched without knowing p's parameter: a
// dense sample, then a golden-section refinement around every local minimum
// of the sampled distance (the curve may pass near p more than once).
double distance_to_curve(const Spline& s, Vec2 p) {
    const double lo = s.knots[s.degree];
    const double hi = s.knots[s.control.size()];
    constexpr int SAMPLES = 4000;
    auto at = [&](int i) { return lo + (hi - lo) * i / SAMPLES; };
    std::vector<double> d(SAMPLES + 1);
    for (int i = 0; i <= SAMPLES; ++i) d[static_cast<std::size_t>(i)] = dist(s.eval(at(i)), p);
    double best = *std::min_element(d.begin(), d.end());
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int i = 0; i <= SAMPLES; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if ((i > 0 && d[k - 1] < d[k]) || (i < SAMPLES && d[k + 1] < d[k])) continue;
        double a = at(std::max(i - 1, 0));
        double b = at(std::min(i + 1, SAMPLES));
        for (int step = 0; step < 200 && b - a > 1e-16; ++step) {
            const double c = b - g * (b - a);
            const double e = a + g * (b - a);
            if (dist(s.eval(c), p) < dist(s.eval(e), p))
                b = e;
            else
                a = c;
        }
        best = std::min(best, dist(s.eval(0.5 * (a + b)), p));
    }
    return best;
}

void expect_points(const std::vector<Vec2>& got, const std::vector<Vec2>& want, double tol) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, tol) << "point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, tol) << "point " << i;
    }
}

void expect_values(const std::vector<double>& got, const std::vector<double>& want, double tol) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "knot " << i;
}

// ---------------------------------------------------------------------------

TEST(SplineFitWith, WorkedExamples) {
    struct Case {
        std::string what;
        std::vector<Vec2> points;
        bool closed;
        FitOptions options;
        std::size_t degree;
        std::vector<double> knots;
        std::vector<Vec2> control;
    };
    const double third = 1.0 / 3.0;
    const Case cases[] = {
        {"open quadratic", {{0, 0}, {1, 1}, {2, 0}}, false, opts(), 2, {0, 0, 0, 1, 1, 1}, {{0, 0}, {1, 2}, {2, 0}}},
        {"two points: a line", {{0, 0}, {1, 0}}, false, opts(), 1, {0, 0, 1, 1}, {{0, 0}, {1, 0}}},
        {"two points, start tangent",
         {{0, 0}, {1, 0}},
         false,
         opts(KnotParam::Chord, Vec2{0, 1}),
         2,
         {0, 0, 0, 1, 1, 1},
         {{0, 0}, {0, 0.5}, {1, 0}}},
        {"only the tangent's direction counts",
         {{0, 0}, {1, 0}},
         false,
         opts(KnotParam::Chord, Vec2{0, 7}),
         2,
         {0, 0, 0, 1, 1, 1},
         {{0, 0}, {0, 0.5}, {1, 0}}},
        {"two points, both tangents",
         {{0, 0}, {1, 0}},
         false,
         opts(KnotParam::Chord, Vec2{0, 1}, Vec2{0, -1}),
         3,
         {0, 0, 0, 0, 1, 1, 1, 1},
         {{0, 0}, {0, third}, {1, third}, {1, 0}}},
        {"two points, end tangent only",
         {{0, 0}, {2, 0}},
         false,
         opts(KnotParam::Chord, std::nullopt, Vec2{1, 0}),
         2,
         {0, 0, 0, 1, 1, 1},
         {{0, 0}, {1, 0}, {2, 0}}},
        {"one kink: two cubic pieces",
         {{0, 0}, {1, 1}, {1, 1}, {2, 0}},
         false,
         opts(),
         3,
         {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1},
         {{0, 0}, {third, third}, {2 * third, 2 * third}, {1, 1}, {4 * third, 2 * third}, {5 * third, third}, {2, 0}}},
        {"doubled first point is no kink",
         {{0, 0}, {0, 0}, {1, 1}, {2, 0}},
         false,
         opts(),
         2,
         {0, 0, 0, 1, 1, 1},
         {{0, 0}, {1, 2}, {2, 0}}},
        {"closed unit square",
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
         true,
         opts(),
         3,
         {-0.75, -0.5, -0.25, 0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75},
         {{-0.25, 1.25}, {-0.25, -0.25}, {1.25, -0.25}, {1.25, 1.25}, {-0.25, 1.25}, {-0.25, -0.25}, {1.25, -0.25}}},
        {"closed unit square with its closing point",
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
         true,
         opts(),
         3,
         {-0.75, -0.5, -0.25, 0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75},
         {{-0.25, 1.25}, {-0.25, -0.25}, {1.25, -0.25}, {1.25, 1.25}, {-0.25, 1.25}, {-0.25, -0.25}, {1.25, -0.25}}},
        {"closed two points: open quadratic there and back",
         {{0, 0}, {2, 0}},
         true,
         opts(),
         2,
         {0, 0, 0, 1, 1, 1},
         {{0, 0}, {4, 0}, {0, 0}}},
        {"no points, open", {}, false, opts(), 1, {0, 0, 1, 1}, {}},
        {"no points, closed", {}, true, opts(), 1, {0, 0, 1, 1}, {}},
        {"one point", {{3, 4}}, false, opts(), 1, {0, 0, 1, 1}, {{3, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Spline s = Spline::fit_with(c.points, c.closed, c.options);
        EXPECT_EQ(s.degree, c.degree);
        expect_values(s.knots, c.knots, 1e-12);
        expect_points(s.control, c.control, 1e-12);
        EXPECT_TRUE(s.weights.empty());
        EXPECT_EQ(s.closed, c.closed);
        // The fit points as passed in, but a closed curve drops its
        // repeated closing point.
        std::vector<Vec2> want_fit = c.points;
        if (c.closed && want_fit.size() >= 4 && want_fit.back() == want_fit.front()) want_fit.pop_back();
        EXPECT_EQ(s.fit, want_fit);
        EXPECT_EQ(s.fit_opts, c.options.sanitized());
    }
}

TEST(SplineFitWith, OptionsAreCleanedAndClosedCurvesDropTangents) {
    const std::vector<Vec2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Spline plain = Spline::fit_with(square, true, opts());
    const Spline tangent = Spline::fit_with(square, true, opts(KnotParam::Chord, Vec2{3, 4}, Vec2{0, 2}));
    EXPECT_EQ(tangent, plain);
    EXPECT_FALSE(tangent.fit_opts.start_tangent);
    EXPECT_FALSE(tangent.fit_opts.end_tangent);

    // An open curve keeps the tangents, as unit vectors.
    const Spline open = Spline::fit_with(square, false, opts(KnotParam::Chord, Vec2{3, 4}));
    ASSERT_TRUE(open.fit_opts.start_tangent);
    EXPECT_DOUBLE_EQ(open.fit_opts.start_tangent->x, 0.6);
    EXPECT_DOUBLE_EQ(open.fit_opts.start_tangent->y, 0.8);

    // A negative or NaN tolerance fits like 0 and is stored as 0.
    const std::vector<Vec2> line = wavy_points(12);
    const Spline exact = Spline::fit_with(line, false, opts());
    for (double tol : {-1.0, NaN}) {
        const Spline s = Spline::fit_with(line, false, opts(KnotParam::Chord, std::nullopt, std::nullopt, tol));
        EXPECT_EQ(s.fit_opts.tolerance, 0.0);
        EXPECT_EQ(s, exact);
    }
}

TEST(SplineFitWith, ToleranceFitOfCollinearPoints) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) pts.emplace_back(i, 0.5 * i);

    const Spline loose = Spline::fit_with(pts, false, opts(KnotParam::Chord, std::nullopt, std::nullopt, 0.01));
    EXPECT_EQ(loose.degree, 3u);
    expect_values(loose.knots, {0, 0, 0, 0, 1, 1, 1, 1}, 1e-15);
    expect_points(loose.control, {{0, 0}, {3, 1.5}, {6, 3}, {9, 4.5}}, 1e-9);
    EXPECT_EQ(loose.fit, pts);
    EXPECT_EQ(loose.fit_opts.tolerance, 0.01);

    const Spline exact = Spline::fit_with(pts, false, opts());
    EXPECT_EQ(exact.control.size(), 10u);
    EXPECT_LE(max_deviation(exact, pts, KnotParam::Chord, false), 1e-9);
}

TEST(SplineFitWith, ToleranceFitsStayWithinTheTolerance) {
    std::mt19937_64 rng(7);
    std::normal_distribution<double> noise(0.0, 0.02);
    for (KnotParam kind : {KnotParam::Chord, KnotParam::SqrtChord, KnotParam::Uniform}) {
        for (double tol : {0.05, 0.5}) {
            SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << " tol " << tol);
            // Open, with and without end tangents.
            std::vector<Vec2> open = wavy_points(60, 0.25);
            for (Vec2& p : open) p.y += noise(rng);
            for (const auto& o :
                 {opts(kind, std::nullopt, std::nullopt, tol), opts(kind, Vec2{1, 0}, Vec2{1, -1}, tol)}) {
                const Spline s = Spline::fit_with(open, false, o);
                EXPECT_EQ(s.degree, 3u);
                EXPECT_LT(s.control.size(), open.size());
                EXPECT_LE(max_deviation(s, open, kind, false), tol);
                EXPECT_EQ(s.control.front(), open.front());
                EXPECT_EQ(s.control.back(), open.back());
            }
            // Closed: a noisy circle needs far fewer control points.
            std::vector<Vec2> ring = circle_points(80);
            for (Vec2& p : ring) p += Vec2{noise(rng), noise(rng)};
            const Spline s = Spline::fit_with(ring, true, opts(kind, std::nullopt, std::nullopt, tol));
            EXPECT_TRUE(s.closed);
            EXPECT_LT(s.control.size(), ring.size());
            EXPECT_LE(max_deviation(s, ring, kind, true), tol);
            // The curve closes on itself: its first three control points
            // come again at the end.
            const std::size_t w = s.control.size() - 3;
            for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(s.control[w + i], s.control[i]);
            EXPECT_EQ(s.fit, ring);
        }
    }
}

TEST(SplineFitWith, InterpolationPassesThroughRandomPoints) {
    std::mt19937_64 rng(20240611);
    std::uniform_int_distribution<std::size_t> count(2, 40);
    for (int round = 0; round < 60; ++round) {
        const std::size_t n = count(rng);
        const std::vector<Vec2> pts = random_points(rng, n);
        for (KnotParam kind : {KnotParam::Chord, KnotParam::SqrtChord, KnotParam::Uniform}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " n " << n << " kind " << static_cast<int>(kind));
            const Spline open = Spline::fit_with(pts, false, opts(kind));
            EXPECT_TRUE(open.is_valid());
            EXPECT_EQ(open.degree, std::min<std::size_t>(n - 1, 3));
            EXPECT_EQ(open.control.size(), n);
            EXPECT_LE(max_deviation(open, pts, kind, false), 1e-9);

            const Spline tangents = Spline::fit_with(pts, false, opts(kind, Vec2{1, 2}, Vec2{-3, 1}));
            EXPECT_TRUE(tangents.is_valid());
            EXPECT_EQ(tangents.control.size(), n + 2);
            EXPECT_LE(max_deviation(tangents, pts, kind, false), 1e-9);
            // The end derivatives of the clamped curve, p (P1 - P0) / U[p+1]
            // and p (P[m-1] - P[m-2]) / (1 - U[m]), are the unit tangents
            // times the length of the fit polygon.
            double len = 0;
            for (std::size_t i = 1; i < n; ++i) len += dist(pts[i - 1], pts[i]);
            const auto& c = tangents.control;
            const auto& u = tangents.knots;
            const double p = static_cast<double>(tangents.degree);
            const std::size_t m = c.size();
            const Vec2 d0 = (c[1] - c[0]) * (p / u[tangents.degree + 1]);
            const Vec2 d1 = (c[m - 1] - c[m - 2]) * (p / (1 - u[m - 1]));
            const Vec2 want0 = Vec2{1, 2} * (len / std::sqrt(5.0));
            const Vec2 want1 = Vec2{-3, 1} * (len / std::sqrt(10.0));
            EXPECT_LE(dist(d0, want0), 1e-9 * len);
            EXPECT_LE(dist(d1, want1), 1e-9 * len);

            if (n >= 3) {
                const Spline closed = Spline::fit_with(pts, true, opts(kind));
                EXPECT_TRUE(closed.is_valid());
                EXPECT_EQ(closed.degree, 3u);
                EXPECT_EQ(closed.control.size(), n + 3);
                EXPECT_LE(max_deviation(closed, pts, kind, true), 1e-9);
                EXPECT_EQ(closed.fit, pts);
            }
        }
    }
}

TEST(SplineFitWith, KinkedCurvesPassThroughEveryPoint) {
    std::mt19937_64 rng(99);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        std::vector<Vec2> base = random_points(rng, 12, 10.0);
        // Corners at three inner points, one of them given three times.
        std::vector<Vec2> pts;
        std::vector<Vec2> corners;
        for (std::size_t i = 0; i < base.size(); ++i) {
            pts.push_back(base[i]);
            if (i == 3 || i == 7 || i == 8) {
                pts.push_back(base[i]);
                corners.push_back(base[i]);
            }
            if (i == 7) pts.push_back(base[i]);
        }
        for (bool closed : {false, true}) {
            SCOPED_TRACE(closed ? "closed" : "open");
            const Spline s = Spline::fit_with(pts, closed, opts());
            ASSERT_TRUE(s.is_valid());
            EXPECT_EQ(s.degree, 3u);
            EXPECT_EQ(s.fit, pts);
            EXPECT_EQ(s.closed, closed);
            EXPECT_EQ(s.knots[3], 0.0);
            EXPECT_DOUBLE_EQ(s.knots[s.control.size()], 1.0);
            for (const Vec2& p : base) EXPECT_LE(distance_to_curve(s, p), 1e-9);
            // Every corner is a control point (up to rounding in the solve)
            // at a triple knot.
            for (const Vec2& corner : corners) {
                const auto it =
                    std::find_if(s.control.begin(), s.control.end(), [&](Vec2 c) { return dist(c, corner) <= 1e-12; });
                ASSERT_NE(it, s.control.end());
                const auto i = static_cast<std::size_t>(it - s.control.begin());
                if (i == 0 || i + 1 == s.control.size()) continue;
                EXPECT_EQ(s.knots[i + 1], s.knots[i + 2]);
                EXPECT_EQ(s.knots[i + 2], s.knots[i + 3]);
            }
            if (closed) {
                EXPECT_LE(dist(s.control.front(), s.control.back()), 1e-12);
            }
        }
    }
}

TEST(SplineFitWith, ClosedCurveWithOneDoubledPoint) {
    const std::vector<Vec2> pts = {{0, 0}, {4, 0}, {4, 0}, {4, 3}, {0, 3}};
    const Spline s = Spline::fit_with(pts, true, opts());
    // One cubic piece from the doubled point around back to it, clamped
    // there: it starts and ends at (4, 0) and interpolates the ring.
    EXPECT_EQ(s.degree, 3u);
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(s.control.front(), Vec2(4, 0));
    EXPECT_EQ(s.control.back(), Vec2(4, 0));
    expect_values({s.knots.begin(), s.knots.begin() + 4}, {0, 0, 0, 0}, 0);
    expect_values({s.knots.end() - 4, s.knots.end()}, {1, 1, 1, 1}, 0);
    EXPECT_EQ(s.control.size(), 5u);  // the five points of the rotated ring
    EXPECT_EQ(s.fit, pts);
    const std::vector<Vec2> ring = {{4, 0}, {4, 3}, {0, 3}, {0, 0}, {4, 0}};
    EXPECT_LE(max_deviation(s, ring, KnotParam::Chord, false), 1e-9);

    // The doubled point may also be the closing point given twice.
    const Spline closing =
        Spline::fit_with(std::vector<Vec2>{{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}, {0, 0}}, true, opts());
    EXPECT_EQ(closing.control.front(), Vec2(0, 0));
    EXPECT_EQ(closing.control.back(), Vec2(0, 0));
    EXPECT_EQ(closing.control.size(), 5u);
}

TEST(SplineFitKinks, MarksAndClosingPoint) {
    struct Case {
        std::vector<Vec2> points;
        bool closed;
        std::vector<Vec2> kept;
        std::vector<bool> marks;
    };
    const Case cases[] = {
        {{{0, 0}, {1, 1}, {1, 1}, {1, 1 + 1e-13}, {2, 0}}, false, {{0, 0}, {1, 1}, {2, 0}}, {false, true, false}},
        // A point just beyond 1e-12 stays.
        {{{0, 0}, {0, 2e-12}}, false, {{0, 0}, {0, 2e-12}}, {false, false}},
        // The closing point goes, and passes its mark to the first.
        {{{0, 0}, {1, 0}, {1, 1}, {0, 0}, {0, 0}}, true, {{0, 0}, {1, 0}, {1, 1}}, {true, false, false}},
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
         true,
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
         {false, false, false, false}},
        // Only with at least four points left, and only when closed.
        {{{0, 0}, {1, 0}, {0, 0}}, true, {{0, 0}, {1, 0}, {0, 0}}, {false, false, false}},
        {{{0, 0}, {1, 0}, {1, 1}, {0, 0}}, false, {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, {false, false, false, false}},
        // A NaN point is never a duplicate.
        {{{NaN, 0}, {NaN, 0}}, false, {{NaN, 0}, {NaN, 0}}, {false, false}},
        {{}, true, {}, {}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i);
        const auto got = kinks(cases[i].points, cases[i].closed);
        ASSERT_EQ(got.points.size(), cases[i].kept.size());
        for (std::size_t k = 0; k < got.points.size(); ++k) {
            EXPECT_EQ(got.points[k].y, cases[i].kept[k].y);
            if (!std::isnan(cases[i].kept[k].x)) {
                EXPECT_EQ(got.points[k].x, cases[i].kept[k].x);
            }
        }
        EXPECT_EQ(got.marks, cases[i].marks);
    }
}

// ---------------------------------------------------------------------------
// Work limits and fallbacks.

TEST(SplineFitLimits, OpenInterpolationUpTo4096Points) {
    const std::vector<Vec2> at_limit = wavy_points(4096, 0.5);
    const Spline s = Spline::fit_with(at_limit, false, opts());
    EXPECT_EQ(s.degree, 3u);
    EXPECT_EQ(s.control.size(), 4096u);
    EXPECT_LE(max_deviation(s, at_limit, KnotParam::Chord, false), 1e-9);

    // One more point: the fit points become the control points.
    const std::vector<Vec2> beyond = wavy_points(4097, 0.5);
    const Spline b = Spline::fit_with(beyond, false, opts());
    EXPECT_EQ(b, [&] {
        Spline want = Spline::from_control(beyond, 3);
        want.fit = beyond;
        return want;
    }());
}

TEST(SplineFitLimits, ClosedInterpolationUpTo4096Points) {
    const std::vector<Vec2> at_limit = circle_points(4096, 300.0);
    const Spline s = Spline::fit_with(at_limit, true, opts(KnotParam::SqrtChord));
    EXPECT_EQ(s.control.size(), 4096u + 3);
    EXPECT_EQ(s.knots.size(), 4096u + 7);
    EXPECT_LE(max_deviation(s, at_limit, KnotParam::SqrtChord, true), 1e-9);

    // Beyond the limit: the points and the first again as control points,
    // marked closed.
    const std::vector<Vec2> beyond = circle_points(4097, 300.0);
    const Spline b = Spline::fit_with(beyond, true, opts());
    std::vector<Vec2> ring = beyond;
    ring.push_back(beyond.front());
    EXPECT_TRUE(b.closed);
    EXPECT_EQ(b.degree, 3u);
    EXPECT_EQ(b.control, ring);
    EXPECT_EQ(b.fit, beyond);
}

TEST(SplineFitLimits, ToleranceFitOnlyFrom5To300Points) {
    const FitOptions loose = opts(KnotParam::Chord, std::nullopt, std::nullopt, 1.0);
    for (std::size_t n : {4u, 5u, 300u, 301u}) {
        SCOPED_TRACE(testing::Message() << n << " points");
        std::vector<Vec2> pts;
        for (std::size_t i = 0; i < n; ++i) pts.emplace_back(static_cast<double>(i), 0.0);
        const bool approximates = n >= 5 && n <= 300;
        const Spline open = Spline::fit_with(pts, false, loose);
        EXPECT_EQ(open.control.size(), approximates ? 4u : n);
        const Spline closed = Spline::fit_with(circle_points(n), true, loose);
        EXPECT_EQ(closed.control.size() < n + 3, approximates);
    }
}

TEST(SplineFitLimits, KinksAreSoughtInAtMost20000Points) {
    for (std::size_t n : {20000u, 20001u}) {
        SCOPED_TRACE(testing::Message() << n << " points");
        std::vector<Vec2> pts = wavy_points(n - 1, 0.01);
        pts.insert(pts.begin() + 5000, pts[5000]);
        const Spline s = Spline::fit_with(pts, false, opts());
        EXPECT_EQ(s.fit, pts);
        if (n == 20000) {
            // A corner: the doubled point is a control point at a triple knot.
            ASSERT_EQ(s.control[5000], pts[5000]);
            EXPECT_LT(s.knots[5000], s.knots[5001]);
            EXPECT_EQ(s.knots[5001], s.knots[5003]);
            EXPECT_LT(s.knots[5003], s.knots[5004]);
        } else {
            // No corner: the duplicate is only removed, and the distinct
            // points become the control points.
            std::vector<Vec2> distinct = pts;
            distinct.erase(distinct.begin() + 5000);
            EXPECT_EQ(s.control, distinct);
            EXPECT_EQ(s.knots, Spline::from_control(distinct, 3).knots);
        }
    }
}

TEST(SplineFitFallbacks, NoFiniteSolution) {
    // The middle control point of this quadratic overflows: the fit points
    // become the control points.
    const std::vector<Vec2> huge = {{0, 0}, {1e308, 1e308}, {0, 0}};
    const Spline open = Spline::fit_with(huge, false, opts(KnotParam::Uniform));
    EXPECT_EQ(open.degree, 2u);
    EXPECT_EQ(open.control, huge);
    EXPECT_EQ(open.fit, huge);

    // A closed curve falls back to the open fit through the points and back
    // to the first, marked closed.
    const std::vector<Vec2> tri = {{0, 0}, {1.7e308, 0}, {0, 1.7e308}};
    const Spline closed = Spline::fit_with(tri, true, opts(KnotParam::Uniform));
    EXPECT_TRUE(closed.closed);
    EXPECT_EQ(closed.fit, tri);
    EXPECT_EQ(closed.control.front(), tri.front());
    EXPECT_EQ(closed.control.back(), tri.front());
    for (const Vec2& p : closed.control) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(SplineFitFallbacks, NonFiniteInputGivesASpline) {
    // Nothing here may hang or crash; each fit answers a spline that keeps
    // the fit points.
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<Vec2>> inputs = {
        {{0, 0}, {NaN, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}},
        {{0, 0}, {inf, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}},
        {{NaN, NaN}, {NaN, NaN}, {NaN, NaN}},
        {{0, 0}, {1, 1}, {1, 1}, {inf, -inf}, {4, 0}},
    };
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        for (bool closed : {false, true}) {
            for (double tol : {0.0, 0.1}) {
                SCOPED_TRACE(testing::Message() << "input " << i << " closed " << closed << " tol " << tol);
                const Spline s =
                    Spline::fit_with(inputs[i], closed, opts(KnotParam::Chord, Vec2{1, 0}, std::nullopt, tol));
                if (closed) {
                    EXPECT_FALSE(s.fit.empty());
                } else {
                    EXPECT_EQ(s.fit.size(), inputs[i].size());
                }
                EXPECT_EQ(s.closed, closed);
                EXPECT_TRUE(s.weights.empty());
            }
        }
    }
}

}  // namespace

}  // namespace spline_fitting_test
