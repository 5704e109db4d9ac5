#include "brevane_core/newton.hpp"

#include <gtest/gtest.h>

namespace {

using namespace brevane_core;
using newton::NewtonEval;

TEST(Newton, TrialsZeroMakesOneEvaluation) {
    int calls = 0;
    auto f = [&](double t) {
        ++calls;
        return NewtonEval<double>{t - 5.0, 1.0};
    };
    auto r = newton::solve(f, 0.0, 0);
    EXPECT_FALSE(r.has_value());
    EXPECT_FALSE(r.error().degenerate);
    EXPECT_EQ(calls, 1);
}

TEST(Newton, LinearSystemLandsThenStops) {
    int calls = 0;
    const Vector3 s = vec3(1.0, -2.0, 3.0);
    auto f = [&](const Vector3& x) {
        ++calls;
        return NewtonEval<Vector3>{x - s, Matrix3::identity()};
    };
    auto r = newton::solve(f, vec3(100, 100, 100), 5);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, s);
    EXPECT_EQ(calls, 2);
}

TEST(Newton, StepOfExactlyToleranceSucceedsTwiceDoesNot) {
    // F = step, J = 1: every step moves by exactly -step.
    struct Case {
        double step;
        bool ok;
    };
    for (auto c : {Case{1e-6, true}, Case{2e-6, false}}) {
        int calls = 0;
        auto f = [&](const Vector2& x) {
            ++calls;
            (void)x;
            return NewtonEval<Vector2>{vec2(c.step, 0.0), Matrix2::identity()};
        };
        // From 0 the difference of the iterates is exactly the step.
        auto r = newton::solve(f, vec2(0.0, 0.0), 3);
        EXPECT_EQ(r.has_value(), c.ok) << c.step;
        EXPECT_EQ(calls, c.ok ? 1 : 4);
        if (r) {
            EXPECT_EQ((*r)[0], -c.step);
        }
    }
}

TEST(Newton, ZeroDeterminantFailsAtOnceDegenerate) {
    int calls = 0;
    auto f = [&](const Vector2&) {
        ++calls;
        Matrix2 j;
        j.cols[0] = vec2(1, 2);
        j.cols[1] = vec2(2, 4);
        return NewtonEval<Vector2>{vec2(1, 1), j};
    };
    auto r = newton::solve(f, vec2(0, 0), 10);
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().degenerate);
    EXPECT_EQ(calls, 1);
}

TEST(Newton, NanAndOscillationRunAllTrials) {
    for (double v : {std::nan(""), 1.0}) {
        int calls = 0;
        double sign = 1.0;
        auto f = [&](double) {
            ++calls;
            sign = -sign;
            return NewtonEval<double>{v * sign, 1.0};
        };
        auto r = newton::solve(f, 0.0, 7);
        ASSERT_FALSE(r.has_value());
        EXPECT_FALSE(r.error().degenerate);
        EXPECT_EQ(calls, 8);
    }
}

TEST(Newton, FourUnknownsGeneralInverse) {
    Matrix4 a;
    a.cols[0] = vec4(4, 1, 0, 0);
    a.cols[1] = vec4(1, 3, 1, 0);
    a.cols[2] = vec4(0, 1, 2, 1);
    a.cols[3] = vec4(0, 0, 1, 5);
    const Vector4 b = vec4(1, 2, 3, 4);
    auto f = [&](const Vector4& x) { return NewtonEval<Vector4>{a * x - b, a}; };
    auto r = newton::solve(f, vec4(0, 0, 0, 0), 5);
    ASSERT_TRUE(r.has_value());
    const Vector4 back = a * *r;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(back[i], b[i], 1e-12);
}

}  // namespace
