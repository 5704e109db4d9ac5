#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/snap/osnap.hpp"
#include "plinwark_engine/snap/pointmod.hpp"
#include "plinwark_engine/snap/select.hpp"
#include "plinwark_engine/snap/tracking.hpp"
#include "plinwark_render/dim_render.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace osnap_test {

namespace {

namespace pd = plinwark_doc;
namespace sn = plinwark_engine::snap;
namespace pm = plinwark_engine::snap::pointmod;
using pd::entity::KindId;
using plinwark_geom::Bounds2;
using plinwark_geom::Vec2;

pd::Handle add(pd::Drawing& d, pd::EntityKind kind, std::string layer = "0",
               const pd::Space& space = pd::Space::model()) {
    pd::Common c;
    c.layer = std::move(layer);
    return d.add(space, c, std::move(kind)).value();
}

pd::EntityKind line(double ax, double ay, double bx, double by) {
    return pd::EntityKind{pd::entity::Line{{ax, ay, 0}, {bx, by, 0}}};
}

pd::EntityKind circle(double x, double y, double r) { return pd::EntityKind{pd::entity::Circle{{x, y, 0}, r}}; }

void expect_near(Vec2 got, Vec2 want, double tol = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

TEST(Osnap, EndpointIsPreferredWithinAFractionOfTheAperture) {
    pd::Drawing d;
    add(d, line(0, 0, 10, 0));
    // The end point at (10, 0) and the midpoint at (5, 0); the aperture r
    // covers both from a cursor between them.
    const double r = 4;
    struct Case {
        double lead;  // how much nearer the midpoint is, in apertures
        std::uint32_t kind;
    };
    for (const Case c : {Case{0.1, pm::ENDPOINT}, Case{0.2, pm::MIDPOINT}}) {
        // Distances: to mid m, to end m + lead*r, with m + (m + lead*r) = 5.
        const double m = (5 - c.lead * r) / 2;
        const auto s =
            sn::osnap(d, pd::Space::model(), pm::ENDPOINT | pm::MIDPOINT, std::nullopt, false, {5 + m, 0}, r);
        ASSERT_TRUE(s.has_value()) << c.lead;
        EXPECT_EQ(s->kind, c.kind) << c.lead;
    }
}

TEST(Osnap, KindsOfCandidates) {
    pd::Drawing d;
    add(d, line(0, 0, 10, 0));
    add(d, line(5, -5, 5, 5));
    add(d, circle(20, 0, 2));
    add(d, pd::EntityKind{pd::entity::Point{{30, 0, 0}}});
    pd::entity::LwPolyline sq;
    sq.vertices = {{{4, 24}, 0, 0, 0}, {{6, 24}, 0, 0, 0}, {{6, 26}, 0, 0, 0}, {{4, 26}, 0, 0, 0}};
    sq.closed = true;
    add(d, pd::EntityKind{sq});
    add(d, pd::EntityKind::make<KindId::Ray>(pd::entity::RayLine{{40, 0, 0}, {1, 0, 0}}));
    struct Case {
        const char* what;
        std::uint32_t mode;
        Vec2 cursor;
        std::optional<std::uint32_t> kind;
        Vec2 point;
    };
    const Case cases[] = {
        {"crossing", pm::INTERSECTION, {5.2, 0.1}, pm::INTERSECTION, {5, 0}},
        {"apparent only", pm::APPARENT_INTERSECTION, {5.2, 0.1}, pm::APPARENT_INTERSECTION, {5, 0}},
        {"centre", pm::CENTER, {20.5, 0.5}, pm::CENTER, {20, 0}},
        {"quadrant", pm::QUADRANT, {20.1, 1.8}, pm::QUADRANT, {20, 2}},
        {"node", pm::NODE, {30.2, 0.2}, pm::NODE, {30, 0}},
        {"geometric centre", pm::GEOMETRIC_CENTER, {5.3, 25.3}, pm::GEOMETRIC_CENTER, {5, 25}},
        {"ray origin", pm::ENDPOINT, {40.2, 0.2}, pm::ENDPOINT, {40, 0}},
        {"nothing near", pm::ENDPOINT, {100, 100}, std::nullopt, {}},
        {"hatch-only mode", sn::HATCH_SNAP, {0, 0}, std::nullopt, {}},
        {"snaps off", pm::ENDPOINT | sn::SNAPS_OFF, {0, 0}, std::nullopt, {}},
        {"nearest", pm::NEAREST | pm::ENDPOINT, {2, 0.3}, pm::NEAREST, {2, 0}},
        {"end beats nearest", pm::NEAREST | pm::ENDPOINT, {0.5, 0.3}, pm::ENDPOINT, {0, 0}},
    };
    for (const Case& c : cases) {
        const auto s = sn::osnap(d, pd::Space::model(), c.mode, std::nullopt, false, c.cursor, 1.0);
        ASSERT_EQ(s.has_value(), c.kind.has_value()) << c.what;
        if (!s) continue;
        EXPECT_EQ(s->kind, *c.kind) << c.what;
        expect_near(s->point, c.point);
        EXPECT_EQ(s->name, std::string(pm::snap_name(*c.kind))) << c.what;
    }
}

TEST(Osnap, PerpendicularTangentAndDeferred) {
    pd::Drawing d;
    add(d, line(0, 0, 10, 0));
    add(d, circle(0, 10, 1));
    // The perpendicular foot from (11, 5) lies beyond the line's end.
    auto s = sn::osnap(d, pd::Space::model(), pm::PERPENDICULAR, Vec2{11, 5}, true, {10.5, 0.2}, 1.0);
    ASSERT_TRUE(s.has_value());
    expect_near(s->point, {11, 0});
    // Tangent points from (2, 10) touch the circle at (0.5, 10 ± 0.866).
    s = sn::osnap(d, pd::Space::model(), pm::TANGENT, Vec2{2, 10}, true, {0.6, 10.9}, 0.5);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->kind, pm::TANGENT);
    expect_near(s->point, {0.5, 10 + std::sqrt(0.75)});
    EXPECT_FALSE(s->deferred.has_value());
    // Without a last point the tangent is deferred to the circle point
    // nearest the cursor.
    s = sn::osnap(d, pd::Space::model(), pm::TANGENT, std::nullopt, true, {0, 11.2}, 0.5);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->name, "Deferred Tangent");
    expect_near(s->point, {0, 11});
    ASSERT_TRUE(s->deferred.has_value());
    EXPECT_EQ(std::get<sn::DeferredCircle>(*s->deferred).kind, sn::TANGENT);
    EXPECT_FALSE(sn::osnap(d, pd::Space::model(), pm::TANGENT, std::nullopt, false, {0, 11.2}, 0.5));
}

TEST(Osnap, BlockLeavesAndLimits) {
    pd::Drawing d;
    pd::tables::Block b;
    b.name = "C";
    b.entities.push(pd::Entity{pd::Handle{0x500}, pd::Common{}, circle(0, 0, 1)});
    d.blocks["C"] = plinwark_support::make_shared_value<pd::tables::Block>(b);
    pd::entity::Insert ins;
    ins.block = "C";
    ins.insert = {10, 0, 0};
    ins.scale = {2, 1, 1};
    ins.cols = 0;
    add(d, pd::EntityKind{ins});
    // Scaled 2 by 1 the circle is an ellipse with axis ends (12, 0) and (10, 1).
    auto s = sn::osnap(d, pd::Space::model(), pm::QUADRANT | pm::ENDPOINT, std::nullopt, false, {11.9, 0.1}, 0.5);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->kind, pm::QUADRANT);
    expect_near(s->point, {12, 0});
    s = sn::osnap(d, pd::Space::model(), pm::INSERTION, std::nullopt, false, {10.1, 0.1}, 0.5);
    ASSERT_TRUE(s.has_value());
    expect_near(s->point, {10, 0});
}

TEST(Osnap, DimensionsWithoutABlockAndMultileaders) {
    pd::Drawing d;
    pd::entity::Dimension dim{};
    dim.kind = pd::entity::DimKind::linear(0.0);
    dim.p13 = {0, 0, 0};
    dim.p14 = {10, 0, 0};
    dim.defpt = {0, 5, 0};
    add(d, pd::EntityKind{dim});
    // The lines the dimension is drawn with give their end points and, for
    // two-point lines, their midpoints.
    const auto geometry = plinwark_render::dimension_in(d, dim);
    ASSERT_FALSE(geometry.lines.empty());
    for (const auto& l : geometry.lines) {
        for (const Vec2 p : {l.front(), l.back()}) {
            const auto s =
                sn::osnap(d, pd::Space::model(), pm::ENDPOINT, std::nullopt, false, p + Vec2{0.01, 0.01}, 0.05);
            ASSERT_TRUE(s.has_value());
            EXPECT_EQ(s->kind, pm::ENDPOINT);
            EXPECT_LE((s->point - p).len(), 0.03);
        }
    }
    // The definition points are nodes; the lines take part in nearest points.
    auto s = sn::osnap(d, pd::Space::model(), pm::NODE, std::nullopt, false, {10.02, 0.01}, 0.05);
    ASSERT_TRUE(s.has_value());
    expect_near(s->point, {10, 0});
    const auto& first = geometry.lines.front();
    const Vec2 mid = (first.front() + first.back()) / 2.0;
    s = sn::osnap(d, pd::Space::model(), pm::NEAREST, std::nullopt, false, mid + Vec2{0.001, 0.002}, 0.05);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->kind, pm::NEAREST);

    // A multileader's text content and block content are insertion points.
    pd::Drawing m;
    pd::entity::MLeader ml;
    ml.leaders = {{{0, 0, 0}, {5, 5, 0}}};
    ml.landing = {5, 5, 0};
    ml.text = pd::entity::MText{};
    ml.text->insert = {4, 3, 0};
    ml.block = pd::entity::Insert{};
    ml.block->insert = {2, 3.5, 0};
    add(m, pd::EntityKind{ml});
    for (const Vec2 p : {Vec2{4, 3}, Vec2{2, 3.5}}) {
        s = sn::osnap(m, pd::Space::model(), pm::INSERTION, std::nullopt, false, p + Vec2{0.1, 0}, 0.5);
        ASSERT_TRUE(s.has_value());
        expect_near(s->point, p);
    }
}

TEST(SnapCandidates, BestFirstThenEachKindOnce) {
    pd::Drawing d;
    add(d, line(0, 0, 10, 0));
    const Vec2 cursor{9, 0.1};
    const auto got =
        pm::snap_candidates(d, pd::Space::model(), pm::ENDPOINT | pm::MIDPOINT, std::nullopt, false, cursor, 5);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, pm::ENDPOINT);
    expect_near(got[0].point, {10, 0});
    EXPECT_EQ(got[1].kind, pm::MIDPOINT);
    expect_near(got[1].point, {5, 0});
    // The whole mode's snap (the midpoint) comes first, although the nearest
    // point lies nearer; the rest follow by distance.
    const auto near_mid = pm::snap_candidates(d, pd::Space::model(), pm::ENDPOINT | pm::MIDPOINT | pm::NEAREST,
                                              std::nullopt, false, {6, 0.1}, 5);
    ASSERT_EQ(near_mid.size(), 3u);
    EXPECT_EQ(near_mid[0].kind, pm::MIDPOINT);
    EXPECT_EQ(near_mid[1].kind, pm::NEAREST);
    EXPECT_EQ(near_mid[2].kind, pm::ENDPOINT);
    // No kind, hatches alone, or snaps switched off: nothing to offer.
    for (const std::uint32_t mode : {0U, sn::HATCH_SNAP, pm::ENDPOINT | sn::SNAPS_OFF})
        EXPECT_TRUE(pm::snap_candidates(d, pd::Space::model(), mode, std::nullopt, false, cursor, 5).empty()) << mode;
}

TEST(Osnap, ThroughPaperViewports) {
    pd::Drawing d;
    d.layers.push_back(pd::tables::Layer{});
    d.layers.back().name = "Hidden";
    add(d, line(102, 101, 110, 101));
    add(d, line(102, 105, 110, 105), "Hidden");
    pd::tables::Layout lay;
    lay.name = "Sheet";
    d.layouts.push_back(lay);
    const pd::Space paper = pd::Space::paper("Sheet");
    // Paper (0..20, 0..10) shows model (100..120, 100..110) at scale 1.
    pd::entity::Viewport vp;
    vp.center = {10, 5, 0};
    vp.width = 20;
    vp.height = 10;
    vp.viewCenter = {110, 105};
    vp.viewHeight = 10;
    vp.id = 2;
    vp.frozenLayers = {"hidden"};
    add(d, pd::EntityKind{vp}, "0", paper);
    auto s = sn::osnap(d, paper, pm::ENDPOINT, std::nullopt, false, {2.2, 1.1}, 0.5);
    ASSERT_TRUE(s.has_value());
    expect_near(s->point, {2, 1});
    ASSERT_TRUE(s->via.has_value());
    expect_near(s->via->model_point, {102, 101});
    // Frozen in the viewport: not found.
    EXPECT_FALSE(sn::osnap(d, paper, pm::ENDPOINT, std::nullopt, false, {2.2, 5.1}, 0.5).has_value());
    // The layout's own viewport (id 1) shows nothing.
    vp.id = 1;
    EXPECT_FALSE(sn::viewport::Projection::make(vp, pd::Handle{}).has_value());
    vp.id = 2;
    vp.viewHeight = 0;
    EXPECT_FALSE(sn::viewport::Projection::make(vp, pd::Handle{}).has_value());
}

TEST(Osnap, SpacesAboveTheIndexThresholdAnswerAlike) {
    pd::Drawing small;
    pd::Drawing large;
    for (int i = 0; i < 300; ++i) {
        const double x = i * 3.0;
        if (i < 200) add(small, line(x, 0, x + 2, 1));
        add(large, line(x, 0, x + 2, 1));
    }
    for (double cx : {0.2, 31.7, 299.1, 597.9}) {
        const auto a =
            sn::osnap(small, pd::Space::model(), pm::ENDPOINT | pm::MIDPOINT, std::nullopt, false, {cx, 0.4}, 0.8);
        const auto b =
            sn::osnap(large, pd::Space::model(), pm::ENDPOINT | pm::MIDPOINT, std::nullopt, false, {cx, 0.4}, 0.8);
        ASSERT_EQ(a.has_value(), b.has_value()) << cx;
        if (a) {
            EXPECT_EQ(a->point, b->point) << cx;
            EXPECT_EQ(a->kind, b->kind) << cx;
        }
    }
}

}  // namespace

namespace {

namespace json = plinwark_support::json;

Vec2 vec(const json::Value& v) { return {v.as_array()[0].as_double(), v.as_array()[1].as_double()}; }

// The end points, centres, polyline vertices and line crossings that ezdxf
// finds in the corpus drawings (data/make_osnap_oracle.py) are found by
// object snap of the matching kind at each point.
TEST(OsnapOracle, CorpusPointsMatchEzdxf) {
    std::ifstream in("data/osnap_oracle.json");
    std::stringstream text;
    text << in.rdbuf();
    const auto doc = json::parse(text.str());
    ASSERT_TRUE(doc.has_value());
    std::size_t checked = 0;
    for (const json::Value& dr : doc->find("drawings")->as_array()) {
        pd::Drawing d;
        for (const auto& l : dr.find("lines")->as_array()) {
            const auto& a = l.as_array();
            add(d, line(a[0].as_double(), a[1].as_double(), a[2].as_double(), a[3].as_double()));
        }
        for (const auto& c : dr.find("circles")->as_array()) {
            const auto& a = c.as_array();
            add(d, circle(a[0].as_double(), a[1].as_double(), a[2].as_double()));
        }
        for (const auto& c : dr.find("arcs")->as_array()) {
            const auto& a = c.as_array();
            add(d, pd::EntityKind{pd::entity::Arc{
                       {a[0].as_double(), a[1].as_double(), 0}, a[2].as_double(), a[3].as_double(), a[4].as_double()}});
        }
        for (const auto& p : dr.find("polylines")->as_array()) {
            pd::entity::LwPolyline pl;
            for (const auto& v : p.find("points")->as_array()) pl.vertices.push_back({vec(v), 0, 0, 0});
            pl.closed = p.find("closed")->as_bool();
            add(d, pd::EntityKind{pl});
        }
        const struct {
            const char* key;
            std::uint32_t kind;
        } kinds[] = {{"ends", pm::ENDPOINT},
                     {"centres", pm::CENTER},
                     {"vertices", pm::ENDPOINT},
                     {"crossings", pm::INTERSECTION}};
        for (const auto& k : kinds) {
            for (const auto& v : dr.find(k.key)->as_array()) {
                const Vec2 p = vec(v);
                const double r = 1e-6 * std::max(1.0, p.len());
                const auto s = sn::osnap(d, pd::Space::model(), k.kind, std::nullopt, false, p, r);
                ASSERT_TRUE(s.has_value()) << dr.find("file")->as_string() << " " << k.key;
                EXPECT_NEAR(s->point.x, p.x, 1e-9);
                EXPECT_NEAR(s->point.y, p.y, 1e-9);
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0u);
}

}  // namespace

namespace {

// Windows, crossings, fences and polygons select what GEOS says about the
// same straight outlines (data/make_select_oracle.py); the drawings hold
// 300 shapes, so selection goes through the spatial index.
TEST(SelectOracle, AreasMatchShapely) {
    namespace sel = plinwark_engine::snap::select;
    std::ifstream in("data/select_oracle.json");
    std::stringstream text;
    text << in.rdbuf();
    const auto doc = json::parse(text.str());
    ASSERT_TRUE(doc.has_value());
    for (const json::Value& dr : doc->find("drawings")->as_array()) {
        pd::Drawing d;
        std::vector<pd::Handle> handles;
        for (const auto& s : dr.find("shapes")->as_array()) {
            const auto& pts = s.as_array();
            if (pts.size() == 2) {
                const Vec2 a = vec(pts[0]);
                const Vec2 b = vec(pts[1]);
                handles.push_back(add(d, line(a.x, a.y, b.x, b.y)));
            } else {
                pd::entity::LwPolyline pl;
                for (const auto& v : pts) pl.vertices.push_back({vec(v), 0, 0, 0});
                handles.push_back(add(d, pd::EntityKind{pl}));
            }
        }
        for (const auto& q : dr.find("queries")->as_array()) {
            const std::string mode = q.find("mode")->as_string();
            std::vector<Vec2> pts;
            for (const auto& v : q.find("points")->as_array()) pts.push_back(vec(v));
            std::vector<pd::Handle> want;
            for (const auto& i : q.find("want")->as_array())
                want.push_back(handles[static_cast<std::size_t>(i.as_double())]);
            std::vector<pd::Handle> got;
            if (mode == "window" || mode == "crossing") {
                got = sel::select_window(d, pd::Space::model(), Bounds2::from_points(pts), mode == "crossing");
            } else if (mode == "fence") {
                got = sel::select_fence(d, pd::Space::model(), pts);
            } else {
                got = sel::select_polygon(d, pd::Space::model(), pts, mode == "cpolygon");
            }
            EXPECT_EQ(got, want) << mode;
        }
    }
}

}  // namespace

namespace {

namespace tr = plinwark_engine::snap::tracking;

TEST(Tracker, DwellAcquiresAndTogglesBack) {
    tr::Tracker t;
    const tr::Acquired a{tr::Acquired::Point{"Endpoint", {1, 2}}};
    EXPECT_TRUE(t.hover(a, false, false, 10.0));
    EXPECT_TRUE(t.hover(a, false, false, 10.39));
    EXPECT_TRUE(t.points.empty());
    EXPECT_FALSE(t.hover(a, false, false, 10.4));
    ASSERT_EQ(t.points.size(), 1u);
    // Staying on it does not remove it again.
    EXPECT_FALSE(t.hover(a, false, false, 11.0));
    EXPECT_EQ(t.points.size(), 1u);
    // Leaving and dwelling again removes it.
    EXPECT_FALSE(t.hover(std::nullopt, false, false, 11.1));
    EXPECT_TRUE(t.hover(a, false, false, 12.0));
    EXPECT_FALSE(t.hover(a, false, false, 12.4));
    EXPECT_TRUE(t.points.empty());
    // Shift mode toggles at once, only with Shift held.
    EXPECT_FALSE(t.hover(std::nullopt, true, false, 12.9));
    EXPECT_FALSE(t.hover(a, true, false, 13.0));
    EXPECT_TRUE(t.points.empty());
    EXPECT_FALSE(t.hover(a, true, true, 13.1));
    EXPECT_EQ(t.points.size(), 1u);
}

TEST(Tracker, SevenPointsAtMostAndTemporaryPointsStay) {
    tr::Tracker t;
    for (int i = 0; i < 8; ++i) t.toggle({tr::Acquired::Point{"Endpoint", {static_cast<double>(i), 0}}});
    ASSERT_EQ(t.points.size(), 7u);
    EXPECT_EQ(t.points.front().at(), (Vec2{1, 0}));
    tr::Tracker u;
    u.acquire_temporary({3, 3});
    u.acquire_temporary({3, 3});
    EXPECT_EQ(u.points.size(), 1u);
    u.acquire_temporary({std::nan(""), 0});
    EXPECT_EQ(u.points.size(), 1u);
}

}  // namespace

}  // namespace osnap_test
