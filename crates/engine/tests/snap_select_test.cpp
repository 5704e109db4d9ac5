#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/snap/pointmod.hpp"
#include "plinwark_engine/snap/select.hpp"
#include "snap/iso.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace snap_select_test {

namespace {

namespace pd = plinwark_doc;
namespace pe = plinwark_engine;
namespace pm = plinwark_engine::snap::pointmod;
namespace sel = plinwark_engine::snap::select;
using pd::entity::KindId;
using plinwark_geom::Bounds2;
using plinwark_geom::Vec2;

pd::Handle add(pd::Drawing& d, pd::EntityKind kind, std::string layer = "0") {
    pd::Common c;
    c.layer = std::move(layer);
    return d.add(pd::Space::model(), c, std::move(kind)).value();
}

pd::EntityKind line(double ax, double ay, double bx, double by) {
    return pd::EntityKind{pd::entity::Line{{ax, ay, 0}, {bx, by, 0}}};
}

TEST(PointModifierWords, SnapWords) {
    struct Case {
        const char* word;
        std::optional<std::uint32_t> bits;
    };
    const Case cases[] = {
        {"_END", pm::ENDPOINT},
        {"'end", pm::ENDPOINT},
        {"endp", pm::ENDPOINT},
        {"Endpoint", pm::ENDPOINT},
        {"en", std::nullopt},
        {"endpoints", std::nullopt},
        {"none", 0u},
        {"int", pm::INTERSECTION},
        {"ins", pm::INSERTION},
        {"per", pm::PERPENDICULAR},
        {"par", pm::PARALLEL},
        {"app", pm::APPARENT_INTERSECTION},
        {"cen", pm::CENTER},
        {"centre", pm::CENTER},
        {"gce", pm::GEOMETRIC_CENTER},
        {" tan ", pm::TANGENT},
        {"", std::nullopt},
        {"__", std::nullopt},
        {"xyz", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(pm::parse_snap(c.word), c.bits) << c.word;
    EXPECT_EQ(pm::snap_name(pm::ENDPOINT), "Endpoint");
    EXPECT_EQ(pm::snap_name(pm::ENDPOINT | pm::MIDPOINT), "None");
}

TEST(PointModifierWords, Filters) {
    EXPECT_EQ(pm::Axes::parse(".X"), (pm::Axes{true, false, false}));
    EXPECT_EQ(pm::Axes::parse(".xy"), (pm::Axes{true, true, false}));
    EXPECT_EQ(pm::Axes::parse(".Yz"), (pm::Axes{false, true, true}));
    for (const char* bad : {".yx", ".xyz", "x", ".", ""}) EXPECT_FALSE(pm::Axes::parse(bad)) << bad;
    EXPECT_EQ((pm::Axes{true, false, true}).name(), ".XZ");
}

TEST(SelectMode, Keywords) {
    EXPECT_EQ(sel::SelectMode::from_keyword("W")->kind, sel::SelectKind::Window);
    EXPECT_EQ(sel::SelectMode::from_keyword("  window ")->kind, sel::SelectKind::Window);
    EXPECT_EQ(sel::SelectMode::from_keyword("Cp")->kind, sel::SelectKind::CPolygon);
    EXPECT_EQ(sel::SelectMode::from_keyword("BOX")->kind, sel::SelectKind::Box);
    EXPECT_EQ(sel::SelectMode::from_keyword("g")->kind, sel::SelectKind::Group);
    for (const char* bad : {"b", "wind", ""}) EXPECT_FALSE(sel::SelectMode::from_keyword(bad)) << bad;
}

TEST(SelectMode, PointsAndPrompts) {
    auto w = *sel::SelectMode::from_keyword("w");
    EXPECT_EQ(w.prompt().message, "Specify first corner");
    EXPECT_FALSE(w.push({std::nan(""), 0}));
    EXPECT_TRUE(w.points.empty());
    EXPECT_FALSE(w.push({1, 2}));
    EXPECT_EQ(w.prompt().message, "Specify opposite corner");
    EXPECT_EQ(w.prompt().base, (Vec2{1, 2}));
    EXPECT_TRUE(w.push({3, 4}));

    auto f = *sel::SelectMode::from_keyword("f");
    EXPECT_TRUE(f.prompt().keywords.empty());
    EXPECT_FALSE(f.push({0, 0}));
    EXPECT_FALSE(f.push({1, 0}));
    EXPECT_EQ(f.prompt().message, "Specify next fence point");
    EXPECT_EQ(f.prompt().keywords, std::vector<std::string>{"Undo"});
    for (int k = 0; k < 10'010; ++k) f.push({0, 0});
    EXPECT_EQ(f.points.size(), sel::MAX_MODE_POINTS);

    auto g = *sel::SelectMode::from_keyword("group");
    EXPECT_EQ(g.prompt().message, "Enter group name");
    EXPECT_TRUE(g.prompt().accept.text);
    EXPECT_FALSE(g.prompt().accept.point);

    pd::Drawing d = pd::Drawing::new_metric();
    auto wp = *sel::SelectMode::from_keyword("wp");
    wp.push({0, 0});
    wp.push({1, 0});
    EXPECT_FALSE(wp.select(d, pd::Space::model()));
    EXPECT_TRUE(sel::select_polygon(d, pd::Space::model(), wp.points, false).empty());
}

TEST(SelectWindow, WindowCrossingAndBox) {
    pd::Drawing d = pd::Drawing::new_metric();
    const pd::Handle l = add(d, line(0, 0, 10, 5));
    const pd::Handle x = add(d, pd::EntityKind::make<KindId::XLine>(pd::entity::RayLine{{0, 20, 0}, {1, 0, 0}}));
    const auto model = pd::Space::model();

    EXPECT_EQ(sel::select_window(d, model, Bounds2{{0, 0}, {10, 5}}, false), std::vector{l});
    EXPECT_TRUE(sel::select_window(d, model, Bounds2{{0, 0}, {9, 5}}, false).empty());
    EXPECT_EQ(sel::select_window(d, model, Bounds2{{0, 0}, {9, 5}}, true), std::vector{l});
    // The construction line at y = 20 is taken only by a crossing window.
    EXPECT_TRUE(sel::select_window(d, model, Bounds2{{-1, 19}, {1, 21}}, false).empty());
    EXPECT_EQ(sel::select_window(d, model, Bounds2{{-1, 19}, {1, 21}}, true), std::vector{x});

    auto box = *sel::SelectMode::from_keyword("box");
    box.push({9, 5});
    box.push({0, 0});
    EXPECT_EQ(box.select(d, model), std::vector{l});  // right to left: crossing
    auto box2 = *sel::SelectMode::from_keyword("box");
    box2.push({0, 0});
    box2.push({9, 5});
    EXPECT_EQ(box2.select(d, model), std::vector<pd::Handle>{});  // left to right: window

    EXPECT_TRUE(sel::select_window(d, pd::Space::paper("nowhere"), Bounds2{{0, 0}, {10, 5}}, true).empty());
}

TEST(SelectWindow, CrossingInsideTextAndCircle) {
    pd::Drawing d = pd::Drawing::new_metric();
    pd::entity::Text text;
    text.insert = {0, 0, 0};
    text.height = 10;
    text.value = "WIDE TEXT";
    const pd::Handle t = add(d, pd::EntityKind{text});
    add(d, pd::EntityKind{pd::entity::Circle{{100, 0, 0}, 10}});
    const auto model = pd::Space::model();
    EXPECT_EQ(sel::select_window(d, model, Bounds2{{1, 1}, {2, 2}}, true), std::vector{t});
    EXPECT_TRUE(sel::select_window(d, model, Bounds2{{99, -1}, {101, 1}}, true).empty());
}

TEST(SelectFenceAndPolygon, OutlinesDecide) {
    pd::Drawing d = pd::Drawing::new_metric();
    const pd::Handle a = add(d, line(0, 0, 10, 0));
    const pd::Handle b = add(d, line(0, 5, 10, 5));
    const auto model = pd::Space::model();
    // Crossing a at its end point counts; running along b does not.
    EXPECT_EQ(sel::select_fence(d, model, {{10, -1}, {10, 1}}), std::vector{a});
    EXPECT_TRUE(sel::select_fence(d, model, {{2, 5}, {8, 5}}).empty());
    const std::vector<Vec2> square{{-1, -1}, {11, -1}, {11, 2}, {-1, 2}};
    EXPECT_EQ(sel::select_polygon(d, model, square, false), std::vector{a});
    const std::vector<Vec2> cut{{-1, -1}, {5, -1}, {5, 6}, {-1, 6}};
    EXPECT_TRUE(sel::select_polygon(d, model, cut, false).empty());
    EXPECT_EQ(sel::select_polygon(d, model, cut, true), (std::vector{a, b}));
}

TEST(Pick, NearestDrawnLastWins) {
    pd::Drawing d = pd::Drawing::new_metric();
    const auto model = pd::Space::model();
    const pd::Handle first = add(d, line(0, 0, 10, 0));
    const pd::Handle second = add(d, line(0, 0, 10, 0));
    EXPECT_EQ(sel::pick(d, model, {5, 0.05}, 0.1), second);
    const pd::Handle closer = add(d, line(0, 1, 10, 1));
    EXPECT_EQ(sel::pick(d, model, {5, 0.9}, 0.2), closer);
    // Just outside the radius, although the candidate box reaches it.
    EXPECT_FALSE(sel::pick(d, model, {5, -0.15}, 0.1));
    EXPECT_FALSE(sel::pick(d, model, {5, 0.05}, -1.0));
    (void)first;

    pd::Drawing t = pd::Drawing::new_metric();
    pd::entity::Text text;
    text.height = 10;
    text.value = "WIDE TEXT";
    const pd::Handle th = add(t, pd::EntityKind{text});
    add(t, pd::EntityKind{pd::entity::Circle{{100, 0, 0}, 10}});
    EXPECT_EQ(sel::pick(t, model, {3, 3}, 0.1), th);
    EXPECT_FALSE(sel::pick(t, model, {100, 0}, 0.1));
    EXPECT_TRUE(sel::pick(t, model, {110, 0}, 0.1));
}

TEST(HitOutline, CirclePieces) {
    pd::Drawing d = pd::Drawing::new_metric();
    struct Case {
        double radius;
        double tolerance;
        std::size_t pieces;
    };
    // Radius 10 at 0.01: 71 pieces; a tolerance as large as the radius
    // gives two.
    for (const Case c : {Case{10, 0.01, 71}, Case{10, 10, 2}}) {
        const pd::Handle h = add(d, pd::EntityKind{pd::entity::Circle{{0, 0, 0}, c.radius}});
        const auto outline = sel::hit_polylines(d, **d.entity(h), c.tolerance);
        ASSERT_EQ(outline.size(), 1u) << c.radius;
        EXPECT_EQ(outline[0].size(), c.pieces + 1) << c.radius << " " << c.tolerance;
        EXPECT_NEAR((outline[0].front() - outline[0].back()).len(), 0.0, 1e-9 * c.radius);
    }
}

// A loop of straight edges through the corners.
pd::entity::HatchLoop square_loop(double x0, double y0, double x1, double y1) {
    pd::entity::HatchLoop loop;
    for (const Vec2 p : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}}) {
        plinwark_geom::PolyVertex v;
        v.p = p;
        loop.vertices.push_back(v);
    }
    return loop;
}

// Block references, dimensions and multileaders show what they draw, then
// their box; areas (text, solid fills) count as on the entity.
TEST(HitOutline, DrawnKindsAndAreas) {
    pd::Drawing d = pd::Drawing::new_metric();
    const auto model = pd::Space::model();
    pd::tables::Block b;
    b.name = "B";
    b.entities.push(pd::Entity{pd::Handle{0x500}, pd::Common{}, line(0, 0, 10, 0)});
    b.entities.push(pd::Entity{pd::Handle{0x501}, pd::Common{}, line(0, 10, 10, 10)});
    d.blocks["B"] = plinwark_support::make_shared_value<pd::tables::Block>(b);
    pd::entity::Insert ins;
    ins.block = "B";
    ins.insert = {100, 0, 0};
    const pd::Handle r = add(d, pd::EntityKind{ins});
    const auto outline = sel::hit_polylines(d, **d.entity(r), 0.01);
    ASSERT_EQ(outline.size(), 3U);
    EXPECT_EQ(outline[0], (std::vector<Vec2>{{100, 0}, {110, 0}}));
    EXPECT_EQ(outline[2].size(), 5U);  // the box, last
    // On a drawn line inside the box it is picked; in the empty middle not.
    EXPECT_EQ(sel::pick(d, model, {105, 0.05}, 0.1), r);
    EXPECT_FALSE(sel::pick(d, model, {105, 5}, 0.1));

    // A solid hatch with a hole: its area counts, the hole does not.
    pd::entity::Hatch solid;
    solid.pattern = "SOLID";
    solid.solid = true;
    solid.loops = {square_loop(0, 100, 20, 120), square_loop(5, 105, 15, 115)};
    solid.loops[0].outer = true;
    const pd::Handle hs = add(d, pd::EntityKind{solid});
    EXPECT_EQ(sel::entity_distance(d, **d.entity(hs), {2, 102}, 0.01), 0.0);
    EXPECT_NEAR(sel::entity_distance(d, **d.entity(hs), {10, 110}, 0.01), 5.0, 1e-9);
    EXPECT_EQ(sel::pick(d, model, {2, 102}, 0.1), hs);

    // A pattern hatch adds its pattern lines after its boundary.
    pd::entity::Hatch lines;
    lines.pattern = "USER";
    lines.loops = {square_loop(50, 100, 70, 120)};
    lines.patternLines = {pd::entity::PatternLine{45.0, {0, 0}, {0, 2}, {}}};
    const pd::Handle hl = add(d, pd::EntityKind{lines});
    pd::entity::Hatch named_solid = lines;
    named_solid.pattern = "solid";
    const pd::Handle hn = add(d, pd::EntityKind{named_solid});
    const auto boundary = sel::hit_polylines(d, **d.entity(hn), 0.01);
    const auto with_lines = sel::hit_polylines(d, **d.entity(hl), 0.01);
    ASSERT_GT(with_lines.size(), boundary.size() + 5);
    EXPECT_TRUE(std::equal(boundary.begin(), boundary.end(), with_lines.begin()));

    // A dimension without a block: a point on its text counts as on it.
    pd::entity::Dimension dim{};
    dim.kind = pd::entity::DimKind::linear(0.0);
    dim.p13 = {0, 200, 0};
    dim.p14 = {100, 200, 0};
    dim.defpt = {0, 220, 0};
    dim.style = "ISO-25";
    const pd::Handle hd = add(d, pd::EntityKind{dim});
    // ISO-25 puts the text "100" above the middle of the dimension line.
    EXPECT_EQ(sel::entity_distance(d, **d.entity(hd), {50, 221.9}, 0.01), 0.0);
    EXPECT_GT(sel::entity_distance(d, **d.entity(hd), {20, 225}, 0.01), 1.0);

    // A multileader's text is an area too.
    pd::entity::MLeader ml{};
    pd::entity::MText text;
    text.insert = {0, 300, 0};
    text.height = 5;
    text.contents = "NOTE";
    ml.text = text;
    const pd::Handle hm = add(d, pd::EntityKind{ml});
    EXPECT_EQ(sel::entity_distance(d, **d.entity(hm), {5, 297.5}, 0.01), 0.0);
}

TEST(SelectPreview, FilterBits) {
    pd::Drawing d = pd::Drawing::new_metric();
    pd::tables::Layer locked;
    locked.name = "Locked";
    locked.locked = true;
    d.layers.push_back(locked);
    pd::tables::Block xref;
    xref.name = "X";
    xref.xrefPath = "other.dxf";
    d.blocks["X"] = plinwark_support::make_shared_value<pd::tables::Block>(xref);
    pd::entity::Insert ins;
    ins.block = "X";
    const pd::Handle on_locked = add(d, line(0, 0, 1, 0), "LOCKED");
    const pd::Handle plain = add(d, line(0, 1, 1, 1));
    const pd::Handle reference = add(d, pd::EntityKind{ins});
    const pd::Handle mtext = add(d, pd::EntityKind{pd::entity::MText{}});
    const pd::Handle hatch = add(d, pd::EntityKind{pd::entity::Hatch{}});
    const pd::Handle grouped = add(d, line(0, 2, 1, 2));
    pd::tables::Group g;
    g.name = "G";
    g.members = {grouped};
    d.groups.push_back(g);
    struct Case {
        pd::Handle h;
        std::uint32_t filter;
        bool out;
    };
    for (const Case c : {Case{on_locked, sel::PREVIEW_LOCKED, true}, Case{on_locked, 0, false}, Case{plain, 63, false},
                         Case{reference, sel::PREVIEW_XREF, true}, Case{reference, sel::PREVIEW_TABLE, false},
                         Case{mtext, sel::PREVIEW_HATCH | sel::PREVIEW_MTEXT, true},
                         Case{hatch, sel::PREVIEW_HATCH | sel::PREVIEW_MTEXT, true}, Case{hatch, 0, false},
                         Case{grouped, sel::PREVIEW_GROUPED, true}, Case{grouped, sel::PREVIEW_LOCKED, false}})
        EXPECT_EQ(pe::select::preview_filtered(d, **d.entity(c.h), c.filter), c.out) << c.h.hex() << " " << c.filter;
}

TEST(Pick, RaysAreMeasuredDirectly) {
    pd::Drawing d = pd::Drawing::new_metric();
    const pd::Handle x = add(d, pd::EntityKind::make<KindId::XLine>(pd::entity::RayLine{{0, 0, 0}, {1, 0, 0}}));
    EXPECT_EQ(sel::pick(d, pd::Space::model(), {5000, 0.01}, 0.1), x);
}

TEST(SelectGroup, NameAndVisibility) {
    pd::Drawing d = pd::Drawing::new_metric();
    d.ensure_layer("Frozen");
    d.layer_mut("Frozen")->frozen = true;
    const pd::Handle a = add(d, line(0, 0, 1, 1));
    const pd::Handle b = add(d, line(0, 0, 2, 2), "Frozen");
    d.groups.push_back({.name = "Parts", .description = "", .selectable = false, .members = {b, a, pd::Handle{999}}});
    EXPECT_EQ(sel::select_group(d, pd::Space::model(), "  parts "), std::vector{a});
    EXPECT_FALSE(sel::select_group(d, pd::Space::model(), "other"));
    EXPECT_FALSE(sel::select_group(d, pd::Space::paper("nowhere"), "Parts"));
}

TEST(Iso, PlanesAndConstraint) {
    EXPECT_EQ(pe::snap::iso::parse_plane(" L "), pe::IsoPlane::Left);
    EXPECT_EQ(pe::snap::iso::parse_plane("t"), pe::IsoPlane::Top);
    EXPECT_EQ(pe::snap::iso::parse_plane("RIGHT"), pe::IsoPlane::Right);
    EXPECT_FALSE(pe::snap::iso::parse_plane(""));
    EXPECT_FALSE(pe::snap::iso::parse_plane("lefty"));

    pe::Settings s;
    EXPECT_EQ(pe::snap::iso::constrain(s, {0, 0}, {5, 5}), (Vec2{5, 0}));
    EXPECT_EQ(pe::snap::iso::constrain(s, {0, 0}, {1, 5}), (Vec2{0, 5}));
    s.isodraft = true;
    s.isoplane = pe::IsoPlane::Top;
    const Vec2 top = pe::snap::iso::constrain(s, {0, 0}, {10, 1});
    EXPECT_NEAR(top.x, 7.93, 0.01);
    EXPECT_NEAR(top.y, 4.58, 0.01);
    s.isoplane = pe::IsoPlane::Right;
    const Vec2 right = pe::snap::iso::constrain(s, {0, 0}, {1, 10});
    EXPECT_NEAR(right.x, 0.0, 1e-12);
    EXPECT_NEAR(right.y, 10.0, 1e-12);
}

}  // namespace

namespace {

TEST(IsoGrid, LatticeSnapAndFrame) {
    struct Case {
        Vec2 p;
        double spacing;
        Vec2 want;
    };
    const Case cases[] = {
        {{8.5, 5.2}, 10, {8.660254037844386, 5}},
        {{0.1, 9.8}, 10, {0, 10}},
        {{3.3, 4.4}, 0, {3.3, 4.4}},
        {{3.3, 4.4}, 1e-13, {3.3, 4.4}},
    };
    for (const Case& c : cases) {
        const Vec2 got = pe::snap::iso::lattice_snap(c.p, c.spacing, {0, 0}, 0);
        EXPECT_NEAR(got.x, c.want.x, 1e-9) << c.p.x;
        EXPECT_NEAR(got.y, c.want.y, 1e-9) << c.p.y;
    }
    pd::Drawing d;
    EXPECT_EQ(pe::snap::iso::grid_frame(d).base, (Vec2{0, 0}));
    d.header.set_str("SNAPANG", " 30 ");
    EXPECT_NEAR(pe::snap::iso::grid_frame(d).angle, std::acos(-1.0) / 6, 1e-15);
    d.header.set_str("SNAPANG", "thirty");
    EXPECT_EQ(pe::snap::iso::grid_frame(d).angle, 0.0);
}

TEST(IsoGrid, GridLines) {
    const Bounds2 view{{0, 0}, {10, 10}};
    const auto lines = pe::snap::iso::grid_lines(view, 5, 2, {0, 0}, 0);
    ASSERT_FALSE(lines.empty());
    for (const auto& l : lines) {
        for (Vec2 p : {l.start, l.end}) {
            EXPECT_GE(p.x, -1e-9);
            EXPECT_LE(p.x, 10 + 1e-9);
            EXPECT_GE(p.y, -1e-9);
            EXPECT_LE(p.y, 10 + 1e-9);
        }
    }
    // The vertical line through the base is major (index 0).
    const bool base_major = std::any_of(lines.begin(), lines.end(), [](const auto& l) {
        return l.major && std::abs(l.start.x) < 1e-9 && std::abs(l.end.x) < 1e-9;
    });
    EXPECT_TRUE(base_major);
    EXPECT_TRUE(pe::snap::iso::grid_lines({{0, 0}, {1000, 1000}}, 5, 0.1, {0, 0}, 0).empty());
}

}  // namespace

}  // namespace snap_select_test
