#include "plinwark_fonts/shaped.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace pf = plinwark_fonts;
using pf::Vec2;

namespace {

std::u32string chars_of(const std::vector<pf::DecodedChar>& d) {
    std::u32string out;
    for (const auto& c : d) out.push_back(c.ch);
    return out;
}

TEST(DecodeControls, Codes) {
    struct Case {
        const char* text;
        std::u32string decoded;
    };
    const Case cases[] = {
        {"%%c10", U"\u230010"}, {"%%C10", U"\u230010"}, {"%%176", U"\u00B0"}, {"%%d%%p", U"\u00B0\u00B1"},
        {"%%1234", U"{4"},      {"%%065B", U"AB"},      {"%%x", U"%%x"},      {"ab%%", U"ab%%"},
        {"100%%%", U"100%"},    {"5%", U"5%"},          {"%%%%%", U"%%%"},    {"%%u%%o", U""},
    };
    for (const Case& c : cases) EXPECT_EQ(chars_of(pf::decode_controls(c.text)), c.decoded) << c.text;
}

TEST(DecodeControls, UnderlineAndOverlineToggles) {
    const auto d = pf::decode_controls("%%uAB%%uC%%OD");
    ASSERT_EQ(d.size(), 4u);
    EXPECT_TRUE(d[0].underline);
    EXPECT_TRUE(d[1].underline);
    EXPECT_FALSE(d[2].underline);
    EXPECT_FALSE(d[2].overline);
    EXPECT_TRUE(d[3].overline);
}

TEST(Decorations, SpansBecomeSegments) {
    const std::vector<pf::DecorSpan> spans = {
        {0, 1, true, false}, {1, 2, true, true}, {2, 3, false, true}, {3, 4, true, false}};
    const auto lines = pf::decorations(spans, 10.0);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (pf::Polyline{{0, -2}, {2, -2}}));
    EXPECT_EQ(lines[1], (pf::Polyline{{3, -2}, {4, -2}}));
    EXPECT_EQ(lines[2], (pf::Polyline{{1, 12}, {3, 12}}));
    EXPECT_TRUE(pf::decorations({}, 1.0).empty());
}

TEST(MissingGlyphBox, ClosedRectangle) {
    std::vector<pf::Polyline> lines;
    pf::missing_glyph_box(lines, 2.0, 6.0, 0.5);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (pf::Polyline{{2, 0}, {4, 0}, {4, 6}, {2, 6}, {2, 0}}));
}

pf::TextGlyph glyph_at(Vec2 origin) {
    pf::TextGlyph g;
    g.font.data = pf::ttf::FontData(std::vector<std::uint8_t>{1, 2, 3});
    g.origin = origin;
    g.x_axis = {2, 0};
    g.y_axis = {0, 2};
    g.outline = 99;  // replaced when pushed
    return g;
}

TEST(ShapedRun, PushExtendAndMapKeepGlyphsOnTheirContours) {
    pf::Shaped a;
    a.push_glyph({{{0, 0}, {1, 0}, {1, 1}, {0, 0}}}, glyph_at({0, 0}));
    a.push_glyph({{{5, 5}, {6, 5}, {6, 6}, {5, 5}}}, std::nullopt);
    a.advance = 3;
    pf::Shaped b;
    b.push_glyph({{{7, 0}, {8, 0}, {8, 1}, {7, 0}}}, glyph_at({7, 0}));
    b.lines.push_back({{0, 0}, {1, 0}});
    a.extend(std::move(b));
    ASSERT_EQ(a.glyphs.size(), 2u);
    EXPECT_EQ(a.glyphs[0].outline, 0u);
    EXPECT_EQ(a.glyphs[1].outline, 2u);
    EXPECT_EQ(a.outlines[a.glyphs[1].outline][0][0], (Vec2{7, 0}));
    EXPECT_EQ(a.lines.size(), 1u);
    EXPECT_EQ(a.advance, 3.0);

    pf::Shaped moved = a;
    moved.map([](Vec2 p) { return p + Vec2{10, 1}; });
    EXPECT_EQ(moved.glyphs[1].origin, (Vec2{17, 1}));
    EXPECT_EQ(moved.glyphs[1].x_axis, (Vec2{2, 0}));
    EXPECT_EQ(moved.glyphs[1].y_axis, (Vec2{0, 2}));

    a.map([](Vec2 p) { return Vec2{-p.y, p.x}; });  // a quarter turn
    EXPECT_EQ(a.glyphs[1].origin, (Vec2{0, 7}));
    EXPECT_EQ(a.glyphs[1].x_axis, (Vec2{0, 2}));
    EXPECT_EQ(a.glyphs[1].y_axis, (Vec2{-2, 0}));
    EXPECT_EQ(a.outlines[0][0][1], (Vec2{0, 1}));
}

}  // namespace
