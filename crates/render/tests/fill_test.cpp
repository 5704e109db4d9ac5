#include <gtest/gtest.h>

#include "plinwark_render/fill.hpp"
#include "plinwark_render/point.hpp"

using namespace plinwark_render;
using plinwark_geom::Vec2;

namespace {

double area(const std::vector<Vec2>& tris) {
    double a = 0.0;
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3)
        a += 0.5 * (tris[i + 1] - tris[i]).cross(tris[i + 2] - tris[i]);
    return a;
}

std::vector<Vec2> square(double x, double y, double s) { return {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}}; }

}  // namespace

TEST(EvenOdd, AreasOfLoopSets) {
    const struct {
        std::vector<std::vector<Vec2>> loops;
        double area;
    } cases[] = {
        {{square(0, 0, 1)}, 1.0},
        {{{{0, 1}, {1, 1}, {1, 0}, {0, 0}}}, 1.0},   // clockwise: same fill
        {{square(0, 0, 4), square(1, 1, 2)}, 12.0},  // ring
        {{square(0, 0, 2), square(1, 1, 2)}, 6.0},   // overlap cancels
        {{{{0, 0}, {1, 0}}}, 0.0},                   // two points
        {{{{0, 0}, {1, 0}, {2, 0}}}, 0.0},           // horizontal only
    };
    for (const auto& c : cases) {
        const auto t = fill::triangulate_evenodd(c.loops);
        EXPECT_EQ(t.size() % 3, 0u);
        EXPECT_NEAR(area(t), c.area, 1e-9);
    }
}

TEST(EvenOdd, EdgeLimit) {
    auto zigzag = [](std::size_t edges) {
        std::vector<Vec2> loop;
        // As many points as edges, none of them horizontal.
        for (std::size_t i = 0; i < edges; ++i) loop.push_back({static_cast<double>(i), i % 2 == 0 ? 0.0 : 1.0});
        loop[0].y = -1.0;
        return loop;
    };
    EXPECT_FALSE(fill::triangulate_evenodd({zigzag(200'000)}).empty());
    EXPECT_TRUE(fill::triangulate_evenodd({zigzag(200'001)}).empty());
}

TEST(WidePolyline, ConstantWidthBand) {
    plinwark_doc::entity::LwPolyline pl;
    pl.vertices = {{{0, 0}, 0, 0, 0}, {{10, 0}, 0, 0, 0}};
    pl.const_width = 2.0;
    const auto t = fill::wide_polyline(pl, 0.01);
    const std::vector<Vec2> want{{0, 1}, {0, -1}, {10, -1}, {0, 1}, {10, -1}, {10, 1}};
    EXPECT_EQ(t, want);
    pl.const_width = 0;
    pl.vertices[0].start_width = 0;
    pl.vertices[0].end_width = 2;
    const auto wedge = fill::wide_polyline(pl, 0.01);
    ASSERT_EQ(wedge.size(), 6u);
    EXPECT_EQ(wedge[0], (Vec2{0, 0}));
    EXPECT_EQ(wedge[5], (Vec2{10, 1}));
}

TEST(PointFigure, Modes) {
    const struct {
        long long mode;
        double size;
        std::size_t polylines;
        bool dot;
    } cases[] = {
        {0, 2, 0, true}, {1, 2, 0, false},   {33, 2, 1, false}, {32, 2, 1, true},           {98, 2, 4, false},
        {7, 2, 0, true}, {130, 2, 2, false}, {3, 0, 0, true},   {3, std::nan(""), 0, true}, {1, 0, 0, false},
    };
    for (const auto& c : cases) {
        const auto f = point::figure(c.mode, c.size, {0, 0}, 0.0, 0.01);
        EXPECT_EQ(f.polylines.size(), c.polylines) << c.mode;
        EXPECT_EQ(f.dot, c.dot) << c.mode;
    }
    const auto plus = point::figure(2, 2, {0, 0}, 0.0, 0.01);
    EXPECT_EQ(plus.polylines[0], (std::vector<Vec2>{{-1, 0}, {1, 0}}));
    const auto coarse = point::figure(33, 2, {0, 0}, 0.0, 5.0);
    EXPECT_EQ(coarse.polylines[0].size(), 3u);  // two segments
}
