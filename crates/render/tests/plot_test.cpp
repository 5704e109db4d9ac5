#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "plinwark_color/color.hpp"
#include "plinwark_render/pen.hpp"
#include "plinwark_render/plotstyle.hpp"
#include "plinwark_render/space.hpp"
#include "test_drawings.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace plot_test {

using namespace plinwark_render;
using namespace plinwark_render::testing;
namespace ps = plinwark_doc::plotstyle;
namespace ent = plinwark_doc::entity;
using plinwark_doc::Drawing;

namespace {

std::shared_ptr<const ps::PlotStyleTable> table(ps::PlotStyleKind kind, std::vector<ps::PlotStyle> styles) {
    auto t = std::make_shared<ps::PlotStyleTable>();
    t->name = "t";
    t->kind = kind;
    t->styles = std::move(styles);
    return t;
}

// Colour-dependent table whose style i screens by i percent, so the style
// chosen shows in the result.
std::shared_ptr<const ps::PlotStyleTable> numbered(std::size_t n) {
    std::vector<ps::PlotStyle> styles;
    for (std::size_t i = 1; i <= n; ++i) {
        auto s = ps::PlotStyle::object("Color_" + std::to_string(i));
        s.lineweight = static_cast<std::uint16_t>(i);
        styles.push_back(s);
    }
    return table(ps::PlotStyleKind::ColorDependent, styles);
}

double area(const std::vector<Vec2>& t) {
    double a = 0.0;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) a += 0.5 * (t[i + 1] - t[i]).cross(t[i + 2] - t[i]);
    return a;
}

Bounds2 box(const std::vector<Vec2>& t) { return Bounds2::from_points(t); }

}  // namespace

TEST(PlotStyle, ColourDependentSelection) {
    const Drawing d = Drawing::bare();
    const auto s = plotstyle::Styler::make(d, numbered(255));
    const auto lw = [&](Ink ink) { return s.apply(ink, std::nullopt, true, 0.0f).second; };
    EXPECT_FLOAT_EQ(lw(ink_of_index(1)), 0.01f);
    EXPECT_FLOAT_EQ(lw(ink_of_index(7)), 0.07f);
    // A true colour equal to a palette entry takes that entry's style, the
    // lowest index when the palette repeats it (lineweights stop at 2.11 mm,
    // so the indices up to 211 show).
    const auto& pal = plinwark_color::palette();
    for (int n = 1; n <= 211; ++n) {
        const auto c = pal[static_cast<std::size_t>(n)];
        int first = n;
        for (int k = 1; k < n; ++k)
            if (pal[static_cast<std::size_t>(k)] == c) {
                first = k;
                break;
            }
        EXPECT_FLOAT_EQ(lw(Ink{false, c.r, c.g, c.b, 0}), static_cast<float>(first) / 100.0f) << n;
    }
    // Fewer styles than colours: higher indices unchanged.
    const auto few = plotstyle::Styler::make(d, numbered(3));
    EXPECT_FLOAT_EQ(few.apply(ink_of_index(9), std::nullopt, true, 0.5f).second, 0.5f);
}

TEST(PlotStyle, ColourAndLineweight) {
    const Drawing d = Drawing::bare();
    auto grey = ps::PlotStyle::object("g");
    grey.grayscale = true;
    auto screened = ps::PlotStyle::object("s");
    screened.screening = 50;
    auto heavy = ps::PlotStyle::object("h");
    heavy.lineweight = 300;
    const auto s = plotstyle::Styler::make(d, table(ps::PlotStyleKind::Named, {grey, screened, heavy}));
    const Ink contrast = ink_of_index(7);
    EXPECT_EQ(s.apply(contrast, 0, false, 0).first, (Ink{false, 0, 0, 0, 7}));
    EXPECT_EQ(s.apply(contrast, 1, false, 0).first, (Ink{false, 128, 128, 128, 7}));
    EXPECT_FLOAT_EQ(s.apply(contrast, 2, true, 0.25f).second, 2.11f);
    EXPECT_FLOAT_EQ(s.apply(contrast, 2, false, 0.25f).second, 0.25f);
    EXPECT_EQ(s.apply(contrast, std::nullopt, true, 0.25f).first, contrast);  // named, no index
}

TEST(PlotStyle, NamedIndexAndLinetypes) {
    Drawing d = Drawing::bare();
    auto walls = plinwark_doc::tables::Layer::make("Walls");
    walls.plotStyle = "Thick";
    d.layers.push_back(walls);
    auto odd = plinwark_doc::tables::Layer::make("Odd");
    odd.plotStyle = "Missing";
    d.layers.push_back(odd);
    auto solid = ps::PlotStyle::object("Normal");
    solid.linetype = "CONTINUOUS";
    auto thick = ps::PlotStyle::object("Thick");
    thick.linetype = "nowhere";
    const auto s = plotstyle::Styler::make(d, table(ps::PlotStyleKind::Named, {solid, thick}));
    const Ctx top = Ctx::top(d, 1);
    ent::Common c;
    c.layer = "walls";
    c.plotStyle = "  bylayer ";
    EXPECT_EQ(s.named_index(top, c), std::optional<std::size_t>{1});
    c.layer = "Odd";
    EXPECT_EQ(s.named_index(top, c), std::optional<std::size_t>{0});  // falls back to Normal
    c.plotStyle = "Thick";
    EXPECT_EQ(s.named_index(top, c), std::optional<std::size_t>{1});
    // Layer 0 inside a reference on Walls takes Walls' style.
    Ctx inside = top;
    inside.block_layer = "Walls";
    c.layer = "0";
    c.plotStyle = "ByLayer";
    EXPECT_EQ(s.named_index(inside, c), std::optional<std::size_t>{1});
    // Without "Normal" a missing style leaves the entity unstyled.
    const auto bare = plotstyle::Styler::make(d, table(ps::PlotStyleKind::Named, {thick}));
    c.layer = "Odd";
    EXPECT_EQ(bare.named_index(top, c), std::nullopt);
    EXPECT_EQ(s.linetype(ink_of_index(1), 0), std::optional<plotstyle::StyleLinetype>{plotstyle::SolidLinetype{}});
    EXPECT_EQ(s.linetype(ink_of_index(1), 1), std::optional<plotstyle::StyleLinetype>{plotstyle::KeepLinetype{}});
}

TEST(Pen, StrokeEnds) {
    const std::vector<Vec2> line{{0, 0}, {10, 0}};
    const auto butt = pen::stroke(line, 1, 0, 1.0);
    ASSERT_EQ(butt.size(), 6u);
    EXPECT_EQ(box(butt), (Bounds2{{0, -1}, {10, 1}}));
    EXPECT_DOUBLE_EQ(area(butt), 20.0);
    const auto square = pen::stroke(line, 2, 0, 1.0);
    EXPECT_EQ(box(square), (Bounds2{{-1, -1}, {11, 1}}));
    EXPECT_DOUBLE_EQ(area(square), 24.0);
    // A round end bulges outwards whichever way the line points.
    const auto round = pen::stroke({{10, 0}, {0, 0}}, 3, 0, 1.0);
    EXPECT_NEAR(box(round).min.x, -1.0, 1e-12);
    EXPECT_NEAR(box(round).max.x, 11.0, 1e-12);
    for (std::size_t i = 0; i < round.size(); i += 3)
        EXPECT_GT((round[i + 1] - round[i]).cross(round[i + 2] - round[i]), 0);
    // One point: a full disc of 24 triangles with round ends, nothing butt.
    EXPECT_EQ(pen::stroke({{3, 3}}, 3, 0, 1.0).size(), 72u);
    EXPECT_TRUE(pen::stroke({{3, 3}}, 1, 0, 1.0).empty());
}

TEST(Pen, StrokeJoins) {
    // A square corner with a miter: the outer corner is square.
    const auto miter = pen::stroke({{0, 0}, {10, 0}, {10, 10}}, 1, 1, 1.0);
    EXPECT_NEAR(box(miter).max.x, 11, 1e-12);
    EXPECT_NEAR(box(miter).min.y, -1, 1e-12);
    bool corner = false;
    for (Vec2 p : miter) corner = corner || ((p - Vec2{11, -1}).len() < 1e-12);
    EXPECT_TRUE(corner);
    // A 10 degree hairpin: the miter would be too long, so a bevel.
    const double a = 10.0 * std::acos(-1.0) / 180.0;
    const std::vector<Vec2> hairpin{{0, 0}, {10, 0}, {10 - 10 * std::cos(a), 10 * std::sin(a)}};
    const auto mit = pen::stroke(hairpin, 1, 1, 1.0);
    const auto bev = pen::stroke(hairpin, 1, 2, 1.0);
    EXPECT_EQ(mit, bev);
    // A closed ring: four joins, no caps.
    const auto ring = pen::stroke({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, 2, 2, 0.5);
    EXPECT_EQ(ring.size(), 3u * (8 + 4));
}

TEST(Pen, Patterns) {
    std::uint64_t budget = pen::MAX_PATTERN_CELLS;
    const std::vector<Vec2> sq{{0, 0}, {2, 0}, {2, 2}, {0, 0}, {2, 2}, {0, 2}};
    const auto cb = pen::pattern(sq, 2, budget, 1.0);
    ASSERT_TRUE(cb);
    EXPECT_NEAR(area(*cb), 2.0, 1e-9);  // half of the 2 x 2 square
    for (std::size_t i = 0; i < cb->size(); i += 3) {
        const Vec2 c = ((*cb)[i] + (*cb)[i + 1] + (*cb)[i + 2]) / 3.0;
        const long k = static_cast<long>(std::floor(c.x / 0.5)) + static_cast<long>(std::floor(c.y / 0.5));
        EXPECT_EQ(k % 2, 0);
    }
    EXPECT_LT(budget, pen::MAX_PATTERN_CELLS);
    std::uint64_t tiny = 3;
    EXPECT_FALSE(pen::pattern(sq, 2, tiny, 1.0));
}

TEST(Pen, ApplyToList) {
    DisplayList l;
    DrawItem t;
    t.width = 0.25f;
    push_raw(l, t, DrawKind::Polyline, {{0, 0}, {10, 0}});
    t.width = 0.26f;
    push_raw(l, t, DrawKind::Polyline, {{0, 0}, {10, 0}});
    t.width = 0;
    push_raw(l, t, DrawKind::Fill, {{0, 0}, {2, 0}, {2, 2}});
    push_raw(l, t, DrawKind::Fill, {{0, 0}, {2, 0}, {2, 2}});
    l.pen_styles = {{2, 0, 0}, {2, 0, 0}, {0, 0, 1}, {0, 0, 5}};
    pen::apply(l, 1.0);
    EXPECT_TRUE(l.pen_styles.empty());
    EXPECT_EQ(l.items[0].kind, DrawKind::Polyline);
    EXPECT_EQ(l.items[1].kind, DrawKind::Fill);
    EXPECT_EQ(l.items[1].width, 0.0f);
    EXPECT_EQ(l.items[2].count, 3u);
    EXPECT_NE(l.items[3].count, 3u);
}

TEST(PlotStyle, StyledBuildRecordsPens) {
    Drawing d = Drawing::bare();
    ent::Common red;
    red.color = plinwark_color::Color::index(1);
    d.model.push(make_entity(ent::Line{{0, 0, 0}, {10, 0, 0}}, red));
    auto s1 = ps::PlotStyle::object("Color_1");
    s1.end = ps::EndStyle::Square;
    s1.color = plinwark_color::Rgb{0, 0, 255};
    Options o;
    o.plot_styles = table(ps::PlotStyleKind::ColorDependent, {s1});
    const DisplayList l = build_space(d, std::nullopt, o, true);
    ASSERT_EQ(l.items.size(), 1u);
    EXPECT_EQ(l.items[0].b, 255);
    ASSERT_EQ(l.pen_styles.size(), 1u);
    EXPECT_EQ(l.pen_styles[0], (PenStyle{2, 0, 0}));
}

}  // namespace plot_test
