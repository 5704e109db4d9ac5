#include "brevane_traits/algo/intersection.hpp"

#include <gtest/gtest.h>

namespace {

using namespace brevane_core;
using namespace brevane_traits::algo;
using surface::SurfaceJet;

// Stand-ins: the plane z = 0 over (x, y) and the plane x = 0 over (y, z);
// they meet along the y axis.
SurfaceJet flat(double u, double v) { return {vec3(u, v, 0), vec3(1, 0, 0), vec3(0, 1, 0), {}, {}, {}}; }
SurfaceJet wall(double u, double v) { return {vec3(0, u, v), vec3(0, 1, 0), vec3(0, 0, 1), {}, {}, {}}; }

template <class F>
auto solve(F&& f, Vector4 start) {
    return newton::solve([&](const Vector4& x) { return f(flat(x[0], x[1]), wall(x[2], x[3])); }, start, 20);
}

TEST(IntersectionSystems, DoubleProjection) {
    // Plane y = 0.5: the common point (0, 0.5, 0).
    auto onto = [](Vector3 n) {
        return [n](const SurfaceJet& a, const SurfaceJet& b) {
            return intersection::double_projection(a, b, vec3(0, 0.5, 0), n);
        };
    };
    int calls = 0;
    auto at_root = newton::solve(
        [&](const Vector4& x) {
            ++calls;
            return onto(vec3(0, 1, 0))(flat(x[0], x[1]), wall(x[2], x[3]));
        },
        vec4(0, 0.5, 0.5, 0), 20);
    ASSERT_TRUE(at_root.has_value());
    EXPECT_EQ(*at_root, vec4(0, 0.5, 0.5, 0));
    EXPECT_EQ(calls, 1);

    auto off = intersection::double_projection(flat(0, 0.2), wall(0.2, 0), vec3(0, 0.5, 0), vec3(0, 1, 0));
    EXPECT_EQ(off.value, vec4(0, 0, 0, -0.3));

    for (Vector3 n : {vec3(0, 1, 0), vec3(0, 2, 0)}) {
        auto r = solve(onto(n), vec4(0.3, 0.1, 0.2, 0.4));
        ASSERT_TRUE(r.has_value());
        EXPECT_NEAR((*r)[1], 0.5, 1e-12);
        EXPECT_NEAR((*r)[2], 0.5, 1e-12);
    }
    auto degenerate = solve(onto(vec3(0, 0, 0)), vec4(0.3, 0.1, 0.2, 0.4));
    ASSERT_FALSE(degenerate.has_value());
    EXPECT_TRUE(degenerate.error().degenerate);
}

TEST(IntersectionSystems, NearestPointOnTheCurve) {
    auto toward = [](Point3 q) {
        return [q](const SurfaceJet& a, const SurfaceJet& b) { return intersection::nearest_point(a, b, q); };
    };
    int calls = 0;
    auto on = newton::solve(
        [&](const Vector4& x) {
            ++calls;
            return toward(vec3(0, 0.7, 0))(flat(x[0], x[1]), wall(x[2], x[3]));
        },
        vec4(0, 0.7, 0.7, 0), 20);
    ASSERT_TRUE(on.has_value());
    EXPECT_EQ(calls, 1);
    auto r = solve(toward(vec3(1, 0.25, 2)), vec4(0.2, 0.1, 0.3, 0.1));
    ASSERT_TRUE(r.has_value());
    EXPECT_NEAR((*r)[1], 0.25, 1e-12);
    EXPECT_NEAR((*r)[2], 0.25, 1e-12);
}

}  // namespace
