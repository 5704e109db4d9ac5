#include "plinwark_fonts/mtext/para.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "plinwark_fonts/place.hpp"

namespace pf = plinwark_fonts;
namespace mt = plinwark_fonts::mtext;
namespace para = plinwark_fonts::mtext::para;
using para::ParaAlign;
using para::ParaProps;
using para::TabKind;
using pf::Vec2;

namespace {

std::vector<std::pair<double, TabKind>> stops(const ParaProps& p) {
    std::vector<std::pair<double, TabKind>> out;
    for (const auto& t : p.tabs) out.emplace_back(t.position, t.kind);
    return out;
}

TEST(ParaProps, CodeForm) {
    EXPECT_EQ(ParaProps{}.code(), "\\pxi0,l0;");
    ParaProps hanging;
    hanging.first_indent = -3;
    hanging.left_indent = 3;
    hanging.tabs = {{3, TabKind::Left}};
    EXPECT_EQ(hanging.code(), "\\pxi-3,l3,t3;");
    ParaProps full;
    full.first_indent = 1.5;
    full.left_indent = 2;
    full.right_indent = 0.25;
    full.align = ParaAlign::Center;
    full.tabs = {{10, TabKind::Left}, {20.5, TabKind::Decimal}};
    EXPECT_EQ(full.code(), "\\pxi1.5,l2,r0.25,qc,t10,d20.5;");
    ParaProps spaced;
    spaced.left_indent = 4;
    spaced.space_before = 0.5;
    spaced.space_after = 1;
    spaced.align = ParaAlign::Justify;
    spaced.tabs = {{12, TabKind::Right}};
    EXPECT_EQ(spaced.code(), "\\pxi0,l4,b0.5,a1,qj,tr12;");
    ParaProps tiny;
    tiny.first_indent = -0.00001;
    tiny.left_indent = 0.00001;
    EXPECT_EQ(tiny.code(), "\\pxi0,l0;");

    // Reading a code back gives the same props.
    ParaProps back;
    const std::string code = full.code();
    back.apply(code.substr(2, code.size() - 3));
    EXPECT_EQ(back, full);
}

TEST(ParaProps, Apply) {
    ParaProps p;
    p.apply("xi0,l0");
    EXPECT_EQ(p, ParaProps{});

    p.apply("x i2, l-5, qz, q");
    EXPECT_EQ(p.first_indent, 2);
    EXPECT_EQ(p.left_indent, 0);
    EXPECT_EQ(p.align, ParaAlign::Unset);

    p = {};
    p.apply("t5,c10,r7,12");
    EXPECT_EQ(stops(p), (std::vector<std::pair<double, TabKind>>{
                            {5, TabKind::Left}, {7, TabKind::Right}, {10, TabKind::Center}, {12, TabKind::Left}}));
    EXPECT_EQ(p.right_indent, 0);

    p = {};
    p.apply("t5,*,r7");
    EXPECT_EQ(stops(p).size(), 1u);
    EXPECT_EQ(p.right_indent, 7);

    p = {};
    p.apply("t5,qc,12");
    EXPECT_EQ(stops(p).size(), 1u);
    EXPECT_EQ(p.align, ParaAlign::Center);

    p = {};
    p.apply("l4");
    p.apply("l20000");
    EXPECT_EQ(p.left_indent, 4);
    p.apply("l*");
    EXPECT_EQ(p.left_indent, 0);
    p.apply("tc*,d3");
    EXPECT_EQ(stops(p), (std::vector<std::pair<double, TabKind>>{{0, TabKind::Center}, {3, TabKind::Decimal}}));
    p.apply("t3,3");  // equal positions: the new stop goes first
    ASSERT_EQ(p.tabs.size(), 2u);
    p.apply("t-1,2");  // a negative stop is ignored
    EXPECT_EQ(stops(p), (std::vector<std::pair<double, TabKind>>{{2, TabKind::Left}}));
    p.apply("tz");
    EXPECT_TRUE(p.tabs.empty());

    std::string many = "t0";
    for (int i = 1; i < 70; ++i) many += "," + std::to_string(i);
    p.apply(many);
    EXPECT_EQ(p.tabs.size(), para::MAX_TABS);
    EXPECT_EQ(p.tabs.back().position, 63);
}

TEST(ParaLists, LabelsAndContents) {
    using para::ListStyle;
    EXPECT_EQ(para::label(ListStyle::Bullet, 7), "\xE2\x80\xA2");
    EXPECT_EQ(para::label(ListStyle::Number, 0), "1.");
    EXPECT_EQ(para::label(ListStyle::Number, UINT64_MAX), "18446744073709551615.");
    EXPECT_EQ(para::label(ListStyle::Lower, 0), "a.");
    EXPECT_EQ(para::label(ListStyle::Lower, 25), "z.");
    EXPECT_EQ(para::label(ListStyle::Lower, 26), "aa.");
    EXPECT_EQ(para::label(ListStyle::Lower, 27), "ab.");
    EXPECT_EQ(para::label(ListStyle::Lower, 701), "zz.");
    EXPECT_EQ(para::label(ListStyle::Lower, 702), "aaa.");
    EXPECT_EQ(para::label(ListStyle::Upper, 0), "A.");

    EXPECT_EQ(para::list_contents({"one", "two"}, ListStyle::Number, 3), "\\pxi-3,l3,t3;1.\tone\\P2.\ttwo");
    for (double bad : {0.0, -2.0, std::nan("")}) {
        EXPECT_EQ(para::list_contents({"x"}, ListStyle::Bullet, bad), "\\pxi-3,l3,t3;\xE2\x80\xA2\tx");
    }
    EXPECT_EQ(para::list_contents({}, ListStyle::Upper, 20000), "\\pxi-10000,l10000,t10000;");
}

TEST(ParaScan, ParagraphsPropsAndEnds) {
    const para::Paragraphs p = para::Paragraphs::scan("a\\Pb\\pi2;c\\Nd");
    EXPECT_EQ(p.para_props, (std::vector<std::size_t>{0, 1, 1}));
    EXPECT_EQ(p.ends, (std::vector<std::uint8_t>{0, 1, 0}));
    EXPECT_EQ(p.of(1).first_indent, 2);
    EXPECT_EQ(p.of(99).first_indent, 2);  // beyond the list: the last paragraph's props

    // Stacks and other codes hide their arguments; a line feed ends a paragraph.
    const para::Paragraphs q = para::Paragraphs::scan("\\S1\\;\\P;x\\Tp\\P;y\nz\\");
    EXPECT_EQ(q.ends.size(), 2u);
    EXPECT_EQ(q.props.size(), 1u);
}

// ---------------------------------------------------------------------------

mt::MTextParams params(double h = 1.0) {
    mt::MTextParams p;
    p.height = h;
    return p;
}

// The left end of the strokes of a layout's first piece.
double min_x(const mt::MTextLayout& l) {
    double x = 1e9;
    for (const auto& pl : l.polylines) {
        for (Vec2 q : pl) x = std::min(x, q.x);
    }
    return x;
}

TEST(ParaLayout, HandOverTest) {
    EXPECT_TRUE(para::needed("a\tb", params()));
    EXPECT_TRUE(para::needed("\\pxi1;a", params()));
    EXPECT_FALSE(para::needed("\\Pa", params()));
    mt::MTextParams cols = params();
    cols.columns = std::vector<double>{};
    EXPECT_TRUE(para::needed("a", cols));
}

TEST(ParaLayout, Tabs) {
    // A tab at x = 0 with no stops and base height 2.5 moves to 10 ("A" starts there).
    const mt::MTextLayout l = mt::layout_mtext_with("\tA", params(2.5));
    EXPECT_NEAR(min_x(l), 10.0, 1e-9);
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.lines[0], " A");

    // With a left indent of 5 the tab goes to the indent, not the interval.
    EXPECT_NEAR(min_x(mt::layout_mtext_with("\\pxi-5,l5;.\tA", params())), 0.0, 1e-9);
    const mt::MTextLayout indent = mt::layout_mtext_with("\\pxi-4,l5;A\tB", params());
    double b_min = 1e9;
    for (const auto& pl : indent.pieces[0].shaped.lines) {
        for (Vec2 q : pl) {
            if (q.x > 2.0) b_min = std::min(b_min, q.x);
        }
    }
    EXPECT_NEAR(b_min, 5.0, 1e-9);

    // A centre stop at 20 and a part 6 wide: the part runs from 17 to 23.
    const double w = pf::line_width("MMMMM", 1, 1);
    const double height = 6.0 / w;  // makes the part exactly 6 wide
    const mt::MTextLayout centred = mt::layout_mtext_with("\\pxtc20;\tMMMMM", params(height));
    EXPECT_NEAR(min_x(centred), 17.0, 1e-9);
}

TEST(ParaLayout, GapsJustificationAndAlignment) {
    const double wa = pf::line_width("a", 1, 1);
    const double space = 0.2667 + 4.0 / 6.0;
    mt::MTextParams p = params();
    p.width = 2 * wa + space + 0.5;
    // Two spaces give one gap; a leading space is dropped.
    const mt::MTextLayout l = mt::layout_mtext_with("\\pxqj; a  a\\Pa a", p);
    EXPECT_EQ(l.lines, (std::vector<std::string>{"a a", "a a"}));

    // Distribute stretches every line to the box; justify leaves the last line
    // of a paragraph alone.
    auto right_end = [](const mt::MTextLayout& lay, double y_above) {
        double x = -1e9;
        for (const auto& pl : lay.polylines) {
            for (Vec2 q : pl) {
                if (q.y > y_above) x = std::max(x, q.x);
            }
        }
        return x;
    };
    const mt::MTextLayout justified = mt::layout_mtext_with("\\pxqj;a a a", [&] {
        mt::MTextParams q = p;
        q.width = 2 * wa + space + 0.5;
        return q;
    }());
    EXPECT_EQ(justified.lines.size(), 2u);
    EXPECT_NEAR(right_end(justified, -1.5), p.width, 1e-6);
    const mt::MTextLayout last = mt::layout_mtext_with("\\pxqj;a a", p);
    EXPECT_LT(right_end(last, -1.5), p.width - 0.4);
    const mt::MTextLayout distributed = mt::layout_mtext_with("\\pxqd;a a", p);
    EXPECT_NEAR(right_end(distributed, -1.5), p.width, 1e-6);
    // Without a reference width nothing is stretched.
    const mt::MTextLayout free = mt::layout_mtext_with("\\pxqd;a a", params());
    EXPECT_NEAR(right_end(free, -1.5), 2 * wa + space, 1e-6);
}

TEST(ParaLayout, ColumnsAndAttachment) {
    const double wa = pf::line_width("a", 1, 1);
    mt::MTextParams p = params();
    p.width = 10;
    p.columns = std::vector<double>{};
    p.column_count = 3;
    p.gutter = 2;
    const mt::MTextLayout fits = mt::layout_mtext_with("a", p);
    EXPECT_NEAR(fits.bounds.max.x - fits.bounds.min.x, 3 * 10 + 2 * 2, 1e-9);

    // \N starts the next column in column mode and only ends the paragraph otherwise.
    const mt::MTextLayout cols = mt::layout_mtext_with("a\\Na", p);
    double second_col = 1e9;
    for (const auto& pl : cols.polylines) {
        for (Vec2 q : pl) {
            if (q.x > 5) second_col = std::min(second_col, q.x);
        }
    }
    EXPECT_NEAR(second_col, 12.0, 1e-9);
    const mt::MTextLayout plain = mt::layout_mtext_with("a\\Na\tb", params());
    EXPECT_EQ(plain.lines.size(), 2u);
    EXPECT_LT(plain.bounds.min.y, -2.0);

    // Bottom right: the box's bottom-right corner on the insertion point.
    mt::MTextParams br = params();
    br.attach = 9;
    br.insert = {4, 4};
    const mt::MTextLayout l = mt::layout_mtext_with("a\tb", br);
    EXPECT_NEAR(l.bounds.max.x, 4.0, 1e-9);
    EXPECT_NEAR(l.bounds.min.y, 4.0, 1e-9);
    (void)wa;
}

}  // namespace
