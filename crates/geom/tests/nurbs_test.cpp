#include "plinwark_geom/nurbs.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

// The file's own helpers and tests, apart from the other test files built with it.
namespace nurbs_test {

namespace {

using plinwark_geom::Vec2;
using plinwark_geom::curve::Ellipse;
using plinwark_geom::spline::Spline;
using plinwark_geom::spline_fit::FitOptions;
using plinwark_geom::spline_fit::KnotParam;
namespace nurbs = plinwark_geom::nurbs;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double PI = std::numbers::pi;

double dist(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

double lo_of(const Spline& s) { return s.knots[s.degree]; }
double hi_of(const Spline& s) { return s.knots[s.control.size()]; }

// Checks that `b` traces the same points as `a` over a's parameters in
// [from, to] (b evaluated at map(t)).
template <class Map>
void expect_same_curve(const Spline& a, const Spline& b, double from, double to, Map map, double tol = 1e-9) {
    for (int i = 0; i <= 40; ++i) {
        const double t = from + (to - from) * i / 40.0;
        SCOPED_TRACE(testing::Message() << "t = " << t);
        EXPECT_LE(dist(a.eval(t), b.eval(map(t))), tol);
    }
}
void expect_same_curve(const Spline& a, const Spline& b, double from, double to) {
    expect_same_curve(a, b, from, to, [](double t) { return t; });
}

// Clamped cubic with an interior knot at 0.5 and a kink-free shape.
Spline cubic() {
    Spline s;
    s.degree = 3;
    s.knots = {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1};
    s.control = {{0, 0}, {1, 2}, {2, -1}, {3, 3}, {4, 0}, {5, 2}, {6, 1}};
    return s;
}

// Rational quadratic quarter circle of radius 1 about the origin.
Spline quarter_circle() {
    Spline s;
    s.degree = 2;
    s.knots = {0, 0, 0, 1, 1, 1};
    s.control = {{1, 0}, {1, 1}, {0, 1}};
    s.weights = {1, std::numbers::sqrt2 / 2, 1};
    return s;
}

// Uniform unclamped cubic: knots 0 ... 7, domain [3, 4].
Spline unclamped_cubic() {
    Spline s;
    s.degree = 3;
    s.knots = {0, 1, 2, 3, 4, 5, 6, 7};
    s.control = {{0, 0}, {1, 3}, {3, 2}, {4, -1}};
    return s;
}

Spline invalid_spline() {
    Spline s = cubic();
    s.knots.pop_back();
    return s;
}

void expect_on_circle(const Spline& s, Vec2 center, double radius) {
    for (int i = 0; i <= 64; ++i) {
        const double t = lo_of(s) + (hi_of(s) - lo_of(s)) * i / 64.0;
        EXPECT_NEAR(dist(s.eval(t), center), radius, 1e-12 * std::max(1.0, radius)) << "t = " << t;
    }
}

// ---------------------------------------------------------------- derivative

TEST(NurbsDerivative, MatchesDifferenceQuotients) {
    const Spline curves[] = {cubic(), quarter_circle(), unclamped_cubic()};
    for (const Spline& s : curves) {
        const double lo = lo_of(s);
        const double hi = hi_of(s);
        for (int i = 1; i < 20; ++i) {
            const double t = lo + (hi - lo) * i / 20.0;
            const double h = 1e-6 * (hi - lo);
            const Vec2 fd = (s.eval(t + h) - s.eval(t - h)) / (2 * h);
            const Vec2 d = s.derivative(t);
            EXPECT_NEAR(d.x, fd.x, 1e-5 * std::max(1.0, fd.len())) << "t = " << t;
            EXPECT_NEAR(d.y, fd.y, 1e-5 * std::max(1.0, fd.len())) << "t = " << t;
        }
    }
    // The quarter circle's tangent is perpendicular to the radius.
    const Spline q = quarter_circle();
    for (double t : {0.0, 0.3, 0.5, 1.0}) EXPECT_NEAR(q.derivative(t).dot(q.eval(t)), 0.0, 1e-12);
}

TEST(NurbsDerivative, ParameterHandlingAndFallbacks) {
    const Spline s = cubic();
    // Finite parameters are clamped; non-finite ones mean the domain start.
    EXPECT_EQ(s.derivative(-5), s.derivative(0));
    EXPECT_EQ(s.derivative(5), s.derivative(1));
    EXPECT_EQ(s.derivative(Inf), s.derivative(0));
    EXPECT_EQ(s.derivative(-Inf), s.derivative(0));
    EXPECT_EQ(s.derivative(NaN), s.derivative(0));
    EXPECT_NE(s.derivative(1), s.derivative(0));

    EXPECT_EQ(invalid_spline().derivative(0.5), Vec2{});

    Spline zero_weights = s;
    zero_weights.weights.assign(s.control.size(), 0.0);
    EXPECT_EQ(zero_weights.derivative(0.5), Vec2{});

    Spline not_finite = s;
    not_finite.control[3] = {NaN, 0};
    EXPECT_EQ(not_finite.derivative(0.5), Vec2{});
}

TEST(NurbsUnitTangent, NormalisedOrByCentralDifference) {
    const Spline q = quarter_circle();
    const Vec2 t0 = q.unit_tangent(0);
    EXPECT_NEAR(t0.x, 0.0, 1e-12);
    EXPECT_NEAR(t0.y, 1.0, 1e-12);

    // Doubled first control point: the derivative vanishes at the start and
    // the central difference gives the direction towards the next point.
    const Spline s = Spline::from_control({{0, 0}, {0, 0}, {3e6, 4e6}}, 2);
    ASSERT_LT(s.derivative(0).len(), 1e-9);
    const Vec2 u = s.unit_tangent(0);
    EXPECT_NEAR(u.x, 0.6, 1e-9);
    EXPECT_NEAR(u.y, 0.8, 1e-9);
    // On a small curve the difference over a millionth of the domain is too
    // short to give a direction.
    EXPECT_EQ(Spline::from_control({{0, 0}, {0, 0}, {3, 4}}, 2).unit_tangent(0), Vec2{});

    // All control points equal: no direction at all.
    EXPECT_EQ(Spline::from_control({{1, 1}, {1, 1}, {1, 1}}, 2).unit_tangent(0.5), Vec2{});
    EXPECT_EQ(invalid_spline().unit_tangent(0.5), Vec2{});
}

// ----------------------------------------------------------- knot insertion

TEST(NurbsInsertKnot, KeepsTheCurve) {
    struct Case {
        Spline s;
        double t;
    };
    const Case cases[] = {
        {cubic(), 0.3},          {cubic(), 0.5},  // an existing knot
        {cubic(), 0.0},                           // the domain start
        {quarter_circle(), 0.4}, {unclamped_cubic(), 3.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t);
        const auto r = c.s.insert_knot(c.t);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->is_valid());
        EXPECT_EQ(r->control.size(), c.s.control.size() + 1);
        EXPECT_EQ(r->knots.size(), c.s.knots.size() + 1);
        EXPECT_EQ(std::count(r->knots.begin(), r->knots.end(), c.t),
                  std::count(c.s.knots.begin(), c.s.knots.end(), c.t) + 1);
        EXPECT_EQ(r->weights.size(), c.s.weights.empty() ? 0 : r->control.size());
        expect_same_curve(c.s, *r, lo_of(c.s), hi_of(c.s));
    }
    expect_on_circle(*quarter_circle().insert_knot(0.4), {0, 0}, 1);
}

TEST(NurbsInsertKnot, RefusesBadInput) {
    const Spline s = cubic();
    EXPECT_FALSE(s.insert_knot(NaN));
    EXPECT_FALSE(s.insert_knot(Inf));
    EXPECT_FALSE(s.insert_knot(-Inf));
    EXPECT_FALSE(invalid_spline().insert_knot(0.5));

    // A parameter outside the domain is clamped to its end.
    const auto r = s.insert_knot(7);
    ASSERT_TRUE(r);
    EXPECT_EQ(std::count(r->knots.begin(), r->knots.end(), 1.0), 5);

    // The control point limit.
    std::vector<Vec2> pts(nurbs::MAX_INSERT_CONTROL - 1);
    for (std::size_t i = 0; i < pts.size(); ++i) pts[i] = {static_cast<double>(i), 0};
    const Spline below = Spline::from_control(pts, 1);
    EXPECT_TRUE(below.insert_knot(0.5));
    pts.push_back({0, 1});
    const Spline at_limit = Spline::from_control(pts, 1);
    EXPECT_FALSE(at_limit.insert_knot(0.5));
}

TEST(NurbsInsertKnot, ShortWeightListCountsMissingWeightsAsOne) {
    Spline s = cubic();
    s.weights = {1, 2};
    const auto r = s.insert_knot(0.3);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->weights.size(), r->control.size());
    expect_same_curve(s, *r, 0, 1);
}

// ------------------------------------------------------------------ splitting

TEST(NurbsSplit, RawSplitOfACubic) {
    const Spline s = Spline::from_control({{0, 0}, {1, 2}, {3, 2}, {4, 0}}, 3);
    const auto pieces = s.split_raw(0.5);
    ASSERT_TRUE(pieces);
    const auto& [a, b] = *pieces;
    EXPECT_EQ(a.knots, (std::vector<double>{0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5}));
    EXPECT_EQ(b.knots, (std::vector<double>{0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1}));
    EXPECT_EQ(a.control.back(), b.control.front());
    EXPECT_LE(dist(a.control.back(), s.eval(0.5)), 1e-12);
    EXPECT_TRUE(a.is_valid());
    EXPECT_TRUE(b.is_valid());
    expect_same_curve(s, a, 0, 0.5);
    expect_same_curve(s, b, 0.5, 1);
}

TEST(NurbsSplit, PiecesDropFitDataAndKeepRationalWeights) {
    Spline s = quarter_circle();
    s.fit = {{1, 0}, {0, 1}};
    s.closed = true;
    s.fit_opts.tolerance = 0.5;
    const auto pieces = s.split_at(0.3);
    ASSERT_TRUE(pieces);
    for (const Spline* p : {&pieces->first, &pieces->second}) {
        EXPECT_TRUE(p->fit.empty());
        EXPECT_FALSE(p->closed);
        EXPECT_EQ(p->fit_opts, FitOptions{});
        EXPECT_EQ(p->weights.size(), p->control.size());
        expect_on_circle(*p, {0, 0}, 1);
    }
    expect_same_curve(s, pieces->first, 0, 0.3);
    expect_same_curve(s, pieces->second, 0.3, 1);
}

TEST(NurbsSplit, SplitAtNeedsAParameterStrictlyInside) {
    const Spline s = cubic();
    const double bad[] = {0.0, 1e-13, 1.0, 1.0 - 1e-13, -1.0, 2.0, NaN, Inf};
    for (double t : bad) EXPECT_FALSE(s.split_at(t)) << t;
    EXPECT_TRUE(s.split_at(2e-12));
    EXPECT_FALSE(invalid_spline().split_at(0.5));
    // At the domain start the raw split has no piece before the cut.
    EXPECT_FALSE(s.split_raw(0.0));
    // A parameter that cannot gain multiplicity stops after the insertion cap.
    EXPECT_FALSE(s.split_raw(3.0));
    EXPECT_FALSE(Spline{}.split_raw(0.5));
}

TEST(NurbsSplit, SubBetween) {
    Spline s = cubic();
    s.fit = {{0, 0}, {6, 1}};

    const auto mid = s.sub_between(0.2, 0.7);
    ASSERT_TRUE(mid);
    EXPECT_EQ(lo_of(*mid), 0.2);
    EXPECT_EQ(hi_of(*mid), 0.7);
    EXPECT_TRUE(mid->fit.empty());
    expect_same_curve(s, *mid, 0.2, 0.7);

    // Only one end cut.
    const auto head = s.sub_between(-1, 0.4);
    ASSERT_TRUE(head);
    EXPECT_EQ(hi_of(*head), 0.4);
    expect_same_curve(s, *head, 0, 0.4);
    const auto tail = s.sub_between(0.4, 1);
    ASSERT_TRUE(tail);
    EXPECT_EQ(lo_of(*tail), 0.4);

    // No cut: an unchanged copy, fit data included.
    EXPECT_EQ(s.sub_between(0, 1), s);
    EXPECT_EQ(s.sub_between(-3, 5), s);

    // The cut at b comes first: an a beyond it has nothing left to cut.
    EXPECT_FALSE(s.sub_between(0.8, 0.3));
    EXPECT_FALSE(s.sub_between(0.5, 0.5));
}

// -------------------------------------------------------------------- clamping

TEST(NurbsClamped, UnclampedUniformCubic) {
    Spline s = unclamped_cubic();
    s.closed = true;
    s.fit = {{0, 0}};
    s.fit_opts.knots = KnotParam::Uniform;
    const auto c = s.clamped();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->knots, (std::vector<double>{3, 3, 3, 3, 4, 4, 4, 4}));
    EXPECT_EQ(c->control.size(), 4u);
    EXPECT_TRUE(c->closed);
    EXPECT_TRUE(c->fit.empty());
    EXPECT_EQ(c->fit_opts, FitOptions{});
    expect_same_curve(s, *c, 3, 4);
}

TEST(NurbsClamped, AlreadyClampedAndInvalid) {
    Spline s = cubic();
    s.fit = {{0, 0}};
    const auto c = s.clamped();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->knots, s.knots);
    EXPECT_EQ(c->control, s.control);
    EXPECT_TRUE(c->fit.empty());
    EXPECT_FALSE(invalid_spline().clamped());
}

// ----------------------------------------------------------- degree elevation

TEST(NurbsElevated, PolylineToQuadratic) {
    const Spline s = Spline::from_control({{0, 0}, {2, 0}, {2, 2}}, 1);
    const auto e = s.elevated(2);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->degree, 2u);
    EXPECT_EQ(e->control, (std::vector<Vec2>{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}));
    EXPECT_EQ(e->knots, (std::vector<double>{0, 0, 0, 0.5, 0.5, 1, 1, 1}));
    expect_same_curve(s, *e, 0, 1);
}

TEST(NurbsElevated, KeepsTheCurveUpToTheDegreeLimit) {
    Spline unclamped = unclamped_cubic();
    unclamped.closed = true;
    const Spline curves[] = {cubic(), quarter_circle(), unclamped};
    for (const Spline& s : curves) {
        for (std::size_t d : {s.degree + 1, s.degree + 3, nurbs::MAX_DEGREE}) {
            SCOPED_TRACE(testing::Message() << "degree " << s.degree << " to " << d);
            const auto e = s.elevated(d);
            ASSERT_TRUE(e);
            EXPECT_EQ(e->degree, d);
            EXPECT_EQ(e->closed, s.closed);
            EXPECT_EQ(e->weights.size(), s.weights.empty() ? 0 : e->control.size());
            // Bezier form: every interior break value has multiplicity d.
            const std::size_t pieces = (e->control.size() - 1) / d;
            EXPECT_EQ(e->control.size(), d * pieces + 1);
            expect_same_curve(s, *e, lo_of(s), hi_of(s));
        }
    }
    expect_on_circle(*quarter_circle().elevated(5), {0, 0}, 1);
}

TEST(NurbsElevated, Limits) {
    const Spline s = cubic();
    EXPECT_FALSE(s.elevated(2));                      // below the degree
    EXPECT_FALSE(s.elevated(nurbs::MAX_DEGREE + 1));  // degree 26
    EXPECT_FALSE(Spline::from_line(1, {0, 0}, {1, 0}).elevated(26));
    EXPECT_FALSE(invalid_spline().elevated(4));
    EXPECT_EQ(s.elevated(3), s.clamped());

    // pieces x degree must stay below the work limit: a polyline of n points
    // has n - 1 pieces.
    auto polyline = [](std::size_t n) {
        std::vector<Vec2> pts;
        for (std::size_t i = 0; i < n; ++i) pts.push_back({static_cast<double>(i), (i % 2) * 1.0});
        return Spline::from_control(pts, 1);
    };
    EXPECT_TRUE(polyline(nurbs::MAX_ELEVATION_WORK).elevated(2));
    EXPECT_FALSE(polyline(nurbs::MAX_ELEVATION_WORK + 1).elevated(2));
}

TEST(NurbsBezierKnots, RepeatsBreakValues) {
    struct Case {
        std::vector<double> breaks;
        std::size_t degree;
        std::vector<double> want;
    };
    const Case cases[] = {
        {{}, 2, {}},
        {{5}, 2, {5, 5, 5}},
        {{0, 1}, 2, {0, 0, 0, 1, 1, 1}},
        {{0, 1, 3}, 2, {0, 0, 0, 1, 1, 3, 3, 3}},
        {{0, 1, 3}, 1, {0, 0, 1, 3, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(nurbs::bezier_knots(c.breaks, c.degree), c.want);
}

// -------------------------------------------------------------------- joining

TEST(NurbsJoined, LinesSharingOrMissingAnEnd) {
    const Spline a = Spline::from_line(1, {0, 0}, {3, 0});
    const Spline b = Spline::from_line(1, {3, 0}, {3, 4});
    const auto j = a.joined(b);
    ASSERT_TRUE(j);
    EXPECT_EQ(j->degree, 1u);
    EXPECT_EQ(j->control, (std::vector<Vec2>{{0, 0}, {3, 0}, {3, 4}}));
    // B's range is scaled to A's speed: arc length throughout.
    EXPECT_EQ(j->knots, (std::vector<double>{0, 0, 3, 7, 7}));
    EXPECT_TRUE(j->weights.empty());

    const Spline c = Spline::from_line(1, {5, 0}, {5, 4});
    const auto gap = a.joined(c);
    ASSERT_TRUE(gap);
    EXPECT_EQ(gap->control, (std::vector<Vec2>{{0, 0}, {4, 0}, {5, 4}}));
}

TEST(NurbsJoined, MixedDegreesAndRationalPieces) {
    // A line into a quarter arc of radius 2 about (0, 2): the line ends where
    // the arc starts.
    const auto arc = Spline::from_conic_arc({0, 2}, {0, -2}, {2, 0}, 0, PI / 2);
    ASSERT_TRUE(arc);
    ASSERT_LE(dist(arc->eval(lo_of(*arc)), {0, 0}), 1e-15);
    const Spline line = Spline::from_line(1, {-5, 0}, {0, 0});
    const auto j = line.joined(*arc);
    ASSERT_TRUE(j);
    EXPECT_EQ(j->degree, 2u);
    EXPECT_EQ(j->weights.size(), j->control.size());
    EXPECT_TRUE(j->is_valid());
    // The first part still traces the line, the rest the arc.
    const double joint = hi_of(Spline::from_line(2, {-5, 0}, {0, 0}));
    for (int i = 0; i <= 20; ++i) {
        const double t = joint * i / 20.0;
        EXPECT_NEAR(j->eval(t).y, 0.0, 1e-12);
        EXPECT_NEAR(j->eval(t).x, -5 + t, 1e-12);
    }
    for (int i = 0; i <= 20; ++i) {
        const double t = joint + (hi_of(*j) - joint) * i / 20.0;
        EXPECT_NEAR(dist(j->eval(t), {0, 2}), 2.0, 1e-12);
    }
    EXPECT_LE(dist(j->eval(hi_of(*j)), {2, 2}), 1e-12);
}

TEST(NurbsJoined, Refusals) {
    const Spline line = Spline::from_line(1, {0, 0}, {1, 0});
    EXPECT_FALSE(line.joined(invalid_spline()));
    EXPECT_FALSE(invalid_spline().joined(line));

    // A negative weight ratio at the joint.
    Spline negative = Spline::from_line(1, {1, 0}, {2, 0});
    negative.weights = {-1, -1};
    EXPECT_FALSE(line.joined(negative));

    // Joining degree 26 would need elevation beyond the limit.
    Spline high = Spline::from_control(std::vector<Vec2>(27, Vec2{0, 0}), 26);
    high.control.back() = {1, 1};
    ASSERT_TRUE(high.is_valid());
    EXPECT_FALSE(line.joined(high));

    // Control point limit of the joined result.
    auto polyline = [](std::size_t n, double y) {
        std::vector<Vec2> pts;
        for (std::size_t i = 0; i < n; ++i) pts.push_back({static_cast<double>(i), y});
        return Spline::from_control(pts, 1);
    };
    const std::size_t half = nurbs::MAX_JOIN_CONTROL / 2;
    EXPECT_TRUE(polyline(half, 0).joined(polyline(half, 0)));
    EXPECT_FALSE(polyline(half, 0).joined(polyline(half + 1, 0)));
}

// ------------------------------------------------------------------ extending

TEST(NurbsExtended, ByAStraightPieceAlongTheTangent) {
    const Spline line = Spline::from_line(1, {0, 0}, {4, 0});
    const auto end = line.extended(true, 2);
    ASSERT_TRUE(end);
    EXPECT_LE(dist(end->eval(hi_of(*end)), {6, 0}), 1e-12);
    EXPECT_LE(dist(end->eval(lo_of(*end)), {0, 0}), 1e-12);

    const auto start = line.extended(false, 2);
    ASSERT_TRUE(start);
    EXPECT_LE(dist(start->eval(lo_of(*start)), {-2, 0}), 1e-12);
    EXPECT_LE(dist(start->eval(hi_of(*start)), {4, 0}), 1e-12);

    // The end of a quarter circle continues along its tangent.
    const auto arc = quarter_circle().extended(true, 1);
    ASSERT_TRUE(arc);
    EXPECT_LE(dist(arc->eval(hi_of(*arc)), {-1, 1}), 1e-12);
    EXPECT_LE(dist(arc->eval(0.5), quarter_circle().eval(0.5)), 1e-12);
}

TEST(NurbsExtended, Refusals) {
    const Spline line = Spline::from_line(1, {0, 0}, {4, 0});
    for (double d : {0.0, -0.0, -1.0, NaN, Inf}) {
        EXPECT_FALSE(line.extended(true, d)) << d;
        EXPECT_FALSE(line.extended(false, d)) << d;
    }
    Spline closed = line;
    closed.closed = true;
    EXPECT_FALSE(closed.extended(true, 1));
    EXPECT_FALSE(invalid_spline().extended(true, 1));
    // No tangent on a curve of no extent.
    EXPECT_FALSE(Spline::from_control({{1, 1}, {1, 1}}, 1).extended(true, 1));
}

// ------------------------------------------------------------------ reversing

TEST(NurbsReversed, RunsBackwardsWithFitData) {
    Spline s;
    s.degree = 2;
    s.knots = {0, 0, 0, 1, 3, 3, 3};
    s.control = {{0, 0}, {1, 2}, {3, 1}, {4, 4}};
    s.weights = {1, 2, 0.5, 1};
    s.fit = {{0, 0}, {2, 2}, {4, 4}};
    s.closed = true;
    s.fit_opts = {KnotParam::SqrtChord, Vec2{1, 0}, Vec2{0, 1}, 0.25};

    const Spline r = s.reversed();
    EXPECT_EQ(r.knots, (std::vector<double>{0, 0, 0, 2, 3, 3, 3}));
    EXPECT_EQ(r.control, (std::vector<Vec2>{{4, 4}, {3, 1}, {1, 2}, {0, 0}}));
    EXPECT_EQ(r.weights, (std::vector<double>{1, 0.5, 2, 1}));
    EXPECT_EQ(r.fit, (std::vector<Vec2>{{4, 4}, {2, 2}, {0, 0}}));
    EXPECT_TRUE(r.closed);
    EXPECT_EQ(r.fit_opts, (FitOptions{KnotParam::SqrtChord, Vec2{0, -1}, Vec2{-1, 0}, 0.25}));
    expect_same_curve(
        s, r, 0, 3, [](double t) { return 3 - t; }, 1e-12);
    EXPECT_EQ(r.reversed(), s);

    Spline one_tangent = s;
    one_tangent.fit_opts.end_tangent.reset();
    const Spline r1 = one_tangent.reversed();
    EXPECT_FALSE(r1.fit_opts.start_tangent);
    EXPECT_EQ(r1.fit_opts.end_tangent, (Vec2{-1, 0}));

    EXPECT_EQ(Spline{}.reversed(), Spline{});
}

// ------------------------------------------------------------ from_* builders

TEST(NurbsFromLine, ControlPointsAndArcLengthKnots) {
    const Spline s = Spline::from_line(3, {0, 0}, {3, 0});
    EXPECT_EQ(s.degree, 3u);
    EXPECT_EQ(s.control, (std::vector<Vec2>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    EXPECT_EQ(s.knots, (std::vector<double>{0, 0, 0, 0, 3, 3, 3, 3}));
    EXPECT_TRUE(s.weights.empty());

    const Spline point = Spline::from_line(2, {1, 1}, {1, 1});
    EXPECT_EQ(point.knots, (std::vector<double>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(Spline::from_line(1, {0, 0}, {Inf, 0}).knots.back(), 1.0);

    EXPECT_EQ(Spline::from_line(0, {0, 0}, {1, 0}).degree, 1u);
    const Spline capped = Spline::from_line(40, {0, 0}, {1, 0});
    EXPECT_EQ(capped.degree, nurbs::MAX_DEGREE);
    EXPECT_EQ(capped.control.size(), nurbs::MAX_DEGREE + 1);
    EXPECT_TRUE(capped.is_valid());
}

TEST(NurbsFromHomogeneous, DividesByWeights) {
    const std::vector<Spline::Homogeneous> pts = {{{2, 4}, 2}, {{1, 1}, 0}, {{3, 3}, 1}};
    const Spline r = Spline::from_homogeneous(2, {0, 0, 0, 1, 1, 1}, pts, true);
    EXPECT_EQ(r.control, (std::vector<Vec2>{{1, 2}, {1, 1}, {3, 3}}));
    EXPECT_EQ(r.weights, (std::vector<double>{2, 0, 1}));
    const Spline plain = Spline::from_homogeneous(2, {0, 0, 0, 1, 1, 1}, pts, false);
    EXPECT_TRUE(plain.weights.empty());
    EXPECT_EQ(plain.control, r.control);
}

TEST(NurbsFromConicArc, PiecesPointsAndKnots) {
    struct Case {
        double sweep;
        std::size_t pieces;
    };
    const Case cases[] = {
        {2 * PI, 4},  {PI / 2, 1}, {PI / 2 + 1e-10, 1}, {PI / 2 + 1e-6, 2},
        {-PI / 2, 1}, {PI, 2},     {1e-6, 1},           {-2 * PI - 1e-10, 4},
    };
    const double radius = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sweep " << c.sweep);
        const auto s = Spline::from_conic_arc({1, 2}, {radius, 0}, {0, radius}, 0.3, c.sweep);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->degree, 2u);
        EXPECT_EQ(s->control.size(), 2 * c.pieces + 1);
        EXPECT_EQ(s->knots.size(), 2 * c.pieces + 4);
        EXPECT_EQ(s->weights.size(), s->control.size());
        EXPECT_TRUE(s->fit.empty());
        EXPECT_FALSE(s->closed);
        EXPECT_EQ(s->fit_opts, FitOptions{});
        EXPECT_EQ(lo_of(*s), 0.0);
        EXPECT_NEAR(hi_of(*s), radius * std::fabs(c.sweep), 1e-12);
        expect_on_circle(*s, {1, 2}, radius);
        const Vec2 end = Vec2{1, 2} + Vec2{std::cos(0.3 + c.sweep), std::sin(0.3 + c.sweep)} * radius;
        EXPECT_LE(dist(s->eval(hi_of(*s)), end), 1e-12);
    }
}

TEST(NurbsFromConicArc, FullCircleAndDirection) {
    const auto s = Spline::from_conic_arc({0, 0}, {2, 0}, {0, 2}, 0, 2 * PI);
    ASSERT_TRUE(s);
    const double h = std::numbers::sqrt2 / 2;
    EXPECT_EQ(s->knots.size(), 12u);
    for (std::size_t i = 0; i < s->weights.size(); ++i) EXPECT_NEAR(s->weights[i], i % 2 == 0 ? 1.0 : h, 1e-15);
    EXPECT_NEAR(hi_of(*s), 2 * PI * 2, 1e-12);

    // A negative sweep runs clockwise.
    const auto cw = Spline::from_conic_arc({0, 0}, {1, 0}, {0, 1}, 0, -PI / 2);
    ASSERT_TRUE(cw);
    EXPECT_LE(dist(cw->eval(hi_of(*cw)), {0, -1}), 1e-15);
    EXPECT_LT(cw->eval(hi_of(*cw) / 2).y, 0.0);

    // An ellipse with semi-axes 3 and 1, rotated: points satisfy its
    // equation in the axis frame.
    const Vec2 u{3 * std::cos(0.4), 3 * std::sin(0.4)};
    const Vec2 v{-std::sin(0.4), std::cos(0.4)};
    const auto e = Spline::from_conic_arc({1, -1}, u, v, 0.2, 4.0);
    ASSERT_TRUE(e);
    for (int i = 0; i <= 50; ++i) {
        const Vec2 p = e->eval(hi_of(*e) * i / 50.0) - Vec2{1, -1};
        const double a = p.dot(u) / 3.0;
        const double b = p.dot(v);
        EXPECT_NEAR(a * a / 9.0 + b * b, 1.0, 1e-12);
    }
}

TEST(NurbsFromConicArc, Refusals) {
    const Vec2 c{0, 0};
    const Vec2 u{1, 0};
    const Vec2 v{0, 1};
    EXPECT_FALSE(Spline::from_conic_arc(c, u, v, 0, 2 * PI + 2e-9));
    EXPECT_FALSE(Spline::from_conic_arc(c, u, v, 0, -2 * PI - 2e-9));
    EXPECT_FALSE(Spline::from_conic_arc(c, u, v, 0, 1e-13));
    EXPECT_FALSE(Spline::from_conic_arc(c, u, v, 0, 0));
    EXPECT_FALSE(Spline::from_conic_arc(c, u, Vec2{2, 0}, 0, 1));  // parallel axes
    EXPECT_FALSE(Spline::from_conic_arc(c, u, Vec2{}, 0, 1));
    EXPECT_FALSE(Spline::from_conic_arc({NaN, 0}, u, v, 0, 1));
    EXPECT_FALSE(Spline::from_conic_arc(c, {Inf, 0}, v, 0, 1));
    EXPECT_FALSE(Spline::from_conic_arc(c, u, v, NaN, 1));
    EXPECT_FALSE(Spline::from_conic_arc(c, u, v, 0, Inf));
}

// ----------------------------------------------------------------- arc length

TEST(NurbsQuadrature, GaussIsExactForLowDegreePolynomials) {
    auto poly = [](double x) { return 3 * std::pow(x, 9) - 2 * std::pow(x, 4) + x - 7; };
    auto integral = [](double x) { return 0.3 * std::pow(x, 10) - 0.4 * std::pow(x, 5) + x * x / 2 - 7 * x; };
    EXPECT_NEAR(nurbs::gauss(poly, -1.5, 2), integral(2) - integral(-1.5), 1e-9);
    EXPECT_EQ(nurbs::gauss(poly, 1, 1), 0.0);

    // A sharply peaked integrand needs the refinement.
    auto peak = [](double x) { return 1.0 / (1e-4 + x * x); };
    const double exact = 2.0 / 1e-2 * std::atan(1.0 / 1e-2);
    const double coarse = nurbs::gauss(peak, -1, 1);
    const double fine = nurbs::adaptive_gauss(peak, 10, -1, 1, coarse);
    EXPECT_GT(std::fabs(coarse - exact), 1.0);
    EXPECT_NEAR(fine, exact, 1e-8 * exact);
    // Depth 0 is the two halves only.
    EXPECT_EQ(nurbs::adaptive_gauss(peak, 0, -1, 1, coarse), nurbs::gauss(peak, -1, 0) + nurbs::gauss(peak, 0, 1));
}

TEST(NurbsLengthIntervals, QuartersBetweenKnots) {
    const std::vector<double> knots = {0, 0, 1, 2, 2, 4, 4};
    const auto iv = Spline::length_intervals(knots, 0.5, 2);
    const std::vector<std::pair<double, double>> want = {
        {0.5, 0.625}, {0.625, 0.75}, {0.75, 0.875}, {0.875, 1}, {1, 1.25}, {1.25, 1.5}, {1.5, 1.75}, {1.75, 2},
    };
    EXPECT_EQ(iv, want);
    EXPECT_TRUE(Spline::length_intervals(knots, 1, 1).empty());
    EXPECT_TRUE(Spline::length_intervals(knots, 0.25, 0.25 + 5e-16).empty());
    EXPECT_EQ(Spline::length_intervals({}, 0, 1).size(), 4u);
}

TEST(NurbsLengthBetween, KnownLengths) {
    const Spline line = Spline::from_line(3, {1, 1}, {4, 5});
    EXPECT_NEAR(line.length_between(0, 5), 5.0, 1e-12);
    EXPECT_NEAR(line.length_between(5, 0), 5.0, 1e-12);
    EXPECT_NEAR(line.length_between(1, 3.5), 2.5, 1e-12);
    EXPECT_NEAR(line.length_between(-10, 10), 5.0, 1e-12);
    EXPECT_EQ(line.length_between(2, 2), 0.0);

    const auto circle = Spline::from_conic_arc({0, 0}, {2, 0}, {0, 2}, 0, 2 * PI);
    ASSERT_TRUE(circle);
    EXPECT_NEAR(circle->length_between(0, hi_of(*circle)), 4 * PI, 1e-9);

    EXPECT_NEAR(quarter_circle().length_between(0, 1), PI / 2, 1e-9);

    EXPECT_EQ(invalid_spline().length_between(0, 1), 0.0);
    EXPECT_EQ(line.length_between(NaN, 1), 0.0);
    EXPECT_EQ(line.length_between(0, Inf), 0.0);
    // Each span alone is finite, their sum overflows.
    Spline huge;
    huge.degree = 1;
    huge.knots = {0, 0, 1, 2, 3, 3};
    huge.control = {{0, 0}, {8e307, 0}, {0, 0}, {8e307, 0}};
    EXPECT_NEAR(huge.length_between(0, 2), 1.6e308, 1e296);
    EXPECT_EQ(huge.length_between(0, 3), 0.0);
}

TEST(NurbsParamAtLength, WalksForwardAndBackward) {
    const Spline line = Spline::from_line(1, {0, 0}, {10, 0});
    struct Case {
        double t0;
        double length;
        double want;
    };
    const Case cases[] = {
        {10, -4, 6}, {0, 4, 4},   {3, 2.5, 5.5}, {3, -2.5, 0.5}, {0, 25, 10}, {10, 25, 10}, {4, -25, 0}, {0, -1, 0},
        {4, 0, 4},   {4, NaN, 4}, {4, Inf, 4},   {-3, 1, 1},     {12, -1, 9}, {NaN, 2, 2},  {Inf, 2, 2},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(line.param_at_length(c.t0, c.length), c.want, 1e-12) << "from " << c.t0 << " by " << c.length;

    // On a rational arc the parameter is only close to arc length, so check
    // by measuring back.
    const auto arc = Spline::from_conic_arc({0, 0}, {1, 0}, {0, 1}, 0, 3.0);
    ASSERT_TRUE(arc);
    const double t = arc->param_at_length(0.2, 1.5);
    EXPECT_NEAR(arc->length_between(0.2, t), 1.5, 1e-9);
    const double back = arc->param_at_length(2.9, -1.5);
    EXPECT_NEAR(arc->length_between(back, 2.9), 1.5, 1e-9);
}

TEST(NurbsParamAtLength, InvalidSplineKeepsTheStart) {
    const Spline bad = invalid_spline();
    EXPECT_EQ(bad.param_at_length(7.5, 1), 7.5);  // not clamped
    EXPECT_EQ(bad.param_at_length(NaN, 1), bad.knots[bad.degree]);
    Spline empty;
    EXPECT_EQ(empty.param_at_length(Inf, 1), 0.0);  // the domain start reads 0
}

TEST(NurbsEllipseParamAtLength, CirclesAndEllipses) {
    const Ellipse unit{{0, 0}, {1, 0}, 1.0, 0, 2 * PI};
    auto at = [](const Ellipse& e, double start, double len) { return nurbs::param_at_length(e, start, len); };

    const auto quarter = at(unit, 0, PI / 2);
    ASSERT_TRUE(quarter);
    EXPECT_NEAR(*quarter, PI / 2, 1e-12);
    const auto back = at(unit, 1, -0.5);
    ASSERT_TRUE(back);
    EXPECT_NEAR(*back, 0.5, 1e-12);
    const auto neg_zero = at(unit, 1, -0.0);
    ASSERT_TRUE(neg_zero);
    EXPECT_NEAR(*neg_zero, 1.0, 1e-12);

    // A rotated circle of radius 2 given by a longer major axis.
    const Ellipse big{{5, 5}, {0, 2}, 1.0, 0, 2 * PI};
    const auto half = at(big, 0.25, 2 * PI);
    ASSERT_TRUE(half);
    EXPECT_NEAR(*half, 0.25 + PI, 1e-12);

    // An ellipse with semi-axes 2 and 1: a quarter from the end of the major
    // axis, by the exact quarter perimeter, reaches the minor axis.
    const Ellipse e{{0, 0}, {2, 0}, 0.5, 0, 2 * PI};
    const double quarter_perimeter = 2.422112055136919;  // 2 * E(k^2 = 3/4)
    const auto q = at(e, 0, quarter_perimeter);
    ASSERT_TRUE(q);
    EXPECT_NEAR(*q, PI / 2, 1e-9);

    EXPECT_FALSE(at(unit, 0, 2 * PI));  // the whole perimeter
    EXPECT_FALSE(at(unit, 0, -7));
    EXPECT_FALSE(at(unit, NaN, 1));
    EXPECT_FALSE(at(unit, Inf, 1));
    EXPECT_FALSE(at(unit, 0, NaN));
    EXPECT_FALSE(at(unit, 0, -Inf));
    EXPECT_FALSE(at(Ellipse{{0, 0}, {0, 0}, 1.0, 0, 1}, 0, 0.0));  // no perimeter
    EXPECT_FALSE(at(Ellipse{{0, 0}, {NaN, 0}, 1.0, 0, 1}, 0, 0.5));
}

}  // namespace

}  // namespace nurbs_test
