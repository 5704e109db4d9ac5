// Tangent circles through the session: picks, radius prompt, CIRCLERAD,
// JSON handles, and circles that do not exist.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "draw2_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace tancircle_test {

namespace {

using namespace draw2_fixture;

pd::Handle add(pe::Session& s, ent::EntityKind kind) { return *s.add_entity(std::move(kind)); }
ent::EntityKind line(Vec2 a, Vec2 b) { return ent::EntityKind{ent::Line{{a.x, a.y, 0}, {b.x, b.y, 0}}}; }
ent::EntityKind circle(Vec2 c, double r) { return ent::EntityKind{ent::Circle{{c.x, c.y, 0}, r}}; }

const ent::Circle* last_circle(const pe::Session& s) {
    const pd::Entity* e = last_entity(s);
    return e == nullptr ? nullptr : e->kind.get_if<ent::KindId::Circle>();
}

// How far the circle is from touching a line (infinite) or a circle.
double line_gap(const ent::Circle& c, Vec2 a, Vec2 b) {
    const Vec2 d = b - a;
    const Vec2 p{c.center.x, c.center.y};
    return std::abs(std::abs(d.cross(p - a)) / d.len() - c.radius);
}
double circle_gap(const ent::Circle& c, Vec2 o, double r) {
    const double d = (Vec2{c.center.x, c.center.y} - o).len();
    return std::min(std::abs(d - (r + c.radius)), std::abs(d - std::abs(r - c.radius)));
}

TEST(TanCircleJson, TouchesEachObject) {
    pe::Session s = drawing_session();
    const pd::Handle l1 = add(s, line({0, 0}, {10, 0}));
    const pd::Handle l2 = add(s, line({0, 0}, {0, 10}));
    const pd::Handle c1 = add(s, circle({8, 8}, 2));
    // An arc counts as its whole circle.
    const pd::Handle a1 = add(s, ent::EntityKind{ent::Arc{{20, 0, 0}, 3, 0, 0.5}});

    auto r = s.execute("circle.ttr", parse(with_handle(R"({"h1":"{H}","p1":[3,0],"h2":)", l1) +
                                           std::to_string(l2.value) + R"(,"p2":[0,3],"radius":1.5})"));
    ASSERT_TRUE(r) << r.error().message();
    const ent::Circle* c = last_circle(s);
    EXPECT_NEAR(c->center.x, 1.5, 1e-12);
    EXPECT_NEAR(c->center.y, 1.5, 1e-12);
    EXPECT_EQ(s.drawing()->header.get("CIRCLERAD")->as_f64(), 1.5);

    r = s.execute("circle.ttr", parse("{\"h1\":\"" + c1.hex() + "\",\"p1\":[6,8],\"h2\":\"" + a1.hex() +
                                      "\",\"p2\":[17,0],\"radius\":5}"));
    ASSERT_TRUE(r) << r.error().message();
    c = last_circle(s);
    EXPECT_LT(circle_gap(*c, {8, 8}, 2), 1e-9);
    EXPECT_LT(circle_gap(*c, {20, 0}, 3), 1e-9);
    EXPECT_EQ(c->radius, 5.0);

    r = s.execute("circle.ttt", parse("{\"h1\":\"" + l1.hex() + "\",\"p1\":[5,0],\"h2\":\"" + l2.hex() +
                                      "\",\"p2\":[0,5],\"h3\":\"" + c1.hex() + "\",\"p3\":[6.5,6.5]}"));
    ASSERT_TRUE(r) << r.error().message();
    c = last_circle(s);
    EXPECT_LT(line_gap(*c, {0, 0}, {10, 0}), 1e-9);
    EXPECT_LT(line_gap(*c, {0, 0}, {0, 10}), 1e-9);
    EXPECT_LT(circle_gap(*c, {8, 8}, 2), 1e-9);
    // CIRCLERAD is left as circle.ttr wrote it.
    EXPECT_EQ(s.drawing()->header.get("CIRCLERAD")->as_f64(), 5.0);
}

// A handle given as a number names the same entity as its hexadecimal
// text.
TEST(TanCircleJson, NumericAndHexadecimalHandlesAgree) {
    pe::Session s = drawing_session();
    const pd::Handle l1 = add(s, line({0, 0}, {10, 0}));
    const pd::Handle l2 = add(s, line({0, 0}, {0, 10}));
    const std::string tail = R"(,"p1":[3,0],"h2":")" + l2.hex() + R"(","p2":[0,3],"radius":1})";
    auto by_number = s.execute("circle.ttr", parse("{\"h1\":" + std::to_string(l1.value) + tail));
    auto by_text = s.execute("circle.ttr", parse("{\"h1\":\"" + l1.hex() + "\"" + tail));
    ASSERT_TRUE(by_number);
    ASSERT_TRUE(by_text);
    EXPECT_EQ(result_entity(s, *by_number)->kind, result_entity(s, *by_text)->kind);
}

TEST(TanCircleJson, Refusals) {
    struct Case {
        std::string_view params;
        std::string_view want;
    };
    // {H} the first line, {N} the same as a number; 2 parallel lines follow
    // it, then a text.
    const Case cases[] = {
        {R"({"p1":[0,0]})", "circle.ttr: `h1` is required"},
        {R"({"h1":-3,"p1":[0,0]})", "circle.ttr: `h1` is required"},
        {R"({"h1":"{H}"})", "circle.ttr: `p1` ([x, y]) is required"},
        {R"({"h1":"{H}","p1":[0,0],"h2":{N},"p2":[0,0]})", "circle.ttr: `radius` (number) is required"},
        {R"({"h1":"{H}","p1":[0,0],"h2":"{P}","p2":[0,5],"radius":2})", "<Circle does not exist.>"},
        {R"({"h1":"{H}","p1":[0,0],"h2":"{H}","p2":[0,5],"radius":-2})", "<Circle does not exist.>"},
        {R"({"h1":"{H}","p1":[0,0],"h2":"{T}","p2":[0,5],"radius":2})",
         "<Select a line, circle, arc or polyline segment.>"},
        {R"({"h1":"{H}","p1":[0,0],"h2":"FFFF","p2":[0,5],"radius":2})", "<no such object>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        const pd::Handle l = add(s, line({0, 0}, {10, 0}));
        const pd::Handle parallel = add(s, line({0, 4}, {10, 4}));
        ent::Text text;
        text.value = "hello";
        const pd::Handle t = add(s, ent::EntityKind{text});
        std::string params = with_handle(c.params, l);
        for (auto [key, h] : {std::pair{"{P}", parallel}, std::pair{"{T}", t}}) {
            if (const auto at = params.find(key); at != std::string::npos) params.replace(at, 3, h.hex());
        }
        auto r = s.execute("circle.ttr", parse(params));
        ASSERT_FALSE(r);
        EXPECT_EQ(refusal(r.error()), c.want);
        EXPECT_EQ(count(s), 3U);
    }
}

TEST(TanCircleTyped, RadiusPromptAndCirclerad) {
    pe::Session s = drawing_session();
    add(s, line({0, 0}, {10, 0}));
    add(s, line({0, 0}, {0, 10}));
    ent::Text text;
    text.value = "hello";
    text.insert = {50, 50, 0};
    text.height = 2;
    add(s, ent::EntityKind{text});
    type(s, {"circle.ttr"});
    EXPECT_EQ(message(s), "Specify point on object for first tangent of circle");
    ASSERT_TRUE(s.input(pe::Input::point(30, 30)));
    EXPECT_EQ(last_said(s), "*Invalid selection*");
    ASSERT_TRUE(s.input(pe::Input::point(50.5, 50.5)));
    EXPECT_EQ(last_said(s), "Select a line, circle, arc or polyline segment.");
    type(s, {"abc"});
    EXPECT_EQ(last_said(s), "Select an object.");
    ASSERT_TRUE(s.input(pe::Input::point(4, 0)));
    EXPECT_EQ(message(s), "Specify point on object for second tangent of circle");
    ASSERT_TRUE(s.input(pe::Input::point(0, 4)));
    // No CIRCLERAD: no default, and Enter is refused.
    EXPECT_EQ(message(s), "Specify radius of circle");
    EXPECT_EQ(s.current_prompt()->default_text, std::nullopt);
    type(s, {""});
    EXPECT_EQ(last_said(s), "Value must be positive and nonzero.");
    type(s, {"-1"});
    EXPECT_EQ(last_said(s), "Value must be positive and nonzero.");
    type(s, {"2"});
    EXPECT_EQ(s.running(), nullptr);
    EXPECT_NEAR(last_circle(s)->center.x, 2.0, 1e-12);
    EXPECT_NEAR(last_circle(s)->center.y, 2.0, 1e-12);
    EXPECT_EQ(s.drawing()->header.get("CIRCLERAD")->as_f64(), 2.0);

    // Through the circle command's Ttr, with CIRCLERAD as the default.
    (*s.doc_mut())->header.set("CIRCLERAD", pd::header::HVal::str(" 2.5 "));
    type(s, {"circle", "t"});
    EXPECT_EQ(message(s), "Specify point on object for first tangent of circle");
    ASSERT_TRUE(s.input(pe::Input::point(6, 0)));
    ASSERT_TRUE(s.input(pe::Input::point(0, 6)));
    EXPECT_EQ(message(s), "Specify radius of circle");
    EXPECT_EQ(s.current_prompt()->default_text, "2.5000");
    type(s, {""});
    EXPECT_EQ(s.running(), nullptr);
    EXPECT_NEAR(last_circle(s)->radius, 2.5, 1e-12);
}

TEST(TanCircleTyped, CircleThatDoesNotExist) {
    pe::Session s = drawing_session();
    add(s, line({0, 0}, {10, 0}));
    add(s, line({0, 4}, {10, 4}));
    const std::size_t before = count(s);
    type(s, {"circle.ttr"});
    ASSERT_TRUE(s.input(pe::Input::point(5, 0)));
    ASSERT_TRUE(s.input(pe::Input::point(5, 4)));
    type(s, {"2"});
    EXPECT_EQ(s.running(), nullptr);
    EXPECT_EQ(last_said(s), "Circle does not exist.");
    EXPECT_EQ(count(s), before);

    // Three parallel lines: no circle; the picks start over.
    add(s, line({0, 8}, {10, 8}));
    type(s, {"circle.ttt"});
    EXPECT_EQ(message(s), "Specify first point on circle: _tan to");
    ASSERT_TRUE(s.input(pe::Input::point(5, 0)));
    ASSERT_TRUE(s.input(pe::Input::point(5, 4)));
    ASSERT_TRUE(s.input(pe::Input::point(5, 8)));
    EXPECT_EQ(last_said(s), "Circle does not exist.");
    EXPECT_EQ(message(s), "Specify first point on circle: _tan to");
    type(s, {""});
    EXPECT_EQ(last_said(s), "*Cancel*");
    EXPECT_EQ(count(s), before + 1);
}

}  // namespace

}  // namespace tancircle_test
