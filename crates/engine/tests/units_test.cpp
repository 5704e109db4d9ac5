#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>

#include "plinwark_doc/header.hpp"
#include "plinwark_engine/units.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace units_test {

namespace units = plinwark_engine::units;
using plinwark_doc::header::Header;
using plinwark_doc::header::HVal;
using units::AngleSettings;

namespace {

constexpr double PI = std::numbers::pi;
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

double deg(double d) { return d * (PI / 180.0); }

// A parser result against an expected value (none when `expected` is
// absent); values compare within 1e-12.
void expect_near(const char* text, std::optional<double> got, std::optional<double> expected) {
    SCOPED_TRACE(text);
    ASSERT_EQ(got.has_value(), expected.has_value()) << (got ? *got : 0.0);
    if (expected) {
        EXPECT_NEAR(*got, *expected, 1e-12);
    }
}

}  // namespace

TEST(Units, NumberGrammarIsWholeDecimalLiteral) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1", 1.0},
        {"+1", 1.0},
        {"-1.5", -1.5},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"1E-3", 0.001},
        {"2.5e+2", 250.0},
        {"1e400", INF},
        {"-1e400", -INF},
        {"1e-400", 0.0},
        {"inf", INF},
        {"-Infinity", -INF},
        {"", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"e3", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.2.3", std::nullopt},
        {"0x10", std::nullopt},
        {"nan(1)", std::nullopt},
        {"++1", std::nullopt},
        {"1,5", std::nullopt},
        {"infinit", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto v = units::parse_number(c.text);
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (c.value) {
            EXPECT_EQ(*v, *c.value);
        }
    }
    auto n = units::parse_number("NaN");
    ASSERT_TRUE(n);
    EXPECT_TRUE(std::isnan(*n));
}

TEST(Units, ParseDistanceReadsNumbersAndFeetInches) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"18", 18.0},
        {"  -2.5 ", -2.5},
        {"1e3", 1000.0},
        {"1'6", 18.0},
        {"1'-6", 18.0},
        {"1'-6\"", 18.0},
        {"1' 6", 18.0},
        {"1'", 12.0},
        {"1'-", 12.0},
        {"6 1/2", 6.5},
        {"7/16", 0.4375},
        {"-1'6", -18.0},
        {"- 1'6", -18.0},
        {"6\"", 6.0},
        {"6 \"\"", 6.0},
        {"2'6 1/2\"", 30.5},
        {"1.5'", 18.0},
        {"1'--6", 18.0},
        {"0'0", 0.0},
        // Refused.
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e400", std::nullopt},
        {"1'2'3", std::nullopt},
        {"1''", std::nullopt},
        {"'6", std::nullopt},
        {"3/0", std::nullopt},
        {"1/2/3", std::nullopt},
        {"/2", std::nullopt},
        {"1 2 3", std::nullopt},
        {"1/2 3", std::nullopt},
        {"abc", std::nullopt},
        {"1e400'", std::nullopt},
        {"1/nan", std::nullopt},
        // Stray punctuation without any digit is no length.
        {"-", std::nullopt},
        {"\"", std::nullopt},
        {"- \"", std::nullopt},
    };
    for (const auto& c : cases) expect_near(c.text, units::parse_distance(c.text), c.value);
}

TEST(Units, FormatDistanceForms) {
    struct Case {
        std::int64_t units;
        double value;
        std::int64_t precision;
        const char* text;
    } cases[] = {
        {2, 15.5, 4, "15.5000"},
        {2, 15.5, 0, "16"},
        {2, 2.5, 0, "2"},  // ties to even
        {2, 0.125, 2, "0.12"},
        {2, -1234567.25, 1, "-1234567.2"},
        {2, 1.0, -3, "1"},
        {2, 1.0, 20, "1.00000000"},
        {0, 1.5, 2, "1.50"},  // unknown codes are decimal
        {99, 1.5, 2, "1.50"},
        {1, 15.5, 4, "1.5500E1"},
        {1, 0.00125, 4, "1.2500E-3"},
        {1, 0.0, 4, "0.0000E0"},
        {1, -15.5, 2, "-1.55E1"},
        {1, 1.5e300, 1, "1.5E300"},
        {1, 7.0, 0, "7E0"},
        {3, 15.5, 2, "1'-3.50\""},
        {3, -15.5, 2, "-1'-3.50\""},
        {3, 23.999, 2, "2'-0.00\""},
        {3, 11.996, 2, "1'-0.00\""},
        {3, 6.0, 0, "0'-6\""},
        {3, -0.0, 1, "0'-0.0\""},
        {4, 15.5, 4, "1'-3 1/2\""},
        {4, 12.0, 4, "1'-0\""},
        {4, -0.25, 4, "-0'-0 1/4\""},
        {4, 15.5, 0, "1'-4\""},
        {4, 15.3, 3, "1'-3 1/4\""},
        {4, 1.0 / 256.0, 20, "0'-0 1/256\""},
        {5, 15.5, 4, "15 1/2"},
        {5, 0.25, 4, "0 1/4"},
        {5, -2.75, 2, "-2 3/4"},
        {5, 3.0, 4, "3"},
        {2, NaN, 4, "0"},
        {4, INF, 4, "0"},
        {1, -INF, 4, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.units << " " << c.value << " " << c.precision);
        EXPECT_EQ(units::format_distance(c.units, c.precision, c.value), c.text);
    }
    // Huge values saturate instead of overflowing the fraction count.
    EXPECT_FALSE(units::format_distance(4, 8, 1e300).empty());
    EXPECT_FALSE(units::format_distance(5, 8, 1e300).empty());
}

TEST(Units, ParseDmsReadsDegreesMinutesSeconds) {
    struct Case {
        const char* text;
        std::optional<double> degrees;
    } cases[] = {
        {"45d30'15\"", 45.0 + 30.0 / 60.0 + 15.0 / 3600.0},
        {"45d30", 45.5},
        {"45d30'", 45.5},
        {"45d", 45.0},
        {"-10d30'", -10.5},
        {" 12.5 ", 12.5},
        {"10d '36\"\"", 10.01},
        {"10d 30 ' 36", 10.51},
        {"", std::nullopt},
        {"d30", std::nullopt},
        {"45d30\"", std::nullopt},
        {"45d30'x", std::nullopt},
        {"45D30'", std::nullopt},
        {"1e400d", std::nullopt},
        {"inf", std::nullopt},
    };
    for (const auto& c : cases) expect_near(c.text, units::parse_dms(c.text), c.degrees);
}

TEST(Units, ParseUnitsReadsEveryAngleForm) {
    struct Case {
        const char* text;
        std::int64_t units;
        std::optional<double> radians;
        bool absolute;
    } cases[] = {
        {"100g", 0, PI / 2, false},
        {" 100 G ", 3, PI / 2, false},
        {"1.5r", 0, 1.5, false},
        {"N45dE", 0, PI / 4, true},
        {"N45dE", 2, PI / 4, true},
        {"n45dw", 0, deg(135), true},
        {"S45dE", 0, deg(315), true},
        {"S45dW", 0, deg(225), true},
        {"N 30d30' E", 0, deg(59.5), true},
        {"n0e", 0, deg(90), true},
        {"45d30'", 2, deg(45.5), false},
        {"45d30'", 3, deg(45.5), false},
        {"90", 0, PI / 2, false},
        {"90", 1, PI / 2, false},
        {"90", 4, PI / 2, false},
        {"100", 2, PI / 2, false},
        {"2", 3, 2.0, false},
        {"-30", 0, deg(-30), false},
        // A failed grad or radian reading is final.
        {"xg", 0, std::nullopt, false},
        {"g", 0, std::nullopt, false},
        {"45d30'r", 0, std::nullopt, false},
        // Nothing between the bearing letters.
        {"ne", 0, std::nullopt, false},
        {"sw", 0, std::nullopt, false},
        {"", 0, std::nullopt, false},
        {"inf", 0, std::nullopt, false},
        {"1e400g", 0, std::nullopt, false},
        {"1e308", 0, deg(1e308), false},
        {"abc", 0, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " units " << c.units);
        auto a = units::parse_units(c.text, c.units);
        ASSERT_EQ(a.has_value(), c.radians.has_value());
        if (!c.radians) continue;
        EXPECT_NEAR(a->radians, *c.radians, 1e-12 * std::max(1.0, std::fabs(*c.radians)));
        EXPECT_EQ(a->absolute, c.absolute);
    }
}

TEST(Units, FormatAngleForms) {
    struct Case {
        std::int64_t units;
        double radians;
        std::int64_t precision;
        const char* text;
    } cases[] = {
        {0, PI / 4, 2, "45.00"},
        {0, PI / 2, 4, "90.0000"},
        {0, -PI / 2, 0, "270"},
        {0, 2 * PI, 0, "0"},
        {0, 4 * PI + PI, 1, "180.0"},
        {0, NaN, 2, "0.00"},
        {7, PI, 0, "180"},
        {0, PI, -1, "180"},
        {0, PI, 12, "180.00000000"},
        {1, deg(45.5041667), 4, "45d30'15\""},
        {1, deg(45.5041667), 1, "45d30'"},
        {1, deg(45.5041667), 0, "46d"},
        {1, deg(5.0 + 3.0 / 60 + 7.0 / 3600), 3, "5d3'7\""},
        {1, deg(359.9999), 4, "0d0'0\""},
        {1, deg(359.99), 2, "359d59'"},
        {1, deg(359.995), 2, "0d0'"},
        {1, deg(10.0 + 1.0 / 60 + 2.25 / 3600), 6, "10d1'2.25\""},
        {1, deg(10.0 + 1.0 / 60 + 2.26 / 3600), 5, "10d1'2.3\""},
        {1, INF, 3, "0d0'0\""},
        {2, PI / 2, 1, "100.0g"},
        {2, -PI / 2, 0, "300g"},
        {3, -PI / 2, 3, "4.712r"},
        {3, PI, 2, "3.14r"},
        {4, PI / 4, 0, "N 45d E"},
        {4, 0.0, 4, "N 90.0000d E"},
        {4, PI / 2, 4, "N 0.0000d E"},
        {4, deg(120), 1, "N 30.0d W"},
        {4, PI, 0, "N 90d W"},
        {4, deg(200), 0, "S 70d W"},
        {4, deg(300), 0, "S 30d E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.units << " " << c.radians << " " << c.precision);
        EXPECT_EQ(units::format_angle(c.units, c.precision, c.radians), c.text);
    }
}

TEST(Units, AngleSettingsFromHeader) {
    struct Case {
        const char* what;
        std::optional<HVal> aunits, angbase, angdir;
        AngleSettings expected;
    } cases[] = {
        {"empty header", {}, {}, {}, {0, 0.0, false}},
        {"integers", HVal::integer(3), HVal::integer(1), HVal::integer(1), {3, 1.0, true}},
        {"reals", HVal::real(1.5), HVal::real(0.25), HVal::real(-0.6), {2, 0.25, true}},
        {"texts", HVal::str(" 4 "), HVal::str(" 0.5 "), HVal::str("0"), {4, 0.5, false}},
        {"unusable", HVal::str("two"), HVal::str("x"), HVal::str("y"), {0, 0.0, false}},
        {"non-finite base", HVal::real(NaN), HVal::real(INF), HVal::point({1, 2, 3}), {0, 0.0, false}},
        {"base not normalised", {}, HVal::real(10.0), {}, {0, 10.0, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Header h;
        if (c.aunits) h.set("AUNITS", *c.aunits);
        if (c.angbase) h.set("ANGBASE", *c.angbase);
        if (c.angdir) h.set("ANGDIR", *c.angdir);
        EXPECT_EQ(AngleSettings::from_header(h), c.expected);
    }
}

TEST(Units, DirectionAppliesBaseAndDirection) {
    const AngleSettings north_cw{0, PI / 2, true};
    const AngleSettings grads_ccw{2, PI / 4, false};
    struct Case {
        AngleSettings s;
        const char* text;
        std::optional<double> radians;
    } cases[] = {
        {north_cw, "30", PI / 2 - deg(30)},
        {north_cw, "<<30", deg(30)},
        {north_cw, " <<<30 ", deg(30)},
        {north_cw, "N30dE", deg(60)},
        {north_cw, "100g", PI / 2 - PI / 2},
        {grads_ccw, "100", PI / 4 + PI / 2},
        {grads_ccw, "<<100", deg(100)},
        {grads_ccw, "<<<100", PI / 2},
        {grads_ccw, "S0dE", deg(270)},
        {AngleSettings{}, "45", deg(45)},
        {north_cw, "", std::nullopt},
        {north_cw, "<<", std::nullopt},
        {north_cw, "<<<x", std::nullopt},
        {north_cw, "<30", std::nullopt},
        {AngleSettings{0, 1e308, false}, "1e308r", std::nullopt},
    };
    for (const auto& c : cases) expect_near(c.text, c.s.direction(c.text), c.radians);
}

}  // namespace units_test
