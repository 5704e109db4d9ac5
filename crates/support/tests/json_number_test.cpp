#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "plinwark_support/json.hpp"

namespace json = plinwark_support::json;

TEST(JsonNumber, LayoutTable) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {1.0, "1.0"},
        {2.5, "2.5"},
        {-0.5, "-0.5"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.75, "0.75"},
        {0.1, "0.1"},
        {100.0, "100.0"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {1.5e16, "1.5e+16"},
        {1e-5, "0.00001"},
        {1.25e-5, "0.0000125"},
        {1e-6, "1e-6"},
        {1.5e-7, "1.5e-7"},
        {123456.789, "123456.789"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::nan(""), "null"},
        {INFINITY, "null"},
        {-INFINITY, "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(json::format_f64(c.v), c.text) << c.text;
}

TEST(JsonNumber, EveryWrittenRealReadsBackExactly) {
    std::mt19937_64 rng(12345);
    for (int k = 0; k < 20000; ++k) {
        double v = std::bit_cast<double>(rng());
        if (!std::isfinite(v)) continue;
        if (k % 3 == 0) v = std::ldexp(static_cast<double>(rng() % 1000000), static_cast<int>(rng() % 80) - 40);
        const std::string text = json::format_f64(v);
        auto back = json::from_text<double>(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(v)) << text;
    }
}

TEST(JsonNumber, ReadingNumbers) {
    EXPECT_EQ(*json::from_text<double>("1"), 1.0);
    EXPECT_EQ(*json::from_text<double>("1e-400"), 0.0);
    EXPECT_TRUE(std::signbit(*json::from_text<double>("-0")));
    EXPECT_EQ(*json::from_text<double>("18446744073709551616"), 18446744073709551616.0);
    EXPECT_EQ(json::from_text<double>("1e400").error().message(), "number out of range at line 1 column 5");
    EXPECT_EQ(json::from_text<double>("01").error().message(), "invalid number at line 1 column 2");
    EXPECT_EQ(json::from_text<double>("1.").error().message(), "EOF while parsing a value at line 1 column 2");
    EXPECT_EQ(json::from_text<double>("-").error().message(), "EOF while parsing a value at line 1 column 1");
    EXPECT_EQ(json::from_text<double>("null").error().message(), "invalid type: null, expected f64 at line 1 column 4");
}

TEST(JsonNumber, IntegerMembersAreRangeChecked) {
    EXPECT_EQ(*json::from_text<std::uint8_t>("255"), 255);
    EXPECT_EQ(json::from_text<std::uint8_t>("256").error().text(), "invalid value: integer `256`, expected u8");
    EXPECT_EQ(json::from_text<std::uint8_t>("-1").error().text(), "invalid value: integer `-1`, expected u8");
    EXPECT_EQ(json::from_text<std::uint8_t>("7.0").error().text(), "invalid type: floating point `7.0`, expected u8");
    EXPECT_EQ(json::from_text<std::int16_t>("-32769").error().text(), "invalid value: integer `-32769`, expected i16");
    EXPECT_EQ(json::from_text<std::uint64_t>("18446744073709551616").error().text(),
              "invalid type: floating point `1.8446744073709552e+19`, expected u64");
    EXPECT_EQ(*json::from_text<std::uint64_t>("18446744073709551615"), 18446744073709551615ull);
    EXPECT_EQ(*json::from_text<std::int64_t>("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(json::from_text<std::uint32_t>("\"7\"").error().text(), "invalid type: string \"7\", expected u32");
}
