#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "plinwark_render/arrow.hpp"

namespace {

using plinwark_geom::Vec2;
using plinwark_render::dim::ArrowGeom;
using plinwark_render::dim::Arrowhead;
using plinwark_render::dim::arrowhead;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

void expect_near(Vec2 a, Vec2 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-12) << what;
    EXPECT_NEAR(a.y, b.y, 1e-12) << what;
}

void expect_same(const ArrowGeom& a, const ArrowGeom& b, const char* what) {
    ASSERT_EQ(a.lines.size(), b.lines.size()) << what;
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        ASSERT_EQ(a.lines[i].size(), b.lines[i].size()) << what;
        for (std::size_t k = 0; k < a.lines[i].size(); ++k) expect_near(a.lines[i][k], b.lines[i][k], what);
    }
    ASSERT_EQ(a.tris.size(), b.tris.size()) << what;
    for (std::size_t k = 0; k < a.tris.size(); ++k) expect_near(a.tris[k], b.tris[k], what);
}

TEST(Arrowhead, ParseNormalizesNames) {
    struct Case {
        const char* name;
        Arrowhead::Kind want;
    };
    const Case cases[] = {
        {"  _DotSmall  ", Arrowhead::DotSmall},
        {"__open_30", Arrowhead::Open30},
        {"ClosedFilled", Arrowhead::ClosedFilled},
        {"", Arrowhead::ClosedFilled},
        {"Arrow", Arrowhead::ClosedFilled},
        {"_UserBlock", Arrowhead::ClosedFilled},
        {"Box", Arrowhead::BoxBlank},
        {"Right Angle", Arrowhead::Open90},
        {"Datum Triangle", Arrowhead::DatumBlank},
        {"Datum triangle filled", Arrowhead::DatumFilled},
        {"Tick", Arrowhead::ArchTick},
        {"Architectural Tick", Arrowhead::ArchTick},
        {"closed-blank", Arrowhead::ClosedBlank},
        {"Closed Blank", Arrowhead::ClosedBlank},
        {"blank", Arrowhead::ClosedBlank},
        {"filled", Arrowhead::ClosedFilled},
        {"Origin Indicator 2", Arrowhead::Origin2},
        {"_NONE", Arrowhead::None},
        {"\t_Integral\n", Arrowhead::Integral},
    };
    for (const auto& c : cases) EXPECT_EQ(Arrowhead::parse(c.name), c.want) << c.name;
}

TEST(Arrowhead, BlockNamesParseBackToTheirKind) {
    for (int k = 0; k < Arrowhead::COUNT; ++k) {
        const Arrowhead a{static_cast<Arrowhead::Kind>(k)};
        EXPECT_EQ(a.block_name().front(), '_');
        EXPECT_EQ(Arrowhead::parse(a.block_name()), a) << a.block_name();
    }
    EXPECT_EQ(Arrowhead{Arrowhead::Open90}.block_name(), "_Open90");
}

TEST(Arrowhead, ShapeOfEveryKind) {
    // Points of each stroked polyline and number of filled points, with the
    // farthest distance from the tip, at size 6 pointing along +x.
    struct Case {
        Arrowhead::Kind kind;
        std::vector<std::size_t> lines;
        std::size_t tris;
        double reach;
    };
    const double s = 6.0;
    const double closed = std::hypot(s, s / 6);
    const Case cases[] = {
        {Arrowhead::ClosedFilled, {}, 3, closed},
        {Arrowhead::ClosedBlank, {4}, 0, closed},
        {Arrowhead::Closed, {4, 2}, 0, closed},
        {Arrowhead::Dot, {}, 72, s / 4},
        {Arrowhead::DotSmall, {}, 72, s / 8},
        {Arrowhead::DotBlank, {25}, 0, s / 4},
        {Arrowhead::Oblique, {2}, 0, s / 2},
        {Arrowhead::ArchTick, {}, 6, std::hypot(s / 2, s / 16)},
        {Arrowhead::Open, {3}, 0, s},
        {Arrowhead::Open90, {3}, 0, s / std::numbers::sqrt2},
        {Arrowhead::Open30, {3}, 0, s},
        {Arrowhead::Origin, {25}, 0, s / 2},
        {Arrowhead::Origin2, {25, 25}, 0, s / 2},
        {Arrowhead::Small, {}, 3, std::hypot(s / 2, s / 12)},
        {Arrowhead::BoxFilled, {}, 6, s / 4 * std::numbers::sqrt2},
        {Arrowhead::BoxBlank, {5}, 0, s / 4 * std::numbers::sqrt2},
        {Arrowhead::DatumFilled, {}, 3, s},
        {Arrowhead::DatumBlank, {4}, 0, s},
        {Arrowhead::Integral, {17}, 0, s / 2},
        {Arrowhead::None, {}, 0, 0.0},
    };
    const Vec2 tip{10.0, 20.0};
    for (const auto& c : cases) {
        const ArrowGeom g = arrowhead(c.kind, tip, {1.0, 0.0}, s);
        const char* name = Arrowhead{c.kind}.block_name().data();
        ASSERT_EQ(g.lines.size(), c.lines.size()) << name;
        for (std::size_t i = 0; i < g.lines.size(); ++i) EXPECT_EQ(g.lines[i].size(), c.lines[i]) << name;
        EXPECT_EQ(g.tris.size(), c.tris) << name;
        double reach = 0.0;
        const auto take = [&](Vec2 q) {
            ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y)) << name;
            reach = std::max(reach, std::hypot(q.x - tip.x, q.y - tip.y));
        };
        for (const auto& l : g.lines)
            for (const Vec2 q : l) take(q);
        for (const Vec2 q : g.tris) take(q);
        EXPECT_NEAR(reach, c.reach, 1e-9) << name;
    }
}

TEST(Arrowhead, ExactPoints) {
    const ArrowGeom filled = arrowhead(Arrowhead::ClosedFilled, {0, 0}, {1, 0}, 6);
    ASSERT_EQ(filled.tris.size(), 3u);
    expect_near(filled.tris[0], {0, 0}, "tip");
    expect_near(filled.tris[1], {-6, 1}, "left");
    expect_near(filled.tris[2], {-6, -1}, "right");

    // Pointing up: the body lies below the tip.
    const ArrowGeom up = arrowhead(Arrowhead::ClosedFilled, {0, 0}, {0, 1}, 6);
    expect_near(up.tris[1], {-1, -6}, "up left");
    expect_near(up.tris[2], {1, -6}, "up right");

    // The datum triangle's base runs through the tip, its apex behind it.
    const ArrowGeom datum = arrowhead(Arrowhead::DatumFilled, {0, 0}, {1, 0}, 2);
    expect_near(datum.tris[0], {0, 1}, "datum left");
    expect_near(datum.tris[1], {0, -1}, "datum right");
    expect_near(datum.tris[2], {-2, 0}, "datum apex");

    // The open arrow's legs are s long with tan = 1/6 to the direction.
    const ArrowGeom open = arrowhead(Arrowhead::Open, {0, 0}, {1, 0}, 6);
    EXPECT_NEAR(open.lines[0][0].y / open.lines[0][0].x, 1.0 / 6.0, 1e-12);
    expect_near(open.lines[0][1], {0, 0}, "open tip");

    // The closed arrow ends with its stem from the base centre to the tip.
    const ArrowGeom closed = arrowhead(Arrowhead::Closed, {1, 1}, {1, 0}, 2);
    expect_near(closed.lines[1][0], {-1, 1}, "stem base");
    expect_near(closed.lines[1][1], {1, 1}, "stem tip");
}

TEST(Arrowhead, UnusableInputs) {
    const Vec2 tip{3, 4};
    const ArrowGeom ref = arrowhead(Arrowhead::Closed, tip, {1, 0}, 2);
    expect_same(arrowhead(Arrowhead::Closed, tip, {0, 0}, 2), ref, "zero direction");
    expect_same(arrowhead(Arrowhead::Closed, tip, {NaN, 1}, 2), ref, "NaN direction");
    expect_same(arrowhead(Arrowhead::Closed, tip, {1, Inf}, 2), ref, "infinite direction");
    expect_same(arrowhead(Arrowhead::Closed, tip, {1, 0}, -2), ref, "negative size");
    for (const double size : {NaN, Inf}) {
        for (int k = 0; k < Arrowhead::COUNT; ++k) {
            const ArrowGeom g = arrowhead(static_cast<Arrowhead::Kind>(k), tip, {1, 0}, size);
            for (const auto& l : g.lines)
                for (const Vec2 q : l) expect_near(q, tip, "unusable size");
            for (const Vec2 q : g.tris) expect_near(q, tip, "unusable size");
        }
    }
    const ArrowGeom none = arrowhead(Arrowhead::None, tip, {1, 0}, 2);
    EXPECT_TRUE(none.lines.empty());
    EXPECT_TRUE(none.tris.empty());
}

TEST(Arrowhead, TicksAtBothEndsLeanTheSameWay) {
    for (const auto kind : {Arrowhead::Oblique, Arrowhead::ArchTick, Arrowhead::Integral}) {
        expect_same(arrowhead(kind, {0, 0}, {1, 0}, 2), arrowhead(kind, {0, 0}, {-1, 0}, 2), "horizontal");
        expect_same(arrowhead(kind, {0, 0}, {0, 1}, 2), arrowhead(kind, {0, 0}, {0, -1}, 2), "vertical");
    }
    const ArrowGeom right = arrowhead(Arrowhead::Oblique, {0, 0}, {1, 0}, 2);
    expect_near(right.lines[0][0], {-std::numbers::sqrt2 / 2, -std::numbers::sqrt2 / 2}, "lower left");
    expect_near(right.lines[0][1], {std::numbers::sqrt2 / 2, std::numbers::sqrt2 / 2}, "upper right");

    const double h = std::numbers::sqrt2 / 2;
    for (const Vec2 d : {Vec2{h, -h}, Vec2{-h, h}}) {
        const ArrowGeom g = arrowhead(Arrowhead::Oblique, {0, 0}, d, 2);
        expect_near(g.lines[0][0], {-1, 0}, "along x start");
        expect_near(g.lines[0][1], {1, 0}, "along x end");
    }
}

TEST(Arrowhead, DiscIsAFanOfTwentyFourTriangles) {
    const auto pts = plinwark_render::dim::disc({1, 2}, 3);
    ASSERT_EQ(pts.size(), 72u);
    for (std::size_t k = 0; k < 72; k += 3) {
        expect_near(pts[k], {1, 2}, "centre");
        EXPECT_NEAR(std::hypot(pts[k + 1].x - 1, pts[k + 1].y - 2), 3.0, 1e-12);
        if (k + 3 < 72) expect_near(pts[k + 2], pts[k + 4], "shared edge");
    }
    expect_near(pts[1], {4, 2}, "first rim point");
    expect_near(pts[71], {4, 2}, "closing rim point");
}

}  // namespace
