#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "plinwark_render/dim.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace dim_radial_test {

namespace {

using namespace plinwark_render::dim;
namespace ent = plinwark_doc::entity;
using plinwark_doc::tables::DimStyle;
using K = ent::DimKind::Kind;

ent::Dimension radial(K kind, ent::Vec3 defpt, ent::Vec3 p15) {
    ent::Dimension d{};
    d.kind = ent::DimKind::plain(kind);
    d.defpt = defpt;
    d.p15 = p15;
    return d;
}

void expect_near(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

std::size_t count_kind(const DimGeometry& g, std::uint8_t kind) {
    return static_cast<std::size_t>(std::count(g.line_kinds.begin(), g.line_kinds.end(), kind));
}

TEST(RadialDim, RadiusLeaderArrowAndCentreMark) {
    DimStyle st;
    const DimGeometry g = dimension_geometry_with(radial(K::Radius, {0, 0, 0}, {2, 0, 0}), st, {}, 1.0);
    EXPECT_EQ(g.measurement, 2.0);
    EXPECT_EQ(g.text, "R2.0000");
    // The leader from the circle point 0.54 outward, the arrow on the
    // circle pointing away from the centre.
    ASSERT_GE(g.lines.size(), 1u);
    expect_near(g.lines[0][0], {2, 0});
    expect_near(g.lines[0][1], {2.54, 0});
    ASSERT_EQ(g.fills.size(), 1u);
    expect_near(g.fills[0][0], {2, 0});
    EXPECT_LT(g.fills[0][1].x, 2.0);
    // The cross of arms 0.09 at the centre.
    ASSERT_EQ(count_kind(g, EXT_LINE), 2u);
    expect_near(g.lines[1][0], {-0.09, 0});
    expect_near(g.lines[1][1], {0.09, 0});
    const double w = measure_text(g.text, dim_sizes(st, {}, 1.0)).w;
    expect_near(g.text_pos, {2.54 + w / 2 + 0.09, 0});
    EXPECT_EQ(g.text_angle, 0.0);

    // A negative centre mark adds four centre lines from 2t to r + t.
    st.centerMark = -0.09;
    const DimGeometry lines = dimension_geometry_with(radial(K::Radius, {0, 0, 0}, {2, 0, 0}), st, {}, 1.0);
    ASSERT_EQ(count_kind(lines, EXT_LINE), 6u);
    expect_near(lines.lines[3][0], {0.18, 0});
    expect_near(lines.lines[3][1], {2.09, 0});

    // Forced inside line: from the centre to the circle and on; no mark.
    st.forceLineInside = true;
    const DimGeometry inside = dimension_geometry_with(radial(K::Radius, {0, 0, 0}, {2, 0, 0}), st, {}, 1.0);
    EXPECT_EQ(count_kind(inside, EXT_LINE), 0u);
    expect_near(inside.lines[0][0], {0, 0});
    expect_near(inside.lines[0][1], {2, 0});
}

TEST(RadialDim, DiameterArrowsAndTextInside) {
    DimStyle st;
    st.forceLineInside = true;
    DimGeometry g = dimension_geometry_with(radial(K::Diameter, {-3, 0, 0}, {3, 0, 0}), st, {}, 1.0);
    EXPECT_EQ(g.measurement, 6.0);
    EXPECT_EQ(g.text, "%%c6.0000");
    ASSERT_EQ(g.fills.size(), 2u);
    expect_near(g.fills[0][0], {-3, 0});
    EXPECT_GT(g.fills[0][1].x, -3.0);
    expect_near(g.fills[1][0], {3, 0});
    EXPECT_LT(g.fills[1][1].x, 3.0);

    // Text moved inside: the line is broken around it, arrows at both ends.
    ent::Dimension moved = radial(K::Diameter, {-3, 0, 0}, {3, 0, 0});
    moved.userTextPos = true;
    moved.textMid = {0, 0, 0};
    g = dimension_geometry_with(moved, DimStyle{}, {}, 1.0);
    EXPECT_EQ(g.text_pos.x, 0.0);
    ASSERT_EQ(count_kind(g, DIM_LINE), 2u);
    EXPECT_LT(g.lines[0][1].x, 0.0);
    EXPECT_GT(g.lines[1][0].x, 0.0);
    expect_near(g.lines[1][1], {3, 0});
    EXPECT_EQ(g.fills.size(), 2u);

    // A radius with its text inside has no line between centre and text.
    ent::Dimension r = radial(K::Radius, {0, 0, 0}, {3, 0, 0});
    r.userTextPos = true;
    r.textMid = {0.2, 0, 0};
    g = dimension_geometry_with(r, DimStyle{}, {}, 1.0);
    ASSERT_EQ(count_kind(g, DIM_LINE), 1u);
    EXPECT_GT(g.lines[0][0].x, 0.2);

    // A user position outside: the leader runs to it and the text stays.
    r.textMid = {5, 0, 0};
    g = dimension_geometry_with(r, DimStyle{}, {}, 1.0);
    expect_near(g.lines[0][1], {5, 0});
    EXPECT_EQ(g.text_pos.x, 5.0);
}

TEST(RadialDim, JoggedRadius) {
    ent::Dimension d = radial(K::Radius, {0, 0, 0}, {10, 0, 0});
    d.marks.jogged = ent::JoggedRadius{{4, -2, 0}, {5, 0, 0}};
    DimStyle st;
    st.jogAngle = 45.0;
    DimGeometry g = dimension_geometry_with(d, st, {}, 1.0);
    EXPECT_EQ(g.text, "R10.0000");
    ASSERT_FALSE(g.lines.empty());
    const auto& jog = g.lines[0];
    ASSERT_EQ(jog.size(), 4u);
    // v = -2, lambda = 5, z = 1 at 45 degrees.
    expect_near(jog[0], {10, 0});
    expect_near(jog[1], {6, 0});
    expect_near(jog[2], {4, -2});
    expect_near(jog[3], {4, -2});

    struct Case {
        double angle;
        double want_z;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case c : {Case{2.0, 1.0 / std::tan(5 * std::numbers::pi / 180)},
                         Case{120.0, 1.0 / std::tan(std::numbers::pi / 2)}, Case{nan, 1.0}}) {
        st.jogAngle = c.angle;
        g = dimension_geometry_with(d, st, {}, 1.0);
        EXPECT_NEAR(g.lines[0][1].x, 5 + c.want_z, 1e-9) << c.angle;
    }

    // The jog point clamps to the circle and to the centre.
    st.jogAngle = 45.0;
    d.marks.jogged->jog = {20, 0, 0};
    EXPECT_NEAR(dimension_geometry_with(d, st, {}, 1.0).lines[0][1].x, 11.0, 1e-9);
    d.marks.jogged->jog = {-5, 0, 0};
    EXPECT_NEAR(dimension_geometry_with(d, st, {}, 1.0).lines[0][1].x, 1.0, 1e-9);
}

TEST(RadialDim, Ordinate) {
    ent::Dimension d{};
    d.kind = ent::DimKind::ordinate(true);
    d.defpt = {1, 1, 0};
    d.p13 = {4, 3, 0};
    d.p14 = {4, 3, 0};
    const DimGeometry g = dimension_geometry_with(d, DimStyle{}, {}, 1.0);
    EXPECT_EQ(g.measurement, 3.0);
    EXPECT_TRUE(g.fills.empty());
    EXPECT_EQ(g.text_angle, std::numbers::pi / 2);
    const double w = measure_text(g.text, dim_sizes(DimStyle{}, {}, 1.0)).w;
    expect_near(g.text_pos, {4, 3 + w / 2 + 0.09});

    d.kind = ent::DimKind::ordinate(false);
    d.p14 = {8, 3, 0};
    const DimGeometry y = dimension_geometry_with(d, DimStyle{}, {}, 1.0);
    EXPECT_EQ(y.measurement, 2.0);
    EXPECT_EQ(y.text_angle, 0.0);
    ASSERT_EQ(y.lines.size(), 1u);
    expect_near(y.lines[0][1], {8, 3});
}

TEST(RadialDim, NonFinitePointsDrawNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ent::Dimension cases[] = {radial(K::Radius, {nan, 0, 0}, {2, 0, 0}), radial(K::Diameter, {0, 0, 0}, {2, nan, 0}),
                              radial(K::Radius, {0, 0, 0}, {0, 0, 0})};
    cases[2].userTextPos = true;
    cases[2].textMid = {nan, 0, 0};
    for (const auto& c : cases) {
        const DimGeometry g = dimension_geometry_with(c, DimStyle{}, {}, 1.0);
        for (const auto& l : g.lines)
            for (const Vec2 p : l) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        for (const auto& f : g.fills)
            for (const Vec2 p : f) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
    // A zero radius still draws, from the fallback direction.
    const DimGeometry zero = dimension_geometry_with(radial(K::Radius, {0, 0, 0}, {0, 0, 0}), DimStyle{}, {}, 1.0);
    EXPECT_EQ(zero.measurement, 0.0);
    ASSERT_FALSE(zero.lines.empty());
    expect_near(zero.lines[0][1], {0.54, 0});
}

}  // namespace

}  // namespace dim_radial_test
