#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "plinwark_render/tolerance.hpp"

namespace {

using plinwark_doc::entity::GdtPrim;
using plinwark_geom::Vec2;
using plinwark_render::tolerance::gdt_points;

TEST(Tolerance, CircleSegmentCounts) {
    struct Case {
        double radius;
        double tolerance;
        std::size_t points;
    };
    const Case cases[] = {
        {1.0, 0.01, 24},  {-1.0, 0.01, 24}, {0.0, 0.01, 2}, {1.0, 0.0, 2223},
        {5.0, 0.0, 2223}, {1.0, 1.0, 3},    {1.0, 7.0, 3},  {NAN, 0.01, 2},
    };
    for (const auto& c : cases) {
        const auto pts = gdt_points(GdtPrim{GdtPrim::Circle{c.radius, {2, 3}}}, c.tolerance);
        ASSERT_EQ(pts.size(), c.points) << c.radius << " " << c.tolerance;
        EXPECT_NEAR(pts.front().x, pts.back().x, 1e-12);
        EXPECT_NEAR(pts.front().y, pts.back().y, 1e-12);
    }
}

TEST(Tolerance, PolylinesTrianglesAndArcs) {
    const std::vector<Vec2> line{{0, 0}, {1, 0}, {1, 1}};
    EXPECT_EQ(gdt_points(GdtPrim{GdtPrim::Polyline{line}}, 0.01), line);
    const auto tri = gdt_points(GdtPrim{GdtPrim::Triangle{{0, 0}, {1, 0}, {0, 1}}}, 0.01);
    ASSERT_EQ(tri.size(), 3u);
    EXPECT_EQ(tri[2].y, 1.0);

    // A quarter arc from 2*pi + pi/2 (brought back to pi/2) to pi, radius -2.
    const auto arc = gdt_points(
        GdtPrim{GdtPrim::Arc{-2.0, 2 * std::numbers::pi + std::numbers::pi / 2, std::numbers::pi, {0, 0}}}, 0.001);
    ASSERT_GE(arc.size(), 3u);
    EXPECT_NEAR(arc.front().x, 0.0, 1e-12);
    EXPECT_NEAR(arc.front().y, 2.0, 1e-12);
    EXPECT_NEAR(arc.back().x, -2.0, 1e-12);
    for (const Vec2 p : arc) EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-12);
}

}  // namespace

#include "plinwark_render/space.hpp"
#include "test_drawings.hpp"

namespace {

using namespace plinwark_render;
namespace ent = plinwark_doc::entity;

TEST(Tolerance, FrameLayoutAndDrawing) {
    plinwark_doc::Drawing d = plinwark_doc::Drawing::bare();
    ent::Tolerance t;
    t.insert = {1, 2, 0};
    t.text = "{\\Fgdt;j}%%v0.1%%vA";
    t.style = "Missing";
    const auto flat = tolerance::tolerance_in(d, t);
    ASSERT_FALSE(flat.borders.empty());
    EXPECT_NEAR(flat.bounds.min.x, 1.0, 1e-9);

    // (0, -1) turns the frame by 3*pi/2; (0, 0) and NaN leave it unrotated.
    t.dir = {0, -1, 0};
    const auto turned = tolerance::tolerance_in(d, t);
    // The row now runs downwards: taller than wide, reaching well below the insertion point.
    const auto& tb = turned.bounds;
    EXPECT_LT(tb.max.x - tb.min.x, tb.max.y - tb.min.y);
    EXPECT_LT(tb.min.y, 2.0 - 0.5);
    for (const ent::Vec3 dir : {ent::Vec3{0, 0, 0}, ent::Vec3{NAN, 1, 0}}) {
        t.dir = dir;
        EXPECT_EQ(tolerance::tolerance_in(d, t), flat);
    }

    // Drawn: borders in the entity's colour through ByBlock; with text off
    // only the borders.
    t.dir = {1, 0, 0};
    ent::Common red;
    red.color = Color::index(1);
    plinwark_render::testing::add(d, t, red);
    const DisplayList all = build_space(d, std::nullopt, Options{}, false);
    Options no_text;
    no_text.text = false;
    const DisplayList frames = build_space(d, std::nullopt, no_text, false);
    EXPECT_EQ(frames.items.size(), flat.borders.size());
    for (const DrawItem& it : frames.items) EXPECT_EQ(it.r, 255);
    EXPECT_GT(all.items.size(), frames.items.size());
}

}  // namespace
