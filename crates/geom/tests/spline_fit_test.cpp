#include "plinwark_geom/spline_fit.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

namespace {

using plinwark_geom::Vec2;
using plinwark_geom::spline_fit::FitOptions;
using plinwark_geom::spline_fit::KnotParam;
using plinwark_geom::spline_fit::name;
using plinwark_geom::spline_fit::parse_knot_param;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

TEST(FitOptions, DefaultIsChordWithoutTangentsAndZeroTolerance) {
    const FitOptions o;
    EXPECT_EQ(o.knots, KnotParam::Chord);
    EXPECT_FALSE(o.start_tangent);
    EXPECT_FALSE(o.end_tangent);
    EXPECT_EQ(o.tolerance, 0.0);
    static_assert(sizeof(KnotParam) == 1);
    static_assert(static_cast<int>(KnotParam::Chord) == 0 &&
                  static_cast<int>(KnotParam::SqrtChord) == 1 &&
                  static_cast<int>(KnotParam::Uniform) == 2);
}

TEST(FitOptions, SanitizedTangents) {
    struct Case {
        Vec2 in;
        std::optional<Vec2> out;
    };
    const Case cases[] = {
        {{3, 4}, Vec2{0.6, 0.8}},
        {{0, -2}, Vec2{0, -1}},
        {{1e-13, 0}, std::nullopt},
        {{1e-12, 0}, std::nullopt},  // exactly the bound: removed
        {{5e-10, 0}, Vec2{0, 0}},    // kept but too short for a unit vector
        {{1e-9, 0}, Vec2{0, 0}},
        {{NaN, 1}, std::nullopt},
        {{Inf, 0}, std::nullopt},
        {{0, -Inf}, std::nullopt},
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

}  // namespace
