#include <gtest/gtest.h>

#include "plinwark_render/linetype.hpp"
#include "plinwark_render/wide.hpp"

using namespace plinwark_render;
using plinwark_doc::tables::Linetype;
using plinwark_geom::Vec2;

namespace {

Linetype pattern(std::vector<double> lengths) { return Linetype::simple("T", "", lengths); }

}  // namespace

TEST(Linetype, DashesGapsAndDots) {
    using Pieces = std::vector<std::vector<Vec2>>;
    const struct {
        std::vector<double> pattern;
        std::vector<Vec2> path;
        double scale;
        Pieces want;
    } cases[] = {
        {{0.5, -0.25}, {{0, 0}, {2, 0}}, 1.0, {{{0, 0}, {0.5, 0}}, {{0.75, 0}, {1.25, 0}}, {{1.5, 0}, {2, 0}}}},
        {{0, -0.25}, {{0, 0}, {1, 0}}, 1.0, {{{0, 0}}, {{0.25, 0}}, {{0.5, 0}}, {{0.75, 0}}}},
        {{-1, 1}, {{0, 0}, {0.5, 0}}, 1.0, {}},
        {{0.5, -0.25}, {{0, 0}, {2, 0}}, -3.0, {{{0, 0}, {0.5, 0}}, {{0.75, 0}, {1.25, 0}}, {{1.5, 0}, {2, 0}}}},
        {{0.5, -0.5}, {{0, 0}, {0.25, 0}, {0.25, 0}, {1, 0}}, 1.0, {{{0, 0}, {0.25, 0}, {0.5, 0}}}},
        {{0.5, -0.5}, {{3, 3}}, 1.0, {{{3, 3}}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(linetype::apply(c.path, pattern(c.pattern), c.scale, 0.0), c.want);
    }
}

TEST(Linetype, SolidFallbacks) {
    const Linetype lt = pattern({0.5, -0.5});  // period 1
    const std::vector<Vec2> path{{0, 0}, {50'000, 0}};
    EXPECT_GT(linetype::apply(path, lt, 1.0, 1.0).size(), 1u);     // min period equal: still a pattern
    EXPECT_EQ(linetype::apply(path, lt, 1.0, 1.0001).size(), 1u);  // too fine: solid
    EXPECT_GT(linetype::apply(path, lt, 1.0, 0.0).size(), 1u);     // exactly 50 000 periods
    EXPECT_EQ(linetype::apply({{0, 0}, {50'001, 0}}, lt, 1.0, 0.0).size(), 1u);
}

TEST(Linetype, Ranges) {
    using R = std::vector<std::pair<double, double>>;
    EXPECT_EQ(linetype::ranges(pattern({1, -1}), 2.5, 1.0, 0.0), (R{{0, 1}, {2, 2.5}}));
    EXPECT_FALSE(linetype::ranges(pattern({1, -1}), 0.0, 1.0, 0.0));
    EXPECT_FALSE(linetype::ranges(pattern({1, -1}), -1.0, 1.0, 0.0));
    EXPECT_FALSE(linetype::ranges(pattern({1, -1}), 2.5, 1.0, 3.0));
}

TEST(WideDashed, RestartsPerSegmentUnlessPlinegen) {
    plinwark_doc::entity::LwPolyline pl;
    pl.vertices = {{{0, 0}, 0, 0, 0}, {{1.5, 0}, 0, 0, 0}, {{1.5, 1.5}, 0, 0, 0}};
    pl.const_width = 1.0;
    const Linetype lt = pattern({1, -1});
    const auto restart = wide::dashed(pl, lt, 0.01, 1.0, 0.0);
    EXPECT_EQ(restart.tris.size(), 12u);  // one dash per segment
    pl.plinegen = true;
    const auto flowing = wide::dashed(pl, lt, 0.01, 1.0, 0.0);
    // Dashes at 0-1 and 2-3 of the joined run.
    EXPECT_EQ(flowing.tris.size(), 12u);
    EXPECT_NEAR(flowing.tris[6].y, 0.5, 1e-12);  // second dash starts at (1.5, 0.5)
    const Linetype dots = pattern({0, -1});
    const auto marks = wide::dashed(pl, dots, 0.01, 1.0, 0.0);
    ASSERT_FALSE(marks.marks.empty());
    EXPECT_EQ(marks.marks[0], (std::vector<Vec2>{{0, 0.5}, {0, -0.5}}));
}
