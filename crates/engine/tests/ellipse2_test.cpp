// The ellipse variants: axis end points with a distance or a third point,
// elliptical arcs from a centre or from the axis, refusals, and the basic
// ellipse machine they start.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string_view>

#include "draw2_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace ellipse2_test {

namespace {

using namespace draw2_fixture;

constexpr double PI = std::numbers::pi;

TEST(EllipseVariantJson, Forms) {
    struct Case {
        std::string_view command, params;
        Vec2 center, major;
        double ratio, start, end;
    };
    const Case cases[] = {
        {"ellipse.axis", R"({"p1":[0,0],"p2":[10,0],"distance":2})", {5, 0}, {5, 0}, 0.4, 0, 2 * PI},
        {"ellipse.axis", R"({"p1":[0,0],"p2":[10,0],"distance":8})", {5, 0}, {0, 8}, 0.625, 0, 2 * PI},
        {"ellipse.axis", R"({"p1":[0,0],"p2":[10,0],"distance":-2})", {5, 0}, {5, 0}, 0.4, 0, 2 * PI},
        {"ellipse.axis", R"({"p1":[0,0],"p2":[10,0],"p3":[3,-2],"distance":7})", {5, 0}, {5, 0}, 0.4, 0, 2 * PI},
        {"ellipse.axis", R"({"p1":[0,0],"p2":[10,0],"p3":"x","distance":2})", {5, 0}, {5, 0}, 0.4, 0, 2 * PI},
        {"ellipse.arc",
         R"({"center":[1,1],"major":[4,0],"ratio":0.5,"start":0,"end":90})",
         {1, 1},
         {4, 0},
         0.5,
         0,
         PI / 2},
        {"ellipse.arc",
         R"({"p1":[0,0],"p2":[10,0],"distance":2,"start":180,"end":-90})",
         {5, 0},
         {5, 0},
         0.4,
         PI,
         3 * PI / 2},
        // 45 degrees meets the ellipse where tan t = a / b.
        {"ellipse.arc",
         R"({"center":[0,0],"major":[2,0],"ratio":0.5,"start":45,"end":0})",
         {0, 0},
         {2, 0},
         0.5,
         std::atan2(2.0, 1.0),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        auto r = s.execute(c.command, parse(c.params));
        ASSERT_TRUE(r) << r.error().message();
        const auto* e = result_entity(s, *r)->kind.get_if<ent::KindId::Ellipse>();
        ASSERT_NE(e, nullptr);
        EXPECT_NEAR(e->center.x, c.center.x, 1e-12);
        EXPECT_NEAR(e->center.y, c.center.y, 1e-12);
        EXPECT_NEAR(e->major.x, c.major.x, 1e-12);
        EXPECT_NEAR(e->major.y, c.major.y, 1e-12);
        EXPECT_EQ(e->major.z, 0.0);
        EXPECT_NEAR(e->ratio, c.ratio, 1e-12);
        EXPECT_NEAR(e->start, c.start, 1e-12);
        EXPECT_NEAR(e->end, c.end, 1e-12);
    }
}

TEST(EllipseVariantJson, Refusals) {
    struct Case {
        std::string_view command, params, want;
    };
    const Case cases[] = {
        {"ellipse.axis", R"({"p2":[1,0],"distance":1})", "ellipse.axis: `p1` ([x, y]) is required"},
        {"ellipse.axis", R"({"p1":[0,0],"p2":[10,0],"p3":"x"})", "ellipse.axis: `distance` (number) is required"},
        {"ellipse.axis", R"({"p1":[0,0],"p2":[10,0],"distance":0})", "ellipse.axis: degenerate ellipse"},
        {"ellipse.axis", R"({"p1":[0,0],"p2":[0,0],"distance":3})", "ellipse.axis: degenerate ellipse"},
        {"ellipse.arc", R"({"center":[0,0],"major":[4,0],"ratio":1.5,"start":0,"end":90})",
         "ellipse.arc: ratio must be in (0, 1] and major non-zero"},
        {"ellipse.arc", R"({"center":[0,0],"ratio":0.5,"start":0,"end":90})",
         "ellipse.arc: `major` ([x, y]) is required"},
        {"ellipse.arc", R"({"p1":[0,0],"p2":[10,0],"distance":2,"start":0})",
         "ellipse.arc: `end` (number) is required"},
        {"ellipse.arc", R"({"p1":[0,0],"p2":[10,0],"distance":2})", "ellipse.arc: `start` (number) is required"},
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

TEST(EllipseVariantTyped, RunTheBasicEllipseMachine) {
    pe::Session s = drawing_session();
    type(s, {"ellipse.axis", "0,0", "10,0", "5,2"});
    EXPECT_EQ(s.running(), nullptr);
    const auto* e = last_entity(s)->kind.get_if<ent::KindId::Ellipse>();
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->ratio, 0.4, 1e-12);
    EXPECT_NEAR(e->end - e->start, 2 * PI, 1e-12);

    // The arc form asks for the start and end after the ellipse.
    type(s, {"ellipse.arc", "0,0", "10,0", "5,2"});
    EXPECT_NE(s.running(), nullptr);
    EXPECT_EQ(count(s), 1U);
}

}  // namespace

}  // namespace ellipse2_test
