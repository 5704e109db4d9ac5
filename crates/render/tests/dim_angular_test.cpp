#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>

#include "plinwark_render/dim.hpp"

namespace {

using namespace plinwark_render::dim;
namespace ent = plinwark_doc::entity;
using plinwark_doc::tables::DimStyle;
using K = ent::DimKind::Kind;

constexpr double PI = std::numbers::pi;

void expect_near(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

ent::Dimension three_point(ent::Vec3 vertex, ent::Vec3 p1, ent::Vec3 p2, ent::Vec3 arc) {
    ent::Dimension d{};
    d.kind = ent::DimKind::plain(K::Angular3P);
    d.p15 = vertex;
    d.p13 = p1;
    d.p14 = p2;
    d.defpt = arc;
    return d;
}

TEST(AngularDim, ThreePointSidesAndExtensionLines) {
    DimGeometry g =
        dimension_geometry_with(three_point({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}), DimStyle{}, {}, 1.0);
    EXPECT_NEAR(g.measurement, PI / 2, 1e-12);
    EXPECT_EQ(g.text, "90\u00b0");
    ASSERT_FALSE(g.lines.empty());
    const auto& arc = g.lines[0];
    expect_near(arc.front(), {std::sqrt(2.0), 0});
    expect_near(arc.back(), {0, std::sqrt(2.0)});
    // Extension lines from the points (radius 1) out past the arc.
    ASSERT_EQ(g.ext2_lines.size(), 1u);
    const auto& ext1 = g.lines[1];
    expect_near(ext1[0], {1 + 0.0625, 0});
    expect_near(ext1[1], {std::sqrt(2.0) + 0.18, 0});
    EXPECT_EQ(g.fills.size(), 2u);
    // Text outside the arc at 45 degrees.
    EXPECT_GT(std::hypot(g.text_pos.x, g.text_pos.y), std::sqrt(2.0));
    EXPECT_NEAR(g.text_pos.x, g.text_pos.y, 1e-9);

    // The arc point in the other angle measures the complement.
    g = dimension_geometry_with(three_point({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, -1, 0}), DimStyle{}, {}, 1.0);
    EXPECT_NEAR(g.measurement, 3 * PI / 2, 1e-12);
    expect_near(g.lines[0].front(), {0, std::sqrt(2.0)});
}

TEST(AngularDim, TwoLinesAndParallelLines) {
    ent::Dimension d{};
    d.kind = ent::DimKind::plain(K::Angular);
    d.p13 = {-2, 0, 0};
    d.p14 = {3, 0, 0};
    d.defpt = {0, -2, 0};
    d.p15 = {0, 3, 0};
    d.p16 = {2, 2, 0};
    DimGeometry g = dimension_geometry_with(d, DimStyle{}, {}, 1.0);
    EXPECT_NEAR(g.measurement, PI / 2, 1e-12);
    expect_near(g.lines[0].front(), {std::sqrt(8.0), 0});

    // Lines drawn from a common point that is p13 and p15: the rays run to
    // p14 and defpt (a 3-4-5 triangle's angle, 53.13 degrees).
    ent::Dimension v{};
    v.kind = ent::DimKind::plain(K::Angular);
    v.p13 = {0, 12, 0};
    v.p14 = {4, 12, 0};
    v.p15 = {0, 12, 0};
    v.defpt = {3, 16, 0};
    v.p16 = {5, 15, 0};
    EXPECT_NEAR(dimension_geometry_with(v, DimStyle{}, {}, 1.0).measurement, std::atan2(4.0, 3.0), 1e-12);
    // The vertex at p14 and defpt instead.
    std::swap(v.p13, v.p14);
    std::swap(v.p15, v.defpt);
    EXPECT_NEAR(dimension_geometry_with(v, DimStyle{}, {}, 1.0).measurement, std::atan2(4.0, 3.0), 1e-12);

    // Parallel lines: the centre is p14.
    d.defpt = {0, 1, 0};
    d.p15 = {5, 1, 0};
    d.p16 = {3, 2, 0};
    g = dimension_geometry_with(d, DimStyle{}, {}, 1.0);
    for (const auto& l : g.lines)
        for (const Vec2 p : l) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_NEAR(std::hypot(g.lines[0].front().x - 3, g.lines[0].front().y), 2.0, 1e-9);
}

TEST(AngularDim, TextSettings) {
    DimStyle st;
    st.angularDecimals = 2;
    st.angularZeroSuppression = 2;
    ent::Dimension d = three_point({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
    EXPECT_EQ(dimension_geometry_with(d, st, {}, 1.0).text, "90\u00b0");
    st.angularZeroSuppression = 0;
    EXPECT_EQ(dimension_geometry_with(d, st, {}, 1.0).text, "90.00\u00b0");
    d.text = "  ";
    EXPECT_EQ(dimension_geometry_with(d, st, {}, 1.0).text, "");
    d.text = "<> TYP";
    EXPECT_EQ(dimension_geometry_with(d, st, {}, 1.0).text, "90.00\u00b0 TYP");
    // Tolerances and suffixes of lengths do not apply.
    st.post = "mm";
    st.tolerance = true;
    d.text.clear();
    EXPECT_EQ(dimension_geometry_with(d, st, {}, 1.0).text, "90.00\u00b0");

    // Horizontal text is still pushed out by its extent.
    st.textInsideHorizontal = true;
    const DimGeometry h = dimension_geometry_with(d, st, {}, 1.0);
    EXPECT_EQ(h.text_angle, 0.0);
    st.textInsideHorizontal = false;
    const DimGeometry along = dimension_geometry_with(d, st, {}, 1.0);
    EXPECT_NEAR(along.text_angle, -PI / 4, 1e-12);
}

TEST(AngularDim, ArcLength) {
    ent::Dimension d{};
    d.kind = ent::DimKind::plain(K::ArcLength);
    d.p15 = {0, 0, 0};
    d.p13 = {2, 0, 0};
    d.p14 = {0, 2, 0};
    d.defpt = {0, 3, 0};
    DimStyle st;
    st.decimals = 2;
    DimGeometry g = dimension_geometry_with(d, st, {}, 1.0);
    EXPECT_NEAR(g.measurement, PI, 1e-12);
    EXPECT_EQ(g.text, "\u23123.14");
    expect_near(g.lines[0].front(), {3, 0});
    // Extension lines start at the measured points.
    expect_near(g.lines[1][0], {2.0625, 0});
    const double r = 3 + 0.18 / 2 + 0.09;
    expect_near(g.text_pos, {r * std::cos(PI / 4), r * std::sin(PI / 4)});

    st.arcSymbol = 1;
    g = dimension_geometry_with(d, st, {}, 1.0);
    EXPECT_EQ(g.text, "3.14");
    EXPECT_EQ(g.lines.back().size(), 13u);
    st.arcSymbol = 2;
    g = dimension_geometry_with(d, st, {}, 1.0);
    EXPECT_EQ(g.text, "3.14");
    EXPECT_NE(g.lines.back().size(), 13u);

    // The larger counter-clockwise sweep is kept.
    std::swap(d.p13, d.p14);
    st.arcSymbol = 2;
    g = dimension_geometry_with(d, st, {}, 1.0);
    EXPECT_NEAR(g.measurement, 3 * PI, 1e-12);

    // An arc point at the centre collapses without failing.
    d.defpt = d.p15;
    g = dimension_geometry_with(d, st, {}, 1.0);
    for (const auto& l : g.lines)
        for (const Vec2 p : l) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

}  // namespace
