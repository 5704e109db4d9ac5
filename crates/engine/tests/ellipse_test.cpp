// The ellipse command: the JSON form, and the machine's axis, distance,
// rotation and arc steps, with the axis-and-pick ellipses compared with
// ezdxf's (data/curve_tables.json).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <string_view>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_geom/curve.hpp"
#include "plinwark_support/json.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace ellipse_test {

namespace {

namespace pe = plinwark_engine;
namespace ent = plinwark_doc::entity;
namespace json = plinwark_support::json;
using plinwark_geom::Vec2;

constexpr double PI = std::numbers::pi;

pe::Session drawing_session() {
    pe::Session s = pe::testing::isolated_session();
    s.new_drawing(true);
    return s;
}

const ent::Ellipse* last_ellipse(const pe::Session& s) {
    const ent::Ellipse* out = nullptr;
    for (const auto& e : s.drawing()->model) {
        if (const auto* el = e->kind.get_if<ent::KindId::Ellipse>()) out = el;
    }
    return out;
}

void type(pe::Session& s, std::initializer_list<std::string_view> lines) {
    for (std::string_view l : lines) ASSERT_TRUE(s.cmdline(l)) << l;
}

Vec2 vec(const json::Value& v) { return {v.as_array()[0].as_double(), v.as_array()[1].as_double()}; }

TEST(EllipseOracle, AxisAndPickMatchEzdxf) {
    std::ifstream in("data/curve_tables.json");
    std::stringstream text;
    text << in.rdbuf();
    const auto t = json::parse(text.str());
    ASSERT_TRUE(t.has_value());
    const auto& cases = t->find("ellipse")->as_array();
    ASSERT_FALSE(cases.empty());
    for (const json::Value& c : cases) {
        SCOPED_TRACE(json::print(c));
        pe::Session s = drawing_session();
        type(s, {"ellipse"});
        ASSERT_TRUE(s.input(pe::Input::point(vec(*c.find("p1")))));
        ASSERT_TRUE(s.input(pe::Input::point(vec(*c.find("p2")))));
        ASSERT_TRUE(s.input(pe::Input::point(vec(*c.find("pick")))));
        const ent::Ellipse* e = last_ellipse(s);
        ASSERT_NE(e, nullptr);
        EXPECT_NEAR(e->center.x, vec(*c.find("center")).x, 1e-9);
        EXPECT_NEAR(e->center.y, vec(*c.find("center")).y, 1e-9);
        EXPECT_NEAR(e->major.x, vec(*c.find("major")).x, 1e-9);
        EXPECT_NEAR(e->major.y, vec(*c.find("major")).y, 1e-9);
        EXPECT_NEAR(e->ratio, c.find("ratio")->as_double(), 1e-9);
        EXPECT_EQ(e->start, 0.0);
        EXPECT_EQ(e->end, 2 * PI);
        const plinwark_geom::Ellipse g{{e->center.x, e->center.y}, {e->major.x, e->major.y}, e->ratio, 0, 2 * PI};
        const auto& params = c.find("params")->as_array();
        const auto& points = c.find("points")->as_array();
        for (std::size_t i = 0; i < params.size(); ++i) {
            const Vec2 p = g.point_at(params[i].as_double());
            EXPECT_NEAR(p.x, vec(points[i]).x, 1e-9);
            EXPECT_NEAR(p.y, vec(points[i]).y, 1e-9);
        }
    }
}

TEST(EllipseJson, FormsAndRefusals) {
    pe::Session s = drawing_session();
    ASSERT_TRUE(s.execute("ellipse", *json::parse(R"({"center":[0,0],"major":[2,0],"ratio":0.5})")));
    EXPECT_EQ(last_ellipse(s)->end, 2 * PI);
    ASSERT_TRUE(s.execute("ellipse", *json::parse(R"({"center":[0,0],"major":[2,0],"ratio":1,"start":90,"end":180})")));
    EXPECT_NEAR(last_ellipse(s)->start, PI / 2, 1e-15);
    EXPECT_NEAR(last_ellipse(s)->end, PI, 1e-15);

    struct Case {
        std::string_view params;
        std::string_view want;
    };
    const Case cases[] = {
        {R"({"center":[0,0],"major":[2,0],"ratio":0})",
         "invalid parameters for `ellipse`: ratio must be in (0, 1] and major non-zero"},
        {R"({"center":[0,0],"major":[2,0],"ratio":1.5})",
         "invalid parameters for `ellipse`: ratio must be in (0, 1] and major non-zero"},
        {R"({"center":[0,0],"major":[0,0],"ratio":0.5})",
         "invalid parameters for `ellipse`: ratio must be in (0, 1] and major non-zero"},
        {R"({"major":[2,0],"ratio":0.5})", "invalid parameters for `ellipse`: `center` ([x, y]) is required"},
        {R"({"center":[0,0],"major":[2,0]})", "invalid parameters for `ellipse`: `ratio` (number) is required"},
        {R"({"center":[0,0],"major":[2,0],"ratio":0.5,"isocircle":null})", "Isocircle: not available yet"},
    };
    for (const Case& c : cases) {
        auto r = s.execute("ellipse", *json::parse(c.params));
        ASSERT_FALSE(r) << c.params;
        EXPECT_EQ(r.error().message(), c.want);
    }
    EXPECT_EQ(s.drawing()->model.len(), 2U);
}

TEST(EllipseTyped, DistanceRotationAndRefusals) {
    struct Case {
        std::vector<std::string_view> lines;
        double ratio;
    };
    const Case cases[] = {
        {{"ellipse", "0,0", "4,0", "1"}, 0.5},
        {{"ellipse", "0,0", "4,0", "r", "60"}, 0.5},
        {{"ellipse", "0,0", "4,0", "r", "100"}, std::abs(std::cos(100 * PI / 180))},
        {{"ellipse", "c", "0,0", "4,0", "2"}, 0.5},
    };
    for (const Case& c : cases) {
        pe::Session s = drawing_session();
        for (std::string_view l : c.lines) ASSERT_TRUE(s.cmdline(l)) << l;
        ASSERT_NE(last_ellipse(s), nullptr);
        EXPECT_NEAR(last_ellipse(s)->ratio, c.ratio, 1e-12);
        EXPECT_EQ(s.running(), nullptr);
    }

    pe::Session s = drawing_session();
    type(s, {"ellipse", "0,0", "4,0", "0"});
    EXPECT_EQ(s.prompt_text(), "ELLIPSE Specify distance to other axis or [Rotation]:");
    type(s, {"r", "89.5"});
    EXPECT_EQ(s.history().back(), "Requires an angle between 0 and 89.4 degrees.");
    EXPECT_EQ(last_ellipse(s), nullptr);

    pe::Session cancel = drawing_session();
    type(cancel, {"ellipse", ""});
    EXPECT_EQ(cancel.history().back(), "*Cancel*");
}

TEST(EllipseTyped, ArcByAnglesAndParameters) {
    pe::Session s = drawing_session();
    type(s, {"ellipse", "a", "-2,0", "2,0", "1"});
    EXPECT_EQ(s.prompt_text(), "ELLIPSE Specify start angle or [Parameter]:");
    // Enter does nothing here; a pick straight above the centre is pi/2.
    type(s, {""});
    ASSERT_TRUE(s.input(pe::Input::point(0.0, 1.0)));
    type(s, {"p"});
    EXPECT_EQ(s.prompt_text(), "ELLIPSE Specify end parameter or [Angle]:");
    ASSERT_TRUE(s.input(pe::Input::point(1.0, 1.0)));
    const ent::Ellipse* e = last_ellipse(s);
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->start, PI / 2, 1e-12);
    EXPECT_NEAR(e->end, PI / 4, 1e-12);
    EXPECT_NEAR(e->ratio, 0.5, 1e-12);
}

}  // namespace

}  // namespace ellipse_test
