// Stretch and offset as JSON operations, and their per-entity rules.

#include <fmt/format.h>

#include <cmath>
#include <numbers>

#include "cmd/modify/modify.hpp"
#include "modify_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace modify_stretch_offset_test {

namespace {

using namespace modify_fixture;
namespace modify = plinwark_engine::cmd::modify;

// ---- stretch

TEST_F(ModifyTest, StretchMovesOnlyThePointsInsideTheWindow) {
    const auto half = line({0, 0}, {10, 0});
    const auto whole = line({8, 1}, {9, 1});
    const auto arc_out = arc({10, 10}, 10.5, 4.6, 4.8);  // ends inside, centre outside
    const auto circle_in = circle({9, 0}, 3);            // crosses; centre inside
    const auto circle_out = circle({4, 4}, 5);           // crosses; centre outside
    lock("L");
    const auto locked = line({5, 0.5}, {9, 0.5}, "L");
    const auto r = run("stretch", R"({"window": [[7, -1], [12, 2]], "delta": [1, 2]})");
    EXPECT_EQ(r.find("stretched")->as_uint(), 5u);
    expect_near(xy(as<pe::KindId::Line>(half)->a), {0, 0});
    expect_near(xy(as<pe::KindId::Line>(half)->b), {11, 2});
    expect_near(xy(as<pe::KindId::Line>(whole)->a), {9, 3});
    expect_near(xy(as<pe::KindId::Arc>(arc_out)->center), {10, 10});
    expect_near(xy(as<pe::KindId::Circle>(circle_in)->center), {10, 2});
    expect_near(xy(as<pe::KindId::Circle>(circle_out)->center), {4, 4});
    expect_near(xy(as<pe::KindId::Line>(locked)->b), {9, 0.5});
}

TEST_F(ModifyTest, StretchRegionsAndEntityRules) {
    const modify::StretchRegion window{modify::StretchRegion::Window{{0, 0}, {2, 2}}};
    EXPECT_TRUE(window.contains({2, 0}));  // the edge counts
    EXPECT_FALSE(window.contains({2.0000001, 0}));
    const modify::StretchRegion two{modify::StretchRegion::Polygon{{{0, 0}, {5, 5}}}};
    EXPECT_FALSE(two.contains({1, 1}));
    const modify::StretchRegion tri{modify::StretchRegion::Polygon{{{0, 0}, {4, 0}, {0, 4}}}};
    EXPECT_TRUE(tri.contains({1, 1}));
    EXPECT_FALSE(tri.contains({3, 3}));

    // A dimension loses its block name even when no point moves.
    pe::Dimension dim;
    dim.block = "*D1";
    dim.p13 = {10, 10, 0};
    pe::EntityKind kind{dim};
    const modify::StretchRegion regions[] = {window};
    modify::stretch_entity(kind, regions, {1, 1});
    EXPECT_FALSE(kind.get_if<pe::KindId::Dimension>()->block.has_value());
    // A polyline moves only its vertices inside.
    pe::LwPolyline p;
    p.vertices = {PolyVertex{{1, 1}, 0.5, 0, 0}, PolyVertex{{5, 5}, 0, 0, 0}};
    pe::EntityKind pk{p};
    modify::stretch_entity(pk, regions, {1, 0});
    expect_near(pk.get_if<pe::KindId::LwPolyline>()->vertices[0].p, {2, 1});
    EXPECT_EQ(pk.get_if<pe::KindId::LwPolyline>()->vertices[0].bulge, 0.5);
    expect_near(pk.get_if<pe::KindId::LwPolyline>()->vertices[1].p, {5, 5});
}

TEST_F(ModifyTest, StretchFenceMovesWholeObjectsAndPolygonUsesItsRegion) {
    const auto a = line({0, 0}, {10, 0});
    EXPECT_EQ(run("stretch", R"({"fence": [[5, -1], [5, 1]], "delta": [0, 3]})"), parse(R"({"stretched": 1})"));
    expect_near(xy(as<pe::KindId::Line>(a)->a), {0, 3});
    EXPECT_EQ(run("stretch", R"({"polygon": [[8, 2], [12, 2], [12, 4], [8, 4]], "from": [0, 0], "to": [1, 0]})"),
              parse(R"({"stretched": 1})"));
    expect_near(xy(as<pe::KindId::Line>(a)->b), {11, 3});
    expect_near(xy(as<pe::KindId::Line>(a)->a), {0, 3});
    // A fence given as a number counts as absent.
    EXPECT_EQ(run("stretch", R"({"fence": 3, "window": [[-1, 2], [1, 4]], "delta": [-1, 0]})"),
              parse(R"({"stretched": 1})"));
    expect_near(xy(as<pe::KindId::Line>(a)->a), {-1, 3});
}

TEST_F(ModifyTest, StretchRefusals) {
    line({0, 0}, {1, 0});
    struct Case {
        const char* params;
        const char* message;
    };
    const Case cases[] = {
        {R"({"fence": [[0, 0]], "delta": [1, 1]})",
         "invalid parameters for `stretch`: `fence` needs 2 to 10000 finite points"},
        {R"({"polygon": [[0, 0], [1, 1]], "delta": [1, 1]})",
         "invalid parameters for `stretch`: `polygon` needs 3 to 10000 finite points"},
        {R"({"window": [[0, 0]], "delta": [1, 1]})", "invalid parameters for `stretch`: window needs 2 corners"},
        {R"({"delta": [1, 1]})",
         "invalid parameters for `stretch`: `window` [[x,y],[x,y]], `polygon` or `fence` is required"},
        {R"({"window": [[0, 0], [1, 1]]})", "invalid parameters for `stretch`: `from` ([x, y]) is required"},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal("stretch", c.params), c.message) << c.params;
}

TEST_F(ModifyTest, StretchSelectionCollectsRegionsAndWholeObjects) {
    namespace sel = plinwark_engine::snap::select;
    const auto a = line({0, 0}, {10, 0});
    const auto b = line({0, 5}, {10, 5});
    modify::StretchSelection picked;
    sel::SelectMode crossing{sel::SelectKind::Crossing, {{9, -1}, {11, 1}}};
    ASSERT_TRUE(picked.finish_mode(session, crossing).has_value());
    EXPECT_EQ(session.history().back(), "1 found, 1 total");
    ASSERT_EQ(picked.regions.size(), 1u);
    EXPECT_TRUE(picked.whole.empty());
    sel::SelectMode fence{sel::SelectKind::Fence, {{5, -1}, {5, 6}}};
    ASSERT_TRUE(picked.finish_mode(session, fence).has_value());
    // The same object twice stays once; the echo counts both given.
    EXPECT_EQ(session.history().back(), "2 found, 2 total");
    EXPECT_EQ(picked.selection, (std::vector<pd::Handle>{a, b}));
    EXPECT_EQ(picked.whole, (std::vector<pd::Handle>{a, b}));
    EXPECT_EQ(picked.regions.size(), 1u);
    picked.removing = true;
    ASSERT_TRUE(picked.finish_mode(session, crossing).has_value());
    EXPECT_EQ(picked.selection, std::vector<pd::Handle>{b});
    EXPECT_EQ(picked.regions.size(), 1u);
    EXPECT_EQ(session.selection(), std::vector<pd::Handle>{b});
    picked.add(session, {}, false);
    EXPECT_EQ(session.history().back(), "0 found");
}

TEST_F(ModifyTest, StretchFeedsTheStretchPreview) {
    const auto a = line({0, 0}, {10, 0});
    const auto b = line({20, 0}, {30, 0});
    const pd::Handle picked[] = {a, b};
    const auto kinds = pd::stretch_preview(view(), picked, {b}, plinwark_geom::Bounds2{{9, -1}, {11, 1}}, {0, 0},
                                           {0, 5}, modify::stretch_routine());
    ASSERT_EQ(kinds.size(), 2u);
    expect_near(xy(kinds[0].get_if<pe::KindId::Line>()->a), {0, 0});
    expect_near(xy(kinds[0].get_if<pe::KindId::Line>()->b), {10, 5});
    expect_near(xy(kinds[1].get_if<pe::KindId::Line>()->a), {20, 5});
}

// ---- offset

TEST_F(ModifyTest, OffsetOfCirclesAndLines) {
    const auto c = circle({0, 0}, 5);
    struct Round {
        const char* side;
        double radius;
    };
    for (const Round& r : {Round{"[0, 0]", 3}, Round{"[9, 0]", 7}, Round{"[5, 0]", 7}}) {
        const auto reply =
            run("offset", fmt::format(R"({{"handle": "{}", "distance": 2, "side": {}}})", hex(c), r.side));
        EXPECT_DOUBLE_EQ(as<pe::KindId::Circle>(*reply.find("handle"))->radius, r.radius) << r.side;
    }
    const auto small = circle({0, 0}, 2);
    EXPECT_EQ(refusal("offset", fmt::format(R"({{"handle": "{}", "distance": 2, "side": [0, 0]}})", hex(small))),
              "invalid parameters for `offset`: cannot offset that object");

    const auto l = line({0, 0}, {10, 0});
    struct Side {
        const char* side;
        const char* distance;
        double y;
    };
    for (const Side& s : {Side{"[5, 3]", "1", 1}, Side{"[5, -3]", "1", -1}, Side{"[20, 0]", "1", 1},
                          Side{"[5, -3]", "-1", -1}, Side{"[5, 3]", "0", 0}}) {
        const auto reply =
            run("offset", fmt::format(R"({{"handle": "{}", "distance": {}, "side": {}}})", hex(l), s.distance, s.side));
        const auto* moved = as<pe::KindId::Line>(*reply.find("handle"));
        expect_near(xy(moved->a), {0, s.y});
        expect_near(xy(moved->b), {10, s.y});
    }
}

TEST_F(ModifyTest, OffsetOfPolylinesEllipsesAndSplines) {
    // A closed rectangle grows with sharp corners.
    const auto rect = pline({{0, 0}, {4, 0}, {4, 2}, {0, 2}}, true);
    const auto reply = run("offset", fmt::format(R"({{"handle": "{}", "distance": 1, "side": [-5, -5]}})", hex(rect)));
    const auto* grown = as<pe::KindId::LwPolyline>(*reply.find("handle"));
    ASSERT_EQ(grown->vertices.size(), 4u);
    EXPECT_TRUE(grown->closed);
    const Vec2 want[] = {{-1, -1}, {5, -1}, {5, 3}, {-1, 3}};
    for (std::size_t i = 0; i < 4; ++i) expect_near(grown->vertices[i].p, want[i]);

    // An arc of radius 1 that vanishes toward its centre is dropped and its
    // neighbours meet.
    const double b = std::tan(std::numbers::pi / 4.0);  // a half turn, counter-clockwise
    const auto bump = pline({{0, 0}, {2, 0}, {4, 0}, {6, 0}}, false, {0, b, 0});
    const auto r2 = run("offset", fmt::format(R"({{"handle": "{}", "distance": 1, "side": [3, 0.5]}})", hex(bump)));
    const auto* flat = as<pe::KindId::LwPolyline>(*r2.find("handle"));
    ASSERT_EQ(flat->vertices.size(), 3u);
    expect_near(flat->vertices[0].p, {0, 1});
    expect_near(flat->vertices[2].p, {6, 1});

    pe::Ellipse full{{0, 0, 0}, {4, 0, 0}, 0.5, 0.0, 2 * std::numbers::pi};
    auto ring = modify::offset_kind(pe::EntityKind{full}, 1, {0, 0});
    ASSERT_TRUE(ring.has_value());
    EXPECT_TRUE(ring->get_if<pe::KindId::LwPolyline>()->closed);
    pe::Ellipse part{{0, 0, 0}, {4, 0, 0}, 0.5, 0.0, 1.0};
    EXPECT_FALSE(modify::offset_kind(pe::EntityKind{part}, 1, {0, 0})->get_if<pe::KindId::LwPolyline>()->closed);

    EXPECT_FALSE(modify::offset_kind(pe::EntityKind{pe::Point{}}, 1, {0, 0}).has_value());
}

TEST_F(ModifyTest, OffsetLayerEraseAndSettings) {
    lock("locked");
    doc().header.set_str("CLAYER", "Current");
    const auto l = line({0, 0}, {10, 0}, "LOCKED");
    const auto reply = run(
        "offset",
        fmt::format(R"({{"handle": "{}", "distance": 1, "side": [0, 1], "layer": "Current", "erase": true}})", hex(l)));
    EXPECT_EQ(get(*reply.find("handle"))->common.layer.view(), "Current");
    EXPECT_NE(get(l), nullptr);  // on a locked layer the source stays
    EXPECT_EQ(refusal("offset",
                      fmt::format(R"({{"handle": "{}", "distance": 1, "side": [0, 1], "layer": "other"}})", hex(l))),
              R"(invalid parameters for `offset`: `layer` is "source" or "current")");
    EXPECT_EQ(refusal("offset", R"({"handles": [], "distance": 1, "side": [0, 1]})"),
              "invalid parameters for `offset`: `handle` is required");
    EXPECT_EQ(refusal("offset", R"({"handle": "FFFFF", "distance": 1, "side": [0, 1]})"),
              "invalid parameters for `offset`: no such object");

    auto zero = modify::set_offset_distance(session, 0);
    ASSERT_FALSE(zero.has_value());
    EXPECT_EQ(zero.error().message(), "Requires a positive distance.");
    ASSERT_TRUE(modify::set_offset_distance(session, 2.5).has_value());
    EXPECT_EQ(*view().header.get("OFFSETDIST"), pd::header::HVal::real(2.5));
    EXPECT_EQ(modify::offset_options(session), std::pair(false, false));
    doc().header.set("OFFSETLAYER", pd::header::HVal::integer(1));
    EXPECT_EQ(modify::offset_options(session), std::pair(false, true));
}

}  // namespace

}  // namespace modify_stretch_offset_test
