#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/extents.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace extents_test {

using namespace plinwark_doc;
using namespace plinwark_doc::entity;
using plinwark_doc::extents::BoundsCache;
using plinwark_geom::Bounds2;
using plinwark_geom::PolyVertex;
using plinwark_geom::Vec2;
using plinwark_geom::Vec3;
using plinwark_support::make_shared_value;

namespace {

constexpr double EPS = 1e-9;
constexpr double INF = std::numeric_limits<double>::infinity();

void expect_box(const Bounds2& b, Vec2 min, Vec2 max, double eps = EPS) {
    EXPECT_NEAR(b.min.x, min.x, eps);
    EXPECT_NEAR(b.min.y, min.y, eps);
    EXPECT_NEAR(b.max.x, max.x, eps);
    EXPECT_NEAR(b.max.y, max.y, eps);
}

Entity make_entity(EntityKind kind, std::string layer = "0") {
    static std::uint64_t next = 1000;
    Common c;
    c.layer = std::move(layer);
    return Entity{Handle{next++}, std::move(c), std::move(kind)};
}

EntityKind line(Vec2 a, Vec2 b) { return EntityKind{Line{Vec3{a.x, a.y, 0}, Vec3{b.x, b.y, 0}}}; }

void add_block(Drawing& d, const std::string& name, std::vector<Entity> entities, Vec3 base = {}) {
    tables::Block b = tables::Block::make(name);
    b.base = base;
    for (Entity& e : entities) b.entities.push(std::move(e));
    d.blocks.insert_or_assign(name, make_shared_value<tables::Block>(std::move(b)));
}

Insert insert_of(const std::string& block, Vec3 at = {}) {
    Insert i;
    i.block = block;
    i.insert = at;
    return i;
}

Bounds2 measure(const Drawing& d, const EntityKind& kind, std::uint64_t depth = 0) {
    return extents::entity_bounds(d, make_entity(kind), depth);
}

Text plain_text(const std::string& value, double height = 1.0) {
    Text t;
    t.value = value;
    t.height = height;
    return t;
}

// ------------------------------------------------------------ simple kinds

TEST(Extents, KindsWithoutExtentGiveEmptyBox) {
    const Drawing d = Drawing::bare();
    const std::vector<EntityKind> kinds = {
        EntityKind::make<KindId::Ray>(RayLine{{1, 2, 0}, {1, 0, 0}}),
        EntityKind::make<KindId::XLine>(RayLine{{1, 2, 0}, {0, 1, 0}}),
        EntityKind{Unknown{"ACAD_PROXY_ENTITY", {}}},
        EntityKind{plain_text("")},
        EntityKind{plain_text(" \t ")},
        EntityKind{plain_text("\\~\\~")},
        EntityKind{Line{{std::nan(""), 0, 0}, {0, INF, 0}}},
    };
    for (const EntityKind& k : kinds) EXPECT_TRUE(measure(d, k).is_empty()) << k.tag();
}

TEST(Extents, CurvesAreMeasuredThroughTheirPrimitives) {
    const Drawing d = Drawing::bare();
    expect_box(measure(d, line({3, 4}, {1, -2})), {1, -2}, {3, 4});
    expect_box(measure(d, EntityKind{Circle{{1, 1, 5}, 2}}), {-1, -1}, {3, 3});
    // A quarter arc from 0 to pi/2 about the origin.
    expect_box(measure(d, EntityKind{entity::Arc{{0, 0, 0}, 1, 0, std::numbers::pi / 2}}), {0, 0}, {1, 1});
    expect_box(measure(d, EntityKind{Point{{2, 3, 9}, 0}}), {2, 3}, {2, 3});
    Solid s;
    s.corners = {Vec3{0, 0, 0}, Vec3{4, 0, 0}, Vec3{0, 2, 0}, Vec3{4, 2, 0}};
    expect_box(measure(d, EntityKind::make<KindId::Solid>(s)), {0, 0}, {4, 2});
}

TEST(Extents, WidePolylines) {
    const Drawing d = Drawing::bare();
    auto pl = [](double const_width, std::vector<PolyVertex> vs) {
        LwPolyline p;
        p.vertices = std::move(vs);
        p.const_width = const_width;
        return EntityKind{p};
    };
    const std::vector<PolyVertex> straight = {PolyVertex{{0, 0}, 0, 0, 0}, PolyVertex{{10, 0}, 0, 0, 0}};
    const std::vector<PolyVertex> tapered = {PolyVertex{{0, 0}, 0, 0, 2}, PolyVertex{{10, 0}, 0, 0, 0}};
    const std::vector<PolyVertex> taper_nan = {PolyVertex{{0, 0}, 0, std::nan(""), INF}, PolyVertex{{10, 0}, 0, 0, 0}};

    expect_box(measure(d, pl(2.0, straight)), {0, -1}, {10, 1});
    expect_box(measure(d, pl(0.0, straight)), {0, 0}, {10, 0});
    expect_box(measure(d, pl(0.0, tapered)), {0, -1}, {10, 1});
    // A non-positive or NaN constant width defers to the vertex widths; an
    // infinite one, and non-finite vertex widths, count as no width.
    expect_box(measure(d, pl(-3.0, tapered)), {0, -1}, {10, 1});
    expect_box(measure(d, pl(std::nan(""), tapered)), {0, -1}, {10, 1});
    expect_box(measure(d, pl(INF, tapered)), {0, 0}, {10, 0});
    expect_box(measure(d, pl(0.0, taper_nan)), {0, 0}, {10, 0});

    // A half circle below the chord (0,0)-(2,0), centre (1,0), radius 1,
    // widened by 0.25 on either side: the outer radius reaches 1.25.
    const std::vector<PolyVertex> half = {PolyVertex{{0, 0}, 1.0, 0, 0}, PolyVertex{{2, 0}, 0, 0, 0}};
    const Bounds2 arc_box = measure(d, pl(0.5, half));
    const double t = 1.25 * 1e-4;
    EXPECT_NEAR(arc_box.min.x, -0.25 - t, 1e-6);
    EXPECT_NEAR(arc_box.max.x, 2.25 + t, 1e-6);
    EXPECT_NEAR(arc_box.min.y, -1.25 - t, 1e-3);
    EXPECT_NEAR(arc_box.max.y, t, 1e-6);

    // A closed square widened by 1 reaches half a unit past every side.
    std::vector<PolyVertex> square = {PolyVertex{{0, 0}, 0, 0, 0}, PolyVertex{{4, 0}, 0, 0, 0},
                                      PolyVertex{{4, 4}, 0, 0, 0}, PolyVertex{{0, 4}, 0, 0, 0}};
    LwPolyline closed;
    closed.vertices = square;
    closed.closed = true;
    closed.const_width = 1.0;
    expect_box(measure(d, EntityKind{closed}), {-0.5, -0.5}, {4.5, 4.5});
    EXPECT_TRUE(measure(d, pl(1.0, {})).is_empty());
}

TEST(Extents, AttributeDefinitionsMeasureTheirTag) {
    const Drawing d = Drawing::bare();
    Attrib def;
    def.text = plain_text("");
    def.tag = "ABC";
    expect_box(measure(d, EntityKind::make<KindId::AttDef>(def)), {0, 0}, {2.7, 1});
    def.tag = "";
    def.invisible = true;
    expect_box(measure(d, EntityKind::make<KindId::AttDef>(def)), {0, 0}, {0.9, 1});
}

TEST(Extents, ImagesAndTables) {
    const Drawing d = Drawing::bare();
    Image im;
    im.insert = {1, 1, 0};
    im.size = {100, 50};
    im.u = {0.01, 0, 0};
    im.v = {0, 0.01, 0};
    expect_box(measure(d, EntityKind{im}), {1, 1}, {2, 1.5});

    Table t;
    t.colWidths = {10, 20};
    t.rowHeights = {5, 5};
    expect_box(measure(d, EntityKind{t}), {0, -10}, {30, 0});
    // Breaks present but not enabled leave the plain box.
    t.breaks = TableBreak{};
    t.breaks->height = 3.0;
    expect_box(measure(d, EntityKind{t}), {0, -10}, {30, 0});
}

TEST(Extents, ToleranceFrameWithoutDirectionLiesAlongX) {
    const Drawing d = Drawing::bare();
    Tolerance tol;
    tol.text = "{\\Fgdt;j}%%v0.1";
    tol.insert = {5, 5, 0};
    const Bounds2 along_x = measure(d, EntityKind{tol});
    ASSERT_FALSE(along_x.is_empty());
    EXPECT_NEAR(along_x.min.x, 5.0, EPS);
    EXPECT_GT(along_x.max.x - along_x.min.x, along_x.max.y - along_x.min.y);

    tol.dir = {0, 0, 0};
    EXPECT_EQ(measure(d, EntityKind{tol}), along_x);
    tol.dir = {std::nan(""), 1, 0};
    EXPECT_EQ(measure(d, EntityKind{tol}), along_x);

    // Turned a quarter turn, the frame runs up from the insertion point.
    tol.dir = {0, 3, 0};
    const Bounds2 up = measure(d, EntityKind{tol});
    EXPECT_NEAR(up.min.y, 5.0, EPS);
    EXPECT_NEAR(up.max.y - up.min.y, along_x.max.x - along_x.min.x, 1e-9);
}

// ------------------------------------------------------------ dimensions

Dimension linear_dim(std::string style) {
    Dimension dim;
    dim.kind = DimKind::linear(0.0);
    dim.defpt = {0, 5, 0};
    dim.p13 = {0, 0, 0};
    dim.p14 = {10, 0, 0};
    dim.textMid = {50, 50, 0};
    dim.style = std::move(style);
    return dim;
}

TEST(Extents, DimensionMarginFromStyleAndDimscale) {
    struct Case {
        const char* what;
        std::optional<header::HVal> dimscale;
        double margin;
    };
    const Case cases[] = {
        {"no DIMSCALE", std::nullopt, 0.45},
        {"DIMSCALE 2", header::HVal::real(2.0), 0.9},
        {"DIMSCALE integer 2", header::HVal::integer(2), 0.9},
        {"DIMSCALE text", header::HVal::str(" 2 "), 0.9},
        {"DIMSCALE unreadable text", header::HVal::str("two"), 0.45},
        {"DIMSCALE not finite", header::HVal::real(INF), 0.45},
        {"DIMSCALE point", header::HVal::point({2, 2, 2}), 0.45},
        {"DIMSCALE 0 floors at 1e-9", header::HVal::real(0.0), 0.45e-9},
    };
    for (const Case& c : cases) {
        Drawing d = Drawing::bare();
        d.header.vars.clear();
        if (c.dimscale) d.header.set("DIMSCALE", *c.dimscale);
        expect_box(measure(d, EntityKind{linear_dim("No Such Style")}), {-c.margin, -c.margin},
                   {10 + c.margin, 5 + c.margin}, 1e-12);
    }
}

TEST(Extents, DimensionMarginFromItsStyle) {
    Drawing d = Drawing::bare();
    d.header.vars.clear();
    tables::DimStyle big;
    big.name = "Big";
    big.textHeight = 0.4;
    big.scale = 0.0;
    d.dim_styles.push_back(big);
    d.header.set("DIMSCALE", header::HVal::real(2.0));
    // Style scale 0 falls back to DIMSCALE: 2.5 * 0.4 * 2.
    expect_box(measure(d, EntityKind{linear_dim("big")}), {-2, -2}, {12, 7});
    d.dim_styles.back().scale = 3.0;
    expect_box(measure(d, EntityKind{linear_dim("BIG")}), {-3, -3}, {13, 8});
}

TEST(Extents, DimensionPointsTextAndBlock) {
    Drawing d = Drawing::bare();
    d.header.vars.clear();
    Dimension dim = linear_dim("none");
    dim.userTextPos = true;
    expect_box(measure(d, EntityKind{dim}), {-0.45, -0.45}, {50.45, 50.45});

    Dimension radial = linear_dim("none");
    radial.kind = DimKind::plain(DimKind::Kind::Radius);
    radial.p15 = {-4, 0, 0};
    expect_box(measure(d, EntityKind{radial}), {-4.45, -0.45}, {0.45, 5.45});

    // The prepared block is united as it is, without any transform.
    add_block(d, "*D1", {make_entity(line({100, 100}, {101, 102}))}, Vec3{7, 7, 0});
    Dimension with_block = linear_dim("none");
    with_block.block = "*d1";
    expect_box(measure(d, EntityKind{with_block}), {-0.45, -0.45}, {101, 102});
    with_block.block = "*D2";
    expect_box(measure(d, EntityKind{with_block}), {-0.45, -0.45}, {10.45, 5.45});
}

// ------------------------------------------------------------ block references

TEST(Extents, InsertOfUnitBlockWithScaleAndColumns) {
    Drawing d = Drawing::bare();
    add_block(d, "Unit", {make_entity(line({0, 0}, {1, 1}))});
    Insert ins = insert_of("unit", {10, 10, 0});
    ins.scale = {2, 3, 1};
    expect_box(measure(d, EntityKind{ins}), {10, 10}, {12, 13});
    ins.cols = 3;
    ins.colSpacing = 5;
    expect_box(measure(d, EntityKind{ins}), {10, 10}, {22, 13});

    // Base point and rotation: the block point base lands on the insertion point.
    add_block(d, "Based", {make_entity(line({5, 5}, {6, 7}))}, Vec3{5, 5, 0});
    Insert turned = insert_of("Based", {1, 1, 0});
    turned.rotation = std::numbers::pi / 2;
    expect_box(measure(d, EntityKind{turned}), {-1, 1}, {1, 2});
}

TEST(Extents, TurnedGridCoversItsCornerCopies) {
    Drawing d = Drawing::bare();
    add_block(d, "Unit", {make_entity(line({0, 0}, {1, 1}))});
    Insert ins = insert_of("Unit");
    ins.rotation = std::numbers::pi / 4;
    ins.cols = 3;
    ins.rows = 3;
    ins.colSpacing = 10;
    ins.rowSpacing = 10;
    // One copy spans x within +-sqrt(1/2) and y from 0 to sqrt(2). The
    // first and last copies lie on the y axis; the copies of the two other
    // corners reach out to x = +-(20 + 1) / sqrt(2).
    const double r = std::sqrt(0.5);
    expect_box(measure(d, EntityKind{ins}), {-21 * r, 0}, {21 * r, 42 * r}, 1e-9);

    // A single row reaches along the turned row only.
    ins.rows = 1;
    expect_box(measure(d, EntityKind{ins}), {-r, 0}, {21 * r, 22 * r}, 1e-9);
}

TEST(Extents, AttributesOfReferences) {
    Drawing d = Drawing::bare();
    Insert missing = insert_of("Nowhere", {100, 100, 0});
    Attrib shown;
    shown.text = plain_text("AB");
    shown.text.insert = {1, 1, 0};
    Attrib hidden = shown;
    hidden.invisible = true;
    hidden.text.insert = {-50, -50, 0};
    Attrib empty_value;
    empty_value.text = plain_text("");
    empty_value.text.insert = {3, 3, 0};
    missing.attribs = {shown, hidden, empty_value};
    // No blank test for attributes: an empty value is one character wide.
    expect_box(measure(d, EntityKind{missing}), {1, 1}, {3.9, 4});

    Attrib multi = shown;
    multi.multiline = MultilineAttrib{};
    multi.multiline->mtext.contents = "AB";
    multi.multiline->mtext.height = 1.0;
    multi.multiline->mtext.insert = {0, 10, 0};
    multi.multiline->readAs = "AB";
    missing.attribs = {multi};
    expect_box(measure(d, EntityKind{missing}), {0, 10 - 1.66}, {1.6, 10});
}

TEST(Extents, BlockContentThatDoesNotCount) {
    Drawing d = Drawing::bare();
    tables::Layer frozen = tables::Layer::make("Frozen");
    frozen.frozen = true;
    tables::Layer off = tables::Layer::make("Off");
    off.on = false;
    d.layers.push_back(frozen);
    d.layers.push_back(off);
    d.layers.front().on = false;  // layer "0"
    ASSERT_EQ(d.layers.front().name, "0");

    Attrib def;
    def.tag = "TAG";
    def.text = plain_text("x");
    Entity invisible = make_entity(line({0, 0}, {9, 9}));
    invisible.common.visible = false;
    add_block(d, "Hidden",
              {make_entity(line({0, 0}, {1, 1}), "frozen"), make_entity(line({0, 0}, {2, 2}), "OFF"),
               make_entity(EntityKind::make<KindId::AttDef>(def)), invisible});
    EXPECT_TRUE(measure(d, EntityKind{insert_of("Hidden")}).is_empty());

    add_block(d, "Counted", {make_entity(line({0, 0}, {1, 1}), "0"), make_entity(line({0, 0}, {-1, -1}), "Absent")});
    expect_box(measure(d, EntityKind{insert_of("Counted")}), {-1, -1}, {1, 1});
}

// A block whose only content is a reference to itself, or a chain of
// blocks each holding a reference to the next.
TEST(Extents, SelfReferenceAndDeepNestingEndAtTheDepthLimit) {
    Drawing d = Drawing::bare();
    add_block(d, "Self", {make_entity(EntityKind{insert_of("Self", {1, 0, 0})})});
    BoundsCache cache(d);
    EXPECT_TRUE(cache.entity_at(make_entity(EntityKind{insert_of("Self")}), 0).is_empty());
    // Measured once per depth from 0 to 15, and no deeper.
    EXPECT_EQ(cache.blocks().size(), 16U);
    for (std::uint64_t depth = 0; depth <= 15; ++depth) {
        EXPECT_TRUE(cache.blocks().contains(BoundsCache::KeyView{"Self", depth})) << depth;
    }

    // With a line beside the self reference the content is finite: the
    // levels 0 to 15 each add one more shifted copy of the line.
    add_block(d, "Grow", {make_entity(line({0, 0}, {1, 0})), make_entity(EntityKind{insert_of("Grow", {1, 0, 0})})});
    expect_box(measure(d, EntityKind{insert_of("Grow")}), {0, 0}, {16, 0});

    // A chain B0 -> B1 -> ... -> Bn with a line in the last block: the
    // reference to Bn sits at depth n and is followed up to n = 15.
    for (int n : {15, 16}) {
        Drawing chain = Drawing::bare();
        for (int i = 0; i < n; ++i) {
            add_block(chain, "B" + std::to_string(i),
                      {make_entity(EntityKind{insert_of("B" + std::to_string(i + 1))})});
        }
        add_block(chain, "B" + std::to_string(n), {make_entity(line({0, 0}, {1, 1}))});
        const Bounds2 b = measure(chain, EntityKind{insert_of("B0")});
        if (n == 15) {
            expect_box(b, {0, 0}, {1, 1});
        } else {
            EXPECT_TRUE(b.is_empty());
        }
    }

    Drawing plain = Drawing::bare();
    add_block(plain, "Unit", {make_entity(line({0, 0}, {1, 1}))});
    EXPECT_FALSE(measure(plain, EntityKind{insert_of("Unit")}, 15).is_empty());
    EXPECT_TRUE(measure(plain, EntityKind{insert_of("Unit")}, 16).is_empty());
}

TEST(Extents, BlockBoxesAreCachedPerNameAndDepth) {
    Drawing d = Drawing::bare();
    add_block(d, "Unit", {make_entity(line({0, 0}, {1, 1}))});
    add_block(d, "Outer", {make_entity(EntityKind{insert_of("Unit", {5, 0, 0})})});
    BoundsCache cache(d);
    expect_box(cache.entity_at(make_entity(EntityKind{insert_of("Unit")}), 0), {0, 0}, {1, 1});
    expect_box(cache.entity_at(make_entity(EntityKind{insert_of("UNIT", {2, 0, 0})}), 0), {2, 0}, {3, 1});
    EXPECT_EQ(cache.blocks().size(), 1U);
    expect_box(cache.entity_at(make_entity(EntityKind{insert_of("Outer")}), 0), {5, 0}, {6, 1});
    EXPECT_EQ(cache.blocks().size(), 3U);
    EXPECT_TRUE(cache.blocks().contains(BoundsCache::KeyView{"Unit", 1}));
    EXPECT_TRUE(cache.blocks().contains(BoundsCache::KeyView{"Outer", 0}));
}

TEST(Extents, MultileaderLinesTextAndBlock) {
    Drawing d = Drawing::bare();
    add_block(d, "Tag", {make_entity(line({0, 0}, {1, 1}))});
    MLeader ml;
    ml.leaders = {{Vec3{0, 0, 0}, Vec3{2, 2, 0}}, {Vec3{-1, 3, 0}}};
    ml.landing = {4, 2, 0};
    expect_box(measure(d, EntityKind{ml}), {-1, 0}, {4, 3});

    ml.text = MText{};
    ml.text->insert = {5, 2, 0};
    ml.text->contents = " ";
    ml.text->height = 1.0;
    expect_box(measure(d, EntityKind{ml}), {-1, 0}, {5, 3});
    ml.text->contents = "AB";
    expect_box(measure(d, EntityKind{ml}), {-1, 0}, {6.6, 3});

    ml.text.reset();
    ml.block = insert_of("Tag", {10, 10, 0});
    expect_box(measure(d, EntityKind{ml}), {-1, 0}, {11, 11});
}

// ------------------------------------------------------------ spaces

TEST(Extents, EmptyAndUnknownSpacesGiveEmptyBox) {
    const Drawing d = Drawing::bare();
    EXPECT_EQ(d.extents(Space::model()), Bounds2::empty());
    EXPECT_EQ(d.extents(Space::paper("No such layout")), Bounds2::empty());

    Drawing only_rays = Drawing::bare();
    ASSERT_TRUE(
        only_rays.add(Space::model(), Common{}, EntityKind::make<KindId::XLine>(RayLine{{0, 0, 0}, {1, 0, 0}})));
    EXPECT_EQ(only_rays.extents(Space::model()), Bounds2::empty());
}

TEST(Extents, SpaceUnitesItsVisibleEntities) {
    Drawing d = Drawing::bare();
    tables::Layer frozen = tables::Layer::make("Frozen");
    frozen.frozen = true;
    d.layers.push_back(frozen);
    add_block(d, "Unit", {make_entity(line({0, 0}, {1, 1}))});
    Common on_frozen;
    on_frozen.layer = "Frozen";
    Common invisible;
    invisible.visible = false;

    ASSERT_TRUE(d.add(Space::model(), Common{}, line({0, 0}, {1, 1})));
    ASSERT_TRUE(d.add(Space::model(), Common{}, EntityKind{insert_of("Unit", {5, 5, 0})}));
    ASSERT_TRUE(d.add(Space::model(), on_frozen, line({-100, -100}, {0, 0})));
    ASSERT_TRUE(d.add(Space::model(), invisible, line({0, 0}, {100, 100})));
    const auto hidden = d.add(Space::model(), Common{}, line({0, 0}, {0, 50}));
    ASSERT_TRUE(hidden);
    d.hidden_objects.insert(*hidden);
    ASSERT_TRUE(d.add(Space::model(), Common{}, EntityKind::make<KindId::Ray>(RayLine{{0, 0, 0}, {1, 0, 0}})));
    expect_box(d.extents(Space::model()), {0, 0}, {6, 6});
}

TEST(Extents, AnnotativeTextHiddenAtCurrentScale) {
    Drawing d = Drawing::bare();
    d.header.set("ANNOALLVISIBLE", header::HVal::integer(0));
    Common c;
    c.set_annoScales({AnnoScale{"1:2", 1.0, 2.0}});
    const auto h = d.add(Space::model(), c, EntityKind{plain_text("AB")});
    ASSERT_TRUE(h);
    const Entity& e = **d.entity(*h);

    BoundsCache cache(d);
    EXPECT_TRUE(cache.entity_at(e, 0).is_empty());
    expect_box(cache.bounds_in(e, 0), {0, 0}, {1.8, 1});
    // Below the top level the entity is measured as stored.
    expect_box(cache.entity_at(e, 1), {0, 0}, {1.8, 1});
    EXPECT_TRUE(d.extents(Space::model()).is_empty());
}

}  // namespace

}  // namespace extents_test
