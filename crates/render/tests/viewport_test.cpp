#include <gtest/gtest.h>

#include <cmath>

#include "plinwark_render/space.hpp"
#include "plinwark_render/viewport.hpp"
#include "test_drawings.hpp"

using namespace plinwark_render;
using namespace plinwark_render::testing;
namespace ent = plinwark_doc::entity;
using plinwark_doc::Drawing;
using plinwark_doc::Handle;

namespace {

const std::string LAYOUT = "Layout1";
// A viewport's frame is drawn as its four sides.
constexpr std::size_t FRAME = 4;

// A viewport 100 high and 200 wide centred at (100, 100) on paper showing
// `view_height` of model space around (0, 0).
ent::Viewport viewport(double view_height = 50) {
    ent::Viewport vp;
    vp.center = {100, 100, 0};
    vp.width = 200;
    vp.height = 100;
    vp.viewCenter = {0, 0};
    vp.viewHeight = view_height;
    vp.id = 2;
    return vp;
}

Handle add_viewport(Drawing& d, const ent::Viewport& vp, ent::Common common = {}) {
    return d.add(plinwark_doc::Space::paper(LAYOUT), std::move(common), ent::EntityKind{vp}).value();
}

std::vector<Vec2> item_points(const DisplayList& l, const DrawItem& it) {
    const auto& buf = uses_tri_points(it.kind) ? l.tri_points : l.points;
    return {buf.begin() + it.start, buf.begin() + it.start + it.count};
}

}  // namespace

TEST(Viewport, MapsModelOntoPaper) {
    Drawing d = Drawing::bare();
    add(d, ent::Line{{10, 0, 0}, {10, 5, 0}});
    add_viewport(d, viewport());
    const DisplayList l = build_space(d, LAYOUT, Options{}, false);
    ASSERT_EQ(l.items.size(), FRAME + 1);  // frame, then the line
    const auto pts = item_points(l, l.items[FRAME]);
    EXPECT_EQ(pts[0], (Vec2{120, 100}));
    EXPECT_EQ(pts[1], (Vec2{120, 110}));
    EXPECT_EQ(l.items[FRAME].owner, 0u);
}

TEST(Viewport, ClipsToTheRectangleAndCulls) {
    Drawing d = Drawing::bare();
    add(d, ent::Line{{-100, 0, 0}, {100, 0, 0}});         // crosses: clipped to the frame
    add(d, ent::Line{{1000, 1000, 0}, {1001, 1000, 0}});  // far away: culled
    add(d, ent::EntityKind::make<ent::KindId::XLine>(ent::RayLine{{500, 5, 0}, {1, 0, 0}}));
    add_viewport(d, viewport());
    const DisplayList l = build_space(d, LAYOUT, Options{}, false);
    ASSERT_EQ(l.items.size(), FRAME + 2);
    auto pts = item_points(l, l.items[FRAME]);
    EXPECT_NEAR(pts[0].x, 0, 1e-9);
    EXPECT_NEAR(pts[1].x, 200, 1e-9);
    EXPECT_EQ(l.items[FRAME + 1].kind, DrawKind::Polyline);
    pts = item_points(l, l.items[FRAME + 1]);
    EXPECT_NEAR(pts[0].y, 110, 1e-9);
}

TEST(Viewport, OnlyTheFirst256AreConsidered) {
    Drawing d = Drawing::bare();
    add(d, ent::Line{{0, 0, 0}, {1, 0, 0}});
    for (int i = 0; i < 300; ++i) add_viewport(d, viewport());
    const DisplayList l = build_space(d, LAYOUT, Options{}, false);
    EXPECT_EQ(l.items.size(), (FRAME + 1) * 256u);
}

TEST(Viewport, SkippedFrozenAndDegenerate) {
    Drawing d = Drawing::bare();
    add(d, ent::Line{{0, 0, 0}, {1, 0, 0}});
    auto frozen = plinwark_doc::tables::Layer::make("Frozen");
    frozen.frozen = true;
    d.layers.push_back(frozen);
    auto off = plinwark_doc::tables::Layer::make("Off");
    off.on = false;
    d.layers.push_back(off);
    ent::Common on_frozen;
    on_frozen.layer = "FROZEN";
    add_viewport(d, viewport(), on_frozen);
    EXPECT_TRUE(build_space(d, LAYOUT, Options{}, false).items.empty());
    // On a layer that is only off: no frame, but the content shows.
    Drawing d2 = Drawing::bare();
    add(d2, ent::Line{{0, 0, 0}, {1, 0, 0}});
    d2.layers.push_back(off);
    ent::Common on_off;
    on_off.layer = "Off";
    add_viewport(d2, viewport(), on_off);
    EXPECT_EQ(build_space(d2, LAYOUT, Options{}, false).items.size(), 1u);
    // A zero view height: the frame alone.
    Drawing d3 = Drawing::bare();
    add(d3, ent::Line{{0, 0, 0}, {1, 0, 0}});
    const Handle h = add_viewport(d3, viewport(0));
    EXPECT_EQ(build_space(d3, LAYOUT, Options{}, false).items.size(), FRAME);
    // The skipped viewport: its frame, no content.
    Drawing d4 = Drawing::bare();
    add(d4, ent::Line{{0, 0, 0}, {1, 0, 0}});
    const Handle h4 = add_viewport(d4, viewport());
    Options o;
    o.skip_viewport = h4;
    EXPECT_EQ(build_space(d4, LAYOUT, o, false).items.size(), FRAME);
    (void)h;
}

TEST(Viewport, LinetypeScaleFollowsPsltscale) {
    const auto pieces = [](std::int64_t psltscale) {
        Drawing d = Drawing::bare();
        d.header.set("PSLTSCALE", plinwark_doc::header::HVal::integer(psltscale));
        d.linetypes.push_back(plinwark_doc::tables::Linetype::simple("DASHED", "", std::vector<double>{1.0, -1.0}));
        ent::Common dashed;
        dashed.linetype = "DASHED";
        add(d, ent::Line{{-10, 0, 0}, {10, 0, 0}}, dashed);
        add_viewport(d, viewport());
        return build_space(d, LAYOUT, Options{}, false).items.size() - FRAME;
    };
    EXPECT_EQ(pieces(0), 10u);
    EXPECT_EQ(pieces(1), 20u);
}

TEST(Viewport, ClipObject) {
    Drawing d = Drawing::bare();
    add(d, ent::Line{{-100, 0, 0}, {100, 0, 0}});
    const Handle circle =
        d.add(plinwark_doc::Space::paper(LAYOUT), {}, ent::EntityKind{ent::Circle{{100, 100, 0}, 20}}).value();
    auto vp = viewport();
    vp.clip = circle;
    add_viewport(d, vp);
    DisplayList l = build_space(d, LAYOUT, Options{}, false);
    // The circle itself, then the line cut to it; no frame.
    ASSERT_EQ(l.items.size(), 2u);
    const auto pts = item_points(l, l.items[1]);
    EXPECT_NEAR(pts.front().x, 80, 1e-6);
    EXPECT_NEAR(pts.back().x, 120, 1e-6);
    // A clip naming nothing: the frame and the rectangular content.
    Drawing d2 = Drawing::bare();
    add(d2, ent::Line{{-100, 0, 0}, {100, 0, 0}});
    vp.clip = Handle(999999);
    add_viewport(d2, vp);
    l = build_space(d2, LAYOUT, Options{}, false);
    EXPECT_EQ(l.items.size(), FRAME + 1);
    EXPECT_NEAR(item_points(l, l.items[FRAME]).front().x, 0, 1e-9);
}

TEST(Viewport, ContentAlone) {
    Drawing d = Drawing::bare();
    const Handle line = add(d, ent::Line{{0, 0, 0}, {10, 0, 0}});
    const Handle h = add_viewport(d, viewport());
    auto own = viewport();
    own.id = 1;
    const Handle own_h = add_viewport(d, own);
    const Bounds2 rect{{0, 50}, {200, 150}};
    const DisplayList l = viewport_content(d, LAYOUT, h, rect, Options{});
    ASSERT_EQ(l.items.size(), 1u);
    EXPECT_EQ(item_points(l, l.items[0])[1], (Vec2{120, 100}));
    EXPECT_TRUE(viewport_content(d, LAYOUT, own_h, rect, Options{}).items.empty());
    EXPECT_TRUE(viewport_content(d, std::nullopt, line, rect, Options{}).items.empty());
}

TEST(Viewport, PlotTextsAreRelinked) {
    Drawing d = Drawing::bare();
    plinwark_doc::tables::TextStyle sans;
    sans.name = "Standard";
    sans.font = "DejaVu Sans";
    d.text_styles = {sans};
    d.header.set("MEASUREMENT", plinwark_doc::header::HVal::integer(1));
    ent::Text inside;
    inside.insert = {-10, 0, 0};
    inside.height = 2;
    inside.value = "I";
    add(d, inside);
    ent::Text edge = inside;
    edge.insert = {49.5, 0, 0};  // the glyph crosses the right side at x = 50
    edge.value = "H";
    add(d, edge);
    add_viewport(d, viewport());
    const DisplayList l = build_space(d, LAYOUT, Options{}, true);
    ASSERT_EQ(l.texts.size(), 2u);
    EXPECT_EQ(l.layer_ids.size(), l.items.size());
    const PlotText& a = l.texts[0];
    ASSERT_LT(a.item, l.items.size());
    EXPECT_EQ(l.items[a.item].kind, DrawKind::Fill);
    EXPECT_EQ(l.texts[1].item, TEXT_CLIPPED);
    for (const auto& it : l.items) EXPECT_EQ(it.owner >> 32, 0u);
}
