#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_doc/entity/grips.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace grips_test {

using namespace plinwark_doc::entity;

namespace {

constexpr double PI = std::numbers::pi;

std::string show(const std::vector<Vec2>& points) {
    std::ostringstream out;
    out.precision(17);
    for (Vec2 p : points) out << "(" << p.x << ", " << p.y << ") ";
    return out.str();
}

void expect_points(const std::vector<Vec2>& got, const std::vector<Vec2>& expected) {
    ASSERT_EQ(got.size(), expected.size()) << show(got);
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-12) << i << ": " << show(got);
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-12) << i << ": " << show(got);
    }
}

Text text(HAlign h, VAlign v, bool with_align) {
    Text t;
    t.insert = {1.0, 2.0, 3.0};
    if (with_align) t.alignPt = Vec3{5.0, 6.0, 7.0};
    t.halign = h;
    t.valign = v;
    return t;
}

Attrib attrib(Text t) {
    Attrib a;
    a.tag = "T";
    a.text = std::move(t);
    return a;
}

std::vector<PolyVertex> vertices(std::initializer_list<Vec2> points) {
    std::vector<PolyVertex> out;
    for (Vec2 p : points) out.push_back(PolyVertex{p, 0.0, 0.0, 0.0});
    return out;
}

}  // namespace

TEST(Grips, EachKindInOrder) {
    struct Case {
        const char* what;
        EntityKind kind;
        std::vector<Vec2> expected;
    };
    const double h = std::sqrt(0.5);
    const std::array<Vec3, 4> corners{Vec3{0.0, 0.0, 1.0}, Vec3{1.0, 0.0, 1.0}, Vec3{0.0, 1.0, 1.0},
                                      Vec3{1.0, 1.0, 1.0}};
    const std::vector<Vec2> stored_corners{{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}};

    Spline with_fit = Spline::from_control({{0.0, 0.0}, {1.0, 2.0}, {3.0, 0.0}}, 2);
    with_fit.fit = {{0.0, 0.0}, {3.0, 0.0}};
    const Spline without_fit = Spline::from_control({{0.0, 0.0}, {1.0, 2.0}, {3.0, 0.0}}, 2);

    Insert ins;
    ins.insert = {4.0, 5.0, 6.0};
    ins.attribs = {attrib(text(HAlign::Right, VAlign::Baseline, true)),
                   attrib(text(HAlign::Left, VAlign::Baseline, true))};

    Dimension dim;
    dim.defpt = {1.0, 1.0, 0.0};
    dim.textMid = {2.0, 2.0, 0.0};
    dim.p13 = {3.0, 3.0, 0.0};
    dim.p14 = {4.0, 4.0, 0.0};

    MLine ml;
    ml.vertices = {MLineVertex{{0.0, 0.0, 0.0}, {}}, MLineVertex{{5.0, 1.0, 0.0}, {}}};

    MLeader mld;
    mld.leaders = {{{0.0, 0.0, 0.0}, {1.0, 1.0, 0.0}}, {{4.0, 0.0, 0.0}, {3.0, 1.0, 0.0}, {2.0, 1.0, 0.0}}};
    mld.landing = {2.0, 1.0, 0.0};

    Hatch hatch;
    hatch.loops = {HatchLoop{vertices({{0.0, 0.0}, {4.0, 0.0}, {NAN, 9.0}}), true, {}},
                   HatchLoop{vertices({{2.0, 2.0}, {1.0, INFINITY}}), false, {}}};
    Hatch blank_hatch;
    blank_hatch.loops = {HatchLoop{vertices({{NAN, 1.0}}), true, {}}};

    // A bulge of 1 on the bottom edge: a half circle below it, so the box
    // reaches y = -2.
    Region region{{HatchLoop{
        {PolyVertex{{0.0, 0.0}, 1.0, 0.0, 0.0}, PolyVertex{{4.0, 0.0}}, PolyVertex{{4.0, 4.0}}, PolyVertex{{0.0, 4.0}}},
        true,
        {}}}};

    Viewport vp;
    vp.center = {10.0, 10.0, 0.0};
    vp.width = 4.0;
    vp.height = 2.0;

    MText mt;
    mt.insert = {2.0, 3.0, 0.0};
    Image img;
    img.insert = {6.0, 7.0, 0.0};

    Table tbl;
    tbl.insert = {8.0, 9.0, 0.0};
    tbl.colWidths = {1.0};
    tbl.rowHeights = {1.0, 1.0};

    const std::vector<Case> cases = {
        {"line", Line{{0.0, 0.0, 0.0}, {4.0, 2.0, 0.0}}, {{0.0, 0.0}, {2.0, 1.0}, {4.0, 2.0}}},
        {"line of huge coordinates",
         Line{{1.7e308, -1.7e308, 0.0}, {1.7e308, 1.7e308, 0.0}},
         {{1.7e308, -1.7e308}, {1.7e308, 0.0}, {1.7e308, 1.7e308}}},
        {"point", Point{{1.0, 2.0, 3.0}, 0.0}, {{1.0, 2.0}}},
        {"circle", Circle{{1.0, 1.0, 0.0}, 2.0}, {{1.0, 1.0}, {3.0, 1.0}, {1.0, 3.0}, {-1.0, 1.0}, {1.0, -1.0}}},
        {"circle with negative radius",
         Circle{{0.0, 0.0, 0.0}, -1.0},
         {{0.0, 0.0}, {-1.0, 0.0}, {0.0, -1.0}, {1.0, 0.0}, {0.0, 1.0}}},
        {"arc", Arc{{0.0, 0.0, 0.0}, 1.0, 0.0, PI / 2.0}, {{1.0, 0.0}, {h, h}, {0.0, 1.0}, {0.0, 0.0}}},
        {"arc through zero with negative radius",
         Arc{{0.0, 0.0, 0.0}, -1.0, 1.5 * PI, PI / 2.0},
         {{0.0, -1.0}, {1.0, 0.0}, {0.0, 1.0}, {0.0, 0.0}}},
        {"arc of no sweep", Arc{{0.0, 0.0, 0.0}, 1.0, 0.0, 0.0}, {{1.0, 0.0}, {-1.0, 0.0}, {1.0, 0.0}, {0.0, 0.0}}},
        {"ellipse",
         Ellipse{{1.0, 1.0, 0.0}, {2.0, 0.0, 0.0}, 0.5, 1.0, 2.0},
         {{1.0, 1.0}, {3.0, 1.0}, {1.0, 2.0}, {-1.0, 1.0}, {1.0, 0.0}}},
        {"polyline3d", Polyline3d{{{0.0, 0.0, 5.0}, {1.0, 2.0, 5.0}}, true}, {{0.0, 0.0}, {1.0, 2.0}}},
        {"spline with fit points", with_fit, {{0.0, 0.0}, {3.0, 0.0}}},
        {"spline without fit points", without_fit, {{0.0, 0.0}, {1.0, 2.0}, {3.0, 0.0}}},
        {"helix",
         Helix{{1.0, 1.0, 0.0}, 2.0, 3.0, 10.0, 1.25, 0.0, true, HelixConstrain::Height},
         {{1.0, 1.0}, {3.0, 1.0}, {1.0, 4.0}}},
        {"clockwise helix",
         Helix{{1.0, 1.0, 0.0}, 2.0, 3.0, 10.0, 1.25, 0.0, false, HelixConstrain::Height},
         {{1.0, 1.0}, {3.0, 1.0}, {1.0, -2.0}}},
        {"ray", EntityKind::make<KindId::Ray>(RayLine{{1.0, 1.0, 0.0}, {3.0, 4.0, 0.0}}), {{1.0, 1.0}, {4.0, 5.0}}},
        {"xLine", EntityKind::make<KindId::XLine>(RayLine{{1.0, 1.0, 0.0}, {0.0, 0.0, 0.0}}), {{1.0, 1.0}, {1.0, 1.0}}},
        {"mText", mt, {{2.0, 3.0}}},
        {"attDef aligned right",
         EntityKind::make<KindId::AttDef>(attrib(text(HAlign::Right, VAlign::Top, true))),
         {{5.0, 6.0}}},
        {"insert with two attributes", ins, {{4.0, 5.0}, {5.0, 6.0}, {1.0, 2.0}}},
        {"dimension", dim, {{3.0, 3.0}, {4.0, 4.0}, {1.0, 1.0}, {2.0, 2.0}}},
        {"mLine", ml, {{0.0, 0.0}, {5.0, 1.0}}},
        {"leader", Leader{{{0.0, 0.0, 0.0}, {2.0, 2.0, 0.0}}, true, false, "Standard"}, {{0.0, 0.0}, {2.0, 2.0}}},
        {"mLeader", mld, {{0.0, 0.0}, {1.0, 1.0}, {4.0, 0.0}, {3.0, 1.0}, {2.0, 1.0}, {2.0, 1.0}}},
        {"hatch", hatch, {{2.0, 1.0}}},
        {"hatch without finite vertices", blank_hatch, {{0.0, 0.0}}},
        {"hatch without loops", Hatch{}, {{0.0, 0.0}}},
        {"solid", EntityKind::make<KindId::Solid>(Solid{corners}), stored_corners},
        {"trace", EntityKind::make<KindId::Trace>(Solid{corners}), stored_corners},
        {"face3d", Face3d{corners, 15}, stored_corners},
        {"region", region, {{2.0, 1.0}}},
        {"region without loops", Region{}, {{0.0, 0.0}}},
        {"viewport", vp, {{8.0, 9.0}, {12.0, 9.0}, {12.0, 11.0}, {8.0, 11.0}}},
        {"image", img, {{6.0, 7.0}}},
        {"wipeout", Wipeout{{{0.0, 0.0}, {2.0, 0.0}, {2.0, 1.0}}}, {{0.0, 0.0}, {2.0, 0.0}, {2.0, 1.0}}},
        {"empty wipeout", Wipeout{}, {}},
        {"table", tbl, {{8.0, 9.0}}},
        {"tolerance", Tolerance{{5.0, 6.0, 0.0}, {1.0, 0.0, 0.0}, "Standard", ""}, {{5.0, 6.0}}},
        {"unknown", Unknown{"X", {}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_points(grips(c.kind), c.expected);
    }
}

TEST(Grips, TextRule) {
    struct Case {
        HAlign h;
        VAlign v;
        bool with_align;
        Vec2 expected;
    };
    const Vec2 insert{1.0, 2.0};
    const Vec2 align{5.0, 6.0};
    const Case cases[] = {
        {HAlign::Left, VAlign::Baseline, true, insert},   {HAlign::Left, VAlign::Top, true, align},
        {HAlign::Left, VAlign::Top, false, insert},       {HAlign::Right, VAlign::Baseline, true, align},
        {HAlign::Right, VAlign::Baseline, false, insert}, {HAlign::Center, VAlign::Bottom, true, align},
        {HAlign::Middle, VAlign::Middle, true, align},    {HAlign::Aligned, VAlign::Baseline, true, insert},
        {HAlign::Fit, VAlign::Top, true, insert},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.h) * 10 + static_cast<int>(c.v));
        const Text t = text(c.h, c.v, c.with_align);
        expect_points(grips(EntityKind{t}), {c.expected});
        // The same rule places the grip of an attribute definition and of
        // each attribute of a block reference.
        expect_points(grips(EntityKind::make<KindId::AttDef>(attrib(t))), {c.expected});
        Insert ins;
        ins.attribs = {attrib(t)};
        expect_points(grips(EntityKind{ins}), {{0.0, 0.0}, c.expected});
    }
}

TEST(Grips, PolylineVerticesAndMidpoints) {
    LwPolyline open;
    open.vertices = vertices({{0.0, 0.0}, {4.0, 0.0}, {4.0, 2.0}});
    expect_points(grips(EntityKind{open}), {{0.0, 0.0}, {2.0, 0.0}, {4.0, 0.0}, {4.0, 1.0}, {4.0, 2.0}});

    LwPolyline closed = open;
    closed.closed = true;
    expect_points(grips(EntityKind{closed}), {{0.0, 0.0}, {2.0, 0.0}, {4.0, 0.0}, {4.0, 1.0}, {4.0, 2.0}, {2.0, 1.0}});

    // A bulged piece gives the point halfway along its arc: a bulge of 1 is
    // a half circle, counter-clockwise (right of travel) for 1 and clockwise
    // (left of travel) for -1.
    LwPolyline bulged = open;
    bulged.vertices[0].bulge = 1.0;
    bulged.vertices[1].bulge = -1.0;
    expect_points(grips(EntityKind{bulged}), {{0.0, 0.0}, {2.0, -2.0}, {4.0, 0.0}, {3.0, 1.0}, {4.0, 2.0}});

    // A dropped zero-length piece shifts the later midpoints forward.
    LwPolyline doubled;
    doubled.vertices = vertices({{0.0, 0.0}, {0.0, 0.0}, {4.0, 0.0}, {4.0, 2.0}});
    expect_points(grips(EntityKind{doubled}), {{0.0, 0.0}, {2.0, 0.0}, {0.0, 0.0}, {4.0, 1.0}, {4.0, 0.0}, {4.0, 2.0}});

    EXPECT_TRUE(grips(EntityKind{LwPolyline{}}).empty());
}

TEST(Grips, BrokenTableAddsItsParts) {
    Table t;
    t.insert = {0.0, 10.0, 0.0};
    t.colWidths = {2.0};
    t.rowHeights = {1.0, 1.0, 1.0, 1.0};
    TableBreak b;
    b.enabled = true;
    b.height = 2.0;
    b.repeatTop = false;
    b.spacing = 0.5;
    t.breaks = b;
    const std::vector<Vec2> got = grips(EntityKind{t});
    ASSERT_GE(got.size(), 2u) << show(got);
    EXPECT_EQ(got.front(), (Vec2{0.0, 10.0}));
}

}  // namespace grips_test
