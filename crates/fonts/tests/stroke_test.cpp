#include "plinwark_fonts/stroke.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "plinwark_fonts/place.hpp"
#include "plinwark_fonts/ttf.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace stroke_test {

namespace pf = plinwark_fonts;
using pf::Vec2;

namespace {

bool near(Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9; }

TEST(StrokeFont, CoversItsCharactersOnTheGrid) {
    std::vector<char32_t> all;
    for (char32_t c = 0x20; c <= 0x7E; ++c) all.push_back(c);
    for (char32_t c : {0x00B0, 0x00B1, 0x00D8, 0x00F8, 0x2022, 0x2300}) all.push_back(c);
    for (char32_t c : all) {
        const auto g = pf::stroke::glyph(c);
        ASSERT_TRUE(g.has_value()) << static_cast<unsigned>(c);
        std::vector<pf::Polyline> lines;
        pf::draw_stroke_glyph(lines, g->strokes, 0.0, 1.0, 1.0, 0.0);
        for (const auto& l : lines) {
            if (c != U' ') {
                EXPECT_FALSE(l.empty()) << static_cast<unsigned>(c);
            }
            for (Vec2 p : l) {
                // Inside the glyph's cell (a lone dot reaches 0.2 further right).
                EXPECT_GE(p.x, 0.0);
                EXPECT_LE(p.x, g->advance + 0.2) << static_cast<unsigned>(c);
                EXPECT_GE(p.y, -2.0);
                EXPECT_LE(p.y, 6.0);
            }
        }
    }
    EXPECT_FALSE(pf::stroke::glyph(U'\u00E9').has_value());
    EXPECT_EQ(pf::stroke::glyph(U'0')->strokes, pf::stroke::glyph(U'O')->strokes);
    EXPECT_EQ(pf::stroke::glyph(0x00D8)->strokes, pf::stroke::glyph(0x2300)->strokes);
    EXPECT_EQ(pf::stroke::glyph(0x00F8)->strokes, pf::stroke::glyph(0x2300)->strokes);

    struct Advance {
        const char32_t* chars;
        double advance;
    };
    const Advance advances[] = {
        {U"!',.:;`i|", 1},
        {U"\"()I[]jl{}\u00B0\u2022", 2},
        {U"frt", 3},
        {U"#$%&*+-/<=>?@\\^_~0123456789ABCDEFGHJKLMNOPQRSTUVWXYZabcdeghkmnopqsuvwxyz\u00B1\u00D8\u00F8\u2300", 4},
        {U" ", 2.4}};
    for (const Advance& a : advances) {
        for (const char32_t* c = a.chars; *c != 0; ++c) {
            EXPECT_EQ(pf::stroke::glyph(*c)->advance, a.advance) << static_cast<unsigned>(*c);
        }
    }
}

TEST(StrokeFont, DrawsTheTableOnTheGrid) {
    std::vector<pf::Polyline> lines;
    pf::draw_stroke_glyph(lines, "0c2i4c 1f3f 2e x 9", 10.0, 1.0, 2.0, 0.5);
    ASSERT_EQ(lines.size(), 5u);
    ASSERT_EQ(lines[0].size(), 3u);
    EXPECT_TRUE(near(lines[0][1], Vec2{10 + 2 * 2 + 0.5 * 6, 6}));
    EXPECT_TRUE(near(lines[1][0], Vec2{10 + 1 * 2 + 0.5 * 3, 3}));
    // A lone point becomes a short segment, 0.2 units long whatever the width factor.
    ASSERT_EQ(lines[2].size(), 2u);
    EXPECT_TRUE(near(lines[2][1] - lines[2][0], Vec2{0.2, 0}));
    EXPECT_TRUE(lines[3].empty());
    EXPECT_TRUE(lines[4].empty());
}

TEST(StrokeShaping, WidthsAndPlacement) {
    EXPECT_TRUE(pf::shape_stroke("", 6, 1, 0).lines.empty());
    EXPECT_EQ(pf::shape_stroke("", 6, 1, 0).advance, 0.0);

    const pf::Shaped a = pf::shape_stroke("A", 6, 1, 0);
    ASSERT_EQ(a.lines.size(), 2u);
    EXPECT_EQ(a.lines[0], (pf::Polyline{{0, 0}, {2, 6}, {4, 0}}));
    EXPECT_EQ(a.lines[1], (pf::Polyline{{1, 3}, {3, 3}}));
    EXPECT_DOUBLE_EQ(a.advance, 4.0);

    const pf::Shaped aa = pf::shape_stroke("AA", 6, 1, 0);
    EXPECT_TRUE(near(aa.lines[2][0], Vec2{5.6, 0}));
    EXPECT_DOUBLE_EQ(aa.advance, 9.6);
    EXPECT_DOUBLE_EQ(pf::shape_stroke(" ", 6, 1, 0).advance, 2.4);

    for (double bad : {0.0, -2.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_DOUBLE_EQ(pf::shape_stroke("A", bad, 1, 0).advance, 4.0 / 6.0);
    }
    EXPECT_DOUBLE_EQ(pf::shape_stroke("A", 6, 0.0, 0).advance, 4.0);
    EXPECT_DOUBLE_EQ(pf::shape_stroke("A", 6, -1.0, 0).advance, 0.0);  // mirrored: never below 0

    const pf::Shaped slanted = pf::shape_stroke("A", 6, 1, std::numbers::pi / 4.0);
    EXPECT_TRUE(near(slanted.lines[0][1], Vec2{2 + 6, 6}));
    const pf::Shaped steep = pf::shape_stroke("A", 6, 1, 89.9 * std::numbers::pi / 180.0);
    EXPECT_TRUE(near(steep.lines[0][1], Vec2{2 + 60, 6}));
}

TEST(StrokeShaping, Decorations) {
    const pf::Shaped both = pf::shape_stroke("%%uAB", 6, 1, 0);
    const pf::Polyline& ul = both.lines.back();
    EXPECT_TRUE(near(ul[0], Vec2{0, -1.2}));
    EXPECT_TRUE(near(ul[1], Vec2{9.6, -1.2}));

    const pf::Shaped first = pf::shape_stroke("%%uA%%uB", 6, 1, 0);
    bool found = false;
    for (const auto& l : first.lines) {
        if (l.size() == 2 && near(l[0], Vec2{0, -1.2})) {
            EXPECT_TRUE(near(l[1], Vec2{5.6, -1.2}));
            found = true;
        }
    }
    EXPECT_TRUE(found);

    // A zero-width space keeps the underline whole and adds no width.
    const pf::Shaped zw = pf::shape_stroke("%%uA\u200BB", 6, 1, 0);
    EXPECT_DOUBLE_EQ(zw.advance, 9.6);
    EXPECT_TRUE(near(zw.lines.back()[1], Vec2{9.6, -1.2}));

    const pf::Shaped over = pf::shape_stroke("%%oA", 6, 1, 0);
    EXPECT_TRUE(near(over.lines.back()[0], Vec2{0, 7.2}));
}

TEST(StrokeShaping, FallbackGlyphsAndBoxes) {
    namespace ttf = pf::ttf;
    const double h = 6.0;
    const pf::Shaped han = pf::shape_stroke("\u4E2D", h, 1, 0);
    ASSERT_EQ(han.glyphs.size(), 1u);
    const ttf::OutlineRef o = *ttf::fallback_glyph(U'\u4E2D');
    EXPECT_DOUBLE_EQ(han.advance, h / 1000.0 * o->advance);  // no letter gap after it
    EXPECT_TRUE(near(han.glyphs[0].origin, Vec2{0, 0.12 * h}));
    EXPECT_DOUBLE_EQ(han.glyphs[0].y_axis.y, h);

    const pf::Shaped greek = pf::shape_stroke("\u03A9", h, 1, 0);
    ASSERT_EQ(greek.glyphs.size(), 1u);
    const ttf::OutlineRef omega = *ttf::fallback_glyph(U'\u03A9');
    EXPECT_TRUE(near(greek.glyphs[0].origin, Vec2{0, 0}));
    EXPECT_DOUBLE_EQ(greek.glyphs[0].y_axis.y, h / omega->cap_height * 1000.0);
    EXPECT_DOUBLE_EQ(pf::stroke_fallback_metrics(U'\u03A9', omega->cap_height, h), h / omega->cap_height);

    const pf::Shaped box = pf::shape_stroke("\uE000A", h, 2, 0);
    ASSERT_GE(box.lines.size(), 1u);
    EXPECT_EQ(box.lines[0], (pf::Polyline{{0, 0}, {8, 0}, {8, 6}, {0, 6}, {0, 0}}));
    EXPECT_TRUE(near(box.lines[1][0], Vec2{11.2, 0}));
}

TEST(StrokeShaping, LineWidthMatchesShapes) {
    for (const char* text : {"A", "AB c", "%%c25 %%d", "\u4E2Dx", "x\u4E2D", "\uE000", " ", "", "\u200B", "f\u03A9"}) {
        EXPECT_NEAR(pf::line_width(text, 2.5, 0.8), pf::shape_stroke(text, 2.5, 0.8, 0.3).advance, 1e-9) << text;
    }
    EXPECT_DOUBLE_EQ(pf::line_width("A", 3, 2), 4.0 / 6.0 * 3 * 2);
    EXPECT_DOUBLE_EQ(pf::line_width("\u200B\u2060", 3, 1), 0.0);
}

}  // namespace

}  // namespace stroke_test
