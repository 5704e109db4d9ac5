#include "plinwark_geom/spline_fit.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "plinwark_geom/mat.hpp"
#include "plinwark_geom/spline.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace spline_fit_test {

namespace {

using plinwark_geom::Mat3;
using plinwark_geom::Vec2;
using plinwark_geom::spline::Spline;
using plinwark_geom::spline_fit::FitOptions;
using plinwark_geom::spline_fit::interp_knots;
using plinwark_geom::spline_fit::KnotParam;
using plinwark_geom::spline_fit::lsq_knots;
using plinwark_geom::spline_fit::name;
using plinwark_geom::spline_fit::params;
using plinwark_geom::spline_fit::parse_knot_param;
using plinwark_geom::spline_fit::periodic_knots;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

TEST(FitOptions, DefaultIsChordWithoutTangentsAndZeroTolerance) {
    const FitOptions o;
    EXPECT_EQ(o.knots, KnotParam::Chord);
    EXPECT_FALSE(o.start_tangent);
    EXPECT_FALSE(o.end_tangent);
    EXPECT_EQ(o.tolerance, 0.0);
    static_assert(sizeof(KnotParam) == 1);
    static_assert(static_cast<int>(KnotParam::Chord) == 0 && static_cast<int>(KnotParam::SqrtChord) == 1 &&
                  static_cast<int>(KnotParam::Uniform) == 2);
}

TEST(FitOptions, SanitizedTangents) {
    struct Case {
        Vec2 in;
        std::optional<Vec2> out;
    };
    const Case cases[] = {
        {{3, 4}, Vec2{0.6, 0.8}},   {{0, -2}, Vec2{0, -1}},
        {{1e-13, 0}, std::nullopt}, {{1e-12, 0}, std::nullopt},  // exactly the bound: removed
        {{5e-10, 0}, Vec2{0, 0}},                                // kept but too short for a unit vector
        {{1e-9, 0}, Vec2{0, 0}},    {{NaN, 1}, std::nullopt},
        {{Inf, 0}, std::nullopt},   {{0, -Inf}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << ", " << c.in.y);
        FitOptions o;
        o.start_tangent = c.in;
        o.end_tangent = c.in;
        const FitOptions s = o.sanitized();
        for (const auto& t : {s.start_tangent, s.end_tangent}) {
            ASSERT_EQ(t.has_value(), c.out.has_value());
            if (c.out) {
                EXPECT_DOUBLE_EQ(t->x, c.out->x);
                EXPECT_DOUBLE_EQ(t->y, c.out->y);
            }
        }
    }
}

TEST(FitOptions, SanitizedToleranceAndKnots) {
    struct Case {
        double in;
        double out;
    };
    const Case cases[] = {{-2, 0}, {NaN, 0}, {Inf, 0}, {-Inf, 0}, {-0.0, 0}, {0.5, 0.5}};
    for (const auto& c : cases) {
        FitOptions o;
        o.knots = KnotParam::Uniform;
        o.tolerance = c.in;
        const FitOptions s = o.sanitized();
        EXPECT_EQ(s.tolerance, c.out) << c.in;
        EXPECT_FALSE(std::signbit(s.tolerance)) << c.in;
        EXPECT_EQ(s.knots, KnotParam::Uniform);
        EXPECT_FALSE(s.start_tangent);
    }
}

TEST(KnotParam, Parse) {
    struct Case {
        std::string_view text;
        std::optional<KnotParam> want;
    };
    const Case cases[] = {
        {" Chord ", KnotParam::Chord},
        {"0", KnotParam::Chord},
        {"c", KnotParam::Chord},
        {"\u00a0\tchord\u3000\n", KnotParam::Chord},  // Unicode white space
        {"CENTRIPETAL", KnotParam::SqrtChord},
        {"Square Root", KnotParam::SqrtChord},
        {"squareroot", KnotParam::SqrtChord},
        {"Sqrt", KnotParam::SqrtChord},
        {"s", KnotParam::SqrtChord},
        {"1", KnotParam::SqrtChord},
        {"U", KnotParam::Uniform},
        {"uniform", KnotParam::Uniform},
        {"2", KnotParam::Uniform},
        {"square  root", std::nullopt},
        {"square\troot", std::nullopt},
        {"3", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"chordal", std::nullopt},
        {"SqrtChord", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_knot_param(c.text), c.want) << '"' << c.text << '"';
}

TEST(KnotParam, Names) {
    EXPECT_EQ(name(KnotParam::Chord), "Chord");
    EXPECT_EQ(name(KnotParam::SqrtChord), "SqrtChord");
    EXPECT_EQ(name(KnotParam::Uniform), "Uniform");
}

TEST(FitOptions, Equality) {
    FitOptions a;
    FitOptions b;
    EXPECT_EQ(a, b);

    a.tolerance = 0.0;
    b.tolerance = -0.0;
    EXPECT_EQ(a, b);

    a.tolerance = NaN;
    b.tolerance = NaN;
    EXPECT_NE(a, b);
    EXPECT_NE(a, a);

    b = a = FitOptions{};
    a.start_tangent = Vec2{1, 0};
    EXPECT_NE(a, b);
    b.start_tangent = Vec2{1, 0};
    EXPECT_EQ(a, b);
    b.start_tangent = Vec2{1, 1e-300};
    EXPECT_NE(a, b);

    b = a;
    b.end_tangent = Vec2{0, 1};
    EXPECT_NE(a, b);

    b = a;
    b.knots = KnotParam::SqrtChord;
    EXPECT_NE(a, b);
}

void expect_near_list(const std::vector<double>& got, const std::vector<double>& want, double tol = 1e-15) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "index " << i;
}

TEST(FitParams, Increments) {
    struct Case {
        std::vector<Vec2> points;
        KnotParam kind;
        bool closed;
        std::vector<double> want;
    };
    const std::vector<Vec2> three = {{0, 0}, {3, 4}, {3, 5}};
    const std::vector<Vec2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Case cases[] = {
        {three, KnotParam::Chord, false, {0, 0.8333333333333334, 1}},
        {three, KnotParam::SqrtChord, false, {0, 0.6909830056250525, 1}},
        {three, KnotParam::Uniform, false, {0, 0.5, 1}},
        {square, KnotParam::Chord, true, {0, 0.25, 0.5, 0.75, 1}},
        // The closing chord of the triangle counts as its own increment.
        {three, KnotParam::Uniform, true, {0, 1.0 / 3, 2.0 / 3, 1}},
        // Coincident points advance by the floor 1e-12, divided by itself.
        {{{2, 2}, {2, 2}}, KnotParam::Chord, false, {0, 1}},
        {{{2, 2}, {2, 2}, {2, 2}}, KnotParam::SqrtChord, false, {0, 0.5, 1}},
        // A NaN distance also takes the floor.
        {{{0, 0}, {NaN, 0}}, KnotParam::Chord, false, {0, 1}},
        {{{5, 5}}, KnotParam::Chord, false, {0}},
        {{{5, 5}}, KnotParam::Chord, true, {0, 1}},
        {{}, KnotParam::Chord, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << name(c.kind) << " closed=" << c.closed << " n=" << c.points.size());
        const auto got = params(c.points, c.kind, c.closed);
        expect_near_list(got, c.want);
        if (!got.empty()) {
            EXPECT_EQ(got.back(), got.size() > 1 ? 1.0 : 0.0);
        }
    }
    // The examples above are exact to the last bit.
    EXPECT_EQ(params(three, KnotParam::Chord, false)[1], 0.8333333333333334);
    EXPECT_EQ(params(three, KnotParam::SqrtChord, false)[1], 0.6909830056250525);
}

TEST(KnotVectors, Interpolation) {
    struct Case {
        std::vector<double> t;
        bool start;
        bool end;
        std::size_t degree;
        std::vector<double> knots;
    };
    const Case cases[] = {
        {{0, 0.5, 1}, false, false, 2, {0, 0, 0, 1, 1, 1}},
        {{0, 0.25, 0.5, 0.75, 1}, false, false, 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}},
        {{0, 0.5, 1}, true, true, 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}},
        {{0, 1}, true, false, 2, {0, 0, 0, 1, 1, 1}},
        {{0, 1}, true, true, 3, {0, 0, 0, 0, 1, 1, 1, 1}},
        {{0, 1}, false, false, 1, {0, 0, 1, 1}},
        {{}, false, false, 1, {0, 0, 1, 1}},
        // A derivative without parameters adds a control point but no
        // averaging entry.
        {{}, true, false, 1, {0, 0, 1, 1}},
        {{0.5}, false, false, 1, {0, 0, 1, 1}},
        // Cubic averaging of three consecutive parameters each.
        {{0, 0.1, 0.2, 0.6, 0.9, 1}, false, false, 3, {0, 0, 0, 0, 0.3, 0.5666666666666667, 1, 1, 1, 1}},
        // The first parameter written twice for the start derivative.
        {{0, 0.25, 0.5, 0.75, 1}, true, false, 3, {0, 0, 0, 0, 0.25, 0.5, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "n=" << c.t.size() << " start=" << c.start << " end=" << c.end);
        const auto got = interp_knots(c.t, c.start, c.end);
        EXPECT_EQ(got.degree, c.degree);
        expect_near_list(got.knots, c.knots);
    }
}

TEST(KnotVectors, Periodic) {
    expect_near_list(periodic_knots(std::vector<double>{0, 0.25, 0.5, 0.75, 1}, 4, 3),
                     {-0.75, -0.5, -0.25, 0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75});
    // Degree 2 over three uneven parameters: the period repeats them.
    expect_near_list(periodic_knots(std::vector<double>{0, 0.2, 0.7, 1}, 3, 2), {-0.8, -0.3, 0, 0.2, 0.7, 1, 1.2, 1.7});
    // n = 0 divides by one; a missing parameter reads as 0.
    expect_near_list(periodic_knots(std::vector<double>{}, 0, 1), {-1, 0, 1});
}

TEST(KnotVectors, LeastSquares) {
    std::vector<double> t;
    for (int i = 0; i <= 9; ++i) t.push_back(i / 9.0);
    expect_near_list(lsq_knots(t, 6, 3), {0, 0, 0, 0, 7.0 / 27, 17.0 / 27, 1, 1, 1, 1});
    expect_near_list(lsq_knots(t, 5, 3), {0, 0, 0, 0, 4.0 / 9, 1, 1, 1, 1});
    expect_near_list(lsq_knots(t, 4, 3), {0, 0, 0, 0, 1, 1, 1, 1});
    // Fewer control points than the degree: 2p + 2 clamped knots.
    expect_near_list(lsq_knots(t, 2, 3), {0, 0, 0, 0, 1, 1, 1, 1});
}

TEST(InferKnotParam, RecognisesTheFitsOwnParametrisation) {
    const std::vector<Vec2> open = {{0, 0}, {1, 0}, {3, 0}, {6, 0}, {10, 0}};
    const std::vector<Vec2> wavy = {{0, 0}, {1, 2}, {4, 2.5}, {5, -1}, {9, 0}, {10, 3}, {12, 3.5}};
    struct Case {
        const std::vector<Vec2>* points;
        bool closed;
        FitOptions opts;
    };
    std::vector<Case> cases;
    for (KnotParam k : {KnotParam::Chord, KnotParam::SqrtChord, KnotParam::Uniform}) {
        FitOptions plain;
        plain.knots = k;
        FitOptions tangents = plain;
        tangents.start_tangent = Vec2{1, 1};
        tangents.end_tangent = Vec2{0, -1};
        FitOptions tolerant = plain;
        tolerant.tolerance = 0.5;
        cases.push_back({&open, false, plain});
        cases.push_back({&wavy, false, plain});
        cases.push_back({&wavy, false, tangents});
        cases.push_back({&wavy, false, tolerant});
        cases.push_back({&wavy, true, plain});
        cases.push_back({&wavy, true, tolerant});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << name(c.opts.knots) << " closed=" << c.closed << " tangents="
                                        << c.opts.start_tangent.has_value() << " tolerance=" << c.opts.tolerance);
        Spline s = Spline::fit_with(*c.points, c.closed, c.opts);
        // A file brings the fit data without the options.
        s.fit_opts.knots = KnotParam::Chord;
        EXPECT_EQ(s.infer_knot_param(), c.opts.knots);
    }

    // The SqrtChord fit through points on a line is not mistaken for Chord.
    FitOptions sq;
    sq.knots = KnotParam::SqrtChord;
    Spline s = Spline::fit_with(open, false, sq);
    s.fit_opts = FitOptions{};
    EXPECT_EQ(s.infer_knot_param(), KnotParam::SqrtChord);
}

TEST(InferKnotParam, Fallbacks) {
    // Fewer than three fit points: the stored options decide.
    Spline two = Spline::from_control({{0, 0}, {1, 1}, {2, 0}, {3, 1}}, 3);
    two.fit = {{0, 0}, {3, 1}};
    two.fit_opts.knots = KnotParam::Uniform;
    EXPECT_EQ(two.infer_knot_param(), KnotParam::Uniform);

    // An empty domain (knots[p] equal to knots[c]) gives Chord.
    Spline flat = two;
    flat.fit = {{0, 0}, {1, 1}, {3, 1}};
    flat.knots.assign(8, 0.5);
    EXPECT_EQ(flat.infer_knot_param(), KnotParam::Chord);

    // Too few knots for the degree or the control points: Chord.
    Spline short_knots = flat;
    short_knots.knots = {0, 1};
    EXPECT_EQ(short_knots.infer_knot_param(), KnotParam::Chord);

    // Knots that no parametrisation explains: Chord.
    Spline odd = Spline::from_control({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}, 3);
    odd.fit = {{0, 0}, {1, 5}, {2, 5.5}, {3, 40}, {4, 0}};
    odd.knots = {0, 0, 0, 0, 0.013, 1, 1, 1, 1};
    odd.fit_opts.knots = KnotParam::Uniform;
    EXPECT_EQ(odd.infer_knot_param(), KnotParam::Chord);
}

TEST(SplineTransform, MapsPointsAndTangents) {
    Spline s = Spline::fit_with(std::vector<Vec2>{{0, 0}, {1, 2}, {3, 1}}, false, [] {
        FitOptions o;
        o.start_tangent = Vec2{1, 0};
        o.end_tangent = Vec2{0, 1};
        o.tolerance = 2;
        o.knots = KnotParam::Uniform;
        return o;
    }());
    const Spline before = s;

    // Everything collapses onto (5, 5): the tangents go.
    Spline collapsed = s;
    collapsed.transform(Mat3{0, 0, 0, 0, 5, 5});
    for (const Vec2& p : collapsed.control) EXPECT_EQ(p, Vec2(5, 5));
    for (const Vec2& p : collapsed.fit) EXPECT_EQ(p, Vec2(5, 5));
    EXPECT_FALSE(collapsed.fit_opts.start_tangent);
    EXPECT_FALSE(collapsed.fit_opts.end_tangent);
    EXPECT_EQ(collapsed.knots, before.knots);

    // A mirror in the x axis keeps the tangents as mirrored unit vectors.
    Spline mirrored = s;
    mirrored.transform(Mat3{1, 0, 0, -1, 0, 0});
    ASSERT_TRUE(mirrored.fit_opts.start_tangent && mirrored.fit_opts.end_tangent);
    EXPECT_EQ(*mirrored.fit_opts.start_tangent, Vec2(1, 0));
    EXPECT_EQ(*mirrored.fit_opts.end_tangent, Vec2(0, -1));
    EXPECT_EQ(mirrored.fit[1], Vec2(1, -2));

    // A scale by 10 with a shift: tangents stay unit, tolerance unscaled,
    // knots, degree and parametrisation untouched, and the curve maps
    // point for point.
    Spline scaled = s;
    scaled.transform(Mat3{10, 0, 0, 10, 1, -1});
    EXPECT_EQ(scaled.fit_opts.tolerance, 2);
    EXPECT_EQ(scaled.fit_opts.knots, KnotParam::Uniform);
    EXPECT_EQ(*scaled.fit_opts.start_tangent, Vec2(1, 0));
    EXPECT_EQ(scaled.degree, before.degree);
    EXPECT_EQ(scaled.knots, before.knots);
    EXPECT_EQ(scaled.closed, before.closed);
    for (double t : {0.0, 0.3, 0.77, 1.0}) {
        const Vec2 a = before.eval(t);
        const Vec2 b = scaled.eval(t);
        EXPECT_NEAR(b.x, 10 * a.x + 1, 1e-12);
        EXPECT_NEAR(b.y, 10 * a.y - 1, 1e-12);
    }

    // A rotation by 90 degrees turns the tangents with the curve.
    Spline turned = s;
    turned.transform(Mat3{0, 1, -1, 0, 0, 0});
    EXPECT_NEAR(turned.fit_opts.start_tangent->x, 0, 1e-15);
    EXPECT_NEAR(turned.fit_opts.start_tangent->y, 1, 1e-15);
}

}  // namespace

}  // namespace spline_fit_test
