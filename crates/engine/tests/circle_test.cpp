// The circle command as JSON and as a machine, and the JSON arc, through
// the session as a user and a client reach them.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace circle_test {

namespace {

namespace pe = plinwark_engine;
namespace pd = plinwark_doc;
namespace ent = plinwark_doc::entity;
namespace json = plinwark_support::json;

json::Value parse(std::string_view text) {
    auto v = json::parse(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v ? *v : json::Value();
}

pe::Session drawing_session() {
    pe::Session s = pe::testing::isolated_session();
    s.new_drawing(true);
    return s;
}

const ent::EntityKind* kind_of(const pe::Session& s, const json::Value& result) {
    const json::Value* hex = result.find("handle");
    if (hex == nullptr) return nullptr;
    const auto h = pd::Handle::parse_hex(hex->as_string());
    const auto* e = s.drawing()->model.get(*h);
    return e == nullptr ? nullptr : &(*e)->kind;
}

std::string refusal(const pe::EngineError& e) {
    const auto* bad = e.get<pe::EngineError::InvalidParams>();
    return bad == nullptr ? "<" + e.message() + ">" : bad->command + ": " + bad->detail;
}

const ent::Circle* last_circle(const pe::Session& s) {
    const ent::Circle* out = nullptr;
    for (const auto& e : s.drawing()->model) {
        if (const auto* c = e->kind.get_if<ent::KindId::Circle>()) out = c;
    }
    return out;
}

TEST(CircleJson, Forms) {
    struct Case {
        std::string_view params;
        double x, y, r;
    };
    const Case cases[] = {
        {R"({"center":[0,0],"radius":5})", 0, 0, 5},
        {R"({"center":[1,1],"diameter":5})", 1, 1, 2.5},
        {R"({"p1":[0,0],"p2":[4,0]})", 2, 0, 2},
        {R"({"p1":[0,0],"p2":[4,0],"p3":7})", 2, 0, 2},
        {R"({"p1":[1,0],"p2":[0,1],"p3":[-1,0]})", 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        auto result = s.execute("circle", parse(c.params));
        ASSERT_TRUE(result) << result.error().message();
        const ent::EntityKind* kind = kind_of(s, *result);
        ASSERT_NE(kind, nullptr);
        const auto* circle = kind->get_if<ent::KindId::Circle>();
        ASSERT_NE(circle, nullptr);
        EXPECT_NEAR(circle->center.x, c.x, 1e-12);
        EXPECT_NEAR(circle->center.y, c.y, 1e-12);
        EXPECT_EQ(circle->center.z, 0.0);
        EXPECT_NEAR(circle->radius, c.r, 1e-12);
        EXPECT_EQ(s.drawing()->header.get("CIRCLERAD"), nullptr);
    }
}

TEST(CircleJson, Refusals) {
    struct Case {
        std::string_view params;
        std::string_view want;
    };
    const Case cases[] = {
        {R"([1,2])", "circle: give {center, radius} or {p1, p2[, p3]}"},
        {R"({"p1":[0,0]})", "circle: give {center, radius} or {p1, p2[, p3]}"},
        {R"({"center":[0,0],"radius":-5})", "circle: `radius` must be positive"},
        {R"({"center":[0,0]})", "circle: `radius` or `diameter` is required"},
        {R"({"p1":[0,0],"p2":[0,0]})", "circle: radius must be positive"},
        {R"({"p1":[0,0],"p2":[1,1],"p3":[2,2]})", "circle: points are collinear"},
        {R"({"start":[1,0],"end":[0,1]})", "arc: give {p1,p2,p3}, {start,center,end} or {center,radius,start,end}"},
        {R"({"center":[0,0],"radius":0,"start":0,"end":90})", "arc: these values do not define an arc"},
        {R"({"center":[0,0],"radius":-1,"start":0,"end":90})", "arc: `radius` must be positive"},
        {R"({"p1":[0,0],"p2":[1,1],"p3":[2,2]})", "arc: points are collinear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        const std::string command(c.want.substr(0, c.want.find(':')));
        auto result = s.execute(command, parse(c.params));
        ASSERT_FALSE(result);
        EXPECT_EQ(refusal(result.error()), c.want);
        EXPECT_EQ(s.drawing()->model.len(), 0U);
    }
}

TEST(ArcJson, Forms) {
    constexpr double PI = std::numbers::pi;
    struct Case {
        std::string_view params;
        double r, start, end;
    };
    const Case cases[] = {
        {R"({"start":[1,0],"center":[0,0],"end":[0,5]})", 1, 0, PI / 2},
        {R"({"center":[0,0],"radius":2,"start":90,"end":0})", 2, PI / 2, 0},
        {R"({"p1":[1,0],"p2":[0,1],"p3":[-1,0]})", 1, 0, PI},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        auto result = s.execute("arc", parse(c.params));
        ASSERT_TRUE(result) << result.error().message();
        const auto* arc = kind_of(s, *result)->get_if<ent::KindId::Arc>();
        ASSERT_NE(arc, nullptr);
        EXPECT_NEAR(arc->radius, c.r, 1e-12);
        EXPECT_NEAR(arc->start, c.start, 1e-12);
        EXPECT_NEAR(arc->end, c.end, 1e-12);
    }
}

TEST(CircleTyped, RadiusIsRememberedAndEnterReusesIt) {
    pe::Session s = drawing_session();
    ASSERT_TRUE(s.cmdline("circle"));
    ASSERT_TRUE(s.cmdline("0,0"));
    EXPECT_EQ(s.prompt_text(), "CIRCLE Specify radius of circle or [Diameter]:");
    ASSERT_TRUE(s.cmdline("3"));
    EXPECT_EQ(s.running(), nullptr);
    const auto* rad = s.drawing()->header.get("CIRCLERAD");
    ASSERT_NE(rad, nullptr);
    EXPECT_EQ(rad->as_f64(), 3.0);

    ASSERT_TRUE(s.cmdline("circle"));
    ASSERT_TRUE(s.cmdline("10,0"));
    EXPECT_EQ(s.prompt_text(), "CIRCLE Specify radius of circle or [Diameter] <3>:");
    ASSERT_TRUE(s.cmdline(""));
    const ent::Circle* c = last_circle(s);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->center.x, 10.0);
    EXPECT_EQ(c->radius, 3.0);
    // One undo step per circle.
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(s.drawing()->model.len(), 1U);
}

TEST(CircleTyped, DiameterTwoPointAndRefusals) {
    pe::Session s = drawing_session();
    ASSERT_TRUE(s.cmdline("c"));
    ASSERT_TRUE(s.cmdline("0,0"));
    for (std::string_view bad : {"0", "-2"}) {
        ASSERT_TRUE(s.cmdline(bad));
        EXPECT_EQ(s.history().back(), "Value must be positive and nonzero.");
        EXPECT_EQ(s.prompt_text(), "CIRCLE Specify radius of circle or [Diameter]:");
    }
    ASSERT_TRUE(s.cmdline("d"));
    EXPECT_EQ(s.prompt_text(), "CIRCLE Specify diameter of circle:");
    ASSERT_TRUE(s.cmdline("8"));
    EXPECT_EQ(last_circle(s)->radius, 4.0);
    EXPECT_EQ(s.drawing()->header.get("CIRCLERAD")->as_f64(), 4.0);

    // A centre picked first becomes the first end of the diameter.
    ASSERT_TRUE(s.cmdline("circle"));
    ASSERT_TRUE(s.cmdline("0,0"));
    // The radius prompt does not list 2P; a menu or dynamic input gives it.
    ASSERT_TRUE(s.input(pe::Input::keyword("2P")));
    EXPECT_EQ(s.prompt_text(), "CIRCLE Specify second end point of circle's diameter:");
    ASSERT_TRUE(s.cmdline("6,0"));
    EXPECT_EQ(last_circle(s)->center.x, 3.0);

    // Ttr hands the command to the tangent circle; Enter at its first
    // prompt cancels.
    ASSERT_TRUE(s.cmdline("circle"));
    ASSERT_TRUE(s.cmdline("t"));
    EXPECT_EQ(s.prompt_text(), "CIRCLE Specify point on object for first tangent of circle:");
    ASSERT_TRUE(s.cmdline(""));
    EXPECT_EQ(s.history().back(), "*Cancel*");
    EXPECT_EQ(s.running(), nullptr);
}

TEST(CircleTyped, CollinearThirdPointIsRefusedAndAskedAgain) {
    pe::Session s = drawing_session();
    ASSERT_TRUE(s.cmdline("circle"));
    ASSERT_TRUE(s.cmdline("3p"));
    ASSERT_TRUE(s.cmdline("0,0"));
    ASSERT_TRUE(s.cmdline("1,1"));
    ASSERT_TRUE(s.cmdline("2,2"));
    EXPECT_EQ(s.history().back(), "Invalid arc or circle for these values.");
    EXPECT_EQ(s.prompt_text(), "CIRCLE Specify third point on circle:");
    ASSERT_TRUE(s.cmdline("2,0"));
    EXPECT_EQ(s.running(), nullptr);
    EXPECT_NEAR(last_circle(s)->center.x, 1.0, 1e-12);
    EXPECT_NEAR(last_circle(s)->center.y, 0.0, 1e-12);
}

TEST(ArcTyped, InteractiveArcIsTheThreePointSequence) {
    pe::Session s = drawing_session();
    ASSERT_TRUE(s.cmdline("arc"));
    EXPECT_EQ(s.prompt_text(), "ARC Specify start point of arc or [Center]:");
    ASSERT_TRUE(s.cmdline("1,0"));
    ASSERT_TRUE(s.cmdline("0,1"));
    ASSERT_TRUE(s.cmdline("-1,0"));
    EXPECT_EQ(s.running(), nullptr);
    const ent::Arc* arc = nullptr;
    for (const auto& e : s.drawing()->model) arc = e->kind.get_if<ent::KindId::Arc>();
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->radius, 1.0, 1e-12);
}

}  // namespace

}  // namespace circle_test
