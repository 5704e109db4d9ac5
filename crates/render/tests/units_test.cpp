#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "plinwark_render/units.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace units_test {

namespace {

using namespace plinwark_render::units;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

struct DecimalCase {
    int precision;
    int flags;
    const char* separator;
    double value;
    const char* want;
};

TEST(Units, FormatDecimal) {
    const DecimalCase cases[] = {
        {2, 0, "", 3.0, "3.00"},
        {2, 0, "", -0.001, "0.00"},
        {2, 0, "", NaN, "0.00"},
        {2, 0, "", Inf, "0.00"},
        {4, 12, "", 0.5, ".5"},
        {4, 12, "", 0.0, "0"},
        {4, 12, "", -0.25, "-.25"},
        {4, 12, "", 10.0, "10"},
        {3, 8, "", 1.5, "1.5"},
        {3, 8, "", 2.0, "2"},
        {0, 8, "", 100.0, "100"},
        {2, 4, "", 0.5, ".50"},
        {2, 4, "", -0.5, "-.50"},
        {2, 0, ",", 1.25, "1,25"},
        {2, 0, ".", 1.25, "1.25"},
        {2, 0, "", 1.25, "1.25"},
        {2, 0, "::", 1.25, "1::25"},
        {12, 0, "", 1.0 / 3.0, "0.33333333"},
        // Exact ties go to the even digit; 0.35 is stored just below 0.35.
        {0, 0, "", 2.5, "2"},
        {2, 0, "", 0.125, "0.12"},
        {1, 0, "", 0.35, "0.3"},
        // Only bits 4 and 8 count.
        {2, 3, "", 0.5, "0.50"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_decimal(static_cast<std::uint8_t>(c.precision), static_cast<std::uint8_t>(c.flags),
                                 c.separator, c.value),
                  c.want)
            << c.precision << " " << c.flags << " " << c.value;
    }
}

struct LinearCase {
    int unit;
    int precision;
    int zero;
    int fraction;
    double round_off;
    double value;
    const char* want;
};

TEST(Units, FormatLinear) {
    const LinearCase cases[] = {
        // Decimal with round-off, half away from zero.
        {2, 2, 0, 0, 0.25, 1.13, "1.25"},
        {2, 2, 0, 0, 0.0, 1.13, "1.13"},
        {2, 2, 0, 0, -1.0, 1.13, "1.13"},
        {2, 2, 0, 0, NaN, 1.13, "1.13"},
        {2, 0, 0, 0, 5.0, 12.5, "15"},
        {2, 0, 0, 0, 5.0, -12.5, "-15"},
        {0, 2, 0, 0, 0.0, 1.5, "1.50"},
        {7, 2, 0, 0, 0.0, 1.5, "1.50"},
        // Scientific.
        {1, 2, 0, 0, 0.0, 0.0, "0.00E+00"},
        {1, 2, 8, 0, 0.0, 0.0, "0E+00"},
        {1, 2, 0, 0, 0.0, -250.0, "-2.50E+02"},
        {1, 2, 0, 0, 0.0, 250.0, "2.50E+02"},
        {1, 2, 0, 0, 0.0, 0.025, "2.50E-02"},
        {1, 2, 0, 0, 0.0, 9.999, "1.00E+01"},
        {1, 2, 4, 0, 0.0, 0.025, "2.50E-02"},
        {1, 2, 0, 0, 0.0, 1e123, "1.00E+123"},
        // Engineering.
        {3, 2, 0, 0, 0.0, 0.001, "0.00\""},
        {3, 2, 0, 0, 0.0, 143.999, "12'"},
        {3, 2, 0, 0, 0.0, -18.0, "-1'-6.00\""},
        {3, 0, 0, 0, 0.0, -0.001, "-0\""},
        // Architectural.
        {4, 4, 0, 0, 0.0, 18.5, "1'-6\\S1/2;\""},
        {4, 4, 0, 0, 0.0, 0.03, "0\""},
        {4, 0, 0, 0, 0.0, -0.001, "-0\""},
        {4, 3, 0, 1, 0.0, 2.375, "2\\S3#8;\""},
        {4, 3, 0, 2, 0.0, 2.375, "2 3/8\""},
        // Fractional.
        {5, 4, 0, 2, 0.0, 0.0625, "1/16"},
        {5, 4, 0, 2, 0.0, -0.01, "0"},
        {5, 4, 0, 2, 0.0, -0.5, "-1/2"},
        {5, 3, 0, 0, 0.0, 2.375, "2\\S3/8;"},
        {5, 3, 0, 7, 0.0, 2.375, "2\\S3/8;"},
        {5, 12, 0, 2, 0.0, 1.0 / 256.0, "1/256"},
        // A value that is not finite formats as 0.
        {2, 2, 0, 0, 0.0, NaN, "0.00"},
        {4, 2, 0, 0, 0.0, Inf, "0\""},
    };
    for (const auto& c : cases) {
        LinearFormat f;
        f.unit = static_cast<std::uint8_t>(c.unit);
        f.precision = static_cast<std::uint8_t>(c.precision);
        f.zero_suppression = static_cast<std::uint8_t>(c.zero);
        f.fraction_format = static_cast<std::uint8_t>(c.fraction);
        f.round_off = c.round_off;
        EXPECT_EQ(format_linear(f, c.value), c.want) << "unit " << c.unit << " value " << c.value;
    }
}

TEST(Units, FeetAndInchesByZeroSuppression) {
    struct Case {
        double value;
        int z;
        const char* want;
    };
    const Case cases[] = {
        {18, 0, "1'-6\""}, {24, 0, "2'"},    {6, 0, "6\""}, {0, 0, "0\""},    {18, 1, "1'-6\""}, {24, 1, "2'-0\""},
        {6, 1, "0'-6\""},  {0, 1, "0'-0\""}, {24, 2, "2'"}, {6, 2, "0'-6\""}, {24, 3, "2'-0\""}, {6, 3, "6\""},
    };
    for (const auto& c : cases) {
        LinearFormat f;
        f.unit = 3;
        f.precision = 0;
        f.zero_suppression = static_cast<std::uint8_t>(c.z);
        EXPECT_EQ(format_linear(f, c.value), c.want) << c.value << " z " << c.z;
    }
}

TEST(Units, MixedFractions) {
    EXPECT_EQ(mixed(3, 0, 2.375).text, "2\\S3/8;");
    EXPECT_EQ(mixed(3, 1, 2.375).text, "2\\S3#8;");
    EXPECT_EQ(mixed(3, 2, 2.375).text, "2 3/8");
    EXPECT_EQ(mixed(3, 0, 0.5).text, "\\S1/2;");
    EXPECT_FALSE(mixed(3, 0, 0.5).zero);
    EXPECT_TRUE(mixed(3, 0, 0.01).zero);
    EXPECT_EQ(mixed(3, 0, 0.01).text, "0");
    EXPECT_FALSE(mixed(3, 0, 3.0).zero);
    EXPECT_EQ(mixed(3, 0, NaN).text, "0");
}

TEST(Units, FormatAngle) {
    struct Case {
        int unit;
        int precision;
        int flags;
        double radians;
        const char* want;
    };
    const double deg = std::numbers::pi / 180.0;
    const Case cases[] = {
        {1, 0, 0, 0.5, "29\u00b0"},
        {1, 0, 0, -0.5, "0\u00b0"},
        {1, 2, 0, 30.5125 * deg, "30\u00b031'"},
        {1, 4, 0, 30.5125 * deg, "30\u00b030'45\""},
        {2, 0, 0, std::numbers::pi / 2, "100g"},
        {3, 3, 0, 1.0, "1.000r"},
        {3, 3, 8, 1.0, "1r"},
        {0, 2, 0, 45 * deg, "45.00\u00b0"},
        {0, 2, 8, 45 * deg, "45\u00b0"},
        {0, 2, 4, 0.5 * deg, ".50\u00b0"},
        {4, 1, 0, 45 * deg, "45.0\u00b0"},
        {0, 1, 0, NaN, "0.0\u00b0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_angle(static_cast<std::uint8_t>(c.unit), static_cast<std::uint8_t>(c.precision),
                               static_cast<std::uint8_t>(c.flags), c.radians),
                  c.want)
            << c.unit << " " << c.precision << " " << c.radians;
    }
}

}  // namespace

}  // namespace units_test
