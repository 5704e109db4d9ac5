// Fillet and chamfer, join and explode as JSON operations.

#include <fmt/format.h>

#include <cmath>
#include <numbers>

#include "cmd/modify/modify.hpp"
#include "modify_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace modify_corner_test {

namespace {

using namespace modify_fixture;
namespace modify = plinwark_engine::cmd::modify;
constexpr double PI = std::numbers::pi;

// ---- fillet and chamfer

TEST_F(ModifyTest, FilletOfTwoLinesAtRightAngles) {
    const auto a = line({-10, 0}, {5, 0});
    const auto b = line({0, -3}, {0, 10});
    const auto r = run("fillet", fmt::format(R"({{"h1": "{}", "p1": [-8, 0], "h2": "{}", "p2": [0, 8], "radius": 2}})",
                                             hex(a), hex(b)));
    const auto* arc = as<pe::KindId::Arc>(*r.find("arc"));
    ASSERT_NE(arc, nullptr);
    expect_near(xy(as<pe::KindId::Line>(a)->a), {-10, 0});
    expect_near(xy(as<pe::KindId::Line>(a)->b), {-2, 0});
    expect_near(xy(as<pe::KindId::Line>(b)->a), {0, 10});
    expect_near(xy(as<pe::KindId::Line>(b)->b), {0, 2});
    expect_near(xy(arc->center), {-2, 2});
    EXPECT_NEAR(std::hypot(arc->center.x, arc->center.y), 2 * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(arc->radius, 2, 1e-12);
    EXPECT_NEAR(plinwark_geom::curve::norm(arc->end - arc->start), PI / 2, 1e-12);
}

TEST_F(ModifyTest, FilletRadiusZeroAndKeptEnds) {
    const auto a = line({-10, 0}, {-3, 0});
    const auto b = line({0, 3}, {0, 10});
    // Each pick keeps the end of its line that lies on its side of the
    // corner.
    EXPECT_EQ(run("fillet", fmt::format(R"({{"h1": "{}", "p1": [-9, 0], "h2": "{}", "p2": [0, 9]}})", hex(a), hex(b))),
              parse(R"({"arc": null})"));
    expect_near(xy(as<pe::KindId::Line>(a)->b), {0, 0});
    expect_near(xy(as<pe::KindId::Line>(b)->a), {0, 10});
    expect_near(xy(as<pe::KindId::Line>(b)->b), {0, 0});

    // With trim false the lines keep their geometry.
    const auto c = line({20, 0}, {30, 0});
    const auto d = line({20, 1}, {20, 10});
    const auto before_c = *as<pe::KindId::Line>(c);
    const auto r = run("fillet", fmt::format(R"({{"h1": "{}", "p1": [29, 0], "h2": "{}", "p2": [20, 9], "radius": 1, )"
                                             R"("trim": false}})",
                                             hex(c), hex(d)));
    EXPECT_NE(as<pe::KindId::Arc>(*r.find("arc")), nullptr);
    EXPECT_EQ(*as<pe::KindId::Line>(c), before_c);
}

TEST_F(ModifyTest, FilletAndChamferRefusals) {
    const auto a = line({0, 0}, {10, 0});
    const auto b = line({0, 1}, {10, 1});
    const auto c = circle({5, 5}, 1);
    lock("L");
    const auto held = line({0, 0}, {0, 5}, "L");
    struct Case {
        const char* name;
        std::string params;
        const char* message;
    };
    const Case cases[] = {
        {"fillet", fmt::format(R"({{"h1": "{}", "h2": "{}", "radius": 1}})", hex(a), hex(b)), "Lines are parallel."},
        {"fillet", fmt::format(R"({{"h1": "{}", "h2": "{}", "radius": 1}})", hex(a), hex(a)), "Lines are parallel."},
        {"fillet", fmt::format(R"({{"h1": "{}", "h2": "{}"}})", hex(a), hex(held)), "The object is on a locked layer."},
        {"fillet", fmt::format(R"({{"h1": "{}", "h2": "FFFFFF"}})", hex(a)), "no such object"},
        {"fillet", fmt::format(R"({{"h2": "{}"}})", hex(a)), "invalid parameters for `fillet`: `h1` is required"},
        {"fillet", fmt::format(R"({{"h1": "{}", "h2": "xyz"}})", hex(a)),
         "invalid parameters for `fillet`: `h2` is required"},
        {"chamfer", fmt::format(R"({{"h1": "{}", "h2": "{}"}})", hex(a), hex(c)),
         "CHAMFER works on lines (and polylines with the Polyline option); it cannot chamfer arcs, circles, "
         "ellipses or splines."},
        {"chamfer", R"({"length": 1, "angle": 180})",
         "invalid parameters for `chamfer`: `length` (>= 0) and `angle` (degrees, 0 to 180) go together"},
        {"chamfer", R"({"length": 1})",
         "invalid parameters for `chamfer`: `length` (>= 0) and `angle` (degrees, 0 to 180) go together"},
        {"chamfer", R"({"polyline": true})", "invalid parameters for `chamfer`: `handle` (polyline) is required"},
        {"chamfer", fmt::format(R"({{"handle": "{}", "polyline": true}})", hex(a)), "Select a 2D polyline."},
    };
    for (const Case& k : cases) EXPECT_EQ(refusal(k.name, k.params), k.message) << k.name << " " << k.params;
}

TEST_F(ModifyTest, ChamferOfTwoLines) {
    const auto a = line({-10, 0}, {0, 0});
    const auto b = line({0, 0}, {0, 10});
    const auto r = run(
        "chamfer", fmt::format(R"({{"h1": "{}", "p1": [-9, 0], "h2": "{}", "p2": [0, 9], "d1": 1}})", hex(a), hex(b)));
    const auto* cut = as<pe::KindId::Line>(*r.find("line"));
    ASSERT_NE(cut, nullptr);
    expect_near(xy(cut->a), {-1, 0});
    expect_near(xy(cut->b), {0, 1});
    // Distances meeting at one point make no line.
    const auto c = line({20, 0}, {30, 0});
    const auto d = line({20, 0}, {20, 10});
    EXPECT_EQ(run("chamfer",
                  fmt::format(R"({{"h1": "{}", "p1": [29, 0], "h2": "{}", "p2": [20, 9], "d1": 0}})", hex(c), hex(d))),
              parse(R"({"line": null})"));
    // A length-angle cut whose angle does not fit the corner.
    const auto e = line({40, 0}, {50, 0});
    const auto f = line({40, 0}, {40, 10});
    EXPECT_EQ(refusal("chamfer", fmt::format(R"({{"h1": "{}", "p1": [49, 0], "h2": "{}", "p2": [40, 9], "length": 1, )"
                                             R"("angle": 95}})",
                                             hex(e), hex(f))),
              "The chamfer angle does not fit this corner.");
    const modify::ChamferCut la{modify::ChamferCut::LengthAngle{2, PI / 4}};
    auto dist = la.distances({1, 0}, {0, 1});
    ASSERT_TRUE(dist.has_value());
    EXPECT_NEAR(dist->second, 2 * std::sin(PI / 4) / std::sin(3 * PI / 4), 1e-12);
}

TEST_F(ModifyTest, ChamferOfPolylineCorners) {
    struct Case {
        std::vector<Vec2> points;
        bool closed;
        const char* distances;
        std::uint64_t count;
        std::size_t vertices;
    };
    const double h = 10 * std::sqrt(3.0) / 2;
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, R"("d1": 1, "d2": 1)", 4, 8},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false, R"("d1": 1, "d2": 1)", 2, 6},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, R"("d1": 6, "d2": 6)", 0, 4},
        {{{0, 0}, {10, 0}, {5, h}}, true, R"("d1": 6, "d2": 6)", 1, 4},
        {{{0, 0}, {5, 0}, {10, 0}}, false, R"("d1": 1)", 0, 3},
    };
    for (const Case& c : cases) {
        const auto p = pline(c.points, c.closed);
        const auto r = run("chamfer", fmt::format(R"({{"handle": "{}", "polyline": true, {}}})", hex(p), c.distances));
        EXPECT_EQ(r, parse(fmt::format(R"({{"chamfered": {}}})", c.count))) << c.distances;
        EXPECT_EQ(as<pe::KindId::LwPolyline>(p)->vertices.size(), c.vertices) << c.distances;
    }
    // The closed square starts with the first corner's incoming point.
    const auto sq = pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    run("chamfer", fmt::format(R"({{"handle": "{}", "polyline": true, "d1": 1, "d2": 0}})", hex(sq)));
    const auto& v = as<pe::KindId::LwPolyline>(sq)->vertices;
    expect_near(v[0].p, {0, 1});
    expect_near(v[1].p, {0, 0});
}

// ---- join

TEST_F(ModifyTest, JoinLinesIntoAPolyline) {
    const auto a = line({0, 0}, {1, 0});
    const auto b = line({1 + 1e-7, 0}, {1, 1});
    session.set_selection({a});
    const auto r = run("join", fmt::format(R"({{"handles": ["{}", "{}"]}})", hex(a), hex(b)));
    const auto* p = as<pe::KindId::LwPolyline>(*r.find("handle"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->vertices.size(), 3u);
    EXPECT_FALSE(p->closed);
    EXPECT_EQ(get(a), nullptr);
    EXPECT_EQ(get(b), nullptr);
    EXPECT_TRUE(session.selection().empty());

    const auto c = line({10, 0}, {11, 0});
    const auto d = line({11 + 2e-6, 0}, {12, 0});
    EXPECT_EQ(refusal("join", fmt::format(R"({{"handles": ["{}", "{}"]}})", hex(c), hex(d))),
              "Objects are not connected.");
}

TEST_F(ModifyTest, JoinPlacesPiecesAndClosesLoops) {
    // Given out of order and in both directions.
    const auto a = line({0, 0}, {4, 0});
    const auto b = line({4, 3}, {0, 3});
    const auto c = line({4, 3}, {4, 0});
    const auto d = line({0, 0}, {0, 3});
    const auto r =
        run("join", fmt::format(R"({{"handles": ["{}", "{}", "{}", "{}"]}})", hex(a), hex(b), hex(c), hex(d)));
    const auto* p = as<pe::KindId::LwPolyline>(*r.find("handle"));
    ASSERT_EQ(p->vertices.size(), 4u);
    EXPECT_TRUE(p->closed);

    // An arc after a line gives its bulge; travelled backwards, the negative.
    const auto l = line({10, 0}, {12, 0});
    const auto arc_ccw = arc({13, 0}, 1, PI, 0);  // from (12,0) counter-clockwise through (13,-1) to (14,0)
    const auto r2 = run("join", fmt::format(R"({{"handles": ["{}", "{}"]}})", hex(l), hex(arc_ccw)));
    const auto* q = as<pe::KindId::LwPolyline>(*r2.find("handle"));
    ASSERT_EQ(q->vertices.size(), 3u);
    EXPECT_NEAR(q->vertices[1].bulge, std::tan(PI / 4), 1e-12);
    const auto l2 = line({26, 0}, {24, 0});
    const auto back = arc({23, 0}, 1, PI, 0);
    const auto r3 = run("join", fmt::format(R"({{"handles": ["{}", "{}"]}})", hex(l2), hex(back)));
    const auto* w = as<pe::KindId::LwPolyline>(*r3.find("handle"));
    ASSERT_EQ(w->vertices.size(), 3u);
    expect_near(w->vertices[1].p, {24, 0});
    EXPECT_NEAR(w->vertices[1].bulge, -std::tan(PI / 4), 1e-12);
    expect_near(w->vertices[2].p, {22, 0});
}

TEST_F(ModifyTest, JoinRefusals) {
    lock("L");
    const auto a = line({0, 0}, {1, 0});
    const auto held = line({1, 0}, {2, 0}, "L");
    EXPECT_EQ(refusal("join", fmt::format(R"({{"handles": ["{}", "{}"]}})", hex(a), hex(held))),
              "An object is on a locked layer.");
    EXPECT_EQ(refusal("join", fmt::format(R"({{"handles": ["{}"]}})", hex(a))), "Select at least two objects to join.");
    // A line touching an open polyline at an inner vertex.
    const auto p = pline({{10, 0}, {11, 0}, {12, 0}, {13, 1}}, false);
    const auto spur = line({11, 0}, {11, 5});
    EXPECT_EQ(refusal("join", fmt::format(R"({{"handles": ["{}", "{}"]}})", hex(spur), hex(p))),
              "Only part of a polyline connects; join it whole or explode it first.");
    // A single open polyline of two or more pieces is rebuilt under a new handle.
    const auto r = run("join", fmt::format(R"({{"handle": "{}"}})", hex(p)));
    EXPECT_EQ(get(p), nullptr);
    EXPECT_EQ(as<pe::KindId::LwPolyline>(*r.find("handle"))->vertices.size(), 4u);
}

// ---- explode

TEST_F(ModifyTest, ExplodePolylinesAndMultilineText) {
    const auto sq = pline({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true, {0, 0.5});
    auto r = run("explode", fmt::format(R"({{"handle": "{}"}})", hex(sq)));
    const auto& pieces = r.find("handles")->as_array();
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(get(sq), nullptr);
    const auto* last = as<pe::KindId::Line>(pieces[3]);
    ASSERT_NE(last, nullptr);
    expect_near(xy(last->a), {0, 4});
    expect_near(xy(last->b), {0, 0});
    EXPECT_NE(as<pe::KindId::Arc>(pieces[1]), nullptr);

    pe::MText m;
    m.insert = {1, 1, 0};
    m.height = 3;
    m.contents = "one\\Ptwo";
    const auto mt = add(pe::EntityKind{m});
    r = run("explode", fmt::format(R"({{"handle": "{}"}})", hex(mt)));
    const auto& texts = r.find("handles")->as_array();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(as<pe::KindId::Text>(texts[0])->value, "one");
    expect_near(xy(as<pe::KindId::Text>(texts[0])->insert), {1, 1 - 3});
    expect_near(xy(as<pe::KindId::Text>(texts[1])->insert), {1, 1 - 3 * 2.6666666666666667});

    // Things that do not explode stay; the reply lists only new handles.
    const auto c = circle({0, 0}, 1);
    EXPECT_EQ(run("explode", fmt::format(R"({{"handles": ["{}", "ABCDE"]}})", hex(c))), parse(R"({"handles": []})"));
    EXPECT_NE(get(c), nullptr);
    pe::Polyline3d one;
    one.points = {{1, 2, 3}};
    const auto p3 = add(pe::EntityKind{one});
    EXPECT_EQ(run("explode", fmt::format(R"({{"handle": "{}"}})", hex(p3))), parse(R"({"handles": []})"));
    EXPECT_EQ(get(p3), nullptr);
}

TEST_F(ModifyTest, ExplodeBlockReferences) {
    auto block = plinwark_support::make_shared_value<pd::tables::Block>();
    {
        pd::tables::Block& b = block.make_mut();
        b.name = "B";
        b.base = {1, 0, 0};
        pd::Common inherit;
        inherit.color = plinwark_color::Color::by_block();
        b.entities.push(pd::Entity{pd::Handle{0x9000}, inherit, pe::EntityKind{pe::Line{{1, 0, 0}, {2, 0, 0}}}});
        pd::Common own;
        own.layer = "Own";
        own.color = plinwark_color::Color::index(3);
        b.entities.push(pd::Entity{pd::Handle{0x9001}, own, pe::EntityKind{pe::Point{{1, 1, 0}, 0}}});
    }
    doc().blocks.emplace("B", block);
    pe::Insert ins;
    ins.block = "b";
    ins.insert = {10, 10, 0};
    pd::Common common;
    common.layer = "Ref";
    common.color = plinwark_color::Color::index(5);
    const auto ref = *doc().add(pd::Space::model(), common, pe::EntityKind{ins});
    const auto r = run("explode", fmt::format(R"({{"handle": "{}"}})", hex(ref)));
    const auto& pieces = r.find("handles")->as_array();
    ASSERT_EQ(pieces.size(), 2u);
    const pd::Entity* first = get(pieces[0]);
    EXPECT_EQ(first->common.layer.view(), "Ref");
    EXPECT_EQ(first->common.color, plinwark_color::Color::index(5));
    expect_near(xy(first->kind.get_if<pe::KindId::Line>()->a), {10, 10});
    const pd::Entity* second = get(pieces[1]);
    EXPECT_EQ(second->common.layer.view(), "Own");
    EXPECT_EQ(second->common.color, plinwark_color::Color::index(3));

    pe::Insert missing;
    missing.block = "nowhere";
    const auto stays = add(pe::EntityKind{missing});
    EXPECT_EQ(run("explode", fmt::format(R"({{"handle": "{}"}})", hex(stays))), parse(R"({"handles": []})"));
    EXPECT_NE(get(stays), nullptr);
}

}  // namespace

}  // namespace modify_corner_test
