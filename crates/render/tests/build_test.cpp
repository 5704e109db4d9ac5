#include <gtest/gtest.h>

#include <cmath>

#include "plinwark_render/context.hpp"
#include "plinwark_render/entity.hpp"
#include "plinwark_render/space.hpp"
#include "test_drawings.hpp"

using namespace plinwark_render;
using namespace plinwark_render::testing;
namespace ent = plinwark_doc::entity;
using plinwark_doc::Drawing;
using plinwark_doc::Entity;

TEST(Resolve, LayerZeroAndByBlockInheritThroughInserts) {
    Drawing d = Drawing::bare();
    auto walls = plinwark_doc::tables::Layer::make("Walls");
    walls.color = Color::index(1);
    walls.lineweight = Lineweight::width(50);
    walls.linetype = "Dashed";
    d.layers.push_back(walls);
    d.linetypes.push_back(plinwark_doc::tables::Linetype::simple("DASHED", "", std::vector<double>{0.5, -0.25}));
    // Block "inner" holds a line on layer 0, ByLayer; block "outer" holds a
    // reference to inner on layer 0; outer is inserted on Walls.
    add_block(d, "inner", {make_entity(ent::Line{{0, 0, 0}, {1, 0, 0}})});
    ent::Insert inner_ref;
    inner_ref.block = "inner";
    add_block(d, "outer", {make_entity(inner_ref)});
    ent::Insert outer_ref;
    outer_ref.block = "outer";
    ent::Common on_walls;
    on_walls.layer = "walls";
    const Entity ref = make_entity(outer_ref, on_walls);

    const Ctx top = Ctx::top(d, 1);
    const Ctx level1 = sub_ctx(top, ref, Mat3::identity());
    const Ctx level2 = sub_ctx(level1, make_entity(inner_ref), Mat3::identity());
    const EntityProps p = resolve_common(level2, ent::Common{}, false);
    EXPECT_EQ(p.ink, (Ink{false, 255, 0, 0, 1}));
    EXPECT_FLOAT_EQ(p.lineweight_mm, 0.5f);
    ASSERT_TRUE(p.linetype);
    EXPECT_EQ(p.linetype->name, "DASHED");

    // ByBlock at top level: index 7 with contrast, Continuous, default width.
    ent::Common by_block;
    by_block.color = Color::by_block();
    by_block.linetype = "ByBlock";
    by_block.lineweight = Lineweight::by_block();
    const EntityProps t = resolve_common(top, by_block, false);
    EXPECT_TRUE(t.ink.contrast);
    EXPECT_EQ(t.ink.aci, 7);
    EXPECT_FALSE(t.linetype);
    EXPECT_FLOAT_EQ(t.lineweight_mm, 0.25f);
    // ByBlock inside the reference on Walls takes the reference's colour.
    const EntityProps inner = resolve_common(level1, by_block, false);
    EXPECT_EQ(inner.ink.aci, 1);
}

TEST(Resolve, LwdefaultAndLtscaleAndVisibility) {
    const struct {
        std::optional<plinwark_doc::header::HVal> lwdefault;
        float mm;
    } lw[] = {{plinwark_doc::header::HVal::integer(211), 2.11f},
              {plinwark_doc::header::HVal::integer(212), 0.25f},
              {plinwark_doc::header::HVal::integer(-3), 0.25f},
              {std::nullopt, 0.25f}};
    for (const auto& c : lw) {
        Drawing d = Drawing::bare();
        d.header.vars.erase("LWDEFAULT");
        if (c.lwdefault) d.header.set("LWDEFAULT", *c.lwdefault);
        ent::Common com;
        com.lineweight = Lineweight::default_width();
        EXPECT_FLOAT_EQ(resolve_common(Ctx::top(d, 1), com, false).lineweight_mm, c.mm);
    }
    Drawing d = Drawing::bare();
    d.header.set_str("LTSCALE", " 2.5 ");
    EXPECT_DOUBLE_EQ(resolve_common(Ctx::top(d, 1), ent::Common{}, false).lt_scale, 2.5);
    d.header.set_str("LTSCALE", "abc");
    EXPECT_DOUBLE_EQ(resolve_common(Ctx::top(d, 1), ent::Common{}, false).lt_scale, 1.0);

    auto off = plinwark_doc::tables::Layer::make("Off");
    off.on = false;
    auto noplot = plinwark_doc::tables::Layer::make("NoPlot");
    noplot.plot = false;
    d.layers.push_back(off);
    d.layers.push_back(noplot);
    ent::Common c;
    c.layer = "off";
    EXPECT_FALSE(resolve_common(Ctx::top(d, 1), c, false).visible);
    c.layer = "NOPLOT";
    EXPECT_TRUE(resolve_common(Ctx::top(d, 1), c, false).visible);
    EXPECT_FALSE(resolve_common(Ctx::top(d, 1), c, true).visible);
    c.layer = "Missing";
    const auto missing = resolve_common(Ctx::top(d, 1), c, false);
    EXPECT_TRUE(missing.visible);
    EXPECT_TRUE(missing.ink.contrast);
}

TEST(Build, SimpleKindsGiveTheirItems) {
    Drawing d = Drawing::bare();
    add(d, ent::Line{{0, 0, 0}, {10, 0, 0}});
    add(d, ent::Circle{{0, 0, 0}, 1.0});
    add(d, ent::Arc{{0, 0, 0}, 2.0, 0.0, 1.0});
    add(d, ent::Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0.0, 2 * M_PI});
    ent::Solid s;
    s.corners = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}};
    add_kind(d, ent::EntityKind::make<ent::KindId::Solid>(s));
    add(d, ent::Point{{3, 3, 0}, 0.0});
    ent::RayLine rl{{0, 0, 0}, {0, 2, 0}};
    add_kind(d, ent::EntityKind::make<ent::KindId::XLine>(rl));
    ent::LwPolyline wide;
    wide.vertices = {{{0, 0}, 0, 0, 0}, {{10, 0}, 0, 0, 0}, {{10, 10}, 0, 0, 0}};
    wide.const_width = 1.0;
    add(d, wide);

    Options o;
    o.tolerance = 0.01;
    const DisplayList l = build_space(d, std::nullopt, o, false);
    ASSERT_EQ(l.items.size(), 8u);
    const DrawKind kinds[] = {DrawKind::Polyline, DrawKind::Polyline, DrawKind::Polyline, DrawKind::Polyline,
                              DrawKind::Fill,     DrawKind::Dot,      DrawKind::XLine,    DrawKind::Fill};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(l.items[i].kind, kinds[i]) << i;
    EXPECT_EQ(l.items[0].count, 2u);
    EXPECT_EQ(l.items[1].count, 24u);  // radius 1 at tolerance 0.01: 23 segments
    EXPECT_EQ(l.items[4].count, 6u);
    EXPECT_EQ(l.points[l.items[6].start + 1], (Vec2{0, 1}));  // unit direction
    EXPECT_EQ(l.items[7].count, 12u);                         // two segments, one quad each
    for (const auto& it : l.items) {
        EXPECT_TRUE(it.contrast);  // layer 0 is colour 7
        EXPECT_EQ(it.owner != 0, true);
    }
    EXPECT_FALSE(l.truncated);

    d.header.set("FILLMODE", plinwark_doc::header::HVal::integer(0));
    const DisplayList outl = build_space(d, std::nullopt, o, false);
    EXPECT_EQ(outl.items[4].kind, DrawKind::Polyline);
    EXPECT_EQ(outl.items[4].count, 5u);
    EXPECT_EQ(outl.items[7].kind, DrawKind::Polyline);
}

TEST(Build, PointModes) {
    const struct {
        std::int64_t pdmode;
        double pdsize;
        std::vector<DrawKind> kinds;
        double plus_len;
    } cases[] = {
        {0, 0, {DrawKind::Dot}, 0},
        {1, 0, {}, 0},
        {2, 2, {DrawKind::Polyline, DrawKind::Polyline}, 2},
        {2, -10, {DrawKind::Polyline, DrawKind::Polyline}, 4},  // 10 % of view height 40
        {2, 0, {DrawKind::Polyline, DrawKind::Polyline}, 2},    // 5 %
        {34, 2, {DrawKind::Polyline, DrawKind::Polyline, DrawKind::Polyline}, 2},
    };
    for (const auto& c : cases) {
        Drawing d = Drawing::bare();
        d.header.set("PDMODE", plinwark_doc::header::HVal::integer(c.pdmode));
        d.header.set("PDSIZE", plinwark_doc::header::HVal::real(c.pdsize));
        add(d, ent::Point{{1, 1, 0}, 0.0});
        Options o;
        o.view_height = 40;
        const DisplayList l = build_space(d, std::nullopt, o, false);
        ASSERT_EQ(l.items.size(), c.kinds.size()) << c.pdmode;
        for (std::size_t i = 0; i < c.kinds.size(); ++i) EXPECT_EQ(l.items[i].kind, c.kinds[i]);
        if (c.plus_len > 0) {
            const Vec2 a = l.points[l.items[0].start];
            const Vec2 b = l.points[l.items[0].start + 1];
            EXPECT_NEAR((b - a).len(), c.plus_len, 1e-9) << c.pdmode;
        }
    }
}

TEST(Build, PointViewFromExtents) {
    Drawing d = Drawing::bare();
    d.header.set("PDSIZE", plinwark_doc::header::HVal::integer(0));
    d.header.set("PDMODE", plinwark_doc::header::HVal::integer(3));
    add(d, ent::Line{{0, 0, 0}, {100, 40, 0}});
    EXPECT_DOUBLE_EQ(with_point_view(d, std::nullopt, Options{}).view_height, 40.0);
    d.header.set("PDMODE", plinwark_doc::header::HVal::integer(1));
    EXPECT_DOUBLE_EQ(with_point_view(d, std::nullopt, Options{}).view_height, 0.0);
    d.header.set("PDMODE", plinwark_doc::header::HVal::integer(33));
    d.header.set_str("PDSIZE", " 3 ");
    EXPECT_DOUBLE_EQ(with_point_view(d, std::nullopt, Options{}).view_height, 0.0);
}

TEST(Build, Transparency) {
    const struct {
        ent::Transparency t;
        std::uint8_t layer;
        bool option;
        std::uint8_t want;
        std::uint8_t alpha;
    } cases[] = {
        {ent::Transparency::percentage(50), 0, true, 50, 128},
        {ent::Transparency::percentage(95), 0, true, 90, 26},
        {ent::Transparency::by_layer(), 30, true, 30, 179},
        {ent::Transparency::percentage(50), 0, false, 0, 255},
    };
    for (const auto& c : cases) {
        Drawing d = Drawing::bare();
        d.layers[0].transparency = c.layer;
        ent::Common com;
        com.transparency = c.t;
        add(d, ent::Line{{0, 0, 0}, {1, 0, 0}}, com);
        Options o;
        o.transparency = c.option;
        const DisplayList l = build_space(d, std::nullopt, o, false);
        ASSERT_EQ(l.items.size(), 1u);
        EXPECT_EQ(l.items[0].transparency, c.want);
        EXPECT_EQ(item_alpha(l.items[0].transparency), c.alpha);
    }
}

TEST(Build, LinetypeSplitsPolylines) {
    Drawing d = Drawing::bare();
    d.linetypes.push_back(
        plinwark_doc::tables::Linetype::simple("DASHDOT", "", std::vector<double>{0.5, -0.25, 0, -0.25}));
    ent::Common com;
    com.linetype = "dashdot";
    ent::LwPolyline pl;
    pl.vertices = {{{0, 0}, 0, 0, 0}, {{1.25, 0}, 0, 0, 0}, {{1.25, 1.25}, 0, 0, 0}};
    add(d, pl, com);
    const DisplayList restart = build_space(d, std::nullopt, Options{}, false);
    // Each segment on its own: dash 0-0.5, dot at 0.75, dash 1-1.25.
    const std::vector<DrawKind> per_segment{DrawKind::Polyline, DrawKind::Dot, DrawKind::Polyline,
                                            DrawKind::Polyline, DrawKind::Dot, DrawKind::Polyline};
    ASSERT_EQ(restart.items.size(), per_segment.size());
    for (std::size_t i = 0; i < per_segment.size(); ++i) EXPECT_EQ(restart.items[i].kind, per_segment[i]);
    EXPECT_EQ(restart.points[restart.items[1].start], (Vec2{0.75, 0}));

    Drawing d2 = Drawing::bare();
    d2.linetypes = d.linetypes;
    pl.plinegen = true;
    add(d2, pl, com);
    const DisplayList flowing = build_space(d2, std::nullopt, Options{}, false);
    // 2.5 units: dashes at 0, 1 (across the corner) and 2; dots at 0.75 and 1.75.
    ASSERT_EQ(flowing.items.size(), 5u);
    EXPECT_EQ(flowing.items[2].count, 3u);  // the dash turning the corner
    EXPECT_EQ(flowing.points[flowing.items[3].start], (Vec2{1.25, 0.5}));
}

TEST(Build, WipeoutMasksAndFrame) {
    const struct {
        std::optional<std::int64_t> frame;
        bool plot;
        std::size_t items;
    } cases[] = {{std::nullopt, false, 2}, {0, false, 1}, {2, false, 2}, {2, true, 1}};
    for (const auto& c : cases) {
        Drawing d = Drawing::bare();
        if (c.frame) d.header.set("WIPEOUTFRAME", plinwark_doc::header::HVal::integer(*c.frame));
        add(d, ent::Wipeout{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}});
        const DisplayList l = build_space(d, std::nullopt, Options{}, c.plot);
        ASSERT_EQ(l.items.size(), c.items);
        EXPECT_EQ(l.items[0].kind, DrawKind::Mask);
        EXPECT_EQ(l.items[0].count, 6u);
        if (c.items == 2) {
            EXPECT_EQ(l.items[1].count, 5u);
        }
    }
}

TEST(Build, ImageFrame) {
    Drawing d = Drawing::bare();
    ent::Image im;
    im.insert = {1, 1, 0};
    im.u = {0.5, 0, 0};
    im.v = {0, 0.5, 0};
    im.size = {4, 2};
    add(d, im);
    im.path = "brenk-photo://embedded";
    add(d, im);
    const DisplayList l = build_space(d, std::nullopt, Options{}, false);
    ASSERT_EQ(l.items.size(), 3u);
    EXPECT_EQ(l.points[l.items[0].start + 2], (Vec2{3, 2}));
}

namespace {

template <std::size_t... I>
std::vector<ent::EntityKind> every_kind(std::index_sequence<I...>) {
    std::vector<ent::EntityKind> kinds;
    (kinds.push_back(ent::EntityKind(std::in_place_index<I>)), ...);
    return kinds;
}

}  // namespace

// Every kind goes through the dispatch, the kinds drawn by later work
// included, without failing the build.
TEST(Build, EveryKindPassesTheDispatch) {
    Drawing d = Drawing::bare();
    for (auto& k : every_kind(std::make_index_sequence<ent::KIND_COUNT>{})) add_kind(d, std::move(k));
    for (bool plot : {false, true}) {
        const DisplayList l = build_space(d, std::nullopt, Options{}, plot);
        EXPECT_FALSE(l.truncated);
        EXPECT_LE(l.items.size(), 4 * ent::KIND_COUNT);
    }
}

// Annotative entities of a viewport's content (no owner) show at the
// viewport's scale when they support it, else at their first scale or, with
// ANNOALLVISIBLE 0, not at all.
TEST(Build, AnnotativeTextInViewportContent) {
    ent::Text t;
    t.height = 1.0;
    t.value = "H";
    ent::Common com;
    com.set_annoScales({{"1:1", 1.0, 1.0}, {"1:50", 1.0, 50.0}});
    const Entity annotative = make_entity(t, com, 0);
    auto width_in = [](const Drawing& d, const Entity& e, double s) {
        PointBudget budget;
        const Options o;
        Builder b(o, budget);
        Ctx ctx = Ctx::top(d, 0);
        ctx.xform = Mat3{s, 0, 0, s, 0, 0};
        entity(b, ctx, e);
        return b.list.items.empty() ? 0.0 : b.list.bounds.max.x - b.list.bounds.min.x;
    };
    Drawing d = Drawing::bare();
    const double plain = width_in(d, make_entity(t, {}, 0), 1.0);
    ASSERT_GT(plain, 0.0);
    // At 1:50 the text is drawn 50 times larger, which the viewport's scale
    // brings back to its stored size on paper.
    EXPECT_NEAR(width_in(d, annotative, 1.0 / 50.0), plain, 1e-9 * plain);
    // At 1:20 it has no scale of its own: drawn at 1:1, 20 times smaller.
    EXPECT_NEAR(width_in(d, annotative, 1.0 / 20.0), plain / 20.0, 1e-9 * plain);
    d.header.set("ANNOALLVISIBLE", plinwark_doc::header::HVal::integer(0));
    EXPECT_EQ(width_in(d, annotative, 1.0 / 20.0), 0.0);
    EXPECT_NEAR(width_in(d, annotative, 1.0 / 50.0), plain, 1e-9 * plain);
}

// A viewport entity drawn on its own shows its frame; in a layout it is left
// to the viewport handling, which draws nothing for the layout's own
// paper-space viewport (id 1).
TEST(Build, ViewportFrames) {
    Drawing d = Drawing::bare();
    ent::Viewport vp;
    vp.center = {5, 5, 0};
    vp.width = 4;
    vp.height = 2;
    vp.id = 1;
    const Entity e = make_entity(vp, {}, 7);
    const Entity* list[] = {&e};
    const DisplayList alone = build_entities(d, list, Options{});
    ASSERT_EQ(alone.items.size(), 4u);
    EXPECT_EQ(alone.bounds.min, (Vec2{3, 4}));
    EXPECT_EQ(alone.bounds.max, (Vec2{7, 6}));
    d.layouts.push_back(plinwark_doc::tables::Layout::make("Sheet", 1));
    d.layouts.back().entities.push(e);
    EXPECT_TRUE(build_space(d, std::string("Sheet"), Options{}, false).items.empty());
}
