#include "brevane_mesh/polyline_curve.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using brevane_core::Point2;
using brevane_core::vec2;
using brevane_mesh::PolylineCurve;

PolylineCurve<Point2> three() { return PolylineCurve<Point2>({vec2(0, 0), vec2(1, 0), vec2(2, 0)}); }

TEST(PolylineCurve, CutTable) {
    struct Case {
        double t;
        std::vector<Point2> kept, returned;
    };
    const Case cases[] = {
        {1.0, {vec2(0, 0), vec2(1, 0)}, {vec2(1, 0), vec2(2, 0)}},
        {1.0000005, {vec2(0, 0), vec2(1, 0)}, {vec2(1, 0), vec2(2, 0)}},
        {0.5, {vec2(0, 0), vec2(0.5, 0)}, {vec2(0.5, 0), vec2(1, 0), vec2(2, 0)}},
        {-0.1, {vec2(0, 0), vec2(1, 0), vec2(2, 0)}, {}},
        {2.5, {}, {vec2(0, 0), vec2(1, 0), vec2(2, 0)}},
        {2.0, {vec2(0, 0), vec2(1, 0), vec2(2, 0)}, {vec2(2, 0)}},
    };
    for (const auto& c : cases) {
        auto p = three();
        const auto back = p.cut(c.t);
        EXPECT_EQ(p.points(), c.kept) << c.t;
        EXPECT_EQ(back.points(), c.returned) << c.t;
    }
}

TEST(PolylineCurve, EvaluationAndDerivative) {
    const PolylineCurve<Point2> p({vec2(0, 0), vec2(1, 0), vec2(1, 1)});
    EXPECT_EQ(p.evaluate(-1), vec2(0, 0));
    EXPECT_EQ(p.evaluate(1.5), vec2(1, 0.5));
    EXPECT_EQ(p.evaluate(7), vec2(1, 1));
    EXPECT_EQ(p.derivative(0.5), vec2(1, 0));
    EXPECT_EQ(p.derivative(2), vec2(0, 1));
    EXPECT_EQ(p.derivative(2.5), vec2(0, 0));
    EXPECT_EQ(p.derivative(-0.1), vec2(0, 0));
}

TEST(PolylineCurve, InclusionInTheUnitSquare) {
    const PolylineCurve<Point2> ccw({vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 1)});
    const PolylineCurve<Point2> cw({vec2(0, 0), vec2(0, 1), vec2(1, 1), vec2(1, 0)});
    struct Case {
        Point2 p;
        bool in_ccw, in_cw;
    };
    const Case cases[] = {
        {vec2(0.5, 0.5), true, false},  {vec2(1, 1), true, true},        {vec2(0.5, 0), true, true},
        {vec2(1.5, 0.5), false, false}, {vec2(0.25, 0.75), true, false}, {vec2(-0.5, 0.5), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(brevane_mesh::include(ccw, c.p), c.in_ccw) << c.p[0] << "," << c.p[1];
        EXPECT_EQ(brevane_mesh::include(cw, c.p), c.in_cw) << c.p[0] << "," << c.p[1];
    }
    const PolylineCurve<Point2> single({vec2(2, 3)});
    EXPECT_TRUE(brevane_mesh::include(single, vec2(2, 3 + 5e-7)));
    EXPECT_FALSE(brevane_mesh::include(single, vec2(2, 3.1)));
}

TEST(PolylineCurve, JsonIsAnArrayOfPoints) {
    const auto p = three();
    auto back = brevane_mesh::polyline_from_json<Point2>(brevane_mesh::to_json(p));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, p);
    auto bad = brevane_mesh::polyline_from_json<Point2>(plinwark_support::json::Value(1.5));
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().message(), "invalid type: floating point `1.5`, expected a sequence");
}

}  // namespace
