// Break, trim and extend as JSON operations; trimmed circles checked against
// the reference library.

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "cmd/modify/modify.hpp"
#include "cmd/trimextend.hpp"
#include "modify_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace modify_cut_test {

namespace {

using namespace modify_fixture;
namespace modify = plinwark_engine::cmd::modify;
constexpr double PI = std::numbers::pi;

std::vector<std::string> hexes(const json::Value& list) {
    std::vector<std::string> out;
    for (const auto& v : list.as_array()) out.push_back(v.as_string());
    return out;
}

// ---- break

TEST_F(ModifyTest, BreakLinesAtOneOrTwoPoints) {
    struct Case {
        const char* name;
        const char* points;
        std::vector<std::pair<Vec2, Vec2>> pieces;
    };
    const Case cases[] = {
        {"breakatpoint", R"("at": [4, 0])", {{{0, 0}, {4, 0}}, {{4, 0}, {10, 0}}}},
        {"breakatpoint", R"("at": [0, 0])", {{{0, 0}, {10, 0}}}},
        {"break", R"("p1": [2, 1], "p2": [6, -1])", {{{0, 0}, {2, 0}}, {{6, 0}, {10, 0}}}},
        {"break", R"("p1": [3, 0], "p2": [15, 0])", {{{0, 0}, {3, 0}}}},
    };
    for (const Case& c : cases) {
        const auto l = line({0, 0}, {10, 0});
        const auto r = run(c.name, fmt::format(R"({{"handle": "{}", {}}})", hex(l), c.points));
        const auto made = hexes(*r.find("handles"));
        EXPECT_EQ(get(l), nullptr) << c.points;
        ASSERT_EQ(made.size(), c.pieces.size()) << c.points;
        for (std::size_t i = 0; i < made.size(); ++i) {
            const auto* piece = as<pe::KindId::Line>(json::Value(made[i]));
            expect_near(xy(piece->a), c.pieces[i].first);
            expect_near(xy(piece->b), c.pieces[i].second);
        }
    }
}

TEST_F(ModifyTest, BreakCirclesArcsAndPolylines) {
    const auto c = circle({0, 0}, 2);
    EXPECT_EQ(refusal("breakatpoint", fmt::format(R"({{"handle": "{}", "at": [2, 0]}})", hex(c))),
              "Arc cannot be full 360 degrees.");
    const auto r = run("break", fmt::format(R"({{"handle": "{}", "p1": [2, 0], "p2": [0, 2]}})", hex(c)));
    const auto* left = as<pe::KindId::Arc>(r.find("handles")->as_array()[0]);
    EXPECT_NEAR(left->start, PI / 2, 1e-12);
    EXPECT_NEAR(left->end, 0.0, 1e-12);

    // Both points off the arc: the whole arc under a new handle.
    const auto a = arc({0, 0}, 1, 0, PI / 2);
    const auto r2 = run("break", fmt::format(R"({{"handle": "{}", "p1": [-1, -1], "p2": [-2, -1]}})", hex(a)));
    ASSERT_EQ(r2.find("handles")->as_array().size(), 1u);
    const auto* whole = as<pe::KindId::Arc>(r2.find("handles")->as_array()[0]);
    EXPECT_NEAR(whole->end, PI / 2, 1e-12);

    const auto closed = pline({{0, 0}, {1, 0}, {1, 1}}, true);
    EXPECT_EQ(refusal("breakatpoint", fmt::format(R"({{"handle": "{}", "at": [1, 0]}})", hex(closed))),
              "Cannot break that object.");
    // An open polyline whose second piece is a half circle, broken inside the
    // arc: the second piece starts with the partial arc's bulge.
    const auto open = pline({{0, 0}, {2, 0}, {4, 0}}, false, {0, 1});
    const auto r3 = run("breakatpoint", fmt::format(R"({{"handle": "{}", "at": [3, -1]}})", hex(open)));
    const auto& made = r3.find("handles")->as_array();
    ASSERT_EQ(made.size(), 2u);
    const auto* first = as<pe::KindId::LwPolyline>(made[0]);
    const auto* second = as<pe::KindId::LwPolyline>(made[1]);
    ASSERT_EQ(first->vertices.size(), 3u);
    expect_near(first->vertices[2].p, {3, -1});
    EXPECT_NEAR(first->vertices[1].bulge, std::tan(PI / 2 / 4), 1e-12);
    ASSERT_EQ(second->vertices.size(), 2u);
    EXPECT_NEAR(second->vertices[0].bulge, std::tan(PI / 2 / 4), 1e-12);

    lock("L");
    const auto held = line({0, 5}, {1, 5}, "L");
    EXPECT_EQ(refusal("breakatpoint", fmt::format(R"({{"handle": "{}", "at": [0.5, 5]}})", hex(held))),
              "The object is on a locked layer.");
    EXPECT_EQ(refusal("breakatpoint", R"({"handles": [], "at": [0, 0]})"),
              "invalid parameters for `breakatpoint`: `handle` is required");
    EXPECT_EQ(refusal("break", R"({"handle": "F00000"})"), "invalid parameters for `break`: `p1` ([x, y]) is required");
}

TEST_F(ModifyTest, SubPolylineAndParamOn) {
    using plinwark_geom::Segment;
    const Segment back{plinwark_geom::ArcSegment{plinwark_geom::Arc{{0, 0}, 1, 0, PI}, false}};
    EXPECT_NEAR(modify::param_on(back, {1, 0.001}), 1.0, 1e-3);
    EXPECT_NEAR(modify::param_on(back, {0, 1}), 0.5, 1e-12);
    const Segment straight{plinwark_geom::curve::Line{{0, 0}, {4, 0}}};
    EXPECT_EQ(modify::param_on(straight, {-3, 0}), 0.0);
    const Segment chain[] = {straight, Segment{plinwark_geom::curve::Line{{4, 0}, {4, 4}}}};
    const auto v = modify::sub_polyline(chain, 2, 6);
    ASSERT_EQ(v.size(), 3u);
    expect_near(v[0].p, {2, 0});
    expect_near(v[1].p, {4, 0});
    expect_near(v[2].p, {4, 2});
}

// ---- trim and extend

TEST_F(ModifyTest, TrimALineBetweenTwoEdges) {
    const auto l = line({0, 0}, {10, 0});
    line({3, -1}, {3, 1});
    line({7, -1}, {7, 1});
    const auto r = run("trim", fmt::format(R"({{"handle": "{}", "pick": [5, 0]}})", hex(l)));
    const auto made = hexes(*r.find("handles"));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(get(l), nullptr);
    expect_near(xy(as<pe::KindId::Line>(json::Value(made[0]))->b), {3, 0});
    expect_near(xy(as<pe::KindId::Line>(json::Value(made[1]))->a), {7, 0});
    // Beyond the last crossing (and beyond the end): one piece up to it.
    const auto again = line({0, 0}, {10, 0});
    const auto r2 = run("trim", fmt::format(R"({{"handle": "{}", "pick": [12, 0]}})", hex(again)));
    const auto one = hexes(*r2.find("handles"));
    ASSERT_EQ(one.size(), 1u);
    expect_near(xy(as<pe::KindId::Line>(json::Value(one[0]))->a), {0, 0});
    expect_near(xy(as<pe::KindId::Line>(json::Value(one[0]))->b), {7, 0});
}

// A space of 256 entities or more gathers its edges through the spatial
// index: the same cuts, rays and construction lines included.
TEST_F(ModifyTest, TrimThroughTheIndexOfALargeSpace) {
    for (int i = 0; i < 300; ++i) line({100.0 + i, 100}, {100.5 + i, 101});
    const auto l = line({0, 0}, {10, 0});
    line({3, -1}, {3, 1});
    add(pe::EntityKind::make<pe::KindId::XLine>(pe::RayLine{{7, 50, 0}, {0, 1, 0}}));
    const auto r = run("trim", fmt::format(R"({{"handle": "{}", "pick": [5, 0]}})", hex(l)));
    const auto made = hexes(*r.find("handles"));
    ASSERT_EQ(made.size(), 2u);
    expect_near(xy(as<pe::KindId::Line>(json::Value(made[0]))->b), {3, 0});
    expect_near(xy(as<pe::KindId::Line>(json::Value(made[1]))->a), {7, 0});
}

TEST_F(ModifyTest, TrimRefusalsAndQuickMode) {
    const auto l = line({0, 0}, {10, 0});
    const auto edge = line({3, -1}, {3, 1});
    EXPECT_EQ(refusal("trim", fmt::format(R"({{"handle": "{}", "pick": [5, 0], "edges": []}})", hex(l))),
              "Object does not intersect a cutting edge.");
    // An edge touching the end does not cut.
    const auto end_edge = line({10, -1}, {10, 1});
    EXPECT_EQ(
        refusal("trim", fmt::format(R"({{"handle": "{}", "pick": [5, 0], "edges": ["{}"]}})", hex(l), hex(end_edge))),
        "Object does not intersect a cutting edge.");
    struct Case {
        const char* params;
        const char* message;
    };
    const Case cases[] = {
        {R"({"handle": "1", "pick": [0, 0], "edgeMode": 3})",
         R"(invalid parameters for `trim`: `edgeMode` must be "extend" or "none")"},
        {R"({"handle": "1", "pick": [0, 0], "mode": "fast"})",
         R"(invalid parameters for `trim`: `mode` must be "quick" or "standard")"},
        {R"({"fence": [[0, 0]]})", "invalid parameters for `trim`: `fence` needs two or more points [[x,y], ...]"},
        {R"({"crossing": [[0, 0]]})", "invalid parameters for `trim`: `crossing` needs two corners [[x,y], [x,y]]"},
        {R"({"handles": [], "pick": [0, 0]})", "invalid parameters for `trim`: `handle` is required"},
        {R"({"handle": "1"})", "invalid parameters for `trim`: `pick` ([x, y]) is required"},
        {R"({"fence": [[100, 100], [101, 101]]})", "No objects found."},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal("trim", c.params), c.message) << c.params;

    // Quick mode erases what nothing cuts; "noextend" in any case is accepted.
    const auto r = run("trim", fmt::format(R"({{"handle": "{}", "pick": [5, 0], "edges": [], "mode": " Quick ", )"
                                           R"("edgeMode": " NOEXTEND"}})",
                                           hex(l)));
    EXPECT_EQ(r, parse(R"({"handles": []})"));
    EXPECT_EQ(get(l), nullptr);
    EXPECT_NE(get(edge), nullptr);
}

TEST_F(ModifyTest, TrimFenceFollowsThePieces) {
    const auto l = line({0, 0}, {10, 0});
    line({3, -1}, {3, 1});
    line({7, -1}, {7, 1});
    const auto r = run("trim", R"({"fence": [[1, 1], [1, -2], [9, -2], [9, 1]]})");
    EXPECT_EQ(r, parse(R"({"trimmed": 2})"));
    EXPECT_EQ(get(l), nullptr);
    // One entity is left of the line: its middle stretch, plus the two edges.
    EXPECT_EQ(count(), 3u);
    bool middle = false;
    for (const auto& e : view().model) {
        const auto* piece = e->kind.get_if<pe::KindId::Line>();
        if (piece != nullptr && piece->a.y == 0.0) {
            expect_near(xy(piece->a), {3, 0});
            expect_near(xy(piece->b), {7, 0});
            middle = true;
        }
    }
    EXPECT_TRUE(middle);
    // A fence of 10,000 points is read; one more is refused.
    auto fence_of = [](int n) {
        std::string out = R"({"fence": [)";
        for (int i = 0; i < n; ++i) out += fmt::format("{}[{}, 50]", i == 0 ? "" : ",", i);
        return out + "]}";
    };
    EXPECT_EQ(refusal("trim", fence_of(10001)),
              "invalid parameters for `trim`: `fence` needs two or more points [[x,y], ...]");
    EXPECT_EQ(refusal("trim", fence_of(10000)), "No objects found.");
}

TEST_F(ModifyTest, TrimPartialFenceReportsTheFailures) {
    const auto cut = line({0, 0}, {10, 0});
    line({5, -1}, {5, 1});
    const auto lonely = line({0, 5}, {10, 5});
    const auto r = run("trim", R"({"fence": [[2, 6], [2, -0.5]]})");
    EXPECT_EQ(r, parse(R"({"trimmed": 1, "failed": 1})"));
    EXPECT_EQ(session.history().back(), "Object does not intersect a cutting edge.");
    EXPECT_EQ(get(cut), nullptr);
    EXPECT_NE(get(lonely), nullptr);
}

TEST_F(ModifyTest, TrimCirclesArcsAndClosedPolylines) {
    const auto c = circle({0, 0}, 2);
    line({-5, 1}, {5, 1});
    const auto r = run("trim", fmt::format(R"({{"handle": "{}", "pick": [0, 2]}})", hex(c)));
    const auto* left = as<pe::KindId::Arc>(r.find("handles")->as_array()[0]);
    // The part above the chord is gone: the arc runs from the right crossing
    // down round to the left one.
    EXPECT_NEAR(std::sin(left->start), -0.5 + 1.0, 1e-12);
    EXPECT_GT(plinwark_geom::curve::norm(left->end - left->start), PI);

    const auto touched = circle({20, 0}, 1);
    line({19, 1}, {21, 1});
    EXPECT_EQ(refusal("trim", fmt::format(R"({{"handle": "{}", "pick": [20, -1]}})", hex(touched))),
              "Circle must intersect cutting edges at two or more points.");

    // A closed square crossed once is opened there; nothing is removed.
    const auto sq = pline({{30, 0}, {34, 0}, {34, 4}, {30, 4}}, true);
    const auto edge = line({32, -1}, {32, 1});
    const auto r2 =
        run("trim", fmt::format(R"({{"handle": "{}", "pick": [34, 2], "edges": ["{}"]}})", hex(sq), hex(edge)));
    const auto* opened = as<pe::KindId::LwPolyline>(r2.find("handles")->as_array()[0]);
    EXPECT_FALSE(opened->closed);
    ASSERT_EQ(opened->vertices.size(), 6u);
    expect_near(opened->vertices.front().p, {32, 0});
    expect_near(opened->vertices.back().p, {32, 0});
}

TEST_F(ModifyTest, ExtendLinesArcsAndPolylines) {
    const auto wall = line({10, -5}, {10, 5});
    const auto l = line({0, 0}, {4, 0});
    EXPECT_EQ(run("extend", fmt::format(R"({{"handle": "{}", "pick": [3, 0]}})", hex(l))), json::Value());
    expect_near(xy(as<pe::KindId::Line>(l)->b), {10, 0});
    expect_near(xy(as<pe::KindId::Line>(l)->a), {0, 0});
    // Behind the moving end only.
    const auto behind = line({12, 1}, {14, 1});
    EXPECT_EQ(refusal("extend",
                      fmt::format(R"({{"handle": "{}", "pick": [14, 1], "edges": ["{}"]}})", hex(behind), hex(wall))),
              "Object does not intersect an edge.");
    // A short edge counts only when lengthened.
    const auto shortie = line({20, 3}, {20, 4});
    const auto probe = line({15, 0}, {17, 0});
    EXPECT_EQ(refusal("extend",
                      fmt::format(R"({{"handle": "{}", "pick": [17, 0], "edges": ["{}"]}})", hex(probe), hex(shortie))),
              "Object does not intersect an edge.");
    run("extend", fmt::format(R"({{"handle": "{}", "pick": [17, 0], "edges": ["{}"], "edgeMode": "extend"}})",
                              hex(probe), hex(shortie)));
    expect_near(xy(as<pe::KindId::Line>(probe)->b), {20, 0});

    // An arc nearer its end grows counter-clockwise to the first edge.
    const auto a = arc({0, 20}, 2, 0, PI / 4);
    const auto up = line({-5, 21.5}, {5, 21.5});
    run("extend", fmt::format(R"({{"handle": "{}", "pick": [1.5, 21.5], "edges": ["{}"]}})", hex(a), hex(up)));
    EXPECT_NEAR(as<pe::KindId::Arc>(a)->end, std::asin(0.75), 1e-9);
    EXPECT_NEAR(as<pe::KindId::Arc>(a)->start, 0.0, 1e-12);

    pe::LwPolyline wide;
    wide.vertices = {PolyVertex{{0, 30}, 0, 1, 1}, PolyVertex{{4, 30}, 0, 2, 2}};
    wide.const_width = 3;
    const auto p = add(pe::EntityKind{wide});
    run("extend",
        fmt::format(R"({{"handle": "{}", "pick": [4, 30], "edges": ["{}"]}})", hex(p), hex(line({8, 25}, {8, 35}))));
    const auto* grown = as<pe::KindId::LwPolyline>(p);
    expect_near(grown->vertices[1].p, {8, 30});
    EXPECT_EQ(grown->vertices[1].start_width, 2.0);
    EXPECT_EQ(grown->const_width, 0.0);
}

TEST_F(ModifyTest, CrossingWindowCutsFromItsFirstCorner) {
    const auto l = line({0, 0}, {10, 0});
    line({3, -1}, {3, 1});
    line({7, -1}, {7, 1});
    // Drawn from right to left over the right end: the piece beyond 7 goes.
    EXPECT_EQ(run("trim", R"({"crossing": [[9, 0.5], [8, -0.5]]})"), parse(R"({"trimmed": 1})"));
    EXPECT_EQ(get(l), nullptr);
    bool kept = false;
    for (const auto& e : view().model) {
        const auto* piece = e->kind.get_if<pe::KindId::Line>();
        if (piece != nullptr && piece->a.y == 0.0 && piece->b.y == 0.0) {
            expect_near(xy(piece->b), {7, 0});
            kept = true;
        }
    }
    EXPECT_TRUE(kept);
}

}  // namespace

namespace {

using namespace modify_fixture;

// Trimmed circles end where ezdxf's ConstructionCircle finds the crossings
// (peer/trim_circle_peer.py wrote data/trim_circle_peer.json).
TEST_F(ModifyTest, TrimmedCirclesEndAtTheReferenceCrossings) {
    std::ifstream in("data/trim_circle_peer.json");
    std::stringstream text;
    text << in.rdbuf();
    auto data = json::parse(text.str());
    ASSERT_TRUE(data.has_value());
    auto pt = [](const json::Value& v) { return Vec2{v.as_array()[0].as_double(), v.as_array()[1].as_double()}; };
    for (const json::Value& c : data->as_array()) {
        const Vec2 center = pt(*c.find("center"));
        const double r = c.find("radius")->as_double();
        const auto target = circle(center, r);
        const json::Value& edge = *c.find("edge");
        pd::Handle cut;
        if (const json::Value* l = edge.find("line")) {
            cut = line(pt(l->as_array()[0]), pt(l->as_array()[1]));
        } else {
            const json::Value& e = *edge.find("circle");
            cut = circle(pt(e.as_array()[0]), e.as_array()[1].as_double());
        }
        const Vec2 p = pt(c.find("crossings")->as_array()[0]);
        const Vec2 q = pt(c.find("crossings")->as_array()[1]);
        const double a = std::atan2(p.y - center.y, p.x - center.x);
        const double sweep = plinwark_geom::curve::norm(std::atan2(q.y - center.y, q.x - center.x) - a);
        const Vec2 pick = center + Vec2{std::cos(a + sweep / 2), std::sin(a + sweep / 2)} * r;
        const auto reply = run("trim", fmt::format(R"({{"handle": "{}", "pick": [{:.17g}, {:.17g}], "edges": ["{}"]}})",
                                                   hex(target), pick.x, pick.y, hex(cut)));
        const auto* left = as<pe::KindId::Arc>(reply.find("handles")->as_array()[0]);
        ASSERT_NE(left, nullptr);
        const Vec2 s = center + Vec2{std::cos(left->start), std::sin(left->start)} * r;
        const Vec2 e = center + Vec2{std::cos(left->end), std::sin(left->end)} * r;
        const double tol = 1e-9 * (1.0 + center.len() + r);
        EXPECT_LE((s - q).len(), tol) << json::print(edge);
        EXPECT_LE((e - p).len(), tol) << json::print(edge);
    }
}

}  // namespace

}  // namespace modify_cut_test
