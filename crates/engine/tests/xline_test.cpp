// Construction lines through the session: the JSON forms and refusals, the
// bisector, offsets, and the typed command with OFFSETDIST.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "draw2_fixture.hpp"
#include "plinwark_engine/cmd/draw2/xline.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace xline_test {

namespace {

using namespace draw2_fixture;
namespace draw2 = plinwark_engine::cmd::draw2;

const ent::RayLine* xline_of(const pd::Entity* e) {
    return e == nullptr ? nullptr : e->kind.get_if<ent::KindId::XLine>();
}

void expect_xline(const ent::RayLine* x, Vec2 base, Vec2 dir) {
    ASSERT_NE(x, nullptr);
    EXPECT_NEAR(x->base.x, base.x, 1e-12);
    EXPECT_NEAR(x->base.y, base.y, 1e-12);
    EXPECT_EQ(x->base.z, 0.0);
    EXPECT_NEAR(x->dir.x, dir.x, 1e-12);
    EXPECT_NEAR(x->dir.y, dir.y, 1e-12);
    EXPECT_EQ(x->dir.z, 0.0);
}

pd::Handle add_line(pe::Session& s, Vec2 a, Vec2 b) {
    return *s.add_entity(ent::EntityKind{ent::Line{{a.x, a.y, 0}, {b.x, b.y, 0}}});
}

TEST(XlineJson, Forms) {
    const double h = std::sqrt(0.5);
    struct Case {
        std::string_view params;
        Vec2 base, dir;
    };
    const Case cases[] = {
        {R"({"base":[1,2],"through":[4,6]})", {1, 2}, {0.6, 0.8}},
        {R"({"through":[1,1],"angle":45})", {1, 1}, {h, h}},
        {R"({"base":[0,0],"hor":false,"angle":90})", {0, 0}, {0, 1}},
        {R"({"base":[3,0],"hor":true,"through":[4,4]})", {3, 0}, {1, 0}},
        {R"({"base":[3,0],"ver":true})", {3, 0}, {0, 1}},
        {R"({"vertex":[0,0],"start":[1,0],"end":[-1,0]})", {0, 0}, {0, 1}},
        {R"({"vertex":[1,1],"start":[2,1],"end":[1,3]})", {1, 1}, {h, h}},
        {R"({"handle":"{H}","distance":2,"side":[5,-3]})", {0, -2}, {1, 0}},
        {R"({"handle":{N},"distance":-2,"side":[5,-3]})", {0, 2}, {1, 0}},
        {R"({"handle":"{H}","through":[3,7]})", {3, 7}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        const pd::Handle line = add_line(s, {0, 0}, {10, 0});
        auto r = s.execute("xline", parse(with_handle(c.params, line)));
        ASSERT_TRUE(r) << r.error().message();
        expect_xline(xline_of(result_entity(s, *r)), c.base, c.dir);
    }
}

TEST(XlineJson, Refusals) {
    struct Case {
        std::string_view params;
        std::string_view want;
    };
    const Case cases[] = {
        {R"({"base":[0,0],"through":[0,0]})", "xline: through point equals base"},
        {R"({"through":[1,1]})", "xline: `angle` (number) is required"},
        {R"({"angle":30})", "xline: `base` is required"},
        {R"({"vertex":[0,0],"start":[0,0],"end":[1,1]})", "xline: degenerate angle"},
        {R"({"handle":"{H}","side":[0,1]})", "xline: `distance` (number) is required"},
        {R"({"handle":"{H}","distance":1})", "xline: `side` ([x, y]) is required"},
        {R"({"handle":"{P}","distance":1,"side":[0,1]})", "<Select a line object.>"},
        {R"({"handle":"77","distance":1,"side":[0,1]})", "<no such object>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        const pd::Handle line = add_line(s, {0, 0}, {10, 0});
        // A polyline whose first segment is an arc.
        ent::LwPolyline pl;
        pl.vertices = {{{0, 0}, 1.0, 0, 0}, {{2, 0}, 0.0, 0, 0}, {{2, 2}, 0.0, 0, 0}};
        const pd::Handle arc_first = *s.add_entity(ent::EntityKind{pl});
        std::string params = with_handle(c.params, line);
        if (const auto at = params.find("{P}"); at != std::string::npos) params.replace(at, 3, arc_first.hex());
        auto r = s.execute("xline", parse(params));
        ASSERT_FALSE(r);
        EXPECT_EQ(refusal(r.error()), c.want);
        EXPECT_EQ(count(s), 2U);
    }
}

TEST(XlineJson, Bisector) {
    const auto d = draw2::bisect_dir({0, 0}, {1, 0}, {-1, 0});
    ASSERT_TRUE(d);
    EXPECT_NEAR(d->x, 0.0, 1e-15);
    EXPECT_NEAR(d->y, 1.0, 1e-15);
    EXPECT_FALSE(draw2::bisect_dir({0, 0}, {0, 0}, {1, 1}));
    EXPECT_FALSE(draw2::bisect_dir({0, 0}, {1, 1}, {0, 0}));
}

TEST(XlineTyped, ThroughPointsAndFixedDirections) {
    pe::Session s = drawing_session();
    type(s, {"xl"});
    EXPECT_EQ(s.prompt_text(), "XLINE Specify a point or [Hor/Ver/Ang/Bisect/Offset]:");
    type(s, {"0,0"});
    EXPECT_EQ(s.prompt_text(), "XLINE Specify through point:");
    type(s, {"0,2", "3,0", ""});
    EXPECT_EQ(s.running(), nullptr);
    EXPECT_EQ(count(s), 2U);
    expect_xline(xline_of(last_entity(s)), {0, 0}, {1, 0});

    type(s, {"xline", "a"});
    EXPECT_EQ(message(s), "Enter angle of xline (0) or");
    EXPECT_EQ(s.current_prompt()->keywords, std::vector<std::string>{"Reference"});
    type(s, {"x"});
    EXPECT_EQ(last_said(s), "Requires a valid angle.");
    type(s, {"90", "5,5", ""});
    expect_xline(xline_of(last_entity(s)), {5, 5}, {0, 1});

    // Enter at the angle prompt ends the command.
    const std::size_t before = count(s);
    type(s, {"xline", "a", ""});
    EXPECT_EQ(s.running(), nullptr);
    EXPECT_EQ(count(s), before);
}

TEST(XlineTyped, OffsetRemembersItsDistance) {
    pe::Session s = drawing_session();
    add_line(s, {0, 0}, {10, 0});
    EXPECT_EQ(s.drawing()->header.get("OFFSETDIST"), nullptr);
    type(s, {"xline", "o"});
    EXPECT_EQ(message(s), "Specify offset distance or");
    EXPECT_EQ(s.current_prompt()->default_text, "1.0000");
    type(s, {""});
    EXPECT_EQ(s.prompt_text(), "XLINE Select a line object:");
    ASSERT_TRUE(s.input(pe::Input::point(5, 0)));
    EXPECT_EQ(s.prompt_text(), "XLINE Specify side to offset:");
    ASSERT_TRUE(s.input(pe::Input::point(5, -3)));
    expect_xline(xline_of(last_entity(s)), {0, -1}, {1, 0});
    EXPECT_EQ(s.prompt_text(), "XLINE Select a line object:");
    // Nothing under the pick.
    ASSERT_TRUE(s.input(pe::Input::point(50, 50)));
    EXPECT_EQ(last_said(s), "*Invalid selection*");
    type(s, {""});

    type(s, {"xline", "o", "t"});
    EXPECT_EQ(s.drawing()->header.get("OFFSETDIST")->as_f64(), -1.0);
    ASSERT_TRUE(s.input(pe::Input::point(5, 0)));
    EXPECT_EQ(s.prompt_text(), "XLINE Specify through point:");
    ASSERT_TRUE(s.input(pe::Input::point(2, 9)));
    expect_xline(xline_of(last_entity(s)), {2, 9}, {1, 0});
    type(s, {"", "xline", "o"});
    EXPECT_EQ(s.current_prompt()->default_text, "Through");
    type(s, {"-1"});
    EXPECT_EQ(last_said(s), "Requires a non-negative distance.");
    type(s, {"2.5"});
    EXPECT_EQ(s.drawing()->header.get("OFFSETDIST")->as_f64(), 2.5);
}

TEST(XlineTyped, BisectKeepsVertexAndStart) {
    pe::Session s = drawing_session();
    type(s, {"xline", "b", "0,0", "1,0"});
    EXPECT_EQ(s.prompt_text(), "XLINE Specify angle end point:");
    type(s, {"0,1", "-1,0", "hello"});
    EXPECT_EQ(last_said(s), "Invalid input.");
    type(s, {""});
    ASSERT_EQ(count(s), 2U);
    expect_xline(xline_of(last_entity(s)), {0, 0}, {0, 1});
}

}  // namespace

}  // namespace xline_test
