#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "plinwark_doc/entity/text_box.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace text_box_test {

using namespace plinwark_doc::entity;
using plinwark_geom::Bounds2;
using plinwark_geom::Vec2;

namespace {

constexpr double EPS = 1e-9;

void expect_box(const Bounds2& b, Vec2 min, Vec2 max, const std::string& what) {
    EXPECT_NEAR(b.min.x, min.x, EPS) << what;
    EXPECT_NEAR(b.min.y, min.y, EPS) << what;
    EXPECT_NEAR(b.max.x, max.x, EPS) << what;
    EXPECT_NEAR(b.max.y, max.y, EPS) << what;
}

Text text(double height, HAlign h = HAlign::Left, VAlign v = VAlign::Baseline) {
    Text t;
    t.height = height;
    t.halign = h;
    t.valign = v;
    return t;
}

TEST(TextBox, BlankTextShowsNothingButCodesCount) {
    struct Case {
        const char* text;
        bool blank;
    };
    const Case cases[] = {
        {"", true},         {"   ", true}, {"\t\n", true}, {"\\~\\~", true}, {" \\~ ", true},
        {"\xC2\xA0", true},  // U+00A0 is white space too
        {"\\P", false},     {"{}", false}, {"\\", false},  {"a", false},     {"\\~x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(blank(c.text), c.blank) << '"' << c.text << '"';
}

TEST(TextBox, CharactersAreCountedAsScalarValues) {
    EXPECT_EQ(char_count(""), 0U);
    EXPECT_EQ(char_count("abc"), 3U);
    EXPECT_EQ(char_count("\xC3\xA9t\xC3\xA9"), 3U);  // é t é
    EXPECT_EQ(char_count("\xF0\x9F\x98\x80"), 1U);   // one emoji, four bytes
}

TEST(TextBox, SingleLineTextPlacement) {
    struct Case {
        const char* what;
        Text text;
        std::size_t n;
        Vec2 min;
        Vec2 max;
    };
    Text centred = text(1.0, HAlign::Center);
    centred.alignPt = plinwark_geom::Vec3{10.0, 0.0, 0.0};
    Text factor_zero = text(2.0);
    factor_zero.widthFactor = 0.0;
    Text factor_negative = text(2.0);
    factor_negative.widthFactor = -0.5;
    Text factor_nan = text(2.0);
    factor_nan.widthFactor = std::nan("");
    Text middle_top = text(2.0, HAlign::Middle, VAlign::Top);
    Text right_middle = text(2.0, HAlign::Right, VAlign::Middle);
    right_middle.alignPt = plinwark_geom::Vec3{20.0, 5.0, 0.0};
    Text rotated = text(2.0);
    rotated.rotation = std::numbers::pi / 2.0;
    Text aligned = text(1.0, HAlign::Aligned, VAlign::Top);
    aligned.insert = {1.0, 1.0, 0.0};
    aligned.alignPt = plinwark_geom::Vec3{100.0, 1.0, 0.0};
    Text left_base_with_align = text(1.0);
    left_base_with_align.alignPt = plinwark_geom::Vec3{50.0, 50.0, 0.0};

    const Case cases[] = {
        {"left baseline", text(2.0), 5, {0, 0}, {9, 2}},
        {"no characters measure as one", text(2.0), 0, {0, 0}, {1.8, 2}},
        {"width factor 0 counts as 0.01", factor_zero, 5, {0, 0}, {0.09, 2}},
        {"negative width factor counts by size", factor_negative, 5, {0, 0}, {4.5, 2}},
        {"NaN width factor counts as 0.01", factor_nan, 5, {0, 0}, {0.09, 2}},
        {"centred on its alignment point", centred, 10, {5.5, 0}, {14.5, 1}},
        {"centred on insert without alignment point", text(1.0, HAlign::Center), 10, {-4.5, 0}, {4.5, 1}},
        {"middle wins over top", middle_top, 5, {-4.5, -1}, {4.5, 1}},
        {"bottom starts a third above", text(3.0, HAlign::Left, VAlign::Bottom), 1, {0, 1}, {2.7, 4}},
        {"right middle from alignment point", right_middle, 5, {11, 4}, {20, 6}},
        {"rotated a quarter turn", rotated, 5, {-2, 0}, {0, 9}},
        {"aligned hangs from insert with its own width", aligned, 2, {1, 0}, {2.8, 1}},
        {"left baseline ignores the alignment point", left_base_with_align, 1, {0, 0}, {0.9, 1}},
    };
    for (const Case& c : cases) expect_box(text_box(c.text, c.n), c.min, c.max, c.what);
}

TEST(TextBox, NonFiniteTextGivesEmptyBox) {
    Text n = text(1.0);
    n.insert.x = std::nan("");
    EXPECT_TRUE(text_box(n, 3).is_empty());
}

TEST(TextBox, MultilineTextSizeAndAttachment) {
    struct Case {
        const char* what;
        MText m;
        Vec2 min;
        Vec2 max;
    };
    auto mtext = [](const char* contents, double width, std::uint8_t attach) {
        MText m;
        m.contents = contents;
        m.height = 1.0;
        m.width = width;
        m.attach = attach;
        return m;
    };
    auto columns = [&](std::uint16_t count, double gutter, double height, std::vector<double> heights) {
        MText m = mtext("ab", 10.0, 1);
        m.columns = MTextColumns{};
        m.columns->count = count;
        m.columns->gutter = gutter;
        m.columns->height = height;
        m.columns->heights = std::move(heights);
        return m;
    };
    MText turned = mtext("ab", 10.0, 1);
    turned.rotation = std::numbers::pi;
    MText unwide_columns = columns(3, 1.0, 20.0, {});
    unwide_columns.width = 0.0;

    const Case cases[] = {
        {"two paragraphs, longest line", mtext("ab\\Pcdef", 0.0, 1), {0, -3.32}, {3.2, 0}},
        {"fixed width", mtext("ab\\Pcdef", 10.0, 1), {0, -3.32}, {10, 0}},
        {"middle centre", mtext("ab", 10.0, 5), {-5, -0.83}, {5, 0.83}},
        {"middle centre, two lines", mtext("ab\\Pcdef", 10.0, 5), {-5, -1.66}, {5, 1.66}},
        {"bottom right", mtext("ab", 10.0, 9), {-10, 0}, {0, 1.66}},
        {"attachment out of range is top left", mtext("ab", 10.0, 0), {0, -1.66}, {10, 0}},
        {"empty contents is one line of no width", mtext("", 0.0, 1), {0, -1.66}, {0, 0}},
        {"codes count as characters", mtext("{\\fArial;x}", 0.0, 1), {0, -1.66}, {8.8, 0}},
        {"three columns with gutter", columns(3, 1.0, 0.0, {}), {0, -1.66}, {32, 0}},
        {"column height sets the height", columns(3, 1.0, 20.0, {5.0}), {0, -20}, {32, 0}},
        {"largest per-column height wins", columns(1, 1.0, 20.0, {25.0, std::nan("")}), {0, -25}, {10, 0}},
        {"no columns count as one", columns(0, 1.0, 0.0, {}), {0, -1.66}, {10, 0}},
        {"NaN and negative gutters count as 0", columns(2, std::nan(""), 0.0, {}), {0, -1.66}, {20, 0}},
        {"columns need a width", unwide_columns, {0, -1.66}, {1.6, 0}},
        {"rotated half a turn", turned, {-10, 0}, {0, 1.66}},
    };
    for (const Case& c : cases) expect_box(mtext_box(c.m), c.min, c.max, c.what);
}

}  // namespace

}  // namespace text_box_test
