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
