#include "plinwark_render/linetype_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "plinwark_fonts/place.hpp"
#include "plinwark_render/space.hpp"
#include "test_drawings.hpp"

using namespace plinwark_render;
using plinwark_doc::Drawing;
using plinwark_doc::tables::DashElement;
using plinwark_doc::tables::Linetype;
using plinwark_fonts::Shaped;
using plinwark_geom::Vec2;

namespace {

DashElement dash(double length) {
    DashElement e;
    e.length = length;
    return e;
}

DashElement text(double length, std::string t, Vec2 offset = {}, double rotation = 0.0, bool absolute = false) {
    DashElement e = dash(length);
    e.text = std::move(t);
    e.offset = offset;
    e.rotation = rotation;
    e.absolute = absolute;
    return e;
}

Linetype with(std::vector<DashElement> pattern) {
    Linetype lt;
    lt.name = "T";
    lt.pattern = std::move(pattern);
    return lt;
}

// The text in the stroke font at the origin, turned by the angle and moved
// to the anchor: what a placed run must equal.
Shaped expected(const std::string& t, double height, Vec2 anchor, double angle) {
    plinwark_fonts::TextParams p;
    p.height = height;
    Shaped s = plinwark_fonts::place(plinwark_fonts::TextFont::resolve("Plinwark Stroke"), t, p).shaped;
    const double c = std::cos(angle);
    const double sn = std::sin(angle);
    s.map([&](Vec2 q) { return Vec2{anchor.x + q.x * c - q.y * sn, anchor.y + q.x * sn + q.y * c}; });
    return s;
}

void expect_same_lines(const Shaped& got, const Shaped& want) {
    ASSERT_EQ(got.lines.size(), want.lines.size());
    ASSERT_FALSE(want.lines.empty());
    for (std::size_t i = 0; i < want.lines.size(); ++i) {
        ASSERT_EQ(got.lines[i].size(), want.lines[i].size());
        for (std::size_t j = 0; j < want.lines[i].size(); ++j) {
            EXPECT_NEAR(got.lines[i][j].x, want.lines[i][j].x, 1e-9);
            EXPECT_NEAR(got.lines[i][j].y, want.lines[i][j].y, 1e-9);
        }
    }
}

}  // namespace

TEST(LinetypeText, AnchorsPeriodByPeriod) {
    const Drawing d = Drawing::bare();
    const Linetype lt = with({dash(0.5), text(-0.2, "A", {-0.1, -0.05}), dash(-0.25)});
    const auto runs = linetype_text::texts(d, {{0, 0}, {3, 0}}, lt, 1.0, 0.0);
    // At 0.7 in every period of 0.95; the fourth, at 3.55, is past the end.
    ASSERT_EQ(runs.size(), 3u);
    const Vec2 anchors[] = {{0.6, -0.05}, {1.55, -0.05}, {2.5, -0.05}};
    for (std::size_t i = 0; i < 3; ++i) expect_same_lines(runs[i], expected("A", 1.0, anchors[i], 0.0));
}

TEST(LinetypeText, RotationFollowsThePathUnlessAbsolute) {
    const Drawing d = Drawing::bare();
    const struct {
        bool absolute;
        double angle;
    } cases[] = {{false, std::numbers::pi + 0.3}, {true, 0.3}};
    for (const auto& c : cases) {
        const Linetype lt = with({text(-1.0, "B", {}, 0.3, c.absolute), dash(1.0)});
        const auto runs = linetype_text::texts(d, {{3, 0}, {0, 0}}, lt, 1.0, 0.0);
        ASSERT_EQ(runs.size(), 2u) << c.absolute;  // at 1 and 3 along the path
        expect_same_lines(runs[0], expected("B", 1.0, {2, 0}, c.angle));
    }
}

TEST(LinetypeText, MissingStyleTakesTheDefaultHeight) {
    const Drawing d = Drawing::bare();
    DashElement e = text(-1.0, "C");
    e.style = "NoSuchStyle";
    e.scale = 2.0;
    const auto runs = linetype_text::texts(d, {{0, 0}, {2, 0}}, with({e}), 1.5, 0.0);
    ASSERT_EQ(runs.size(), 1u);  // at 1.5; the next at 3 is past the end
    expect_same_lines(runs[0], expected("C", 3.0, {1.5, 0}, 0.0));
}

TEST(LinetypeText, NothingToPlace) {
    const Drawing d = Drawing::bare();
    const struct {
        Linetype lt;
        std::vector<Vec2> path;
        double min_period;
    } cases[] = {
        {with({dash(0.5), text(-0.5, "   ")}), {{0, 0}, {10, 0}}, 0.0},    // blank text
        {with({dash(0.5), dash(-0.5)}), {{0, 0}, {10, 0}}, 0.0},           // no text element
        {with({dash(0.5), text(-0.5, "D")}), {{0, 0}}, 0.0},               // one point
        {with({dash(0.5), text(-0.5, "D")}), {{0, 0}, {10, 0}}, 2.0},      // too fine: drawn solid
        {with({dash(0.5), text(-0.5, "D")}), {{0, 0}, {50'001, 0}}, 0.0},  // too coarse: drawn solid
    };
    for (const auto& c : cases) EXPECT_TRUE(linetype_text::texts(d, c.path, c.lt, 1.0, c.min_period).empty());
}

TEST(LinetypeText, LongPathsStopAtTheCap) {
    const Drawing d = Drawing::bare();
    const auto runs = linetype_text::texts(d, {{0, 0}, {20'000, 0}}, with({dash(0.5), text(-0.5, "E")}), 1.0, 0.0);
    EXPECT_EQ(runs.size(), linetype_text::MAX_TEXTS);
}

// A line drawn with the linetype shows its texts beside its dashes, unless
// the build leaves text out.
TEST(LinetypeText, LinesDrawTheirTexts) {
    Drawing d = Drawing::bare();
    d.linetypes.push_back(with({dash(0.5), text(-0.5, "F")}));
    plinwark_doc::entity::Common com;
    com.linetype = "T";
    plinwark_render::testing::add(d, plinwark_doc::entity::Line{{0, 0, 0}, {2, 0, 0}}, com);
    Options o;
    const DisplayList with_text = build_space(d, std::nullopt, o, false);
    o.text = false;
    const DisplayList without = build_space(d, std::nullopt, o, false);
    EXPECT_EQ(without.items.size(), 2u);  // the dashes at 0 and 1
    // Each of the two texts adds the strokes of an "F".
    const std::size_t per_text = expected("F", 1.0, {}, 0.0).lines.size();
    EXPECT_EQ(with_text.items.size(), 2u + 2u * per_text);
}
