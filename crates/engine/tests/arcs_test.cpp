// The arc and circle variants, the basic arc command's sequence machine and
// the continued arc, through the session and against ezdxf's construction
// arcs (data/curve_tables.json).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "draw2_fixture.hpp"
#include "plinwark_engine/cmd/draw2/arcs.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace arcs_test {

namespace {

using namespace draw2_fixture;
namespace draw2 = plinwark_engine::cmd::draw2;
using draw2::ArcV;

constexpr double PI = std::numbers::pi;
constexpr double TAU = 2.0 * PI;

json::Value tables() {
    std::ifstream in("data/curve_tables.json");
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

Vec2 vec(const json::Value& v) { return {v.as_array()[0].as_double(), v.as_array()[1].as_double()}; }

double angle_gap(double a, double b) {
    double d = std::fmod(a - b, TAU);
    if (d > PI) d -= TAU;
    if (d <= -PI) d += TAU;
    return std::abs(d);
}

void expect_arc(const ent::EntityKind* kind, Vec2 c, double r, double start, double end, double tol = 1e-9) {
    ASSERT_NE(kind, nullptr);
    const auto* a = kind->get_if<ent::KindId::Arc>();
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(a->center.x, c.x, tol);
    EXPECT_NEAR(a->center.y, c.y, tol);
    EXPECT_EQ(a->center.z, 0.0);
    EXPECT_NEAR(a->radius, r, tol);
    EXPECT_LE(angle_gap(a->start, start), tol) << a->start << " vs " << start;
    EXPECT_LE(angle_gap(a->end, end), tol) << a->end << " vs " << end;
}

void expect_arc(const ent::EntityKind* kind, const json::Value& want) {
    expect_arc(kind, vec(*want.find("center")), want.find("radius")->as_double(), want.find("start")->as_double(),
               want.find("end")->as_double());
}

const ent::EntityKind* last_kind(const pe::Session& s) {
    const pd::Entity* e = last_entity(s);
    return e == nullptr ? nullptr : &e->kind;
}

std::string num(double v) { return fmt::format("{}", v); }
std::string pt(Vec2 p) { return "[" + num(p.x) + "," + num(p.y) + "]"; }

TEST(ArcVariantJson, MatchesEzdxfConstructionArcs) {
    const json::Value t = tables();
    // The table is read relative to the tests folder, where ctest runs.
    ASSERT_TRUE(t.is_object() && t.find("sea") != nullptr && t.find("ser") != nullptr &&
                t.find("three_point") != nullptr)
        << "data/curve_tables.json not found or incomplete";
    pe::Session s = drawing_session();
    for (const json::Value& c : t.find("sea")->as_array()) {
        SCOPED_TRACE(json::print(c));
        const std::string params = "{\"start\":" + pt(vec(*c.find("start"))) + ",\"end\":" + pt(vec(*c.find("end"))) +
                                   ",\"angle\":" + num(c.find("angle")->as_double() / 0.017453292519943295) + "}";
        auto r = s.execute("arc.sea", parse(params));
        ASSERT_TRUE(r) << r.error().message();
        expect_arc(&result_entity(s, *r)->kind, *c.find("arc"));
    }
    for (const json::Value& c : t.find("ser")->as_array()) {
        SCOPED_TRACE(json::print(c));
        const std::string params = "{\"start\":" + pt(vec(*c.find("start"))) + ",\"end\":" + pt(vec(*c.find("end"))) +
                                   ",\"radius\":" + num(c.find("radius")->as_double()) + "}";
        auto r = s.execute("arc.ser", parse(params));
        ASSERT_TRUE(r) << r.error().message();
        expect_arc(&result_entity(s, *r)->kind, *c.find("arc"));
    }
    for (const json::Value& c : t.find("three_point")->as_array()) {
        SCOPED_TRACE(json::print(c));
        const std::vector<draw2::SlotValue> v{vec(*c.find("start")), vec(*c.find("through")), vec(*c.find("end"))};
        const auto made = draw2::build(ArcV::ThreePoint, v);
        ASSERT_TRUE(made);
        expect_arc(&*made, *c.find("arc"));
    }
}

TEST(ArcVariantJson, FormsAndPrecedence) {
    struct Case {
        std::string_view command, params;
        Vec2 c;
        double r, start, end;
    };
    const Case cases[] = {
        // Start, centre, end wins over angle.
        {"arc.sce", R"({"start":[1,0],"center":[0,0],"end":[0,5],"angle":-90})", {0, 0}, 1, 0, PI / 2},
        {"arc.sca", R"({"start":[1,0],"center":[0,0],"angle":-90})", {0, 0}, 1, 3 * PI / 2, 0},
        {"arc.csl", R"({"start":[1,0],"center":[0,0],"length":2})", {0, 0}, 1, 0, PI},
        {"arc.scl", R"({"start":[1,0],"center":[0,0],"length":-1.4142135623730951})", {0, 0}, 1, 0, 3 * PI / 2},
        // Angle wins over radius.
        {"arc.sea", R"({"start":[1,0],"end":[-1,0],"angle":180,"radius":5})", {0, 0}, 1, 0, PI},
        {"arc.sed", R"({"start":[0,0],"end":[10,10],"direction":90})", {10, 0}, 10, PI / 2, PI},
        {"arc.sed", R"({"start":[0,0],"end":[10,10],"direction":[0,3]})", {10, 0}, 10, PI / 2, PI},
        {"arc.ser", R"({"start":[1,0],"end":[-1,0],"radius":1})", {0, 0}, 1, 0, PI},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        auto r = s.execute(c.command, parse(c.params));
        ASSERT_TRUE(r) << r.error().message();
        expect_arc(&result_entity(s, *r)->kind, c.c, c.r, c.start, c.end);
        EXPECT_EQ(s.drawing()->header.get("CIRCLERAD"), nullptr);
    }
}

TEST(ArcVariantJson, Refusals) {
    struct Case {
        std::string_view command, params, want;
    };
    const Case cases[] = {
        {"arc.sce", R"({"start":[0,0],"center":[1,0]})", "arc: start+center needs `end`, `angle` or `length`"},
        {"arc.sce", R"({"center":[1,0],"end":[0,0]})", "arc: give start with center and/or end (see params)"},
        {"arc.sea", R"({"start":[0,0]})", "arc: give start with center and/or end (see params)"},
        {"arc.sea", R"({"start":[0,0],"end":[1,0],"angle":"90"})",
         "arc: start+end needs `angle`, `direction` or `radius`"},
        {"arc.scl", R"({"start":[1,0],"center":[0,0],"length":3})", "arc: these values do not define an arc"},
        {"arc.ser", R"({"start":[0,0],"end":[4,0],"radius":1.5})", "arc: these values do not define an arc"},
        {"arc.sed", R"({"start":[0,0],"end":[4,0],"direction":0})", "arc: these values do not define an arc"},
        {"circle.cd", R"({"center":[0,0],"diameter":0})", "circle: radius must be positive"},
        {"circle.3p", R"({"p1":[0,0],"p2":[1,1],"p3":[2,2]})", "circle: points are collinear"},
        {"circle.2p", R"({"p1":[0,0]})", "circle: give {center, diameter}, {p1, p2} or {p1, p2, p3}"},
        {"arc.continue", R"({"start":[0,0]})", "arc.continue: `end` ([x, y]) is required"},
        {"arc.continue", R"({"end":[1,1]})", "arc.continue: no line or arc to continue from"},
        {"arc.continue", R"({"end":[5,0],"start":[0,0],"direction":0})",
         "arc.continue: end point is on the tangent line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        auto r = s.execute(c.command, parse(c.params));
        ASSERT_FALSE(r);
        EXPECT_EQ(refusal(r.error()), c.want);
        EXPECT_EQ(count(s), 0U);
    }
}

TEST(CircleVariantJson, FormsSetCirclerad) {
    struct Case {
        std::string_view command, params;
        Vec2 c;
        double r;
    };
    const Case cases[] = {
        {"circle.cd", R"({"center":[1,2],"diameter":-6,"p1":[0,0],"p2":[10,0]})", {1, 2}, 3},
        {"circle.2p", R"({"p1":[0,0],"p2":[4,0],"p3":"none"})", {2, 0}, 2},
        {"circle.3p", R"({"p1":[1,0],"p2":[0,1],"p3":[-1,0]})", {0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        auto r = s.execute(c.command, parse(c.params));
        ASSERT_TRUE(r) << r.error().message();
        const auto* circle = result_entity(s, *r)->kind.get_if<ent::KindId::Circle>();
        ASSERT_NE(circle, nullptr);
        EXPECT_NEAR(circle->center.x, c.c.x, 1e-12);
        EXPECT_NEAR(circle->center.y, c.c.y, 1e-12);
        EXPECT_NEAR(circle->radius, c.r, 1e-12);
        EXPECT_NEAR(*s.drawing()->header.get("CIRCLERAD")->as_f64(), c.r, 1e-12);
    }
}

TEST(ArcContinue, LeavesTheLastCurveTangentially) {
    pe::Session s = drawing_session();
    // Through the basic arc command: Enter at its first prompt continues.
    type(s, {"line 0,0 10,0", ""});
    type(s, {"arc"});
    EXPECT_EQ(s.prompt_text(), "ARC Specify start point of arc or [Center]:");
    type(s, {""});
    EXPECT_EQ(s.prompt_text(), "ARC Specify end point of arc (hold Ctrl to switch direction):");
    type(s, {"20,0"});
    EXPECT_EQ(last_said(s), "Invalid end point.");
    type(s, {"10,10"});
    EXPECT_EQ(s.running(), nullptr);
    expect_arc(last_kind(s), {10, 5}, 5, 3 * PI / 2, PI / 2);

    // The continued arc goes on from that arc's end along its tangent.
    type(s, {"arc.continue", "5,15"});
    expect_arc(last_kind(s), {10, 15}, 5, PI, 3 * PI / 2);

    auto r = s.execute("arc.continue", parse(R"({"end":[10,10],"start":[0,0],"direction":90})"));
    ASSERT_TRUE(r);
    expect_arc(&result_entity(s, *r)->kind, {10, 0}, 10, PI / 2, PI);
    // A start without a direction is ignored: the last curve continues.
    r = s.execute("arc.continue", parse(R"({"end":[-10,0],"start":[50,50]})"));
    ASSERT_TRUE(r) << r.error().message();
    expect_arc(&result_entity(s, *r)->kind, {-5, 0}, 5, PI, 0);
}

TEST(ArcContinue, NothingToContinueCancels) {
    pe::Session s = drawing_session();
    s.add_entity(ent::EntityKind{ent::Circle{{0, 0, 0}, 1}});
    type(s, {"arc.continue"});
    EXPECT_EQ(s.running(), nullptr);
    const auto& h = s.history();
    ASSERT_GE(h.size(), 2U);
    EXPECT_EQ(h[h.size() - 2], "No line or arc to continue.");
    EXPECT_EQ(h.back(), "*Cancel*");
    type(s, {"arc", ""});
    EXPECT_EQ(s.running(), nullptr);
    EXPECT_EQ(last_said(s), "*Cancel*");
    EXPECT_EQ(count(s), 1U);
}

TEST(SeqTyped, KeywordsSwitchTheForm) {
    pe::Session s = drawing_session();
    type(s, {"arc", "1,0"});
    EXPECT_EQ(s.prompt_text(), "ARC Specify second point of arc or [Center/End]:");
    type(s, {"c"});
    EXPECT_EQ(s.prompt_text(), "ARC Specify center point of arc:");
    type(s, {"0,0"});
    EXPECT_EQ(s.prompt_text(), "ARC Specify end point of arc or [Angle/chord Length]:");
    type(s, {"a"});
    EXPECT_EQ(s.prompt_text(), "ARC Specify included angle:");
    type(s, {"nonsense"});
    EXPECT_EQ(last_said(s), "Requires a valid angle.");
    type(s, {"90"});
    expect_arc(last_kind(s), {0, 0}, 1, 0, PI / 2);

    type(s, {"arc", "0,0", "e", "2,0"});
    EXPECT_EQ(s.prompt_text(), "ARC Specify center point of arc or [Angle/Direction/Radius]:");
    type(s, {"r", "0.5"});
    EXPECT_EQ(last_said(s), "Invalid arc or circle for these values.");
    EXPECT_EQ(s.prompt_text(), "ARC Specify radius of arc:");
    type(s, {"x"});
    EXPECT_EQ(last_said(s), "Requires numeric distance or a point.");
    type(s, {"1"});
    expect_arc(last_kind(s), {1, 0}, 1, PI, 0);

    // A typed negative angle sweeps clockwise from the start.
    type(s, {"arc.sea", "1,0", "-1,0", "-180"});
    expect_arc(last_kind(s), {0, 0}, 1, PI, 0);
    // A picked direction is measured from the start point.
    type(s, {"arc.sed", "0,0", "10,10", "0,5"});
    expect_arc(last_kind(s), {10, 0}, 10, PI / 2, PI);
    // Text at a point prompt.
    type(s, {"arc.cse", "hello"});
    EXPECT_EQ(last_said(s), "Point or value required.");
    type(s, {""});
}

TEST(SeqTyped, CircleVariantsAskAgainAndSetCirclerad) {
    pe::Session s = drawing_session();
    type(s, {"circle.cd", "1,1"});
    EXPECT_EQ(message(s), "Specify diameter of circle");
    type(s, {"0"});
    EXPECT_EQ(last_said(s), "Invalid arc or circle for these values.");
    EXPECT_EQ(message(s), "Specify diameter of circle");
    type(s, {"4,1"});
    EXPECT_EQ(s.running(), nullptr);
    const auto* c = last_kind(s)->get_if<ent::KindId::Circle>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->radius, 1.5);
    EXPECT_EQ(s.drawing()->header.get("CIRCLERAD")->as_f64(), 1.5);

    type(s, {"circle.3p", "0,0", "1,1", "2,2"});
    EXPECT_EQ(last_said(s), "Invalid arc or circle for these values.");
    EXPECT_EQ(message(s), "Specify third point on circle");
    type(s, {"2,0"});
    EXPECT_NEAR(*s.drawing()->header.get("CIRCLERAD")->as_f64(), 1.0, 1e-12);

    type(s, {"circle.2p", "0,0", "0,5"});
    EXPECT_EQ(s.drawing()->header.get("CIRCLERAD")->as_f64(), 2.5);
    // An arc variant leaves it.
    type(s, {"arc.csa", "0,0", "3,0", "45"});
    EXPECT_EQ(s.drawing()->header.get("CIRCLERAD")->as_f64(), 2.5);
}

TEST(SeqTyped, PreviewShowsRubberBandAndResult) {
    pe::Session s = drawing_session();
    draw2::SeqM m(ArcV::StartCenterAngle);
    EXPECT_EQ(m.name(), "ARC");
    EXPECT_EQ(draw2::SeqM(ArcV::TwoPoint).name(), "CIRCLE");
    ASSERT_TRUE(m.input(s, pe::Input::point(1, 0)));
    ASSERT_TRUE(m.input(s, pe::Input::point(0, 0)));
    const auto shapes = m.preview(s, {0, 3});
    ASSERT_EQ(shapes.size(), 2U);
    EXPECT_NE(shapes[0].get_if<ent::KindId::Line>(), nullptr);
    expect_arc(&shapes[1], {0, 0}, 1, 0, PI / 2);
}

TEST(DrawTwoTable, NeedsADrawing) {
    pe::Session s = pe::testing::isolated_session();
    auto r = s.execute("arc.sce", parse(R"({"start":[0,0],"center":[1,0],"end":[2,0]})"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "command `arc.sce` is not available right now: no drawing open");
}

}  // namespace

}  // namespace arcs_test
