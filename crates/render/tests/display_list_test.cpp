#include <gtest/gtest.h>

#include "plinwark_render/display_list.hpp"

using namespace plinwark_render;

TEST(DisplayList, AlphaOfTransparency) {
    const struct {
        std::uint8_t t;
        std::uint8_t alpha;
    } cases[] = {{0, 255}, {50, 128}, {90, 26}, {95, 26}, {255, 26}};
    for (const auto& c : cases) EXPECT_EQ(item_alpha(c.t), c.alpha) << int(c.t);
}

TEST(DisplayList, PushRawNeedsTheKindsMinimum) {
    DisplayList l;
    push_raw(l, DrawItem{}, DrawKind::Polyline, {{0, 0}});
    push_raw(l, DrawItem{}, DrawKind::Fill, {{0, 0}, {1, 0}});
    EXPECT_TRUE(l.items.empty());
    EXPECT_FALSE(l.truncated);
    push_raw(l, DrawItem{}, DrawKind::Fill, {{0, 0}, {1, 0}, {0, 1}});
    push_raw(l, DrawItem{}, DrawKind::Dot, {{5, 5}});
    ASSERT_EQ(l.items.size(), 2u);
    EXPECT_EQ(l.tri_points.size(), 3u);
    EXPECT_EQ(l.points.size(), 1u);
    EXPECT_EQ(l.items[1].start, 0u);
    EXPECT_EQ(l.bounds.max, (Vec2{5, 5}));
}

TEST(DisplayList, PushRawCeiling) {
    DisplayList l;
    l.points.resize(MAX_LIST_VERTICES - 2);
    push_raw(l, DrawItem{}, DrawKind::Polyline, {{0, 0}, {1, 1}, {2, 2}});
    EXPECT_TRUE(l.truncated);
    EXPECT_TRUE(l.items.empty());
    DisplayList m;
    m.points.resize(MAX_LIST_VERTICES - 2);
    push_raw(m, DrawItem{}, DrawKind::Polyline, {{0, 0}, {1, 1}});
    EXPECT_FALSE(m.truncated);
    EXPECT_EQ(m.items.size(), 1u);
}

TEST(DisplayList, AppendOffsetsAndPensAndTexts) {
    DisplayList a;
    for (int i = 0; i < 5; ++i) push_raw(a, DrawItem{}, DrawKind::Polyline, {{0, 0}, {1, 0}});
    push_raw(a, DrawItem{}, DrawKind::Fill, {{0, 0}, {1, 0}, {0, 1}});
    DisplayList b;
    push_raw(b, DrawItem{}, DrawKind::Polyline, {{0, 0}, {1, 0}});
    push_raw(b, DrawItem{}, DrawKind::Fill, {{0, 0}, {1, 0}, {0, 1}});
    push_raw(b, DrawItem{}, DrawKind::Dot, {{9, 9}});
    b.pen_styles = {{}, {}, {1, 2, 3}};
    PlotText t1;
    t1.item = 1;
    PlotText t2;
    t2.item = TEXT_CLIPPED;
    b.texts.push_back(t1);
    b.texts.push_back(t2);
    b.entity_count = UINT64_MAX;
    a.entity_count = 3;
    append(a, std::move(b));
    ASSERT_EQ(a.items.size(), 9u);
    EXPECT_EQ(a.items[6].start, 10u);
    EXPECT_EQ(a.items[7].start, 3u);
    EXPECT_EQ(a.items[8].start, 12u);
    ASSERT_EQ(a.pen_styles.size(), 9u);
    EXPECT_EQ(a.pen_styles[5], PenStyle{});
    EXPECT_EQ(a.pen_styles[8], (PenStyle{1, 2, 3}));
    EXPECT_EQ(a.texts[0].item, 7u);
    EXPECT_EQ(a.texts[1].item, TEXT_CLIPPED);
    EXPECT_EQ(a.entity_count, UINT64_MAX);
    EXPECT_EQ(a.bounds.max, (Vec2{9, 9}));
}

TEST(DisplayList, AppendBounds) {
    DisplayList a;
    push_raw(a, DrawItem{}, DrawKind::Dot, {{1, 1}});
    append(a, DisplayList{});
    EXPECT_EQ(a.bounds.min, (Vec2{1, 1}));
    DisplayList empty;
    append(empty, std::move(a));
    EXPECT_EQ(empty.bounds.max, (Vec2{1, 1}));
}
