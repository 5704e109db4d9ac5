#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plinwark_doc/entity/json_records.hpp"
#include "plinwark_doc/library.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace library_test {

namespace {

namespace json = plinwark_support::json;
using namespace plinwark_doc::library;

std::vector<double> lengths_of(const Linetype& lt) {
    std::vector<double> out;
    for (const DashElement& e : lt.pattern) out.push_back(e.length);
    return out;
}

bool plain(const DashElement& e) {
    return !e.text && !e.shape && !e.style && e.scale == 1.0 && e.rotation == 0.0 && e.offset.x == 0.0 &&
           e.offset.y == 0.0 && !e.absolute;
}

TEST(StandardLinetypes, HoldTheLibraryInOrder) {
    struct Expected {
        const char* name;
        const char* description;
        std::vector<double> lengths;
    };
    const Expected expected[] = {
        {"BORDER", "Border __ __ . __ __ . __ __ .", {0.5, -0.25, 0.5, -0.25, 0, -0.25}},
        {"CENTER", "Center ____ _ ____ _ ____", {1.25, -0.25, 0.25, -0.25}},
        {"CENTER2", "Center (.5x) ___ _ ___ _", {0.75, -0.125, 0.125, -0.125}},
        {"CENTERX2", "Center (2x) ________  __  ________", {2.5, -0.5, 0.5, -0.5}},
        {"DASHDOT", "Dash dot __ . __ . __ .", {0.5, -0.25, 0, -0.25}},
        {"DASHDOT2", "Dash dot (.5x) _._._._.", {0.25, -0.125, 0, -0.125}},
        {"DASHED", "Dashed __ __ __ __", {0.5, -0.25}},
        {"DASHED2", "Dashed (.5x) _ _ _ _ _", {0.25, -0.125}},
        {"DASHEDX2", "Dashed (2x) ____  ____  ____", {1.0, -0.5}},
        {"DIVIDE", "Divide ____ . . ____ . .", {0.5, -0.25, 0, -0.25, 0, -0.25}},
        {"DOT", "Dot . . . . . . . .", {0, -0.25}},
        {"DOT2", "Dot (.5x) ........", {0, -0.125}},
        {"HIDDEN", "Hidden __ __ __ __", {0.25, -0.125}},
        {"HIDDEN2", "Hidden (.5x) _ _ _ _ _", {0.125, -0.0625}},
        {"HIDDENX2", "Hidden (2x) ____ ____ ____", {0.5, -0.25}},
        {"PHANTOM", "Phantom ______  __  __  ______", {1.25, -0.25, 0.25, -0.25, 0.25, -0.25}},
        {"PHANTOM2", "Phantom (.5x) ___ _ _ ___", {0.625, -0.125, 0.125, -0.125, 0.125, -0.125}},
        {"FENCELINE1", "Fenceline circle ----0-----0----", {0.25, -0.1, -0.1, 0.5}},
        {"ZIGZAG", "Zig zag /\\/\\/\\/\\/", {0.0001, -0.2, 0.0001, -0.2}},
    };
    const std::vector<Linetype> lib = standard_linetypes();
    ASSERT_EQ(lib.size(), std::size(expected));
    for (std::size_t k = 0; k < lib.size(); ++k) {
        EXPECT_EQ(lib[k].name, expected[k].name);
        EXPECT_EQ(lib[k].description, expected[k].description);
        EXPECT_EQ(lengths_of(lib[k]), expected[k].lengths) << expected[k].name;
        for (std::size_t e = 0; e < lib[k].pattern.size(); ++e) {
            if (lib[k].name == "FENCELINE1" && e == 1) continue;
            EXPECT_TRUE(plain(lib[k].pattern[e])) << expected[k].name << " element " << e;
        }
    }
}

TEST(StandardLinetypes, FencelineCarriesTheLetterO) {
    const Linetype fence = standard_linetypes()[17];
    ASSERT_EQ(fence.name, "FENCELINE1");
    const DashElement& o = fence.pattern[1];
    EXPECT_EQ(o.length, -0.1);
    EXPECT_EQ(o.text, "o");
    EXPECT_EQ(o.style, "Standard");
    EXPECT_FALSE(o.shape.has_value());
    EXPECT_EQ(o.scale, 0.1);
    EXPECT_EQ(o.rotation, 0.0);
    EXPECT_EQ(o.offset.x, -0.035);
    EXPECT_EQ(o.offset.y, -0.035);
    EXPECT_FALSE(o.absolute);
}

TEST(StandardLinetypes, MetricFormScalesLengthsOffsetsAndTextScales) {
    const std::vector<Linetype> inch = standard_linetypes();
    EXPECT_EQ(lengths_of(standard_linetypes_for(false)[6]), lengths_of(inch[6]));
    const std::vector<Linetype> mm = standard_linetypes_for(true);
    ASSERT_EQ(mm.size(), inch.size());
    EXPECT_EQ(lengths_of(mm[6]), (std::vector<double>{12.7, -6.35}));
    for (std::size_t k = 0; k < mm.size(); ++k) {
        EXPECT_EQ(mm[k].name, inch[k].name);
        EXPECT_EQ(mm[k].description, inch[k].description);
        ASSERT_EQ(mm[k].pattern.size(), inch[k].pattern.size());
        for (std::size_t e = 0; e < mm[k].pattern.size(); ++e) {
            const DashElement& a = inch[k].pattern[e];
            const DashElement& b = mm[k].pattern[e];
            EXPECT_EQ(b.length, a.length * 25.4);
            EXPECT_EQ(b.offset.x, a.offset.x * 25.4);
            EXPECT_EQ(b.offset.y, a.offset.y * 25.4);
            EXPECT_EQ(b.scale, a.text ? a.scale * 25.4 : 1.0);
            EXPECT_EQ(b.rotation, a.rotation);
        }
    }
    const DashElement& o = mm[17].pattern[1];
    EXPECT_EQ(o.length, -0.1 * 25.4);
    EXPECT_EQ(o.scale, 0.1 * 25.4);
    EXPECT_EQ(o.offset.x, -0.035 * 25.4);
    EXPECT_DOUBLE_EQ(o.offset.x, -0.889);
    EXPECT_DOUBLE_EQ(o.scale, 2.54);
    EXPECT_EQ(mm[10].pattern[0].length, 0.0);            // DOT stays a dot
    EXPECT_EQ(mm[18].pattern[0].length, 0.0001 * 25.4);  // ZIGZAG's dashes are short, not dots
}

TEST(StandardLinetypes, EveryCallBuildsAnIndependentList) {
    std::vector<Linetype> first = standard_linetypes();
    first[0].name = "CHANGED";
    first[0].pattern.clear();
    const std::vector<Linetype> second = standard_linetypes();
    EXPECT_EQ(second[0].name, "BORDER");
    EXPECT_EQ(second[0].pattern.size(), 6u);
}

TEST(StandardPatterns, HoldTheLibraryInOrder) {
    const std::vector<std::string> names{"SOLID",  "ANSI31", "ANSI32", "ANSI33",  "ANSI34", "ANSI35",
                                         "ANSI36", "ANSI37", "ANSI38", "LINE",    "NET",    "NET3",
                                         "DOTS",   "DASH",   "BRICK",  "SQUARE",  "CROSS",  "EARTH",
                                         "GRASS",  "HONEY",  "ZIGZAG", "AR-CONC", "AR-SAND"};
    const std::vector<std::size_t> families{0, 1, 2, 2, 4, 2, 1, 2, 2, 1, 2, 3, 1, 1, 3, 2, 2, 6, 3, 3, 2, 4, 3};
    const std::vector<HatchPattern> lib = standard_patterns();
    ASSERT_EQ(lib.size(), names.size());
    for (std::size_t k = 0; k < lib.size(); ++k) {
        EXPECT_EQ(lib[k].name, names[k]);
        EXPECT_EQ(lib[k].lines.size(), families[k]) << names[k];
    }
    EXPECT_EQ(lib[1].description, "Iron, brick, stone masonry");
    EXPECT_EQ(lib[10].description, "Horizontal / vertical grid");
    EXPECT_EQ(lib[17].description, "Earth or ground (subterranean)");

    const PatternLine ansi34 = lib[4].lines[3];
    EXPECT_EQ(ansi34, (PatternLine{45, {0.2651655, 0}, {0, 0.75}, {}}));
    const PatternLine grass = lib[18].lines[0];
    EXPECT_EQ(grass, (PatternLine{90, {0, 0}, {std::sqrt(0.5), std::sqrt(0.5)}, {0.1875, -1.226}}));
    EXPECT_EQ(grass.delta[0], 0.7071067811865476);
    EXPECT_EQ(lib[14].lines[2], (PatternLine{90, {0.25, 0}, {0, 0.5}, {-0.25, 0.25}}));
    EXPECT_EQ(lib[16].lines[1], (PatternLine{90, {0.0625, -0.0625}, {0.25, 0.25}, {0.125, -0.375}}));
    EXPECT_EQ(lib[21].lines[1], (PatternLine{355, {0, 0}, {4.32, 4.8}, {1.92, -8}}));
    EXPECT_EQ(lib[22].lines[2], (PatternLine{-32.5, {0, 0}, {1.456, 2.0992}, {0, -4.32, 0, -1.76}}));
}

TEST(StandardPatterns, LookupIgnoresAsciiCaseOnly) {
    for (const char* name : {"ansi31", "Ansi31", "ANSI31"}) {
        const auto p = pattern(name);
        ASSERT_TRUE(p) << name;
        EXPECT_EQ(p->name, "ANSI31");
    }
    for (const char* name : {"ANSI31 ", "ANSI 31", "", "NOPE"}) {
        EXPECT_FALSE(pattern(name)) << name;
        EXPECT_FALSE(pattern_for(true, name)) << name;
        EXPECT_FALSE(pattern_for(false, name)) << name;
    }
    const auto solid = pattern("solid");
    ASSERT_TRUE(solid);
    EXPECT_TRUE(solid->lines.empty());
}

TEST(StandardPatterns, MetricFormScalesEverythingButAngles) {
    EXPECT_EQ(pattern_for(false, "earth"), pattern("EARTH"));
    const auto ansi31 = pattern_for(true, "ANSI31");
    ASSERT_TRUE(ansi31);
    EXPECT_EQ(ansi31->lines[0].delta, (std::array<double, 2>{0, 3.175}));
    EXPECT_EQ(ansi31->lines[0].angle, 45);
    const auto dots = pattern_for(true, "DOTS");
    EXPECT_EQ(dots->lines[0].dashes, (std::vector<double>{0, -1.5875}));
    const HatchPattern inch = *pattern("AR-SAND");
    const HatchPattern mm = *pattern_for(true, "ar-sand");
    for (std::size_t k = 0; k < inch.lines.size(); ++k) {
        EXPECT_EQ(mm.lines[k].angle, inch.lines[k].angle);
        EXPECT_EQ(mm.lines[k].origin[0], inch.lines[k].origin[0] * 25.4);
        EXPECT_EQ(mm.lines[k].delta[1], inch.lines[k].delta[1] * 25.4);
        for (std::size_t d = 0; d < inch.lines[k].dashes.size(); ++d)
            EXPECT_EQ(mm.lines[k].dashes[d], inch.lines[k].dashes[d] * 25.4);
    }
}

TEST(StandardPatterns, PatternLineJsonWritesEmptyDashes) {
    EXPECT_EQ(json::to_text(pattern("LINE")->lines[0]),
              R"({"angle":0.0,"origin":[0.0,0.0],"delta":[0.0,0.125],"dashes":[]})");
}

}  // namespace

}  // namespace library_test
