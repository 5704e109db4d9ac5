// Helices: the JSON values and their ranges, the converted curve against
// ezdxf's helix points, and the typed command with its options.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "draw2_fixture.hpp"
#include "plinwark_doc/entity/helix.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace helix_test {

namespace {

using namespace draw2_fixture;

const ent::Helix* helix_of(const pd::Entity* e) {
    return e == nullptr ? nullptr : e->kind.get_if<ent::KindId::Helix>();
}

json::Value tables() {
    std::ifstream in("data/draw2_tables.json");
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

TEST(HelixJson, ValuesAndDefaults) {
    struct Case {
        std::string_view params;
        double base, top, height, turns, start;
        bool ccw;
    };
    const Case cases[] = {
        {R"({"center":[0,0],"baseRadius":5})", 5, 5, 1, 3, 0, true},
        {R"({"center":[0,0],"baseRadius":5,"turns":500})", 5, 5, 1, 500, 0, true},
        {R"({"center":[0,0],"baseRadius":5,"topRadius":0})", 5, 0, 1, 3, 0, true},
        {R"({"center":[0,0],"baseRadius":5,"height":-10})", 5, 5, -10, 3, 0, true},
        {R"({"center":[0,0],"baseRadius":5,"ccw":"no"})", 5, 5, 1, 3, 0, true},
        {R"({"center":[0,0],"baseRadius":5,"ccw":false,"startAngle":90,"turns":0.0001})", 5, 5, 1, 0.001,
         std::numbers::pi / 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        auto r = s.execute("helix", parse(c.params));
        ASSERT_TRUE(r) << r.error().message();
        const ent::Helix* h = helix_of(result_entity(s, *r));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->center, (ent::Vec3{0, 0, 0}));
        EXPECT_EQ(h->baseRadius, c.base);
        EXPECT_EQ(h->topRadius, c.top);
        EXPECT_EQ(h->height, c.height);
        EXPECT_EQ(h->turns, c.turns);
        EXPECT_NEAR(h->startAngle, c.start, 1e-15);
        EXPECT_EQ(h->ccw, c.ccw);
        EXPECT_EQ(h->constrain, ent::HelixConstrain::Height);
    }
}

TEST(HelixJson, Refusals) {
    struct Case {
        std::string_view params, want;
    };
    const Case cases[] = {
        {R"({"baseRadius":5})", "helix: `center` ([x, y]) is required"},
        {R"({"center":[0,0]})", "helix: `baseRadius` (number) is required"},
        {R"({"center":[0,0],"baseRadius":5,"turns":500.5})", "helix: radii must be positive and turns in (0, 500]"},
        {R"({"center":[0,0],"baseRadius":5,"turns":0})", "helix: radii must be positive and turns in (0, 500]"},
        {R"({"center":[0,0],"baseRadius":0})", "helix: radii must be positive and turns in (0, 500]"},
        {R"({"center":[0,0],"baseRadius":5,"topRadius":-1})", "helix: radii must be positive and turns in (0, 500]"},
        {R"({"center":[0,0],"baseRadius":5,"height":2e12})", "helix: sizes are out of range"},
        {R"({"center":[0,0],"baseRadius":2e12})", "helix: sizes are out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        auto r = s.execute("helix", parse(c.params));
        ASSERT_FALSE(r);
        EXPECT_EQ(refusal(r.error()), c.want);
        EXPECT_EQ(count(s), 0U);
    }
}

// The helix's plan curve passes within the conversion's tolerance of
// ezdxf's helix points (cylindrical helices), starting where they start.
TEST(HelixJson, ConvertedCurveFollowsEzdxfHelices) {
    const json::Value t = tables();
    for (const json::Value& c : t.find("helix")->as_array()) {
        SCOPED_TRACE(json::print(c));
        const double radius = c.find("radius")->as_double();
        const double pitch = c.find("pitch")->as_double();
        const double turns = c.find("turns")->as_double();
        const bool ccw = c.find("ccw")->as_bool();
        pe::Session s = drawing_session();
        const std::string params = "{\"center\":[0,0],\"baseRadius\":" + json::print(*c.find("radius")) +
                                   ",\"turns\":" + json::print(*c.find("turns")) +
                                   ",\"height\":" + json::print(json::Value(pitch * turns)) +
                                   ",\"ccw\":" + (ccw ? "true" : "false") + "}";
        auto r = s.execute("helix", parse(params));
        ASSERT_TRUE(r) << r.error().message();
        const auto [plan, heights] = ent::spline3(*helix_of(result_entity(s, *r)));
        const std::vector<Vec2> curve = plan.tessellate(1e-6 * radius);
        ASSERT_GE(curve.size(), 2U);
        const auto& pts = c.find("points")->as_array();
        EXPECT_NEAR(curve.front().x, pts.front().as_array()[0].as_double(), 1e-9);
        EXPECT_NEAR(curve.front().y, pts.front().as_array()[1].as_double(), 1e-9);
        EXPECT_NEAR(curve.back().x, pts.back().as_array()[0].as_double(), 1e-6 * radius);
        EXPECT_NEAR(curve.back().y, pts.back().as_array()[1].as_double(), 1e-6 * radius);
        EXPECT_NEAR(heights.back(), pitch * turns, 1e-9);
        for (const json::Value& p : pts) {
            const Vec2 q{p.as_array()[0].as_double(), p.as_array()[1].as_double()};
            double best = std::numeric_limits<double>::infinity();
            for (std::size_t i = 1; i < curve.size(); ++i) {
                const Vec2 d = curve[i] - curve[i - 1];
                const double u = std::clamp((q - curve[i - 1]).dot(d) / std::max(d.len_sq(), 1e-300), 0.0, 1.0);
                best = std::min(best, (q - (curve[i - 1] + d * u)).len());
            }
            // Away from its ends the fit stays within 2e-3 of the radius;
            // the free ends of a helix of less than a turn bend away by up
            // to 1 %.
            EXPECT_LT(best, 1e-2 * radius) << q.x << "," << q.y;
        }
    }
}

TEST(HelixTyped, DefaultsDiameterAndOptions) {
    pe::Session s = drawing_session();
    type(s, {"helix"});
    EXPECT_EQ(last_said(s), "Number of turns = 3.0000     Twist=CCW");
    EXPECT_EQ(s.prompt_text(), "HELIX Specify center point of base:");
    type(s, {"1,2"});
    EXPECT_EQ(message(s), "Specify base radius or");
    EXPECT_EQ(s.current_prompt()->default_text, "1.0000");
    type(s, {"", ""});
    EXPECT_EQ(message(s), "Specify helix height or");
    type(s, {""});
    EXPECT_EQ(s.running(), nullptr);
    const ent::Helix* h = helix_of(last_entity(s));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->center, (ent::Vec3{1, 2, 0}));
    EXPECT_EQ(h->baseRadius, 1.0);
    EXPECT_EQ(h->topRadius, 1.0);
    EXPECT_EQ(h->height, 1.0);
    EXPECT_EQ(h->turns, 3.0);
    EXPECT_TRUE(h->ccw);

    // Diameter halves the next value; turn Height multiplies by the turns.
    type(s, {"helix", "0,0", "d"});
    EXPECT_EQ(s.prompt_text(), "HELIX Specify base diameter <1.0000>:");
    type(s, {"4"});
    EXPECT_EQ(s.current_prompt()->default_text, "2.0000");
    type(s, {"-1"});
    EXPECT_EQ(last_said(s), "Requires a distance.");
    type(s, {"3", "w"});
    EXPECT_EQ(message(s), "Enter twist direction of helix");
    EXPECT_EQ(s.current_prompt()->keywords, (std::vector<std::string>{"CW", "CCW"}));
    type(s, {"cw", "t"});
    EXPECT_EQ(s.prompt_text(), "HELIX Enter number of turns <3.0000>:");
    type(s, {"600"});
    EXPECT_EQ(last_said(s), "Turns must be in (0, 500].");
    type(s, {"4", "h", "2"});
    EXPECT_EQ(s.running(), nullptr);
    h = helix_of(last_entity(s));
    EXPECT_EQ(h->baseRadius, 2.0);
    EXPECT_EQ(h->topRadius, 3.0);
    EXPECT_EQ(h->turns, 4.0);
    EXPECT_EQ(h->height, 8.0);
    EXPECT_FALSE(h->ccw);

    // A picked base radius also gives the start angle; a huge height is
    // refused.
    type(s, {"helix", "0,0"});
    ASSERT_TRUE(s.input(pe::Input::point(0, 3)));
    type(s, {"", "2e12"});
    EXPECT_EQ(last_said(s), "Requires a distance.");
    type(s, {"-5"});
    h = helix_of(last_entity(s));
    EXPECT_EQ(h->baseRadius, 3.0);
    EXPECT_NEAR(h->startAngle, std::numbers::pi / 2, 1e-15);
    EXPECT_EQ(h->height, -5.0);
}

TEST(HelixTyped, PreviewCircleThenFlatHelix) {
    pe::Session s = drawing_session();
    type(s, {"helix", "0,0"});
    // The machine itself, through the running command's preview.
    auto shapes = s.running()->machine->preview(s, {3, 4});
    ASSERT_EQ(shapes.size(), 1U);
    EXPECT_EQ(shapes[0].get_if<ent::KindId::Circle>()->radius, 5.0);
    type(s, {"2"});
    shapes = s.running()->machine->preview(s, {3, 4});
    ASSERT_EQ(shapes.size(), 1U);
    const ent::Helix* h = shapes[0].get_if<ent::KindId::Helix>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->height, 0.0);
    EXPECT_EQ(h->topRadius, 5.0);
    type(s, {""});
    EXPECT_TRUE(s.running()->machine->preview(s, {3, 4}).empty());
}

}  // namespace

}  // namespace helix_test
