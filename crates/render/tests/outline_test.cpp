#include <gtest/gtest.h>

#include "plinwark_render/outline.hpp"

using namespace plinwark_render::outline;

namespace {

bool closed(const std::vector<Vec2>& l) { return l.size() >= 2 && l.front() == l.back(); }

}  // namespace

TEST(Outline, SquareOfTwoTriangles) {
    const auto o = fill_outlines({{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}});
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].size(), 5u);
    EXPECT_TRUE(closed(o[0]));
    for (Vec2 p : o[0]) EXPECT_FALSE(p == (Vec2{0.5, 0.5}));
}

TEST(Outline, SplitHorizontalLinesCancel) {
    // Lower square: three triangles meeting the top at (0.5, 1); upper
    // square: two triangles.
    const std::vector<Vec2> tris{{0, 0},   {1, 0}, {0.5, 1}, {0, 0}, {0.5, 1}, {0, 1}, {1, 0}, {1, 1},
                                 {0.5, 1}, {0, 1}, {1, 1},   {1, 2}, {0, 1},   {1, 2}, {0, 2}};
    const auto o = fill_outlines(tris);
    ASSERT_EQ(o.size(), 1u);
    EXPECT_TRUE(closed(o[0]));
    for (Vec2 p : o[0]) EXPECT_FALSE(p == (Vec2{0.5, 1}));
}

TEST(Outline, SimpleCases) {
    auto o = fill_outlines({{0, 0}, {1, 0}, {0, 1}});
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].size(), 4u);
    EXPECT_TRUE(closed(o[0]));
    EXPECT_EQ(fill_outlines({{0, 0}, {1, 0}, {0, 1}, {5, 5}, {6, 5}, {5, 6}}).size(), 2u);
    EXPECT_TRUE(fill_outlines({{0, 0}, {1, 0}}).empty());
    EXPECT_TRUE(fill_outlines({{1, 1}, {1, 1}, {1, 1}}).empty());
    // -0 and +0 are one point.
    EXPECT_EQ(fill_outlines({{0, 0}, {1, 0}, {1, 1}, {-0.0, -0.0}, {1, 1}, {0, 1}}).size(), 1u);
}

TEST(Outline, LargeInputGivesTheBox) {
    std::vector<Vec2> pts(600'001, Vec2{1, 1});
    pts[5] = {-2, 3};
    pts[7] = {4, -1};
    const auto o = fill_outlines(pts);
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0], (std::vector<Vec2>{{-2, -1}, {4, -1}, {4, 3}, {-2, 3}, {-2, -1}}));
}
