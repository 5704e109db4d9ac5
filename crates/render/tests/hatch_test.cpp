#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "plinwark_render/fill.hpp"
#include "plinwark_render/hatch.hpp"
#include "plinwark_render/space.hpp"
#include "test_drawings.hpp"

using namespace plinwark_render;
using namespace plinwark_render::testing;
namespace ent = plinwark_doc::entity;
using plinwark_doc::Drawing;

namespace {

ent::HatchLoop loop_of(const std::vector<Vec2>& pts) {
    ent::HatchLoop l;
    for (Vec2 p : pts) l.vertices.push_back({p, 0, 0, 0});
    return l;
}

std::vector<Vec2> square(double c, double half) {
    return {{c - half, c - half}, {c + half, c - half}, {c + half, c + half}, {c - half, c + half}};
}

double fill_area(const DisplayList& l) {
    double a = 0;
    for (const auto& it : l.items) {
        if (it.kind != DrawKind::Fill) continue;
        for (std::size_t i = it.start; i + 2 < it.start + it.count; i += 3)
            a += 0.5 * std::abs((l.tri_points[i + 1] - l.tri_points[i]).cross(l.tri_points[i + 2] - l.tri_points[i]));
    }
    return a;
}

DisplayList draw_hatch(const ent::Hatch& h, Options o = {}) {
    Drawing d = Drawing::bare();
    add(d, h);
    return build_space(d, std::nullopt, o, false);
}

// Imperial drawing: the library patterns in inches.
Drawing imperial() {
    Drawing d = Drawing::bare();
    d.header = plinwark_doc::header::Header::imperial();
    return d;
}

struct Segment {
    Vec2 a;
    Vec2 b;
};

// Start before end in (x, y) order, so segments compare whatever their
// direction.
Segment normal(Vec2 a, Vec2 b) {
    if (b.x < a.x || (b.x == a.x && b.y < a.y)) std::swap(a, b);
    return {a, b};
}

bool seg_less(const Segment& p, const Segment& q) {
    if (std::abs(p.a.x - q.a.x) > 1e-7) return p.a.x < q.a.x;
    if (std::abs(p.a.y - q.a.y) > 1e-7) return p.a.y < q.a.y;
    if (std::abs(p.b.x - q.b.x) > 1e-7) return p.b.x < q.b.x;
    return p.b.y < q.b.y;
}

}  // namespace

TEST(Hatch, SolidByNameOrFlag) {
    ent::Hatch h;
    h.pattern = "solid";
    h.loops = {loop_of(square(0, 1))};
    EXPECT_NEAR(fill_area(draw_hatch(h)), 4.0, 1e-9);
    h.pattern = "ANSI31";
    h.solid = true;
    EXPECT_NEAR(fill_area(draw_hatch(h)), 4.0, 1e-9);
    // With fills off a solid hatch draws nothing.
    Options off;
    off.fill = false;
    EXPECT_TRUE(draw_hatch(h, off).items.empty());
}

TEST(Hatch, IslandStyles) {
    ent::Hatch h;
    h.solid = true;
    h.loops = {loop_of(square(0, 3)), loop_of(square(0, 2)), loop_of(square(0, 1))};
    const struct {
        std::uint8_t style;
        double area;
    } cases[] = {{0, 36 - 16 + 4}, {1, 36 - 16}, {2, 36}, {7, 36 - 16 + 4}};
    for (const auto& c : cases) {
        h.style = c.style;
        EXPECT_NEAR(fill_area(draw_hatch(h)), c.area, 1e-9) << int(c.style);
    }
}

TEST(Hatch, DuplicateLoopsOnce) {
    ent::Hatch h;
    const auto sq = square(0, 1);
    h.loops = {loop_of(sq), loop_of({sq[2], sq[1], sq[0], sq[3]})};
    EXPECT_EQ(hatch::fill_loops(h, 0.01).size(), 1u);
    // A loop of one repeated point survives the island style.
    h.loops = {loop_of(square(0, 3)), loop_of(square(0, 2)), loop_of({{0, 0}, {0, 0}, {0, 0}})};
    h.style = 2;
    EXPECT_EQ(hatch::fill_loops(h, 0.01).size(), 1u);
}

TEST(Hatch, LinesOfFallBackToAnsi31) {
    const Drawing d = imperial();
    ent::Hatch h;
    h.pattern = "NO SUCH PATTERN";
    const auto fams = hatch::lines_of(d, h);
    ASSERT_EQ(fams.size(), 1u);
    EXPECT_EQ(fams[0].angle, 45.0);
    h.patternLines.assign(2000, ent::PatternLine{0, {0, 0}, {0, 1}, {}});
    EXPECT_EQ(hatch::lines_of(d, h).size(), 1024u);
}

TEST(Hatch, DensePatternFillsSolid) {
    ent::Hatch h;
    h.pattern = "ANSI31";
    h.loops = {loop_of(square(0, 10))};
    Options coarse;
    coarse.pixel_size = 0.01;
    const DisplayList lines = draw_hatch(h, coarse);
    EXPECT_EQ(fill_area(lines), 0.0);
    EXPECT_FALSE(lines.items.empty());
    Options fine;
    fine.pixel_size = 20;  // half a pixel far above the 3.175 mm spacing
    EXPECT_NEAR(fill_area(draw_hatch(h, fine)), 400.0, 1e-6);
}

TEST(Hatch, GradientBands) {
    ent::Hatch h;
    h.loops = {loop_of(square(0, 5))};
    ent::Gradient g;
    g.name = "  invspherical ";
    g.color1 = plinwark_color::Color::index(1);
    g.color2 = plinwark_color::Color::index(5);
    h.gradient = g;
    const DisplayList l = draw_hatch(h);
    ASSERT_GE(l.items.size(), 3u);
    EXPECT_NEAR(fill_area(l), 200.0, 1e-6);  // the base plus the bands, each covering once
    // Equal colours: every band the same colour.
    g.color2 = g.color1;
    h.gradient = g;
    const DisplayList same = draw_hatch(h);
    for (const auto& it : same.items)
        EXPECT_EQ((std::array{it.r, it.g, it.b}), (std::array{same.items[0].r, same.items[0].g, same.items[0].b}));
}

TEST(Hatch, Swatch) {
    const auto pieces = hatch::pattern_swatch({ent::PatternLine{45, {0, 0}, {0, 0.125}, {}}}, 1.0);
    EXPECT_FALSE(pieces.empty());
    for (const auto& p : pieces)
        for (Vec2 q : p) {
            EXPECT_GE(q.x, -1e-12);
            EXPECT_LE(q.x, 1 + 1e-12);
        }
    EXPECT_TRUE(hatch::pattern_swatch({}, 1.0).empty());
}

// Our pattern lines against those ezdxf computes (tests/data/make_hatch_lines.py).
TEST(Hatch, MatchesEzdxfLineSets) {
    std::ifstream in("data/hatch_lines.txt");
    ASSERT_TRUE(in) << "data/hatch_lines.txt missing";
    const Drawing d = imperial();
    std::string line;
    ent::Hatch h;
    std::vector<std::vector<Vec2>> loops;
    std::vector<Segment> want;
    int cases = 0;
    while (std::getline(in, line)) {
        std::istringstream ss(line);
        std::string tag;
        ss >> tag;
        if (tag == "case") {
            h = ent::Hatch{};
            loops.clear();
            want.clear();
            ss >> h.pattern >> h.scale >> h.angle >> h.origin.x >> h.origin.y;
        } else if (tag == "loop") {
            std::vector<Vec2> l;
            Vec2 p;
            while (ss >> p.x >> p.y) l.push_back(p);
            loops.push_back(l);
        } else if (tag == "seg") {
            Vec2 a;
            Vec2 b;
            ss >> a.x >> a.y >> b.x >> b.y;
            want.push_back(normal(a, b));
        } else if (tag == "end") {
            ++cases;
            std::vector<Segment> got;
            for (const auto& p : hatch::pattern_lines_until(d, h, loops, std::nullopt, 0.0, nullptr))
                got.push_back(normal(p.front(), p.back()));
            std::sort(got.begin(), got.end(), seg_less);
            std::sort(want.begin(), want.end(), seg_less);
            ASSERT_EQ(got.size(), want.size()) << h.pattern << " case " << cases;
            for (std::size_t i = 0; i < got.size(); ++i) {
                EXPECT_NEAR(got[i].a.x, want[i].a.x, 1e-9) << h.pattern << " " << i;
                EXPECT_NEAR(got[i].a.y, want[i].a.y, 1e-9) << h.pattern << " " << i;
                EXPECT_NEAR(got[i].b.x, want[i].b.x, 1e-9) << h.pattern << " " << i;
                EXPECT_NEAR(got[i].b.y, want[i].b.y, 1e-9) << h.pattern << " " << i;
            }
        }
    }
    EXPECT_EQ(cases, 5);
}

TEST(Hatch, LineLimitsAndWindow) {
    const Drawing d = imperial();
    ent::Hatch h;
    h.patternLines = {ent::PatternLine{0, {0, 0}, {0, 1}, {}}};
    // 30,000 lines across: too many without a window.
    const std::vector<std::vector<Vec2>> loops{{{0, 0}, {10, 0}, {10, 30000}, {0, 30000}}};
    EXPECT_TRUE(hatch::pattern_lines_until(d, h, loops, std::nullopt, 0.0, nullptr).empty());
    // A window over a few of them: the lines from floor(99.5) to
    // ceil(104.5), cut to the window's width.
    const Bounds2 window{{2, 99.5}, {5, 104.5}};
    const auto pieces = hatch::pattern_lines_until(d, h, loops, window, 0.0, nullptr);
    ASSERT_EQ(pieces.size(), 7u);
    for (const auto& p : pieces) {
        EXPECT_EQ(p.front().x, 2.0);
        EXPECT_EQ(p.back().x, 5.0);
    }
    // A raised cancel flag stops the generation.
    auto cancel = std::make_shared<std::atomic<bool>>(true);
    EXPECT_TRUE(hatch::pattern_lines_until(d, h, loops, window, 0.0, cancel).empty());
}

TEST(Hatch, FillOffKeepsLinesDropsBackground) {
    ent::Hatch h;
    h.pattern = "ANSI31";
    h.background = plinwark_color::Color::index(2);
    h.loops = {loop_of(square(0, 10))};
    const DisplayList on = draw_hatch(h);
    ASSERT_FALSE(on.items.empty());
    EXPECT_EQ(on.items[0].kind, DrawKind::Fill);
    EXPECT_EQ(on.items[0].g, 255);  // yellow background under the lines
    Options off;
    off.fill = false;
    const DisplayList l = draw_hatch(h, off);
    EXPECT_FALSE(l.items.empty());
    EXPECT_EQ(fill_area(l), 0.0);
}
