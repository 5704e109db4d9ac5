#include "plinwark_fonts/place.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "plinwark_fonts/stroke.hpp"
#include "plinwark_fonts/ttf.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace place_test {

namespace pf = plinwark_fonts;
namespace ttf = plinwark_fonts::ttf;
using pf::HAlign;
using pf::VAlign;
using pf::Vec2;

namespace {

bool near(Vec2 a, Vec2 b, double tol = 1e-9) { return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol; }

TEST(TextFontResolve, FacesStrokeFontAndAlternate) {
    const auto sans = ttf::find("DejaVu Sans");
    ASSERT_TRUE(sans.has_value());
    EXPECT_EQ(pf::TextFont::resolve("DejaVu Sans"), pf::TextFont::of(*sans));
    for (const char* stroke : {"", "   ", "Plinwark Stroke", "PLINWARK stroke"}) {
        EXPECT_FALSE(pf::TextFont::resolve(stroke).has_face()) << stroke;
    }
    EXPECT_FALSE(pf::TextFont::resolve("No Such Font").has_face());

    ttf::set_font_alt("DejaVu Sans");
    EXPECT_EQ(pf::TextFont::resolve("No Such Font"), pf::TextFont::of(*sans));
    EXPECT_EQ(pf::TextFont::resolve("romans.shx"), pf::TextFont::of(*sans));
    EXPECT_FALSE(pf::TextFont::resolve("plinwark stroke").has_face());
    ttf::set_font_alt("");
}

pf::TextParams params() {
    pf::TextParams p;
    p.insert = {10, 20};
    p.height = 6;
    return p;
}

// The stroke text "A" is 4 wide at height 6.
TEST(Place, Alignments) {
    const pf::TextFont stroke;
    struct Case {
        HAlign h;
        VAlign v;
        bool with_align_pt;
        Vec2 origin;  // where the text-space origin lands
    };
    const Vec2 ins{10, 20};
    const Vec2 ap{30, 40};
    const Case cases[] = {
        {HAlign::Left, VAlign::Baseline, true, ins},
        {HAlign::Left, VAlign::Bottom, true, ap + Vec2{0, 2}},
        {HAlign::Left, VAlign::Top, false, ins + Vec2{0, -6}},
        {HAlign::Center, VAlign::Baseline, true, ap + Vec2{-2, 0}},
        {HAlign::Center, VAlign::Middle, false, ins + Vec2{-2, -3}},
        {HAlign::Right, VAlign::Baseline, true, ap + Vec2{-4, 0}},
        {HAlign::Middle, VAlign::Top, true, ap + Vec2{-2, -3}},
        {HAlign::Aligned, VAlign::Baseline, false, ins},
        {HAlign::Fit, VAlign::Bottom, false, ins + Vec2{0, 2}},
    };
    for (const Case& c : cases) {
        pf::TextParams p = params();
        p.halign = c.h;
        p.valign = c.v;
        if (c.with_align_pt) p.align_pt = ap;
        const pf::PlacedText placed = pf::place(stroke, "A", p);
        // The first stroke of "A" starts at the text-space origin.
        EXPECT_TRUE(near(placed.shaped.lines[0][0], c.origin)) << static_cast<int>(c.h) << "/" << static_cast<int>(c.v);
    }
}

// Where a line of width 4 and height 6 starts from the point it stands at,
// and whether that point is the alignment point.
TEST(Place, AlignOffsetAndPoint) {
    const struct {
        HAlign h;
        VAlign v;
        bool at_align_point;
        Vec2 offset;
    } cases[] = {
        {HAlign::Left, VAlign::Baseline, false, {0, 0}},   {HAlign::Left, VAlign::Bottom, true, {0, 2}},
        {HAlign::Left, VAlign::Middle, true, {0, -3}},     {HAlign::Left, VAlign::Top, true, {0, -6}},
        {HAlign::Center, VAlign::Baseline, true, {-2, 0}}, {HAlign::Center, VAlign::Top, true, {-2, -6}},
        {HAlign::Right, VAlign::Bottom, true, {-4, 2}},    {HAlign::Middle, VAlign::Baseline, true, {-2, -3}},
        {HAlign::Middle, VAlign::Top, true, {-2, -3}},     {HAlign::Aligned, VAlign::Baseline, false, {0, 0}},
        {HAlign::Aligned, VAlign::Top, false, {0, -6}},    {HAlign::Fit, VAlign::Bottom, false, {0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.h) << "/" << static_cast<int>(c.v));
        EXPECT_EQ(pf::at_align_point(c.h, c.v), c.at_align_point);
        EXPECT_EQ(pf::align_offset(c.h, c.v, 4.0, 6.0), c.offset);
    }
}

TEST(Place, FitAndAligned) {
    const pf::TextFont stroke;
    const double natural = pf::line_width("AB", 6, 1);
    const Vec2 dir{std::cos(std::numbers::pi / 6), std::sin(std::numbers::pi / 6)};
    for (HAlign h : {HAlign::Fit, HAlign::Aligned}) {
        pf::TextParams p = params();
        p.halign = h;
        p.rotation = 1.0;  // replaced by the direction of the two points
        p.align_pt = p.insert + dir * (2 * natural);
        const pf::PlacedText placed = pf::place(stroke, "AB", p);
        // The same as left-aligned text along 30 degrees with the width factor
        // (fit) or the height (aligned) doubled.
        pf::TextParams same = params();
        same.rotation = std::numbers::pi / 6;
        if (h == HAlign::Fit) {
            same.width_factor = 2;
        } else {
            same.height = 12;
        }
        const pf::PlacedText expected = pf::place(stroke, "AB", same);
        ASSERT_EQ(placed.shaped.lines.size(), expected.shaped.lines.size());
        for (std::size_t i = 0; i < placed.shaped.lines.size(); ++i) {
            for (std::size_t k = 0; k < placed.shaped.lines[i].size(); ++k) {
                EXPECT_TRUE(near(placed.shaped.lines[i][k], expected.shaped.lines[i][k]));
            }
        }
        EXPECT_TRUE(near(placed.bounds.min, expected.bounds.min));
        EXPECT_TRUE(near(placed.bounds.max, expected.bounds.max));
    }
    // Equal points: no scaling, rotation 0.
    pf::TextParams p = params();
    p.halign = HAlign::Fit;
    p.rotation = 1.0;
    p.align_pt = p.insert;
    const pf::PlacedText same = pf::place(stroke, "A", p);
    EXPECT_TRUE(near(same.shaped.lines[0][1], p.insert + Vec2{2, 6}));
    // Without a second point aligned text is placed as left text with its own rotation.
    p.align_pt.reset();
    p.rotation = std::numbers::pi / 2;
    const pf::PlacedText own = pf::place(stroke, "A", p);
    EXPECT_TRUE(near(own.shaped.lines[0][2], p.insert + Vec2{0, 4}));
}

TEST(Place, HeightMirrorsAndBounds) {
    const pf::TextFont stroke;
    for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        pf::TextParams p = params();
        p.height = bad;
        EXPECT_NEAR(pf::place(stroke, "A", p).shaped.advance, 4.0 / 6.0, 1e-12);
    }
    pf::TextParams p = params();
    p.halign = HAlign::Right;
    p.backwards = true;
    const pf::PlacedText back = pf::place(stroke, "A", p);
    // Right-aligned backwards text extends to the right of the reference point.
    EXPECT_TRUE(near(back.shaped.lines[0][0], p.insert + Vec2{4, 0}));
    EXPECT_TRUE(near(back.shaped.lines[0][2], p.insert));
    EXPECT_TRUE(near(back.bounds.min, p.insert + Vec2{0, -2}));
    EXPECT_TRUE(near(back.bounds.max, p.insert + Vec2{4, 6}));

    p = params();
    p.upside_down = true;
    const pf::PlacedText down = pf::place(stroke, "A", p);
    EXPECT_TRUE(near(down.shaped.lines[0][1], p.insert + Vec2{2, -6}));

    p = params();
    p.rotation = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(near(pf::place(stroke, "A", p).bounds.max, p.insert + Vec2{4, 6}));
}

TEST(Place, TrueTypeGlyphAxesFollowThePlacement) {
    const auto sans = ttf::find("DejaVu Sans");
    ASSERT_TRUE(sans.has_value());
    pf::TextParams p = params();
    p.rotation = std::numbers::pi / 2;
    const pf::PlacedText placed = pf::place(pf::TextFont::of(*sans), "H", p);
    ASSERT_EQ(placed.shaped.glyphs.size(), 1u);
    const auto& g = placed.shaped.glyphs[0];
    EXPECT_TRUE(near(g.origin, p.insert));
    EXPECT_NEAR(g.x_axis.x, 0.0, 1e-9);
    EXPECT_GT(g.x_axis.y, 0.0);
    EXPECT_LT(g.y_axis.x, 0.0);
}

}  // namespace

}  // namespace place_test
