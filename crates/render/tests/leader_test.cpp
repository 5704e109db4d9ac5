#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "plinwark_render/leader.hpp"
#include "plinwark_render/space.hpp"
#include "test_drawings.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace leader_test {

using namespace plinwark_render;
using namespace plinwark_render::testing;
namespace ent = plinwark_doc::entity;
using plinwark_doc::Drawing;
using plinwark_doc::header::HVal;

namespace {

struct Drawn {
    std::vector<std::vector<Vec2>> lines;
    std::vector<std::vector<Vec2>> fills;
};

Drawn drawn(const DisplayList& l) {
    Drawn out;
    for (const DrawItem& it : l.items) {
        if (it.kind == DrawKind::Polyline) {
            out.lines.emplace_back(l.points.begin() + it.start, l.points.begin() + it.start + it.count);
        } else if (it.kind == DrawKind::Fill) {
            out.fills.emplace_back(l.tri_points.begin() + it.start, l.tri_points.begin() + it.start + it.count);
        }
    }
    return out;
}

Drawn build(const Drawing& d) { return drawn(build_space(d, std::nullopt, Options{}, false)); }

void expect_near(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

plinwark_doc::tables::DimStyle named_style(const char* name) {
    plinwark_doc::tables::DimStyle s;
    s.name = name;
    return s;
}

}  // namespace

TEST(Leader, ScaleFromStyleThenHeader) {
    struct Case {
        const char* name;
        std::optional<HVal> header;
        std::optional<double> style_scale;
        double want;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"no style ignores the header", HVal::real(2.5), std::nullopt, 1.0},
        {"style scale", HVal::real(2.5), 4.0, 4.0},
        {"zero style scale takes the header", HVal::real(2.5), 0.0, 2.5},
        {"NaN style scale takes the header", HVal::integer(3), nan, 3.0},
        {"header text is trimmed", HVal::str(" 1.5 "), -1.0, 1.5},
        {"unparsable header", HVal::str("big"), 0.0, 1.0},
        {"negative header", HVal::real(-2.0), 0.0, 1.0},
        {"absent header", std::nullopt, 0.0, 1.0},
    };
    for (const auto& c : cases) {
        Drawing d = Drawing::bare();
        if (c.header) d.header.set("DIMSCALE", *c.header);
        if (c.style_scale) {
            auto s = named_style("S");
            s.scale = *c.style_scale;
            EXPECT_EQ(leader_scale(d, &s), c.want) << c.name;
        } else {
            EXPECT_EQ(leader_scale(d, nullptr), c.want) << c.name;
        }
    }
}

TEST(Leader, ArrowheadFromStyle) {
    Drawing d = Drawing::bare();
    auto s = named_style("Callout");
    s.arrowSize = 0.5;
    s.scale = 2.0;
    s.leaderArrowBlock = "_Dot";
    d.dim_styles.push_back(s);

    ent::Leader l;
    l.vertices = {{1, 1, 0}, {5, 1, 0}, {6, 2, 0}};
    l.style = "callout";
    const auto dot = leader::arrow(d, l);
    ASSERT_EQ(dot.tris.size(), 72u);
    expect_near(dot.tris[0], {1, 1});
    EXPECT_NEAR(std::hypot(dot.tris[1].x - 1, dot.tris[1].y - 1), 0.25, 1e-12);

    // A missing style: the closed filled arrow of size 0.18, pointing from
    // the second vertex to the first.
    l.style = "missing";
    const auto filled = leader::arrow(d, l);
    ASSERT_EQ(filled.tris.size(), 3u);
    expect_near(filled.tris[0], {1, 1});
    expect_near(filled.tris[1], {1.18, 1 - 0.03});
    expect_near(filled.tris[2], {1.18, 1 + 0.03});

    // No arrow, or a single vertex: no arrowhead.
    l.arrow = false;
    EXPECT_TRUE(leader::arrow(d, l).tris.empty());
    l.arrow = true;
    l.vertices.resize(1);
    EXPECT_TRUE(leader::arrow(d, l).tris.empty());
    EXPECT_TRUE(leader::arrow(d, l).lines.empty());
}

TEST(Leader, DrawsItsPathAndArrow) {
    Drawing d = Drawing::bare();
    ent::Leader l;
    l.style = "missing";
    l.vertices = {{0, 0, 0}, {0, 4, 0}, {3, 4, 0}};
    add(d, l);
    const Drawn got = build(d);
    ASSERT_EQ(got.lines.size(), 1u);
    ASSERT_EQ(got.lines[0].size(), 3u);
    expect_near(got.lines[0][2], {3, 4});
    ASSERT_EQ(got.fills.size(), 1u);
    ASSERT_EQ(got.fills[0].size(), 3u);
    expect_near(got.fills[0][1], {0.03, 0.18});

    // A single vertex with an arrow: nothing visible and no arrowhead.
    Drawing single = Drawing::bare();
    l.vertices.resize(1);
    add(single, l);
    EXPECT_TRUE(build(single).fills.empty());
}

TEST(MLeader, LinesArrowsAndLanding) {
    Drawing d = Drawing::bare();
    ent::MLeader m;
    m.leaders = {{{0, 0, 0}, {10, 0, 0}}};
    m.landing = {10, 5, 0};
    m.arrowSize = 3.0;
    m.dogleg = 2.0;
    ent::MText t;
    t.insert = {4, 5, 0};
    m.text = t;
    add(d, m);
    const Drawn got = build(d);
    ASSERT_EQ(got.lines.size(), 2u);
    ASSERT_EQ(got.lines[0].size(), 3u);
    expect_near(got.lines[0][2], {10, 5});
    // The landing points towards the text, which lies to the left.
    ASSERT_EQ(got.lines[1].size(), 2u);
    expect_near(got.lines[1][0], {10, 5});
    expect_near(got.lines[1][1], {8, 5});
    ASSERT_EQ(got.fills.size(), 1u);
    ASSERT_EQ(got.fills[0].size(), 3u);
    expect_near(got.fills[0][0], {0, 0});
    expect_near(got.fills[0][1], {3, -0.5});
    expect_near(got.fills[0][2], {3, 0.5});
}

TEST(MLeader, SplineNeedsThreePoints) {
    ent::MLeader m;
    m.spline = true;
    m.landing = {10, 0, 0};
    m.leaders = {{{0, 0, 0}}};
    const auto straight = leader::mleader_lines(m);
    ASSERT_EQ(straight.size(), 1u);
    EXPECT_EQ(straight[0].size(), 2u);

    m.leaders = {{{0, 0, 0}, {5, 3, 0}}};
    const auto curved = leader::mleader_lines(m);
    ASSERT_GT(curved[0].size(), 3u);
    expect_near(curved[0].front(), {0, 0});
    expect_near(curved[0].back(), {10, 0});
    double peak = 0.0;
    for (const Vec2 p : curved[0]) peak = std::max(peak, p.y);
    EXPECT_NEAR(peak, 3.0, 0.05);
}

TEST(MLeader, BlockContentLandingNeedsDoglegAndLeaders) {
    struct Case {
        double dogleg;
        bool leaders;
        std::size_t landing_lines;
    };
    for (const Case c : {Case{0.0, true, 0}, Case{2.0, true, 1}, Case{2.0, false, 0}}) {
        Drawing d = Drawing::bare();
        add_block(d, "Empty", {});
        ent::MLeader m;
        if (c.leaders) m.leaders = {{{0, 0, 0}}};
        m.landing = {0, 0, 0};
        m.dogleg = c.dogleg;
        ent::Insert ins;
        ins.block = "Empty";
        ins.insert = {5, 0, 0};
        m.block = ins;
        add(d, m);
        const Drawn got = build(d);
        std::size_t landing = 0;
        for (const auto& line : got.lines) {
            if (line.size() == 2 && std::abs(line[1].x - c.dogleg) < 1e-12 && c.dogleg > 0) ++landing;
        }
        EXPECT_EQ(landing, c.landing_lines) << c.dogleg << " " << c.leaders;
    }
}

}  // namespace leader_test
