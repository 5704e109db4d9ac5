// Rectangles through the session: the JSON operation with its size forms,
// corners and refusals, and the typed command with its options.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "draw2_fixture.hpp"
#include "plinwark_engine/cmd/draw2/rect.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace rect_test {

namespace {

using namespace draw2_fixture;

constexpr double Q = 0.4142135623730951;

struct V {
    double x, y, bulge;
};

void expect_vertices(const ent::LwPolyline& pl, const std::vector<V>& want) {
    ASSERT_EQ(pl.vertices.size(), want.size());
    EXPECT_TRUE(pl.closed);
    EXPECT_FALSE(pl.plinegen);
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(pl.vertices[i].p.x, want[i].x, 1e-12);
        EXPECT_NEAR(pl.vertices[i].p.y, want[i].y, 1e-12);
        EXPECT_EQ(pl.vertices[i].bulge, want[i].bulge);
        EXPECT_EQ(pl.vertices[i].start_width, 0.0);
        EXPECT_EQ(pl.vertices[i].end_width, 0.0);
    }
}

const ent::LwPolyline* last_rect(const pe::Session& s) {
    const pd::Entity* e = last_entity(s);
    return e == nullptr ? nullptr : e->kind.get_if<ent::KindId::LwPolyline>();
}

TEST(RectJson, SizesCornersAndPlacement) {
    struct Case {
        std::string_view params;
        std::vector<V> want;
    };
    const Case cases[] = {
        {R"({"p1":[0,0],"p2":[4,3]})", {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}},
        {R"({"p1":[0,0],"p2":[-4,-3]})", {{-4, -3, 0}, {0, -3, 0}, {0, 0, 0}, {-4, 0, 0}}},
        // A fillet that does not fit is dropped.
        {R"({"p1":[0,0],"p2":[10,5],"fillet":3})", {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}},
        {R"({"p1":[0,0],"p2":[10,5],"fillet":2})",
         {{2, 0, 0}, {8, 0, Q}, {10, 2, 0}, {10, 3, Q}, {8, 5, 0}, {2, 5, Q}, {0, 3, 0}, {0, 2, Q}}},
        // The fillet wins over the chamfer.
        {R"({"p1":[0,0],"p2":[10,5],"fillet":1,"chamfer":[1,1]})",
         {{1, 0, 0}, {9, 0, Q}, {10, 1, 0}, {10, 4, Q}, {9, 5, 0}, {1, 5, Q}, {0, 4, 0}, {0, 1, Q}}},
        {R"({"p1":[0,0],"p2":[10,5],"chamfer":[1,2]})",
         {{1, 0, 0}, {9, 0, 0}, {10, 2, 0}, {10, 3, 0}, {9, 5, 0}, {1, 5, 0}, {0, 3, 0}, {0, 2, 0}}},
        // The pick only chooses the quadrant of the dimensions.
        {R"({"p1":[0,0],"dimensions":[4,2],"p2":[-1,1]})", {{-4, 0, 0}, {0, 0, 0}, {0, 2, 0}, {-4, 2, 0}}},
        {R"({"p1":[1,1],"area":12,"length":4,"breadth":6})", {{1, 1, 0}, {5, 1, 0}, {5, 4, 0}, {1, 4, 0}}},
        {R"({"p1":[1,1],"area":12,"breadth":6})", {{1, 1, 0}, {3, 1, 0}, {3, 7, 0}, {1, 7, 0}}},
        // Turned a quarter: the local x axis points up.
        {R"({"p1":[0,0],"p2":[-3,4],"rotation":90})", {{0, 0, 0}, {0, 4, 0}, {-3, 4, 0}, {-3, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        auto r = s.execute("rectang", parse(c.params));
        ASSERT_TRUE(r) << r.error().message();
        const pd::Entity* e = result_entity(s, *r);
        ASSERT_NE(e, nullptr);
        const auto* pl = e->kind.get_if<ent::KindId::LwPolyline>();
        ASSERT_NE(pl, nullptr);
        expect_vertices(*pl, c.want);
        EXPECT_EQ(e->common.thickness(), 0.0);
    }
}

// The rounded corners are the quarter arcs ezdxf's arc_to_bulge gives
// (data/draw2_tables.json).
TEST(RectJson, FilletsMatchEzdxfBulges) {
    std::ifstream in("data/draw2_tables.json");
    std::stringstream text;
    text << in.rdbuf();
    const json::Value t = parse(text.str());
    const auto& cases = t.find("fillet")->as_array();
    ASSERT_FALSE(cases.empty());
    for (const json::Value& c : cases) {
        SCOPED_TRACE(json::print(c));
        pe::Session s = drawing_session();
        const std::string params = "{\"p1\":" + json::print(*c.find("p1")) + ",\"p2\":" + json::print(*c.find("p2")) +
                                   ",\"fillet\":" + json::print(*c.find("fillet")) + "}";
        auto r = s.execute("rectang", parse(params));
        ASSERT_TRUE(r) << r.error().message();
        const auto* pl = result_entity(s, *r)->kind.get_if<ent::KindId::LwPolyline>();
        ASSERT_EQ(pl->vertices.size(), 8U);
        const auto& corners = c.find("corners")->as_array();
        for (std::size_t k = 0; k < 4; ++k) {
            const auto& from = pl->vertices[2 * k + 1];
            const auto& to = pl->vertices[(2 * k + 2) % 8];
            const auto& want = corners[k];
            EXPECT_NEAR(from.p.x, want.find("start")->as_array()[0].as_double(), 1e-12);
            EXPECT_NEAR(from.p.y, want.find("start")->as_array()[1].as_double(), 1e-12);
            EXPECT_NEAR(to.p.x, want.find("end")->as_array()[0].as_double(), 1e-12);
            EXPECT_NEAR(to.p.y, want.find("end")->as_array()[1].as_double(), 1e-12);
            EXPECT_NEAR(from.bulge, want.find("bulge")->as_double(), 1e-15);
        }
    }
}

TEST(RectJson, WidthElevationAndThickness) {
    pe::Session s = drawing_session();
    auto r = s.execute("rectang", parse(R"({"p1":[0,0],"p2":[2,1],"width":0.5,"elevation":-3,"thickness":7})"));
    ASSERT_TRUE(r) << r.error().message();
    const pd::Entity* e = result_entity(s, *r);
    ASSERT_NE(e, nullptr);
    const auto* pl = e->kind.get_if<ent::KindId::LwPolyline>();
    EXPECT_EQ(pl->const_width, 0.5);
    EXPECT_EQ(pl->elevation, -3.0);
    EXPECT_EQ(e->common.thickness(), 7.0);

    r = s.execute("rectang", parse(R"({"p1":[0,0],"p2":[2,1],"width":0})"));
    ASSERT_TRUE(r);
    EXPECT_EQ(result_entity(s, *r)->kind.get_if<ent::KindId::LwPolyline>()->const_width, 0.0);
}

TEST(RectJson, Refusals) {
    struct Case {
        std::string_view params;
        std::string_view want;
    };
    const Case cases[] = {
        {R"({"p2":[1,1]})", "rectang: `p1` ([x, y]) is required"},
        {R"({"p1":[0,0],"p2":[1,1],"chamfer":[1,-1]})", "rectang: `chamfer` distances must be zero or positive"},
        {R"({"p1":[0,0],"p2":[1,1],"fillet":-1})", "rectang: `fillet` must be zero or positive"},
        {R"({"p1":[0,0],"p2":[1,1],"width":-1})", "rectang: `width` must be zero or positive"},
        {R"({"p1":[0,0],"dimensions":[4]})", "rectang: dimensions: [length, width]"},
        {R"({"p1":[0,0],"area":0,"length":2})", "rectang: area must be positive"},
        {R"({"p1":[0,0],"area":4,"length":-2})", "rectang: area needs `length` or `breadth`"},
        {R"({"p1":[0,0]})", "rectang: `p2` ([x, y]) is required"},
        {R"({"p1":[0,0],"p2":[5,0]})", "rectang: rectangle has no area"},
        // Turned a quarter, (0, 4) lies along the local x axis.
        {R"({"p1":[0,0],"p2":[0,4],"rotation":90})", "rectang: rectangle has no area"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        auto r = s.execute("rectang", parse(c.params));
        ASSERT_FALSE(r);
        EXPECT_EQ(refusal(r.error()), c.want);
        EXPECT_EQ(count(s), 0U);
    }
}

TEST(RectJson, WebLinkedDrawingRefusesThicknessBeforeAdding) {
    pe::Session s = drawing_session();
    auto d = s.doc_mut();
    ASSERT_TRUE(d);
    (*d)->foreign.make_mut().dictionary.emplace_back("tarko_identified_2d_test", pd::Handle{0x7F});
    EXPECT_TRUE(pe::cmd::draw2::claims(*s.drawing()));

    auto r = s.execute("rectang", parse(R"({"p1":[0,0],"p2":[2,1],"thickness":3})"));
    ASSERT_FALSE(r);
    EXPECT_EQ(refusal(r.error()),
              "rectang: Web-linked rectangles require zero native thickness; use component stock thickness for 3D");
    EXPECT_EQ(count(s), 0U);
    ASSERT_TRUE(s.execute("rectang", parse(R"({"p1":[0,0],"p2":[2,1],"thickness":0})")));
    EXPECT_EQ(count(s), 1U);

    type(s, {"rectang", "t", "2", "0,0"});
    auto refused = s.cmdline("3,3");
    const std::string said = refused ? last_said(s) : refused.error().message();
    EXPECT_EQ(said,
              "invalid parameters for `rectang`: Web-linked rectangles require zero native thickness; use component "
              "stock thickness for 3D");
    EXPECT_EQ(count(s), 1U);
}

// While a scan is being added nothing may change: a rectangle with a
// thickness is refused whole rather than added without it.
TEST(RectJson, ThicknessWaitsForTheCaptureGate) {
    pe::Session s = drawing_session();
    s.capture_runtime_mut().operation = plinwark_engine::CaptureOperation{};
    auto r = s.execute("rectang", parse(R"({"p1":[0,0],"p2":[2,1],"thickness":3})"));
    s.capture_runtime_mut().operation.reset();
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().get<pe::EngineError::NotAvailable>(), nullptr);
    EXPECT_EQ(count(s), 0U);
}

TEST(RectTyped, CornersPromptsAndOptions) {
    pe::Session s = drawing_session();
    type(s, {"rectang"});
    EXPECT_EQ(s.prompt_text(), "RECTANG Specify first corner point or [Chamfer/Elevation/Fillet/Thickness/Width]:");
    type(s, {"0,0"});
    EXPECT_EQ(s.prompt_text(), "RECTANG Specify other corner point or [Area/Dimensions/Rotation]:");
    // Enter ends the command even with a first corner.
    type(s, {""});
    EXPECT_EQ(last_said(s), "*Cancel*");
    EXPECT_EQ(count(s), 0U);

    // Fillet: a text that is no number returns to the first prompt.
    type(s, {"rectang", "f"});
    EXPECT_EQ(s.prompt_text(), "RECTANG Specify fillet radius for rectangles <0.0000>:");
    type(s, {"abc"});
    EXPECT_EQ(last_said(s), "Requires a number.");
    EXPECT_EQ(s.prompt_text(), "RECTANG Specify first corner point or [Chamfer/Elevation/Fillet/Thickness/Width]:");
    type(s, {"f", "1", "f"});
    EXPECT_EQ(s.prompt_text(), "RECTANG Specify fillet radius for rectangles <1.0000>:");
    type(s, {"", "w", "0.25", "0,0", "4,3"});
    EXPECT_EQ(s.running(), nullptr);
    const ent::LwPolyline* pl = last_rect(s);
    ASSERT_NE(pl, nullptr);
    EXPECT_EQ(pl->vertices.size(), 8U);
    EXPECT_EQ(pl->const_width, 0.25);

    // A degenerate pick keeps the prompt.
    type(s, {"rectang", "0,0", "5,0"});
    EXPECT_EQ(last_said(s), "The rectangle has no area.");
    type(s, {"5,2"});
    EXPECT_EQ(s.running(), nullptr);
    expect_vertices(*last_rect(s), {{0, 0, 0}, {5, 0, 0}, {5, 2, 0}, {0, 2, 0}});
}

TEST(RectTyped, AreaDimensionsAndRotation) {
    pe::Session s = drawing_session();
    type(s, {"rectang", "1,1", "a"});
    EXPECT_EQ(s.prompt_text(), "RECTANG Enter area of rectangle in current units <100.0000>:");
    type(s, {"-2"});
    EXPECT_EQ(last_said(s), "Value must be positive.");
    type(s, {"12"});
    EXPECT_EQ(message(s), "Calculate rectangle dimensions based on");
    type(s, {"w"});
    EXPECT_EQ(s.prompt_text(), "RECTANG Enter rectangle width <10.0000>:");
    type(s, {"4"});
    EXPECT_EQ(s.running(), nullptr);
    expect_vertices(*last_rect(s), {{1, 1, 0}, {4, 1, 0}, {4, 5, 0}, {1, 5, 0}});

    // Dimensions: the pick chooses the quadrant.
    type(s, {"rectang", "0,0", "d"});
    EXPECT_EQ(s.prompt_text(), "RECTANG Specify length for rectangles <10.0000>:");
    type(s, {"-3", "2", "-1,-1"});
    expect_vertices(*last_rect(s), {{-3, -2, 0}, {0, -2, 0}, {0, 0, 0}, {-3, 0, 0}});

    // Rotation by typed angle, then by two points.
    type(s, {"rectang", "0,0", "r"});
    EXPECT_EQ(message(s), "Specify rotation angle or");
    EXPECT_EQ(s.current_prompt()->default_text, "0");
    type(s, {"90", "r"});
    EXPECT_EQ(s.current_prompt()->default_text, "90");
    type(s, {"p", "0,0", "1,1"});
    EXPECT_NE(s.running(), nullptr);
    type(s, {"0,2"});
    const ent::LwPolyline* pl = last_rect(s);
    ASSERT_NE(pl, nullptr);
    // Turned by 45 degrees, (0, 2) is (sqrt 2, sqrt 2) in the local frame.
    const double r2 = std::numbers::sqrt2;
    EXPECT_NEAR(pl->vertices[1].p.x, 1.0, 1e-12);
    EXPECT_NEAR(pl->vertices[1].p.y, 1.0, 1e-12);
    EXPECT_NEAR(pl->vertices[2].p.x, 0.0, 1e-12);
    EXPECT_NEAR(pl->vertices[2].p.y, 2.0, 1e-12);
    EXPECT_NEAR(pl->vertices[3].p.x, -1.0, 1e-12);
    EXPECT_NEAR((pl->vertices[3].p - Vec2{0, 0}).len(), r2, 1e-12);
}

TEST(RectTyped, PreviewFollowsTheCursor) {
    pe::cmd::draw2::RectM2 m;
    pe::Session s = drawing_session();
    EXPECT_TRUE(m.preview(s, {3, 3}).empty());
    ASSERT_TRUE(m.input(s, pe::Input::point(1, 1)));
    EXPECT_TRUE(m.preview(s, {1, 5}).empty());
    const auto shapes = m.preview(s, {3, 4});
    ASSERT_EQ(shapes.size(), 1U);
    expect_vertices(*shapes[0].get_if<ent::KindId::LwPolyline>(), {{1, 1, 0}, {3, 1, 0}, {3, 4, 0}, {1, 4, 0}});
}

}  // namespace

}  // namespace rect_test
