#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "plinwark_render/dim.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace dim_test {

namespace {

using namespace plinwark_render::dim;
using plinwark_doc::tables::DimStyle;
using plinwark_render::DimTextFont;

constexpr double PI = std::numbers::pi;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

void expect_near(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
}

TEST(DimGeometry, LinesByGroupAndSecondExtensionLines) {
    DimGeometry g;
    g.dim({{0, 0}});
    g.ext({});
    g.ext_n(std::nullopt, true);
    g.ext_n(std::vector<Vec2>{{1, 1}}, true);
    EXPECT_TRUE(g.lines.empty());
    g.dim({{0, 0}, {1, 0}});
    g.ext({{0, 0}, {0, 1}});
    g.ext_n(std::vector<Vec2>{{1, 0}, {1, 1}}, true);
    g.ext_n(std::vector<Vec2>{{2, 0}, {2, 1}}, false);
    EXPECT_EQ(g.line_kinds, (std::vector<std::uint8_t>{DIM_LINE, EXT_LINE, EXT_LINE, EXT_LINE}));
    EXPECT_EQ(g.ext2_lines, (std::vector<std::size_t>{2}));
}

TEST(DimGeometry, CutOpensLinesAroundACircle) {
    const auto one_line = [](std::vector<Vec2> pts) {
        DimGeometry g;
        g.dim(std::move(pts));
        return g;
    };
    // A line through the circle splits in two.
    DimGeometry g = one_line({{0, 0}, {10, 0}});
    g.cut(2, {5, 0}, 1);
    ASSERT_EQ(g.lines.size(), 2u);
    expect_near(g.lines[0][1], {4, 0});
    expect_near(g.lines[1][0], {6, 0});
    expect_near(g.lines[1][1], {10, 0});
    EXPECT_EQ(g.line_kinds.size(), 2u);

    // A circle holding the whole line removes it; a tangent one leaves it whole.
    g = one_line({{0, 0}, {10, 0}});
    g.cut(0, {5, 0}, 20);
    EXPECT_TRUE(g.lines.empty());
    g = one_line({{0, 0}, {10, 0}});
    g.cut(0, {5, 1}, 1);
    ASSERT_EQ(g.lines.size(), 1u);
    EXPECT_EQ(g.lines[0].size(), 2u);

    // Unusable circles change nothing.
    for (const auto& [c, r] : {std::pair{Vec2{5, 0}, 0.0}, std::pair{Vec2{5, 0}, -1.0}, std::pair{Vec2{NaN, 0}, 1.0},
                               std::pair{Vec2{5, 0}, NaN}}) {
        g = one_line({{0, 0}, {10, 0}});
        g.cut(2, c, r);
        ASSERT_EQ(g.lines.size(), 1u);
        expect_near(g.lines[0][1], {10, 0});
    }

    // A vertex inside the circle goes; a polyline passing by stays one piece.
    g = one_line({{0, 0}, {5, 0}, {5, 5}});
    g.cut(2, {5, 0}, 1);
    ASSERT_EQ(g.lines.size(), 2u);
    expect_near(g.lines[0][1], {4, 0});
    expect_near(g.lines[1][0], {5, 1});
    g = one_line({{0, 0}, {5, 0}, {5, 5}});
    g.cut(2, {0, 5}, 1);
    ASSERT_EQ(g.lines.size(), 1u);
    EXPECT_EQ(g.lines[0].size(), 3u);
}

TEST(DimGeometry, CutSelectsGroupsAndKeepsSecondExtensionLines) {
    DimGeometry g;
    g.dim({{0, 0}, {10, 0}});
    g.ext_n(std::vector<Vec2>{{5, -5}, {5, 5}}, true);
    g.cut(0, {5, 0}, 1);
    ASSERT_EQ(g.lines.size(), 3u);
    EXPECT_EQ(g.line_kinds, (std::vector<std::uint8_t>{DIM_LINE, DIM_LINE, EXT_LINE}));
    EXPECT_EQ(g.ext2_lines, (std::vector<std::size_t>{2}));
    g.cut(1, {5, 0}, 1);
    ASSERT_EQ(g.lines.size(), 4u);
    EXPECT_EQ(g.ext2_lines, (std::vector<std::size_t>{2, 3}));
}

TEST(DimGeometry, Angles) {
    EXPECT_EQ(norm_angle(NaN), 0.0);
    EXPECT_NEAR(norm_angle(-PI / 2), 3 * PI / 2, 1e-15);
    EXPECT_NEAR(norm_angle(5 * PI), PI, 1e-12);
    EXPECT_EQ(readable_angle(PI / 2), PI / 2);
    EXPECT_EQ(readable_angle(PI / 2 + 1e-10), PI / 2 + 1e-10);
    EXPECT_NEAR(readable_angle(3 * PI / 2), PI / 2, 1e-12);
    EXPECT_NEAR(readable_angle(-PI / 4), 7 * PI / 4, 1e-12);
    EXPECT_NEAR(readable_angle(PI), 0.0, 1e-12);
    expect_near(unit_dir({3, 4}), {0.6, 0.8});
    expect_near(unit_dir({1e-10, 0}), {0, 0});
    expect_near(unit_dir({0, 0}, {1, 0}), {1, 0});
    expect_near(unit_dir({NaN, 1}, {0, 1}), {0, 1});
}

TEST(DimGeometry, SizesFromStyleFontAndScale) {
    DimStyle st;
    st.scale = 0.0;
    DimSizes z = dim_sizes(st, {}, 2.5);
    EXPECT_DOUBLE_EQ(z.arrow, 0.18 * 2.5);
    EXPECT_DOUBLE_EQ(z.text_height, 0.18 * 2.5);
    EXPECT_DOUBLE_EQ(z.ext_offset, 0.0625 * 2.5);
    for (const double caller : {0.0, -1.0, NaN}) {
        EXPECT_DOUBLE_EQ(dim_sizes(st, {}, caller).arrow, 0.18) << caller;
    }
    st.scale = 10.0;
    st.textGap = -0.09;
    DimTextFont fixed;
    fixed.height = 3.5;
    fixed.width_factor = -2.0;
    z = dim_sizes(st, fixed, 2.5);
    EXPECT_DOUBLE_EQ(z.text_height, 3.5);
    EXPECT_DOUBLE_EQ(z.gap, 0.9);
    EXPECT_DOUBLE_EQ(z.width_factor, 1.0);
    st.arrowBlock = "_ClosedBlank";
    st.arrowBlock2 = "_Dot";
    z = dim_sizes(st, {}, 1.0);
    EXPECT_EQ(z.arrow1, Arrowhead::ClosedBlank);
    EXPECT_EQ(z.arrow2, Arrowhead::Dot);
}

TEST(DimGeometry, ArrowsTicksAndTrimLengths) {
    DimStyle st;
    st.arrowSize = 2.0;
    st.arrowBlock = "_ClosedBlank";
    DimSizes z = dim_sizes(st, {}, 1.0);
    DimGeometry g;
    EXPECT_DOUBLE_EQ(place_arrow(g, z, z.arrow1, {0, 0}, {1, 0}), 2.0);
    EXPECT_EQ(g.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(place_arrow(g, z, Arrowhead::BoxBlank, {0, 0}, {1, 0}), 0.5);
    EXPECT_DOUBLE_EQ(place_arrow(g, z, Arrowhead::Origin2, {0, 0}, {1, 0}), 1.0);
    EXPECT_DOUBLE_EQ(place_arrow(g, z, Arrowhead::ClosedFilled, {0, 0}, {1, 0}), 0.0);
    EXPECT_EQ(g.fills.size(), 1u);
    EXPECT_DOUBLE_EQ(place_arrow(g, z, Arrowhead::Dot, {0, 0}, {1, 0}), 0.0);
    EXPECT_EQ(g.fills.size(), 25u);
    EXPECT_DOUBLE_EQ(arrow_length(z), 2.0);

    // Ticks replace every arrowhead and lean the same way at both ends.
    st.tickSize = 0.5;
    z = dim_sizes(st, {}, 1.0);
    EXPECT_DOUBLE_EQ(arrow_length(z), 0.0);
    DimGeometry t;
    EXPECT_DOUBLE_EQ(place_arrow(t, z, z.arrow1, {0, 0}, {-1, 0}), 0.0);
    place_arrow(t, z, z.arrow2, {10, 0}, {1, 0});
    ASSERT_EQ(t.lines.size(), 2u);
    EXPECT_TRUE(t.fills.empty());
    const double h = 0.5 / std::numbers::sqrt2;
    expect_near(t.lines[0][0], {-h, -h});
    expect_near(t.lines[0][1], {h, h});
    expect_near(t.lines[1][0], {10 - h, -h});

    // Zero-width kinds at both ends need no space.
    st.tickSize = 0.0;
    st.arrowBlock = "_Oblique";
    st.arrowBlock2 = "_None";
    EXPECT_DOUBLE_EQ(arrow_length(dim_sizes(st, {}, 1.0)), 0.0);
    st.arrowBlock2 = "_Dot";
    EXPECT_DOUBLE_EQ(arrow_length(dim_sizes(st, {}, 1.0)), 2.0);
}

TEST(DimGeometry, ExtensionLines) {
    DimStyle st;
    st.extOffset = 1.0;
    st.extExtend = 2.0;
    DimSizes z = dim_sizes(st, {}, 1.0);
    DimGeometry g;
    ext_line(g, z, {0, 0}, {0, 10}, false);
    ext_line(g, z, {5, 0}, {5, 10}, true);
    ext_line(g, z, {7, 7}, {7, 7}, true);
    ASSERT_EQ(g.lines.size(), 2u);
    expect_near(g.lines[0][0], {0, 1});
    expect_near(g.lines[0][1], {0, 12});
    EXPECT_EQ(g.ext2_lines, (std::vector<std::size_t>{1}));

    // Fixed-length lines start fl before the foot when the line is longer.
    st.fixedExt = true;
    st.fixedExtLength = 3.0;
    z = dim_sizes(st, {}, 1.0);
    DimGeometry f;
    ext_line(f, z, {0, 0}, {0, 10}, false);
    ext_line(f, z, {0, 0}, {0, 3.5}, false);
    expect_near(f.lines[0][0], {0, 7});
    expect_near(f.lines[1][0], {0, 1});
}

TEST(DimGeometry, MeasureText) {
    DimStyle st;
    st.textHeight = 2.0;
    const DimSizes z = dim_sizes(st, {}, 1.0);
    const TextSize none = measure_text("", z);
    EXPECT_EQ(none.w, 0.0);
    EXPECT_EQ(none.h, 0.0);
    const TextSize one = measure_text("12.50", z);
    EXPECT_GT(one.w, 0.0);
    EXPECT_GT(one.h, 0.0);
    const TextSize two = measure_text("12.5012.50", z);
    EXPECT_GT(two.w, one.w * 1.5);
}

}  // namespace

}  // namespace dim_test
