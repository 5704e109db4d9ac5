#include "plinwark_doc/anno.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "plinwark_doc/entity/json_records.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace anno_test {

namespace {

namespace json = plinwark_support::json;
using plinwark_doc::anno::AnnoScale;
using plinwark_doc::anno::factor;
using plinwark_doc::anno::imperial_scales;
using plinwark_doc::anno::make_scale;
using plinwark_doc::anno::metric_scales;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

TEST(AnnoScale, Factor) {
    struct Case {
        double paper;
        double drawing;
        double want;
    };
    const std::vector<Case> cases = {
        {1.0, 50.0, 50.0},    {1.0, 3.0, 3.0},  {0.1, 0.3, 2.9999999999999996},
        {4.0, 1.0, 0.25},     {0.0, 1.0, 1.0},  {1.0, 0.0, 1.0},
        {-1.0, 2.0, 1.0},     {2.0, -1.0, 1.0}, {Inf, 1.0, 1.0},
        {1.0, Inf, 1.0},      {NaN, 1.0, 1.0},  {1.0, NaN, 1.0},
        {1e-300, 1e300, 1.0},  // the quotient overflows
        {1e300, 1e-300, 1.0},  // the quotient is zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(factor(make_scale("s", c.paper, c.drawing)), c.want) << c.paper << " : " << c.drawing;
}

TEST(AnnoScale, MakeKeepsValuesUnchecked) {
    const AnnoScale s = make_scale("odd", -2.0, NaN);
    EXPECT_EQ(s.name, "odd");
    EXPECT_EQ(s.paperUnits, -2.0);
    EXPECT_TRUE(s.drawingUnits != s.drawingUnits);
}

TEST(AnnoScale, StandardLists) {
    const std::vector<AnnoScale> metric = metric_scales();
    ASSERT_EQ(metric.size(), 17U);
    const std::vector<std::string> names = {"1:1",  "1:2",  "1:4",   "1:5", "1:8", "1:10", "1:16", "1:20", "1:30",
                                            "1:40", "1:50", "1:100", "2:1", "4:1", "8:1",  "10:1", "100:1"};
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(metric[i].name, names[i]);
    EXPECT_EQ(metric[11], make_scale("1:100", 1.0, 100.0));
    EXPECT_EQ(metric[16], make_scale("100:1", 100.0, 1.0));

    const std::vector<AnnoScale> imperial = imperial_scales();
    ASSERT_EQ(imperial.size(), 33U);
    EXPECT_EQ(std::vector<AnnoScale>(imperial.begin(), imperial.begin() + 17), metric);
    EXPECT_EQ(imperial[17], make_scale("1/128\" = 1'-0\"", 0.0078125, 12.0));
    EXPECT_EQ(imperial[28], make_scale("1\" = 1'-0\"", 1.0, 12.0));
    EXPECT_EQ(imperial[29], make_scale("1-1/2\" = 1'-0\"", 1.5, 12.0));
    EXPECT_EQ(imperial[32], make_scale("1'-0\" = 1'-0\"", 12.0, 12.0));
    for (std::size_t i = 17; i < 32; ++i) EXPECT_EQ(imperial[i].drawingUnits, 12.0) << imperial[i].name;
    EXPECT_EQ(factor(imperial[23]), 64.0);  // 3/16" = 1'-0"
}

TEST(AnnoScaleJson, FormAndReader) {
    EXPECT_EQ(json::to_text(make_scale("1:50", 1.0, 50.0)), R"({"name":"1:50","paperUnits":1.0,"drawingUnits":50.0})");
    EXPECT_EQ(json::to_text(make_scale("x", Inf, NaN)), R"({"name":"x","paperUnits":null,"drawingUnits":null})");

    const auto read = json::from_text<AnnoScale>(R"({"drawingUnits":2,"note":1,"paperUnits":1,"name":"1:2"})");
    ASSERT_TRUE(read.has_value()) << read.error().message();
    EXPECT_EQ(*read, make_scale("1:2", 1.0, 2.0));
    const auto array = json::from_text<AnnoScale>(R"(["1:4",1,4])");
    ASSERT_TRUE(array.has_value()) << array.error().message();
    EXPECT_EQ(*array, make_scale("1:4", 1.0, 4.0));

    const auto missing = json::from_text<AnnoScale>(R"({"name":"a","paperUnits":1})");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().text(), "missing field `drawingUnits`");
    const auto twice = json::from_text<AnnoScale>(R"({"name":"a","name":"b","paperUnits":1,"drawingUnits":1})");
    ASSERT_FALSE(twice.has_value());
    EXPECT_EQ(twice.error().text(), "duplicate field `name`");
}

}  // namespace

}  // namespace anno_test
