#include "plinwark_geom/mat.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using plinwark_geom::Mat3;
using plinwark_geom::Mat4;
using plinwark_geom::Vec2;
using plinwark_geom::Vec3;

void expect_near(Vec2 got, Vec2 want, double tol = 1e-12) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

void expect_near(Vec3 got, Vec3 want, double tol = 1e-12) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

TEST(Mat3, ApplyPointAndVector) {
    const Mat3 m{1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
    EXPECT_EQ(m.apply_point({1.0, 1.0}), Vec2(9.0, 12.0));
    EXPECT_EQ(m.apply_vector({1.0, 1.0}), Vec2(4.0, 6.0));
    EXPECT_EQ(Mat3{}, Mat3::identity());
    EXPECT_EQ(Mat3::identity().apply_point({7.0, -8.0}), Vec2(7.0, -8.0));
}

TEST(Mat3, ComposesInTheStatedOrder) {
    const Mat3 m = Mat3::rotate_about({1.0, 2.0}, 0.7);
    const Mat3 n{2.0, 0.5, -1.0, 3.0, 4.0, -6.0};
    for (const Vec2 p : {Vec2{0.0, 0.0}, Vec2{3.0, -1.5}, Vec2{-20.0, 7.0}}) {
        expect_near(m.then(n).apply_point(p), n.apply_point(m.apply_point(p)));
        expect_near(m.then_before(n).apply_point(p), m.apply_point(n.apply_point(p)));
    }
}

TEST(Mat3, RotateAboutCentre) {
    const Mat3 r = Mat3::rotate_about({1.0, 0.0}, std::numbers::pi / 2.0);
    expect_near(r.apply_point({2.0, 0.0}), {1.0, 1.0});
    // The centre itself stays put.
    expect_near(r.apply_point({1.0, 0.0}), {1.0, 0.0});
}

TEST(Mat3, MirrorInLine) {
    const Mat3 m = Mat3::mirror({0.0, 0.0}, {1.0, 1.0});
    expect_near(m.apply_point({1.0, 0.0}), {0.0, 1.0});

    // A line off the origin keeps its own points fixed.
    const Mat3 k = Mat3::mirror({0.0, 2.0}, {4.0, 2.0});
    expect_near(k.apply_point({3.0, 2.0}), {3.0, 2.0});
    expect_near(k.apply_point({3.0, 5.0}), {3.0, -1.0});

    EXPECT_EQ(Mat3::mirror({2.0, 3.0}, {2.0, 3.0}), Mat3::identity());
    EXPECT_EQ(Mat3::mirror({2.0, 3.0}, {2.0, 3.0 + 1e-10}), Mat3::identity());
}

TEST(Mat3, Inverse) {
    const auto inv = Mat3{2.0, 0.0, 0.0, 2.0, 4.0, 6.0}.inverse();
    ASSERT_TRUE(inv.has_value());
    EXPECT_EQ(*inv, (Mat3{0.5, 0.0, 0.0, 0.5, -2.0, -3.0}));

    const Mat3 m{2.0, 0.5, -1.0, 3.0, 4.0, -6.0};
    const auto mi = m.inverse();
    ASSERT_TRUE(mi.has_value());
    expect_near(m.then(*mi).apply_point({5.0, 7.0}), {5.0, 7.0});

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Mat3 singular[] = {
        {1e-301, 0.0, 0.0, 1.0, 0.0, 0.0},  // determinant 1e-301
        {1.0, 2.0, 2.0, 4.0, 0.0, 0.0},     // determinant 0
        {inf, 0.0, 0.0, 1.0, 0.0, 0.0},
        {nan, 0.0, 0.0, 1.0, 0.0, 0.0},
    };
    for (const Mat3& s : singular) EXPECT_FALSE(s.inverse().has_value()) << s.a;
}

// Columns of an OCS matrix: x axis, y axis and the unit extrusion.
Vec3 column(const Mat4& m, int c) { return {m.at(0, c), m.at(1, c), m.at(2, c)}; }

TEST(Mat4Ocs, IdentityForWorldZAndZero) {
    EXPECT_EQ(Mat4::ocs({0.0, 0.0, 1.0}), Mat4::identity());
    EXPECT_EQ(Mat4::ocs({0.0, 0.0, 5.0}), Mat4::identity());
    EXPECT_EQ(Mat4::ocs({0.0, 0.0, 0.0}), Mat4::identity());
    EXPECT_EQ(Mat4::ocs({1e-10, 0.0, 0.0}), Mat4::identity());
    EXPECT_EQ(Mat4::ocs({1e-13, -1e-13, 1.0}), Mat4::identity());
}

TEST(Mat4Ocs, NegativeZ) {
    const Mat4 m = Mat4::ocs({0.0, 0.0, -1.0});
    expect_near(column(m, 0), {-1.0, 0.0, 0.0});
    expect_near(column(m, 1), {0.0, 1.0, 0.0});
    expect_near(column(m, 2), {0.0, 0.0, -1.0});
    EXPECT_EQ(m.at(3, 0), 0.0);
    EXPECT_EQ(m.at(3, 3), 1.0);
    // An OCS point goes to x*Ax + y*Ay + z*N.
    expect_near(m.apply_point({2.0, 3.0, 4.0}), {-2.0, 3.0, -4.0});
}

TEST(Mat4Ocs, AxisChoiceAroundTheThreshold) {
    // Below 1/64 in both x and y: the x axis is world Y cross N.
    {
        const Vec3 n = Vec3{0.01, 0.0, 1.0}.normalized();
        const Mat4 m = Mat4::ocs({0.01, 0.0, 1.0});
        expect_near(column(m, 2), n);
        expect_near(column(m, 0), Vec3{n.z, 0.0, -n.x}.normalized());
        expect_near(column(m, 1), n.cross(column(m, 0)).normalized());
    }
    // |N.x| exactly 1/64: the test is strict, so the axis comes from world Z.
    {
        const Mat4 m = Mat4::ocs({1.0, 0.0, std::sqrt(4095.0)});
        ASSERT_EQ(m.at(0, 2), 0.015625);
        expect_near(column(m, 0), {0.0, 1.0, 0.0});
        const Vec3 n = column(m, 2);
        expect_near(column(m, 1), n.cross({0.0, 1.0, 0.0}));
    }
    // Just below 1/64 it comes from world Y again.
    {
        const Mat4 m = Mat4::ocs({1.0, 0.0, std::sqrt(4095.0) + 1e-6});
        const Vec3 n = column(m, 2);
        ASSERT_LT(n.x, 0.015625);
        expect_near(column(m, 0), Vec3{n.z, 0.0, -n.x}.normalized());
    }
    // |N.y| at the threshold alone is enough to leave the near-Z case.
    {
        const Mat4 m = Mat4::ocs({0.0, 1.0, std::sqrt(4095.0)});
        ASSERT_EQ(m.at(1, 2), 0.015625);
        expect_near(column(m, 0), {-1.0, 0.0, 0.0});
    }
}

TEST(Mat4Ocs, AxesAreOrthonormalForGeneralDirections) {
    for (const Vec3 e : {Vec3{1.0, 2.0, 3.0}, Vec3{-1.0, 0.0, 0.0}, Vec3{0.3, -0.2, -5.0}}) {
        const Mat4 m = Mat4::ocs(e);
        const Vec3 ax = column(m, 0), ay = column(m, 1), n = column(m, 2);
        EXPECT_NEAR(ax.len(), 1.0, 1e-12);
        EXPECT_NEAR(ay.len(), 1.0, 1e-12);
        EXPECT_NEAR(ax.dot(ay), 0.0, 1e-12);
        EXPECT_NEAR(ax.dot(n), 0.0, 1e-12);
        // Right-handed: Ax x Ay = N.
        expect_near(ax.cross(ay), n);
        EXPECT_EQ(m.at(3, 0), 0.0);
        EXPECT_EQ(m.at(0, 3), 0.0);
    }
}

}  // namespace
