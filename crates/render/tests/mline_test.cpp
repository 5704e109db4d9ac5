#include <gtest/gtest.h>

#include "plinwark_render/space.hpp"
#include "test_drawings.hpp"

using namespace plinwark_render;
using namespace plinwark_render::testing;
namespace ent = plinwark_doc::entity;
using plinwark_color::Color;
using plinwark_doc::Drawing;

namespace {

// A two-segment multiline along (0,0)-(10,0)-(10,10), zero-justified, with
// elements at +1 and -1.
ent::MLine multiline() {
    ent::MLine ml;
    ml.justification = ent::MLineJust::Zero;
    ml.def.elements = {ent::MLineElement{1, Color::by_layer(), "ByLayer"},
                       ent::MLineElement{-1, Color::by_layer(), "ByLayer"}};
    for (Vec2 p : {Vec2{0, 0}, Vec2{10, 0}, Vec2{10, 10}}) ml.vertices.push_back({{p.x, p.y, 0}, {}});
    return ml;
}

Drawing with_dashes() {
    Drawing d = Drawing::bare();
    d.linetypes.push_back(plinwark_doc::tables::Linetype::simple("DASHED", "", std::vector<double>{2, -1}));
    return d;
}

DisplayList build(Drawing& d, const ent::MLine& ml, ent::Common common = {}, Options o = {}) {
    add(d, ml, common);
    return build_space(d, std::nullopt, o, false);
}

std::size_t count(const DisplayList& l, DrawKind k) {
    return static_cast<std::size_t>(
        std::count_if(l.items.begin(), l.items.end(), [&](const auto& i) { return i.kind == k; }));
}

}  // namespace

TEST(MLine, ElementsFillAndCaps) {
    Drawing d = Drawing::bare();
    ent::MLine ml = multiline();
    DisplayList l = build(d, ml);
    EXPECT_EQ(count(l, DrawKind::Fill), 0u);
    EXPECT_EQ(count(l, DrawKind::Polyline), 4u);  // two elements on two segments
    // A fill of index 7 carries the contrast flag and comes first.
    ml.def.fill = Color::index(7);
    ml.def.startCaps.outerArc = true;
    Drawing d2 = Drawing::bare();
    l = build(d2, ml);
    ASSERT_FALSE(l.items.empty());
    EXPECT_EQ(l.items[0].kind, DrawKind::Fill);
    EXPECT_TRUE(l.items[0].contrast);
    EXPECT_EQ(count(l, DrawKind::Polyline), 5u);
    // Fills off: no triangles.
    Options off;
    off.fill = false;
    Drawing d3 = Drawing::bare();
    EXPECT_EQ(count(build(d3, ml, {}, off), DrawKind::Fill), 0u);
}

TEST(MLine, ElementColoursAndCapInk) {
    Drawing d = Drawing::bare();
    ent::MLine ml = multiline();
    ml.def.elements[1].color = Color::index(3);
    ml.def.startCaps.outerArc = true;
    ent::Common red;
    red.color = Color::index(1);
    const DisplayList l = build(d, ml, red);
    std::vector<std::uint8_t> greens;
    for (const auto& it : l.items) greens.push_back(it.g);
    // Element 0 red, element 1 green, on each segment; the cap arc red.
    EXPECT_EQ(std::count(greens.begin(), greens.end(), 255), 2);
    EXPECT_EQ(l.items.back().r, 255);
    EXPECT_GT(l.items.back().count, 2u);
}

TEST(MLine, ElementLinetypes) {
    const struct {
        const char* name;
        bool dashed;
    } cases[] = {{"BYLAYER", false}, {"bylayer", false}, {"ByBlock", false},
                 {"", false},        {"   ", false},     {"DASHED", true}};
    for (const auto& c : cases) {
        Drawing d = with_dashes();
        ent::MLine ml = multiline();
        ml.def.elements[0].linetype = c.name;
        // Element 0 runs on the inner side of the turn, 9 units a segment;
        // the pattern restarts on each: 3 dashes each.
        const std::size_t polylines = count(build(d, ml), DrawKind::Polyline);
        EXPECT_EQ(polylines, c.dashed ? 2u + 2u * 3u : 4u) << c.name;
    }
}

TEST(MLine, WidthsFollowTheLineweightOption) {
    ent::MLine ml = multiline();
    ent::Common heavy;
    heavy.lineweight = plinwark_doc::entity::Lineweight::width(50);
    Drawing d = Drawing::bare();
    for (const auto& it : build(d, ml, heavy).items) EXPECT_EQ(it.width, 0.0f);
    Options o;
    o.lineweights = true;
    Drawing d2 = Drawing::bare();
    for (const auto& it : build(d2, ml, heavy, o).items) EXPECT_FLOAT_EQ(it.width, 0.5f);
}
