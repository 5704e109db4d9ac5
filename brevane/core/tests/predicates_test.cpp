#include "brevane_core/predicates.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using brevane_core::Point2;
using namespace brevane_core::predicates;

Point2 p2(double x, double y) { return Point2{{x, y}}; }

int sign(double v) { return (v > 0.0) - (v < 0.0); }

TEST(Predicates, OrientationSigns) {
    struct Case {
        Point2 a, b, c;
        int expected;
    };
    const double tiny = std::nextafter(0.5, 1.0);
    const Case cases[] = {
        {p2(0, 0), p2(1, 0), p2(0, 1), 1},
        {p2(0, 0), p2(0, 1), p2(1, 0), -1},
        {p2(0, 0), p2(1, 1), p2(2, 2), 0},
        // Points one ulp off a line: the plain evaluation cannot tell.
        {p2(0.5, 0.5), p2(12, 12), p2(24, 24), 0},
        {p2(tiny, 0.5), p2(12, 12), p2(24, 24), -1},
        {p2(0.5, tiny), p2(12, 12), p2(24, 24), 1},
        {p2(0, 0), p2(1, 0x1p-100), p2(2, 0x1p-99), 0},
        {p2(0x1p-100, 0), p2(1, 0x1p-100), p2(2, 0x1p-99), -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(orient2d(c.a, c.b, c.c)), c.expected) << c.a[0] << "," << c.a[1];
        // A cyclic shift keeps the sign, a swap reverses it.
        EXPECT_EQ(sign(orient2d(c.b, c.c, c.a)), c.expected);
        EXPECT_EQ(sign(orient2d(c.b, c.a, c.c)), -c.expected);
    }
}

TEST(Predicates, InCircleSigns) {
    struct Case {
        Point2 d;
        int expected;
    };
    // The circle of radius 5 about the origin.
    const Point2 a = p2(5, 0), b = p2(0, 5), c = p2(-5, 0);
    const Case cases[] = {
        {p2(0, 0), 1}, {p2(0, -5), 0},  {p2(0, std::nextafter(-5.0, -6.0)), -1}, {p2(0, std::nextafter(-5.0, 0.0)), 1},
        {p2(3, 4), 0}, {p2(-3, -4), 0}, {p2(std::nextafter(3.0, 4.0), -4), -1},  {p2(15, 15), -1},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(sign(incircle(a, b, c, k.d)), k.expected) << k.d[0] << "," << k.d[1];
        EXPECT_EQ(sign(incircle(a, c, b, k.d)), -k.expected);
    }
}

TEST(Predicates, ExactOnNearlyCocircularGrid) {
    // Four corners of a cell of a fine grid far from the origin are
    // cocircular; shifting one by an ulp moves it in or out.
    const double x0 = 1000.1, y0 = 2000.3, h = 1e-7;
    const Point2 a = p2(x0, y0), b = p2(x0 + h, y0), c = p2(x0 + h, y0 + h);
    const Point2 d = p2(x0, c[1]);
    const double expected_exact = incircle(a, b, c, d);
    // The fourth corner's x is exactly x0, so a..d are a rectangle only if
    // b's and c's x agree, which they do by construction.
    EXPECT_EQ(sign(expected_exact), 0);
    EXPECT_EQ(sign(incircle(a, b, c, p2(std::nextafter(x0, 0.0), d[1]))), -1);
    EXPECT_EQ(sign(incircle(a, b, c, p2(std::nextafter(x0, 1e9), d[1]))), 1);
}

TEST(Predicates, CoordinateAdmission) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double in;
        std::optional<double> out;
    };
    const Case cases[] = {
        {1.5, 1.5},           {-0x1p201, -0x1p201}, {0x1p-142, 0x1p-142},
        {1e-50, 0.0},         {-1e-50, 0.0},        {0x1.0000000000001p201, std::nullopt},
        {1e61, std::nullopt}, {inf, std::nullopt},  {-inf, std::nullopt},
        {nan, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(admit_coordinate(c.in), c.out) << c.in;
}

}  // namespace
