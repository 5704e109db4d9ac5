// Polygons, points and donuts: JSON forms and refusals, and the machines
// with the answers they remember.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace shapes_test {

namespace {

namespace pe = plinwark_engine;
namespace ent = plinwark_doc::entity;
namespace json = plinwark_support::json;
using plinwark_geom::Vec2;

pe::Session drawing_session() {
    pe::Session s = pe::testing::isolated_session();
    s.new_drawing(true);
    return s;
}

const ent::LwPolyline* last_pline(const pe::Session& s) {
    const ent::LwPolyline* out = nullptr;
    for (const auto& e : s.drawing()->model) {
        if (const auto* p = e->kind.get_if<ent::KindId::LwPolyline>()) out = p;
    }
    return out;
}

void type(pe::Session& s, std::initializer_list<std::string_view> lines) {
    for (std::string_view l : lines) ASSERT_TRUE(s.cmdline(l)) << l;
}

void expect_vertices(const ent::LwPolyline* pl, const std::vector<Vec2>& want) {
    ASSERT_NE(pl, nullptr);
    ASSERT_EQ(pl->vertices.size(), want.size());
    EXPECT_TRUE(pl->closed);
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(pl->vertices[i].p.x, want[i].x, 1e-4) << i;
        EXPECT_NEAR(pl->vertices[i].p.y, want[i].y, 1e-4) << i;
    }
}

TEST(PolygonJson, FormsAndRefusals) {
    constexpr double H = 0.7071;
    struct Case {
        std::string_view params;
        std::vector<Vec2> want;
    };
    const Case cases[] = {
        {R"({"sides":4,"center":[0,0],"radius":1})", {{H, -H}, {H, H}, {-H, H}, {-H, -H}}},
        {R"({"sides":null,"center":[0,0],"radius":1,"inscribed":false})", {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}},
        {R"({"sides":3,"edge":[[0,0],[1,0]]})", {{0, 0}, {1, 0}, {0.5, 0.8660}}},
        {R"({"sides":3,"edge":[[1,0],[0,0]]})", {{1, 0}, {0, 0}, {0.5, -0.8660}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        ASSERT_TRUE(s.execute("polygon", *json::parse(c.params)));
        expect_vertices(last_pline(s), c.want);
    }

    const std::pair<std::string_view, std::string_view> refusals[] = {
        {R"({"sides":2,"center":[0,0],"radius":1})", "sides must be 3..1024"},
        {R"({"sides":1025,"center":[0,0],"radius":1})", "sides must be 3..1024"},
        {R"({"sides":5.0,"center":[0,0],"radius":1})", "sides must be 3..1024"},
        {R"({"sides":-3,"center":[0,0],"radius":1})", "sides must be 3..1024"},
        {R"({"edge":[[0,0]]})", "edge needs 2 points"},
        {R"({"edge":[[0,0],[0,0]]})", "edge endpoints must differ"},
        {R"({"edge":"x","radius":1})", "`center` ([x, y]) is required"},
        {R"({"center":[0,0]})", "`radius` (number) is required"},
        {R"({"center":[0,0],"radius":0})", "`radius` must be positive"},
    };
    pe::Session s = drawing_session();
    for (const auto& [params, want] : refusals) {
        auto r = s.execute("polygon", *json::parse(params));
        ASSERT_FALSE(r) << params;
        EXPECT_EQ(r.error().get<pe::EngineError::InvalidParams>()->detail, want) << params;
    }
    EXPECT_EQ(s.drawing()->model.len(), 0U);
}

TEST(PolygonTyped, SidesChoiceAndRadius) {
    pe::Session s = drawing_session();
    type(s, {"polygon"});
    EXPECT_EQ(s.prompt_text(), "POLYGON Enter number of sides <4>:");
    for (std::string_view bad : {"6.0", "-6", "2", "+"}) {
        ASSERT_TRUE(s.cmdline(bad));
        EXPECT_EQ(s.history().back(), "Requires an integer between 3 and 1024.");
    }
    type(s, {"+6", "0,0", "c"});
    EXPECT_TRUE(s.polygon_circumscribed());
    type(s, {"2"});
    EXPECT_EQ(last_pline(s)->vertices.size(), 6U);
    EXPECT_EQ(s.drawing()->header.get("POLYSIDES")->as_i64(), 6);

    // Enter takes POLYSIDES held within 3..1024 and the remembered choice.
    for (const auto& [stored, want] : {std::pair{2, 3U}, std::pair{5000, 1024U}}) {
        ASSERT_TRUE(s.doc_mut());
        (*s.doc_mut())->header.set("POLYSIDES", plinwark_doc::header::HVal::integer(stored));
        type(s, {"polygon", "", "5,5"});
        EXPECT_EQ(s.prompt_text(), "POLYGON Enter an option or [Inscribed in circle/Circumscribed about circle] <C>:");
        type(s, {"", "1"});
        EXPECT_EQ(last_pline(s)->vertices.size(), want);
    }

    type(s, {"polygon", "3", "e", "0,0"});
    ASSERT_TRUE(s.cmdline("0,0"));
    EXPECT_EQ(s.history().back(), "Edge endpoints must differ.");
    type(s, {"1,0"});
    expect_vertices(last_pline(s), {{0, 0}, {1, 0}, {0.5, 0.8660}});
}

TEST(PointAndDonut, JsonForms) {
    pe::Session s = drawing_session();
    auto one = s.execute("point", *json::parse(R"({"at":"x","points":[[1,2]]})"));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->find("handles")->as_array().size(), 1U);
    auto none = s.execute("point.multiple", *json::parse(R"({"points":[]})"));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->find("handles")->as_array().empty());
    auto bad = s.execute("point", *json::parse(R"({"points":[[1,2],"x"]})"));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(), "invalid parameters for `point`: `at` or `points` is required");

    ASSERT_TRUE(s.execute("donut", *json::parse(R"({"center":[0,0]})")));
    const ent::LwPolyline* d = last_pline(s);
    expect_vertices(d, {{-0.375, 0}, {0.375, 0}});
    EXPECT_EQ(d->vertices[0].bulge, 1.0);
    EXPECT_EQ(d->vertices[1].bulge, 1.0);
    EXPECT_EQ(d->const_width, 0.25);
    ASSERT_TRUE(s.execute("donut", *json::parse(R"({"center":[0,0],"inside":0,"outside":2})")));
    expect_vertices(last_pline(s), {{-0.5, 0}, {0.5, 0}});
    EXPECT_EQ(last_pline(s)->const_width, 1.0);
    auto wide = s.execute("donut", *json::parse(R"({"center":[0,0],"inside":3,"outside":2})"));
    ASSERT_FALSE(wide);
    EXPECT_EQ(wide.error().get<pe::EngineError::InvalidParams>()->detail, "`inside` must not be larger than `outside`");
}

TEST(PointAndDonut, Machines) {
    pe::Session s = drawing_session();
    type(s, {"point"});
    EXPECT_EQ(s.history().back(), "Current point modes:  PDMODE=0  PDSIZE=0.0000");
    type(s, {"1,1"});
    EXPECT_EQ(s.running(), nullptr);
    type(s, {"point.multiple", "2,2", "3,3", ""});
    EXPECT_EQ(s.drawing()->model.len(), 3U);

    type(s, {"donut"});
    EXPECT_EQ(s.prompt_text(), "DONUT Specify inside diameter of donut <0.5000>:");
    type(s, {"3", "2", "0,0", "10,0", ""});
    EXPECT_EQ(last_pline(s)->const_width, 0.5);
    EXPECT_EQ(s.drawing()->header.get("DONUTID")->as_f64(), 3.0);
    type(s, {"donut"});
    EXPECT_EQ(s.prompt_text(), "DONUT Specify inside diameter of donut <3.0000>:");
}

}  // namespace

}  // namespace shapes_test
