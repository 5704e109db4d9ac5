#include "plinwark_dxf/tag.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "plinwark_dxf/error.hpp"
#include "plinwark_dxf/version.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace tag_test {

namespace {

using plinwark_dxf::DxfError;
using plinwark_dxf::format_real;
using plinwark_dxf::Kind;
using plinwark_dxf::kind_of;
using plinwark_dxf::Section;
using plinwark_dxf::Tag;
using plinwark_dxf::Value;
using plinwark_dxf::Version;

constexpr auto I64_MAX = std::numeric_limits<std::int64_t>::max();
constexpr auto I64_MIN = std::numeric_limits<std::int64_t>::min();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

Tag text(std::int32_t code, std::string s) { return Tag{code, Value::Str{std::move(s)}}; }

TEST(KindOf, RangeEdges) {
    struct Case {
        std::int32_t code;
        Kind kind;
    };
    const Case cases[] = {
        {0, Kind::Text},     {9, Kind::Text},     {10, Kind::Real},   {59, Kind::Real},   {60, Kind::Int16},
        {79, Kind::Int16},   {80, Kind::Text},    {89, Kind::Text},   {90, Kind::Int32},  {99, Kind::Int32},
        {100, Kind::Text},   {109, Kind::Text},   {110, Kind::Real},  {149, Kind::Real},  {150, Kind::Text},
        {155, Kind::Text},   {160, Kind::Int64},  {169, Kind::Int64}, {170, Kind::Int16}, {179, Kind::Int16},
        {180, Kind::Text},   {209, Kind::Text},   {210, Kind::Real},  {239, Kind::Real},  {240, Kind::Text},
        {270, Kind::Int16},  {289, Kind::Int16},  {290, Kind::Bool},  {299, Kind::Bool},  {300, Kind::Text},
        {310, Kind::Binary}, {319, Kind::Binary}, {320, Kind::Text},  {369, Kind::Text},  {370, Kind::Int16},
        {389, Kind::Int16},  {390, Kind::Text},   {400, Kind::Int16}, {409, Kind::Int16}, {410, Kind::Text},
        {420, Kind::Int32},  {429, Kind::Int32},  {430, Kind::Text},  {440, Kind::Int32}, {459, Kind::Int32},
        {460, Kind::Real},   {469, Kind::Real},   {470, Kind::Text},  {481, Kind::Text},  {482, Kind::Text},
        {998, Kind::Text},   {999, Kind::Text},   {1000, Kind::Text}, {1003, Kind::Text}, {1004, Kind::Binary},
        {1005, Kind::Text},  {1009, Kind::Text},  {1010, Kind::Real}, {1059, Kind::Real}, {1060, Kind::Int16},
        {1070, Kind::Int16}, {1071, Kind::Int32}, {1072, Kind::Text}, {-1, Kind::Text},   {-32768, Kind::Text},
        {40000, Kind::Text},
    };
    for (const auto& c : cases) EXPECT_EQ(kind_of(c.code), c.kind) << "code " << c.code;
}

TEST(ValueConversions, AsI64) {
    struct Case {
        Value value;
        std::int64_t expected;
    };
    const Case cases[] = {
        {Value::Str{"42"}, 42},
        {Value::Str{"+42"}, 42},
        {Value::Str{" 42.9 "}, 42},
        {Value::Str{"4.29e1"}, 42},
        {Value::Str{"\t-42.9\r"}, -42},
        {Value::Str{"\u00a0\u300042\u2003"}, 42},  // Unicode blanks are trimmed too
        {Value::Str{"letters"}, 0},
        {Value::Str{""}, 0},
        {Value::Str{"-"}, 0},
        {Value::Str{"0x10"}, 0},
        {Value::Str{"9223372036854775807"}, I64_MAX},
        {Value::Str{"9223372036854775808"}, I64_MAX},  // integer overflow, then the real saturates
        {Value::Str{"-9223372036854775808"}, I64_MIN},
        {Value::Str{"-9223372036854775809"}, I64_MIN},
        {Value::Str{"1e400"}, I64_MAX},
        {Value::Str{"inf"}, I64_MAX},
        {Value::Str{"-Infinity"}, I64_MIN},
        {Value::Str{"NaN"}, 0},
        {Value::Real{1e300}, I64_MAX},
        {Value::Real{-1e300}, I64_MIN},
        {Value::Real{-3.99}, -3},
        {Value::Real{NaN}, 0},
        {Value::Real{INF}, 0},
        {Value::Int{-17}, -17},
        {Value::Bool{true}, 1},
        {Value::Bool{false}, 0},
        {Value::Binary{"FF"}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.as_i64(), c.expected) << Tag{0, c.value}.str();
}

TEST(ValueConversions, F64) {
    struct Case {
        Value value;
        double expected;
    };
    const Case cases[] = {
        {Value::Str{" 2.5 "}, 2.5},
        {Value::Str{"-.5e1"}, -5.0},
        {Value::Str{"7."}, 7.0},
        {Value::Str{"1e400"}, 0.0},  // beyond the range of a real
        {Value::Str{"1e-400"}, 0.0},
        {Value::Str{"inf"}, 0.0},
        {Value::Str{"nan"}, 0.0},
        {Value::Str{"1,5"}, 0.0},
        {Value::Str{"e5"}, 0.0},
        {Value::Str{"1e"}, 0.0},
        {Value::Real{INF}, 0.0},
        {Value::Real{NaN}, 0.0},
        {Value::Real{-1.25}, -1.25},
        {Value::Int{3}, 3.0},
        {Value::Int{I64_MAX}, 9223372036854775808.0},
        {Value::Bool{true}, 1.0},
        {Value::Binary{"40"}, 0.0},
    };
    for (const auto& c : cases) EXPECT_EQ((Tag{40, c.value}.f64()), c.expected) << Tag{40, c.value}.str();
}

TEST(ValueConversions, AsStr) {
    EXPECT_EQ((Tag{40, Value::Real{3.0}}.str()), "3.0");
    EXPECT_EQ((Tag{70, Value::Int{-5}}.str()), "-5");
    EXPECT_EQ((Tag{70, Value::Int{I64_MIN}}.str()), "-9223372036854775808");
    EXPECT_EQ((Tag{290, Value::Bool{true}}.str()), "1");
    EXPECT_EQ((Tag{290, Value::Bool{false}}.str()), "0");
    EXPECT_EQ((Tag{310, Value::Binary{"00ab"}}.str()), "00ab");
    EXPECT_EQ(text(1, " padded ").str(), " padded ");
}

TEST(FormatReal, CanonicalTexts) {
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {0.1, "0.1"},
        {3.0, "3.0"},
        {1.0, "1.0"},
        {0.5, "0.5"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {100000.0, "100000.0"},
        {-2.75, "-2.75"},
        {1e21, "1000000000000000000000.0"},
        {1e-7, "0.0000001"},
        {1.2345678901234568e20, "123456789012345680000.0"},
        {123.456, "123.456"},
        {INF, "0.0"},
        {-INF, "0.0"},
        {NaN, "0.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_real(c.value), c.expected) << c.value;
}

TEST(FormatReal, ReadsBackExactlyAndNeverUsesAnExponent) {
    std::mt19937_64 rng(20240611);
    std::vector<double> values = {std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::max()};
    for (int i = 0; i < 20000; ++i) {
        const double d = std::bit_cast<double>(rng());
        if (std::isfinite(d)) values.push_back(d);
    }
    for (double d : values) {
        const std::string s = format_real(d);
        ASSERT_EQ(s.find_first_of("eE+"), std::string::npos) << s;
        ASSERT_NE(s.find('.'), std::string::npos) << s;
        double back = 0.0;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), back);
        ASSERT_EQ(r.ec, std::errc{}) << s;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(d)) << s;
    }
}

TEST(Records, SplitsAtCodeZero) {
    const std::vector<Tag> tags = {
        text(5, "dropped"),        text(8, "dropped too"), text(0, "LINE"),   text(8, "0"),
        Tag{10, Value::Real{1.0}}, text(0, "POINT"),       text(0, "CIRCLE"), Tag{40, Value::Real{2.0}},
    };
    const auto out = plinwark_dxf::records(tags);
    const std::vector<Section> expected = {
        {"LINE", {text(8, "0"), Tag{10, Value::Real{1.0}}}},
        {"POINT", {}},
        {"CIRCLE", {Tag{40, Value::Real{2.0}}}},
    };
    EXPECT_EQ(out, expected);
    EXPECT_TRUE(plinwark_dxf::records({}).empty());
}

TEST(Sections, SplitsAFile) {
    const std::vector<Tag> tags = {
        text(999, "comment outside"),
        text(0, "SECTION"),
        text(2, "HEADER"),
        text(9, "$ACADVER"),
        text(1, "AC1032"),
        text(0, "ENDSEC"),
        text(0, "SECTION"),
        text(2, "ENTITIES"),
        text(0, "LINE"),
        text(0, "ENDSEC"),
        text(0, "SECTION"),
        text(2, "ENTITIES"),
        text(0, "ENDSEC"),
        text(0, "EOF"),
    };
    const std::vector<Section> expected = {
        {"HEADER", {text(9, "$ACADVER"), text(1, "AC1032")}},
        {"ENTITIES", {text(0, "LINE")}},
        {"ENTITIES", {}},
    };
    EXPECT_EQ(plinwark_dxf::sections(tags), expected);
}

TEST(Sections, OddShapes) {
    struct Case {
        const char* what;
        std::vector<Tag> tags;
        std::vector<Section> expected;
    };
    const Case cases[] = {
        {"ENDSEC in the name place is skipped; content runs to the next ENDSEC",
         {text(0, "SECTION"), text(0, "ENDSEC"), text(8, "a"), text(0, "ENDSEC"), text(0, "EOF")},
         {{"", {text(8, "a")}}}},
        {"no ENDSEC takes every remaining tag",
         {text(0, "SECTION"), text(2, "BLOCKS"), text(0, "BLOCK"), text(0, "EOF")},
         {{"BLOCKS", {text(0, "BLOCK"), text(0, "EOF")}}}},
        {"a missing name tag leaves its place skipped",
         {text(0, "SECTION"), text(8, "skipped"), text(8, "kept"), text(0, "ENDSEC")},
         {{"", {text(8, "kept")}}}},
        {"the markers are case-sensitive",
         {text(0, "section"), text(2, "X"), text(0, "SECTION"), text(2, "Y"), text(0, "endsec"), text(0, "ENDSEC")},
         {{"Y", {text(0, "endsec")}}}},
        {"a SECTION as the last tag", {text(0, "SECTION")}, {{"", {}}}},
        {"a SECTION with only its name", {text(0, "SECTION"), text(2, "TABLES")}, {{"TABLES", {}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(plinwark_dxf::sections(c.tags), c.expected) << c.what;
}

TEST(VersionTest, ParseAndForAcadver) {
    struct Case {
        const char* text;
        std::optional<Version> parse;
        std::optional<Version> for_acadver;
    };
    const Case cases[] = {
        {"2000", Version::R2000, std::nullopt},
        {"AC1032", Version::R2018, Version::R2018},
        {"ac1027", Version::R2013, Version::R2013},
        {"2018", Version::R2018, std::nullopt},
        {" r2018 ", Version::R2018, std::nullopt},
        {"R2010", Version::R2010, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"18", std::nullopt, std::nullopt},
        {"R 2018", std::nullopt, std::nullopt},
        {"2019", std::nullopt, std::nullopt},
        {"AC1009", std::nullopt, Version::R2000},
        {"AC1012", std::nullopt, Version::R2000},
        {"AC1017", std::nullopt, Version::R2000},
        {"AC1018", Version::R2004, Version::R2004},
        {"AC1020", std::nullopt, Version::R2004},
        {"AC1021", Version::R2007, Version::R2007},
        {"AC1023", std::nullopt, Version::R2007},
        {"ac1026", std::nullopt, Version::R2010},
        {"AC1031", std::nullopt, Version::R2013},
        {"AC1040", std::nullopt, Version::R2018},
        {" AC1015\t", Version::R2000, Version::R2000},
        {"AC10x5", std::nullopt, std::nullopt},
        {"AC", std::nullopt, std::nullopt},
        {"AC+1024", std::nullopt, std::nullopt},
        {"AC99999999999", std::nullopt, std::nullopt},  // beyond 32 bits
        {"XY1015", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Version::parse(c.text), c.parse) << c.text;
        EXPECT_EQ(Version::for_acadver(c.text), c.for_acadver) << c.text;
    }
}

TEST(VersionTest, OrderAndNames) {
    EXPECT_LT(Version(Version::R2004), Version(Version::R2007));
    EXPECT_GE(Version(Version::R2018), Version(Version::R2007));
    EXPECT_EQ(Version(Version::R2013).year(), "2013");
    EXPECT_EQ(Version(Version::R2013).code(), "AC1027");
    EXPECT_EQ(Version(Version::R2000).code(), "AC1015");
}

TEST(DxfErrorTest, Messages) {
    EXPECT_EQ(DxfError(DxfError::NotDxf{}).message(), "not a DXF file");
    EXPECT_EQ(DxfError(DxfError::UnexpectedEof{}).message(), "unexpected end of file");
    EXPECT_EQ(DxfError(DxfError::BadGroupCode{"abc", 7}).message(), "line 7: bad group code `abc`");
    EXPECT_EQ(DxfError(DxfError::TooLarge{3, 2}).message(),
              "drawing too large: 3 DXF group codes, more than the 2 TARKO Brenk reads");
}

}  // namespace

}  // namespace tag_test
