#include "plinwark_geom/vec.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using plinwark_geom::Vec2;
using plinwark_geom::Vec3;

TEST(Vec2Mid, HugeCoordinatesDoNotOverflow) {
    const Vec2 m = Vec2::mid({1e308, 0.0}, {1e308, 0.0});
    EXPECT_EQ(m, Vec2(1e308, 0.0));

    const double big = std::numeric_limits<double>::max();
    const Vec2 n = Vec2::mid({big, -big}, {big, -big});
    EXPECT_EQ(n, Vec2(big, -big));

    EXPECT_EQ(Vec2::mid({-3.0, 2.0}, {5.0, 4.0}), Vec2(1.0, 3.0));
}

TEST(Vec2Mirror, ReflectsInLineAndIgnoresTinyLine) {
    struct Case {
        Vec2 p, a, b, want;
    };
    const Case cases[] = {
        {{1.0, 1.0}, {0.0, 0.0}, {1.0, 0.0}, {1.0, -1.0}},
        {{1.0, 0.0}, {0.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}},
        // The line need not pass through the origin.
        {{0.0, 0.0}, {2.0, -5.0}, {2.0, 5.0}, {4.0, 0.0}},
        // A mirror line shorter than 1e-9 leaves the point unchanged.
        {{1.0, 1.0}, {0.0, 0.0}, {1e-10, 0.0}, {1.0, 1.0}},
        {{3.0, -2.0}, {5.0, 5.0}, {5.0, 5.0}, {3.0, -2.0}},
    };
    for (const Case& c : cases) {
        const Vec2 got = Vec2::mirror(c.p, c.a, c.b);
        EXPECT_NEAR(got.x, c.want.x, 1e-12) << c.p.x << "," << c.p.y;
        EXPECT_NEAR(got.y, c.want.y, 1e-12) << c.p.x << "," << c.p.y;
    }
}

TEST(Vec2Finite, BothCoordinatesMustBeFinite) {
    constexpr double INF = std::numeric_limits<double>::infinity();
    constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();
    constexpr double BIG = std::numeric_limits<double>::max();
    const struct {
        Vec2 v;
        bool finite;
    } cases[] = {
        {{0.0, 0.0}, true},   {{-BIG, BIG}, true},  {{INF, 0.0}, false},
        {{0.0, -INF}, false}, {{NAN_, 1.0}, false}, {{1.0, NAN_}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.v.is_finite(), c.finite) << c.v.x << ", " << c.v.y;
}

TEST(Vec3Normalized, UnitOrZero) {
    const Vec3 u = Vec3{0.0, 3.0, 4.0}.normalized();
    EXPECT_DOUBLE_EQ(u.y, 0.6);
    EXPECT_DOUBLE_EQ(u.z, 0.8);
    EXPECT_EQ((Vec3{1e-10, 0.0, 0.0}.normalized()), Vec3{});
    EXPECT_DOUBLE_EQ((Vec3{1e200, 1e200, 1e200}.len()), std::sqrt(3.0) * 1e200);
}

}  // namespace
