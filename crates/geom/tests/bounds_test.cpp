#include "plinwark_geom/bounds.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <list>
#include <ranges>
#include <utility>
#include <vector>

namespace {

using plinwark_geom::Bounds2;
using plinwark_geom::Vec2;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(Bounds2, EmptyBox) {
    const Bounds2 e;
    EXPECT_EQ(e.min, Vec2(inf, inf));
    EXPECT_EQ(e.max, Vec2(-inf, -inf));
    EXPECT_TRUE(e.is_empty());
    EXPECT_EQ(Bounds2::empty(), e);
    EXPECT_EQ(e.center(), Vec2(0.0, 0.0));
    // A box holding NaN counts as empty; a single point does not.
    EXPECT_TRUE((Bounds2{{nan, 0.0}, {1.0, 1.0}}.is_empty()));
    EXPECT_FALSE((Bounds2{{1.0, 2.0}, {1.0, 2.0}}.is_empty()));
}

TEST(Bounds2FromPoints, SkipsNonFinitePoints) {
    const Bounds2 b = Bounds2::from_points({{1.0, 2.0}, {nan, 5.0}, {-3.0, inf}, {4.0, -1.0}});
    EXPECT_EQ(b.min, Vec2(1.0, -1.0));
    EXPECT_EQ(b.max, Vec2(4.0, 2.0));

    EXPECT_EQ(Bounds2::from_points(std::vector<Vec2>{}), Bounds2::empty());
    EXPECT_EQ(Bounds2::from_points({{nan, nan}, {-inf, 0.0}}), Bounds2::empty());

    const Bounds2 one = Bounds2::from_points({{3.0, -4.0}});
    EXPECT_EQ(one.min, Vec2(3.0, -4.0));
    EXPECT_EQ(one.max, Vec2(3.0, -4.0));
}

TEST(Bounds2FromPoints, AcceptsAnySequence) {
    const std::array<Vec2, 2> corners{Vec2{5.0, 1.0}, Vec2{-1.0, 3.0}};
    const Bounds2 want{{-1.0, 1.0}, {5.0, 3.0}};
    EXPECT_EQ(Bounds2::from_points(corners), want);
    EXPECT_EQ(Bounds2::from_points(std::list<Vec2>(corners.begin(), corners.end())), want);

    // Points carried in (parameter, point) samples, read through a view.
    const std::vector<std::pair<double, Vec2>> samples{{0.0, {5.0, 1.0}}, {1.0, {-1.0, 3.0}}};
    EXPECT_EQ(Bounds2::from_points(samples | std::views::transform([](const auto& s) { return s.second; })), want);

    // A single-pass input range.
    const auto gen = std::views::iota(0, 4) | std::views::transform([](int i) {
                         return Vec2{static_cast<double>(i), static_cast<double>(-i)};
                     });
    EXPECT_EQ(Bounds2::from_points(gen), (Bounds2{{0.0, -3.0}, {3.0, 0.0}}));
}

TEST(Bounds2, Center) {
    EXPECT_EQ((Bounds2{{-2.0, 2.0}, {4.0, 6.0}}.center()), Vec2(1.0, 4.0));
    // Opposite signs at the extremes of the range do not overflow.
    const double big = std::numeric_limits<double>::max();
    EXPECT_EQ((Bounds2{{-big, -big}, {big, big}}.center()), Vec2(0.0, 0.0));
    // Same signs: the difference cannot overflow.
    EXPECT_EQ((Bounds2{{big / 2.0, 1.0}, {big, 3.0}}.center()), Vec2(big / 2.0 + big / 4.0, 2.0));
}

TEST(Bounds2, ContainsBox) {
    const Bounds2 b{{0.0, 0.0}, {10.0, 5.0}};
    struct Case {
        Bounds2 other;
        bool want;
    };
    const Case cases[] = {
        {b, true},
        {{{0.0, 1.0}, {3.0, 5.0}}, true},    // touches the left and top edges from inside
        {{{2.0, 2.0}, {2.0, 2.0}}, true},    // a point box
        {{{-1.0, 1.0}, {3.0, 4.0}}, false},  // sticks out on the left
        {{{1.0, 1.0}, {3.0, 5.5}}, false},   // sticks out at the top
        {Bounds2::empty(), false},
        {{{1.0, nan}, {2.0, 2.0}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b.contains_box(c.other), c.want) << c.other.min.x << "," << c.other.min.y;
    }
    EXPECT_FALSE(Bounds2::empty().contains_box(Bounds2::empty()));
    EXPECT_FALSE(Bounds2::empty().contains_box(b));
}

TEST(Bounds2, United) {
    const Bounds2 a{{0.0, 0.0}, {1.0, 1.0}};
    const Bounds2 b{{-2.0, 0.5}, {0.5, 3.0}};
    EXPECT_EQ(a.united(b), (Bounds2{{-2.0, 0.0}, {1.0, 3.0}}));
    EXPECT_EQ(a.united(Bounds2::empty()), a);
    EXPECT_EQ(Bounds2::empty().united(b), b);
    EXPECT_TRUE(Bounds2::empty().united(Bounds2::empty()).is_empty());
}

}  // namespace
