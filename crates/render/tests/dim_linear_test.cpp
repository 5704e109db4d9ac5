#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "plinwark_render/dim.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace dim_linear_test {

namespace {

using namespace plinwark_render::dim;
namespace ent = plinwark_doc::entity;
using plinwark_doc::tables::DimStyle;

constexpr double PI = std::numbers::pi;

ent::Dimension linear(ent::Vec3 p13, ent::Vec3 p14, ent::Vec3 defpt, double rotation = 0.0) {
    ent::Dimension d{};
    d.kind = ent::DimKind::linear(rotation);
    d.p13 = p13;
    d.p14 = p14;
    d.defpt = defpt;
    return d;
}

std::size_t count_kind(const DimGeometry& g, std::uint8_t kind) {
    return static_cast<std::size_t>(std::count(g.line_kinds.begin(), g.line_kinds.end(), kind));
}

void expect_finite(const DimGeometry& g) {
    for (const auto& l : g.lines)
        for (const Vec2 p : l) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    for (const auto& f : g.fills)
        for (const Vec2 p : f) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_TRUE(std::isfinite(g.text_pos.x) && std::isfinite(g.text_pos.y));
}

TEST(LinearDim, HorizontalWithRoomForEverything) {
    const DimStyle st;
    const DimGeometry g = dimension_geometry_with(linear({0, 0, 0}, {10, 0, 0}, {10, 5, 0}), st, {}, 1.0);
    EXPECT_EQ(g.measurement, 10.0);
    EXPECT_EQ(g.text, "10.0000");
    EXPECT_EQ(g.text_angle, 0.0);
    EXPECT_NEAR(g.text_pos.x, 5.0, 1e-12);
    EXPECT_NEAR(g.text_pos.y, 5.0, 1e-12);
    EXPECT_DOUBLE_EQ(g.text_height, 0.18);
    // Two extension lines, the second recorded; two filled arrows; the
    // dimension line broken around the text.
    ASSERT_EQ(count_kind(g, EXT_LINE), 2u);
    EXPECT_NEAR(g.lines[0][0].y, 0.0625, 1e-12);
    EXPECT_NEAR(g.lines[0][1].y, 5.18, 1e-12);
    EXPECT_EQ(g.ext2_lines, (std::vector<std::size_t>{1}));
    EXPECT_EQ(g.fills.size(), 2u);
    EXPECT_EQ(count_kind(g, DIM_LINE), 2u);
    const double w = measure_text(g.text, dim_sizes(st, {}, 1.0)).w;
    const auto& left = g.lines[2];
    EXPECT_NEAR(left[0].x, 0.0, 1e-12);
    EXPECT_NEAR(left[1].x, 5.0 - w / 2 - 0.09, 1e-9);
}

TEST(LinearDim, FitRulesMoveTextAndArrows) {
    DimStyle st;
    st.decimals = 1;
    const DimSizes z = dim_sizes(st, {}, 1.0);
    struct Case {
        const char* name;
        int fit;
        double extra;  // length beyond the room the text needs
        bool text_inside;
        bool arrows_inside;
    };
    // The text of every case is one digit, a point and one decimal; its
    // width sets the room needed, so the lengths follow it.
    const double w = measure_text("0.5", z).w;
    const double need = w + 2 * 0.09;
    const Case cases[] = {
        {"fits", 3, 0.5, true, true},          {"best fit moves text", 3, 0.1, false, true},
        {"arrows first", 1, 0.1, true, false}, {"text first", 2, 0.1, false, true},
        {"both", 0, 0.1, false, false},
    };
    for (const auto& c : cases) {
        st.fit = static_cast<std::uint8_t>(c.fit);
        const double len = need + c.extra;
        const DimGeometry g = dimension_geometry_with(linear({0, 0, 0}, {len, 0, 0}, {0, 1, 0}), st, {}, 1.0);
        const bool text_inside = g.text_pos.x < len;
        EXPECT_EQ(text_inside, c.text_inside) << c.name;
        ASSERT_EQ(g.fills.size(), 2u) << c.name;
        // An inside first arrow points back towards -x from its tip at 0,
        // so its body lies to the right of the tip.
        const bool arrows_inside = g.fills[0][1].x > 0.0;
        EXPECT_EQ(arrows_inside, c.arrows_inside) << c.name;
        expect_finite(g);
    }

    // Too short for the arrows and the text: both go outside under best fit.
    st.fit = 3;
    const DimGeometry tiny = dimension_geometry_with(linear({0, 0, 0}, {0.3, 0, 0}, {0, 1, 0}), st, {}, 1.0);
    EXPECT_GT(tiny.text_pos.x, 0.3);
    EXPECT_LT(tiny.fills[0][1].x, 0.0);
    // The text sits beyond the outside arrow's stub, and the line runs on to it.
    EXPECT_NEAR(tiny.text_pos.x, 0.3 + 2 * 0.18 + 0.09 + w / 2, 1e-9);
}

TEST(LinearDim, TicksVerticalTextAndSuppression) {
    DimStyle st;
    st.tickSize = 0.1;
    st.dimLineExtend = 0.1;
    st.scale = 2.0;
    DimGeometry g = dimension_geometry_with(linear({0, 0, 0}, {10, 0, 0}, {0, 5, 0}), st, {}, 1.0);
    EXPECT_TRUE(g.fills.empty());
    // Ticks then line pieces; the line runs 0.2 past each extension line.
    double min_x = 1e9;
    for (std::size_t i = 0; i < g.lines.size(); ++i) {
        if (g.line_kinds[i] == DIM_LINE && g.lines[i][0].y == 5.0) min_x = std::min(min_x, g.lines[i][0].x);
    }
    EXPECT_NEAR(min_x, -0.2, 1e-12);

    // A vertical dimension with horizontal inside text above the line: the
    // text moves to the left of it.
    DimStyle v;
    v.textAbove = 1;
    g = dimension_geometry_with(linear({0, 0, 0}, {0, 10, 0}, {5, 0, 0}, PI / 2), v, {}, 1.0);
    EXPECT_EQ(g.text_angle, 0.0);
    EXPECT_LT(g.text_pos.x, 5.0);
    EXPECT_NEAR(g.text_pos.y, 5.0, 1e-9);

    // Both halves suppressed: no dimension line and no arrows.
    DimStyle both;
    both.suppressDim1 = true;
    both.suppressDim2 = true;
    g = dimension_geometry_with(linear({0, 0, 0}, {10, 0, 0}, {0, 5, 0}), both, {}, 1.0);
    EXPECT_EQ(count_kind(g, DIM_LINE), 0u);
    EXPECT_TRUE(g.fills.empty());
    EXPECT_EQ(count_kind(g, EXT_LINE), 2u);
}

TEST(LinearDim, AlignedUserTextLeaderAndJog) {
    ent::Dimension a{};
    a.kind = ent::DimKind::plain(ent::DimKind::Kind::Aligned);
    a.p13 = {0, 0, 0};
    a.p14 = {3, 4, 0};
    a.defpt = {3, 4, 0};
    DimStyle st;
    DimGeometry g = dimension_geometry_with(a, st, {}, 1.0);
    EXPECT_DOUBLE_EQ(g.measurement, 5.0);
    EXPECT_EQ(g.text_angle, 0.0);
    st.textInsideHorizontal = false;
    g = dimension_geometry_with(a, st, {}, 1.0);
    EXPECT_NEAR(g.text_angle, std::atan2(4.0, 3.0), 1e-12);

    st.textInsideHorizontal = true;
    // Text placed by the user stays; with textMove 1 a leader reaches it.
    ent::Dimension u = linear({0, 0, 0}, {10, 0, 0}, {0, 5, 0});
    u.userTextPos = true;
    u.textMid = {5, 9, 0};
    st.textMove = 1;
    g = dimension_geometry_with(u, st, {}, 1.0);
    EXPECT_EQ(g.text_pos.x, 5.0);
    EXPECT_EQ(g.text_pos.y, 9.0);
    bool leader = false;
    for (const auto& l : g.lines) leader = leader || (l[0].x == 5.0 && l[0].y == 5.0 && l[1].y == 9.0);
    EXPECT_TRUE(leader);
    st.textMove = 0;
    g = dimension_geometry_with(u, st, {}, 1.0);
    for (const auto& l : g.lines) EXPECT_FALSE(l[0].x == 5.0 && l[0].y == 5.0 && l[1].y == 9.0);

    // A jog opens the dimension line and draws its zigzag.
    ent::Dimension j = linear({0, 0, 0}, {10, 0, 0}, {0, 5, 0});
    j.marks.jogLine = ent::Vec3{2, 7, 0};
    g = dimension_geometry_with(j, DimStyle{}, {}, 1.0);
    ASSERT_FALSE(g.lines.empty());
    const auto& zig = g.lines.back();
    ASSERT_EQ(zig.size(), 4u);
    EXPECT_NEAR(zig[0].x, 2 - 0.75 * 0.18, 1e-12);
    EXPECT_NEAR(zig[3].x, 2 + 0.75 * 0.18, 1e-12);
}

TEST(LinearDim, DegenerateInputDrawsNoNaN) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ent::Dimension cases[] = {
        linear({1, 1, 0}, {1, 1, 0}, {1, 1, 0}),
        linear({0, 0, 0}, {0, 0, 0}, {0, 5, 0}),
        linear({nan, 0, 0}, {10, 0, 0}, {0, 5, 0}),
        linear({0, 0, 0}, {10, 0, 0}, {0, 5, 0}, nan),
    };
    for (const auto& c : cases) {
        const DimGeometry g = dimension_geometry_with(c, DimStyle{}, {}, 1.0);
        expect_finite(g);
        EXPECT_FALSE(std::isnan(g.measurement));
    }
}

}  // namespace

}  // namespace dim_linear_test
