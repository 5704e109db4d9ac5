// Revision clouds: boundaries, arc lengths, styles, clouds replacing
// objects, and the typed command.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "draw2_fixture.hpp"
#include "plinwark_engine/cmd/draw2/revcloud.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace revcloud_test {

namespace {

using namespace draw2_fixture;
namespace d2 = plinwark_engine::cmd::draw2;

const ent::LwPolyline* cloud_of(const pd::Entity* e) {
    return e == nullptr ? nullptr : e->kind.get_if<ent::KindId::LwPolyline>();
}

TEST(RevcloudJson, Boundaries) {
    struct Case {
        std::string_view params;
        std::size_t vertices;
        double bulge;
        double end_width;
    };
    const Case cases[] = {
        {R"({"p1":[0,0],"p2":[10,10],"arcLength":2.5})", 16, 0.5, 0.0},
        {R"({"points":[[0,0],[10,0],[10,10],[0,10]],"arcLength":2.5})", 16, 0.5, 0.0},
        {R"({"points":[[0,0],[10,0],[10,10],[0,10],[0,0]],"arcLength":2.5})", 16, 0.5, 0.0},
        {R"({"points":[[0,0],[10,0],[10,10],[0,10]],"arcLength":2.5,"reverse":true})", 16, -0.5, 0.0},
        {R"({"points":[[0,0],[10,0],[10,10],[0,10]],"arcLength":2,"style":"CalliGraphy"})", 20, 0.5, 0.3},
        {R"({"points":[[0,0],[10,0],[10,10],[0,10]],"arcLength":2,"style":"calligraph"})", 20, 0.5, 0.0},
        // Perimeter 100 with a tiny arc length: at most 20000 arcs.
        {R"({"points":[[0,0],[25,0],[25,25],[0,25]],"arcLength":0.001})", 20000, 0.5, 0.0},
        // Path mode keeps at least three arcs.
        {R"({"freehand":[[0,0],[0.25,0],[0.25,0.25],[0,0.25]],"arcLength":10})", 3, 0.5, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        auto r = s.execute("revcloud", parse(c.params));
        ASSERT_TRUE(r) << r.error().message();
        const ent::LwPolyline* pl = cloud_of(result_entity(s, *r));
        ASSERT_NE(pl, nullptr);
        EXPECT_TRUE(pl->closed);
        ASSERT_EQ(pl->vertices.size(), c.vertices);
        for (const auto& v : pl->vertices) {
            EXPECT_EQ(v.bulge, c.bulge);
            EXPECT_EQ(v.start_width, 0.0);
            EXPECT_NEAR(v.end_width, c.end_width, 1e-12);
        }
    }
}

TEST(RevcloudJson, SquareRunsCounterClockwiseWithItsCorners) {
    for (std::string_view params : {R"({"points":[[0,0],[10,0],[10,10],[0,10]],"arcLength":2.5})",
                                    R"({"points":[[0,10],[10,10],[10,0],[0,0]],"arcLength":2.5})"}) {
        SCOPED_TRACE(params);
        pe::Session s = drawing_session();
        auto r = s.execute("revcloud", parse(params));
        ASSERT_TRUE(r);
        const ent::LwPolyline* pl = cloud_of(result_entity(s, *r));
        ASSERT_NE(pl, nullptr);
        double area = 0.0;
        int corners = 0;
        for (std::size_t i = 0; i < pl->vertices.size(); ++i) {
            const Vec2 a = pl->vertices[i].p;
            const Vec2 b = pl->vertices[(i + 1) % pl->vertices.size()].p;
            area += a.x * b.y - b.x * a.y;
            if ((a.x == 0 || a.x == 10) && (a.y == 0 || a.y == 10)) ++corners;
        }
        EXPECT_GT(area, 0.0);
        EXPECT_EQ(corners, 4);
    }
}

TEST(RevcloudJson, Refusals) {
    struct Case {
        std::string_view params;
        std::string_view want;
    };
    const Case cases[] = {
        {R"({})", "revcloud: give {p1, p2}, {points}, {freehand} or {handle}"},
        {R"([1,2])", "revcloud: give {p1, p2}, {points}, {freehand} or {handle}"},
        {R"({"p1":[0,0]})", "revcloud: give {p1, p2}, {points}, {freehand} or {handle}"},
        {R"({"points":[[0,0],"x",[1,1]]})", "revcloud: give {p1, p2}, {points}, {freehand} or {handle}"},
        {R"({"points":[[0,0],[1,1],[2,2]]})", "revcloud: the boundary needs an area"},
        {R"({"points":[[0,0],[1,1]]})", "revcloud: the boundary needs an area"},
        {R"({"p1":[0,0],"p2":[0,5]})", "revcloud: the boundary needs an area"},
        {R"({"handle":"FFFFF"})", "<no such object>"},
        {R"({"handle":"{L}"})", "<Select a closed polyline, circle, ellipse or closed spline.>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        auto line = s.execute("line", parse(R"({"points":[[0,0],[5,0]]})"));
        ASSERT_TRUE(line);
        std::string params(c.params);
        if (const auto at = params.find("{L}"); at != std::string::npos) {
            params.replace(at, 3, line->find("handles")->as_array().front().as_string());
        }
        auto r = s.execute("revcloud", parse(params));
        ASSERT_FALSE(r);
        EXPECT_EQ(refusal(r.error()), c.want);
        EXPECT_EQ(count(s), 1U);
    }
    // 20,001 points are too many.
    pe::Session s = drawing_session();
    json::Value many = json::Value::object();
    json::Value list = json::Value::array();
    for (int i = 0; i < 20001; ++i) {
        json::Value p = json::Value::array();
        p.push(json::Value(std::cos(i * 1e-4)));
        p.push(json::Value(std::sin(i * 1e-4)));
        list.push(std::move(p));
    }
    many.set("freehand", std::move(list));
    auto r = s.execute("revcloud", many);
    ASSERT_FALSE(r);
    EXPECT_EQ(refusal(r.error()), "revcloud: too many points");
}

TEST(RevcloudJson, ACircleIsReplaced) {
    pe::Session s = drawing_session();
    auto circle = s.execute("circle", parse(R"({"center":[3,4],"radius":7})"));
    ASSERT_TRUE(circle);
    const auto ch = pd::Handle::parse_hex(circle->find("handle")->as_string());
    ASSERT_TRUE(ch);
    ASSERT_TRUE(s.doc_mut());
    (*s.doc_mut())->model.modify(*ch, [](pd::Entity& e) {
        e.common.color = plinwark_color::Color::index(3);
        e.common.ltscale = 2.5;
        e.common.visible = false;
    });
    const pd::Common source = (*s.drawing()->model.get(*ch))->common;
    auto r = s.execute("revcloud", parse(with_handle(R"({"handle":"{H}"})", *ch)));
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(count(s), 1U);
    EXPECT_EQ(s.drawing()->model.get(*ch), nullptr);
    const pd::Entity* e = result_entity(s, *r);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->common, source);
    ASSERT_TRUE(s.undo());
    EXPECT_NE(s.drawing()->model.get(*ch), nullptr);
    EXPECT_EQ(count(s), 1U);
}

TEST(RevcloudOutline, ACircleHas71StepsWhateverItsRadius) {
    for (double r : {0.01, 1.0, 5000.0}) {
        pe::Session s = drawing_session();
        auto c = s.execute("circle", parse("{\"center\":[0,0],\"radius\":" + std::to_string(r) + "}"));
        ASSERT_TRUE(c);
        auto outline = d2::object_outline(s, *pd::Handle::parse_hex(c->find("handle")->as_string()));
        ASSERT_TRUE(outline);
        ASSERT_EQ(outline->size(), 72U) << r;
        EXPECT_NEAR(outline->back().x, outline->front().x, 1e-9 * r);
    }
}

TEST(RevcloudDefaults, ArcLengthFromTheHeader) {
    pe::Session s = drawing_session();
    auto set = [&](std::string_view name, pd::header::HVal v) {
        auto d = s.doc_mut();
        ASSERT_TRUE(d);
        (*d)->header.set(name, std::move(v));
    };
    set("MEASUREMENT", pd::header::HVal::integer(1));
    set("REVCLOUDARCLEN", pd::header::HVal::str("abc"));
    EXPECT_EQ(d2::cloud_arc_length(s), 15.0);
    set("MEASUREMENT", pd::header::HVal::integer(0));
    EXPECT_EQ(d2::cloud_arc_length(s), 0.5);
    set("REVCLOUDARCLEN", pd::header::HVal::str(" 2.5 "));
    EXPECT_EQ(d2::cloud_arc_length(s), 2.5);
    set("REVCLOUDARCLEN", pd::header::HVal::real(1e-9));
    EXPECT_EQ(d2::cloud_arc_length(s), 1e-6);
    // A given arcLength of 0 or below is passed over.
    set("REVCLOUDARCLEN", pd::header::HVal::real(5));
    for (std::string_view params :
         {R"({"p1":[0,0],"p2":[20,20],"arcLength":0})", R"({"p1":[0,0],"p2":[20,20],"arcLength":-2})"}) {
        auto r = s.execute("revcloud", parse(params));
        ASSERT_TRUE(r);
        EXPECT_EQ(cloud_of(result_entity(s, *r))->vertices.size(), 16U);
    }
}

TEST(RevcloudTyped, RectangleObjectAndCancel) {
    pe::Session s = drawing_session();
    type(s, {"revcloud"});
    EXPECT_NE(last_said(s).find("Type: Rectangular"), std::string::npos) << last_said(s);
    EXPECT_EQ(message(s), "Specify first corner point");
    type(s, {"a", "2.5"});
    type(s, {"0,0"});
    EXPECT_EQ(message(s), "Specify opposite corner");
    type(s, {"10,10"});
    EXPECT_EQ(s.running(), nullptr);
    EXPECT_EQ(last_said(s), "Revision cloud finished.");
    ASSERT_EQ(count(s), 1U);
    EXPECT_EQ(cloud_of(last_entity(s))->vertices.size(), 16U);

    // Enter at the first prompt picks an object; Enter there cancels.
    type(s, {"revcloud", ""});
    EXPECT_EQ(message(s), "Select object");
    type(s, {""});
    EXPECT_EQ(s.running(), nullptr);

    // A polygonal cloud needs an area.
    type(s, {"revcloud.polygonal", "0,0", "5,0", ""});
    EXPECT_EQ(last_said(s), "The revision cloud needs at least three points enclosing an area.");
    type(s, {"5,5", ""});
    EXPECT_EQ(s.running(), nullptr);
    EXPECT_EQ(count(s), 2U);
}

}  // namespace

}  // namespace revcloud_test
