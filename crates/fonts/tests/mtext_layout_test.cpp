#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "plinwark_fonts/mtext.hpp"
#include "plinwark_fonts/place.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace mtext_layout_test {

namespace pf = plinwark_fonts;
namespace mt = plinwark_fonts::mtext;
using pf::Vec2;

namespace {

bool near(Vec2 a, Vec2 b, double tol = 1e-9) { return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol; }

mt::MTextParams stroke_params(double height = 1.0) {
    mt::MTextParams p;
    p.height = height;
    return p;
}

// The stroke-font space between words: 5.6/6 of the height.
constexpr double SPACE = 5.6 / 6.0;

TEST(MTextLayout, EmptyContents) {
    mt::MTextParams p = stroke_params(2.0);
    p.insert = {5, 5};
    const mt::MTextLayout l = mt::layout_mtext_with("", p);
    EXPECT_TRUE(l.pieces.empty());
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.lines[0], "");
    EXPECT_TRUE(near(l.bounds.min, Vec2{5, 3}));
    EXPECT_TRUE(near(l.bounds.max, Vec2{5, 5}));
}

TEST(MTextLayout, SpacesAndWrapping) {
    const mt::MTextLayout l = mt::layout_mtext_with("  a  b ", stroke_params());
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.lines[0], "a b");
    const double wa = pf::line_width("a", 1, 1);
    const double wb = pf::line_width("b", 1, 1);
    // The frame is as wide as the line: a, one space, b.
    EXPECT_NEAR(l.bounds.max.x - l.bounds.min.x, wa + SPACE + wb, 1e-9);

    // A word ending exactly at the reference width stays on its line; one
    // wider than it stands alone and overflows.
    mt::MTextParams p = stroke_params();
    p.width = wa + SPACE + wb;
    EXPECT_EQ(mt::layout_mtext_with("a b a", p).lines, (std::vector<std::string>{"a b", "a"}));
    p.width = 0.1;
    const mt::MTextLayout narrow = mt::layout_mtext_with("abc d", p);
    EXPECT_EQ(narrow.lines, (std::vector<std::string>{"abc", "d"}));
    EXPECT_NEAR(narrow.bounds.max.x - narrow.bounds.min.x, 0.1, 1e-12);
}

TEST(MTextLayout, BreaksHeightsAndBaselines) {
    const mt::MTextLayout l = mt::layout_mtext_with("word\\P{\\H3;\\P}word", stroke_params());
    ASSERT_EQ(l.lines.size(), 3u);
    EXPECT_EQ(l.lines[1], "");
    // Baselines: -1, then the empty line of height 3 at -1 - 5, then -6 - 5/3.
    EXPECT_NEAR(l.bounds.min.y, -1.0 - 5.0 - 5.0 / 3.0, 1e-9);

    // Heights 1, 2, 1; with exact spacing the nominal height sets the pitch.
    const char* three = "a\\P{\\H2;b}\\Pc";
    EXPECT_NEAR(mt::layout_mtext_with(three, stroke_params()).bounds.min.y, -1 - 10.0 / 3 - 5.0 / 3, 1e-9);
    mt::MTextParams exact = stroke_params();
    exact.exact_spacing = true;
    EXPECT_NEAR(mt::layout_mtext_with(three, exact).bounds.min.y, -13.0 / 3, 1e-9);
    mt::MTextParams spaced = stroke_params();
    spaced.line_spacing = 2.0;
    EXPECT_NEAR(mt::layout_mtext_with("a\\Pb", spaced).bounds.min.y, -1 - 10.0 / 3, 1e-9);
}

TEST(MTextLayout, AttachmentAndRotation) {
    const double w = pf::line_width("ab", 1, 1);
    struct Case {
        std::uint8_t attach;
        Vec2 min;
        Vec2 max;
    };
    const double depth = 1 + 5.0 / 3;  // two lines
    const Case cases[] = {
        {1, {0, -depth}, {w, 0}}, {0, {0, -depth}, {w, 0}},  {5, {-w / 2, -depth / 2}, {w / 2, depth / 2}},
        {9, {-w, 0}, {0, depth}}, {12, {-w, 0}, {0, depth}},
    };
    for (const Case& c : cases) {
        mt::MTextParams p = stroke_params();
        p.attach = c.attach;
        const mt::MTextLayout l = mt::layout_mtext_with("ab\\Pab", p);
        EXPECT_TRUE(near(l.bounds.min, c.min)) << int(c.attach);
        EXPECT_TRUE(near(l.bounds.max, c.max)) << int(c.attach);
    }
    mt::MTextParams p = stroke_params();
    p.rotation = std::numbers::pi / 2;
    p.insert = {10, 0};
    const mt::MTextLayout l = mt::layout_mtext_with("ab", p);
    EXPECT_TRUE(near(l.bounds.min, Vec2{10, 0}));
    EXPECT_TRUE(near(l.bounds.max, Vec2{11, w}));
}

TEST(MTextLayout, RightToLeftItemsAreReordered) {
    const mt::MTextLayout l = mt::layout_mtext_with("ab \u05D0\u05D1 cd", stroke_params());
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.lines[0], "ab \u05D0\u05D1 cd");
    // Two Hebrew words swap places: the first word (no colour) is drawn right
    // of the second (colour 1), which now comes first in display order.
    const mt::MTextLayout two = mt::layout_mtext_with("\u05D0 {\\C1;\u05D1}", stroke_params());
    ASSERT_EQ(two.pieces.size(), 2u);
    EXPECT_EQ(two.pieces[0].color, mt::MTextColor::index(1));
    double first_min = 1e9;
    for (const auto& c : two.pieces[1].shaped.outlines) {
        for (const auto& pl : c) {
            for (Vec2 q : pl) first_min = std::min(first_min, q.x);
        }
    }
    double second_max = -1e9;
    for (const auto& c : two.pieces[0].shaped.outlines) {
        for (const auto& pl : c) {
            for (Vec2 q : pl) second_max = std::max(second_max, q.x);
        }
    }
    EXPECT_GT(first_min, second_max);
}

TEST(MTextLayout, StacksAndUnderlines) {
    const mt::Fmt f = [] {
        mt::Fmt x;
        x.height = 1.0;
        return x;
    }();
    const double w1 = pf::line_width("1", 0.7, 1);
    const mt::Seg frac = mt::StackSeg{"1", "2", U'/'};
    EXPECT_NEAR(mt::seg_width(frac, f), w1 + 0.2, 1e-12);
    EXPECT_NEAR(mt::seg_width(mt::StackSeg{"1", "2", U'#'}, f), 2 * w1 + 0.5, 1e-12);
    EXPECT_NEAR(mt::seg_width(mt::StackSeg{"1", "", U'^'}, f), w1, 1e-12);
    EXPECT_NEAR(mt::seg_width(mt::StackSeg{"", "", U'/'}, f), 0.2, 1e-12);

    const pf::Shaped bar = mt::seg_shape(mt::Item{frac, 0, 0, 0, 0}, f, 1.0);
    EXPECT_EQ(bar.lines.back(), (pf::Polyline{{1.0, 0.45}, {1.0 + w1 + 0.2, 0.45}}));
    const pf::Shaped empty = mt::seg_shape(mt::Item{mt::Seg{mt::StackSeg{}}, 0, 0, 0, 0}, f, 0.0);
    ASSERT_EQ(empty.lines.size(), 1u);

    mt::Fmt top = f;
    top.align = 0;
    const pf::Shaped raised = mt::seg_shape(mt::Item{mt::Seg{mt::StackSeg{"2", "", U'^'}}, 0, 0, 0, 0}, top, 0.0);
    double lowest = 1e9;
    for (const auto& pl : raised.lines) {
        for (Vec2 q : pl) lowest = std::min(lowest, q.y);
    }
    EXPECT_NEAR(lowest, 0.8, 1e-9);

    // Underlines break at the spaces between words.
    mt::MTextParams p = stroke_params();
    const mt::MTextLayout l = mt::layout_mtext_with("\\Lab cd", p);
    int underlines = 0;
    for (const auto& pl : l.polylines) {
        if (pl.size() == 2 && std::fabs(pl[0].y + 1.2) < 1e-9 && std::fabs(pl[1].y + 1.2) < 1e-9) ++underlines;
    }
    EXPECT_EQ(underlines, 2);
}

TEST(MTextLayout, PiecesByColour) {
    const mt::MTextLayout mixed = mt::layout_mtext_with("\\C1;a \\C1;b\\P\\C5;c", stroke_params());
    ASSERT_EQ(mixed.pieces.size(), 2u);
    EXPECT_EQ(mixed.pieces[0].color, mt::MTextColor::index(1));
    EXPECT_EQ(mixed.pieces[1].color, mt::MTextColor::index(5));
    const mt::MTextLayout plain = mt::layout_mtext_with("a b\\Pc", stroke_params());
    ASSERT_EQ(plain.pieces.size(), 1u);
    EXPECT_FALSE(plain.pieces[0].color.has_value());
    std::size_t count = 0;
    for (const auto& piece : plain.pieces) count += piece.shaped.lines.size();
    EXPECT_EQ(plain.polylines.size(), count);
}

}  // namespace

}  // namespace mtext_layout_test
