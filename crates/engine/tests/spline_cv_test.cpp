// Control-vertex splines: the curve against ezdxf's open uniform
// B-splines, the JSON degrees and limits, and the typed command.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "draw2_fixture.hpp"
#include "plinwark_engine/cmd/draw2/spline_cv.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace spline_cv_test {

namespace {

using namespace draw2_fixture;
namespace draw2 = plinwark_engine::cmd::draw2;
using plinwark_geom::spline::Spline;

json::Value tables() {
    std::ifstream in("data/draw2_tables.json");
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

Vec2 vec(const json::Value& v) { return {v.as_array()[0].as_double(), v.as_array()[1].as_double()}; }

const Spline* last_spline(const pe::Session& s) {
    const pd::Entity* e = last_entity(s);
    return e == nullptr ? nullptr : e->kind.get_if<ent::KindId::Spline>();
}

TEST(SplineCvJson, MatchesEzdxfOpenUniformSplines) {
    const json::Value t = tables();
    const auto& cases = t.find("cv")->as_array();
    ASSERT_FALSE(cases.empty());
    pe::Session s = drawing_session();
    for (const json::Value& c : cases) {
        SCOPED_TRACE(json::print(c));
        const std::string params =
            "{\"control\":" + json::print(*c.find("control")) + ",\"degree\":" + json::print(*c.find("degree")) + "}";
        auto r = s.execute("spline.cv", parse(params));
        ASSERT_TRUE(r) << r.error().message();
        const Spline* sp = result_entity(s, *r)->kind.get_if<ent::KindId::Spline>();
        ASSERT_NE(sp, nullptr);
        EXPECT_EQ(static_cast<double>(sp->degree), c.find("degree")->as_double());
        EXPECT_FALSE(sp->closed);
        const auto& pts = c.find("points")->as_array();
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const double u = static_cast<double>(i) / static_cast<double>(pts.size() - 1);
            const Vec2 lo{sp->knots[sp->degree], 0};
            const double t_at = lo.x + u * (sp->knots[sp->control.size()] - lo.x);
            const Vec2 got = sp->eval(t_at);
            EXPECT_NEAR(got.x, vec(pts[i]).x, 1e-9) << i;
            EXPECT_NEAR(got.y, vec(pts[i]).y, 1e-9) << i;
        }
    }
}

TEST(SplineCvJson, DegreesClosingAndLimits) {
    struct Case {
        std::string_view params;
        std::size_t degree, control;
        bool closed;
    };
    const Case cases[] = {
        {R"({"control":[[0,0],[1,1],[2,0],[3,1],[4,0]],"degree":2.5})", 3, 5, false},
        {R"({"control":[[0,0],[1,1],[2,0],[3,1],[4,0]],"degree":0})", 1, 5, false},
        {R"({"control":[[0,0],[1,1],[2,0],[3,1],[4,0]],"degree":50})", 4, 5, false},
        {R"({"control":[[0,0],[1,1],[2,0],[3,1],[4,0]],"degree":-2})", 3, 5, false},
        {R"({"control":[[0,0],[1,1],[2,0],[3,1]],"closed":true})", 3, 5, true},
        {R"({"control":[[0,0],[1,1]]})", 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        auto r = s.execute("spline.cv", parse(c.params));
        ASSERT_TRUE(r) << r.error().message();
        const Spline* sp = result_entity(s, *r)->kind.get_if<ent::KindId::Spline>();
        EXPECT_EQ(sp->degree, c.degree);
        ASSERT_EQ(sp->control.size(), c.control);
        EXPECT_EQ(sp->closed, c.closed);
        if (c.closed) {
            EXPECT_EQ(sp->control.back(), sp->control.front());
        }
    }

    std::string many = "{\"closed\":true,\"control\":[";
    for (std::size_t i = 0; i < draw2::MAX_CV; ++i)
        many += (i ? ",[" : "[") + std::to_string(i) + "," + (i % 2 ? "1]" : "0]");
    pe::Session s = drawing_session();
    auto r = s.execute("spline.cv", parse(many + "]}"));
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(result_entity(s, *r)->kind.get_if<ent::KindId::Spline>()->control.size(), draw2::MAX_CV + 1);
    r = s.execute("spline.cv", parse(many + ",[0,5]]}"));
    ASSERT_FALSE(r);
    EXPECT_EQ(refusal(r.error()), "spline.cv: need 2+ control points");
}

TEST(SplineCvJson, Refusals) {
    struct Case {
        std::string_view params, want;
    };
    const Case cases[] = {
        {R"({"degree":3})", "spline.cv: `control` points are required"},
        {R"({"control":[[0,0],"x"]})", "spline.cv: `control` points are required"},
        {R"([[0,0],[1,1]])", "spline.cv: `control` points are required"},
        {R"({"control":[[0,0]]})", "spline.cv: need 2+ control points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        auto r = s.execute("spline.cv", parse(c.params));
        ASSERT_FALSE(r);
        EXPECT_EQ(refusal(r.error()), c.want);
        EXPECT_EQ(count(s), 0U);
    }
}

TEST(SplineCvTyped, PointsDegreeUndoAndClose) {
    pe::Session s = drawing_session();
    type(s, {"spline.cv"});
    EXPECT_EQ(last_said(s), "Current settings: Method=CV   Degree=3");
    EXPECT_EQ(s.prompt_text(), "SPLINE.CV Specify first point or [Method/Degree/Object]:");
    type(s, {"m"});
    EXPECT_EQ(last_said(s), "Method: use SPLINE for fit points.");
    type(s, {"d"});
    EXPECT_EQ(s.prompt_text(), "SPLINE.CV Enter degree of spline <3>:");
    type(s, {"0.5"});
    EXPECT_EQ(last_said(s), "Degree must be 1..10.");
    EXPECT_EQ(s.prompt_text(), "SPLINE.CV Enter degree of spline <3>:");
    type(s, {"10.9", "d"});
    EXPECT_EQ(s.prompt_text(), "SPLINE.CV Enter degree of spline <10>:");
    type(s, {"2", "0,0"});
    EXPECT_EQ(message(s), "Enter next point");
    EXPECT_TRUE(s.current_prompt()->keywords.empty());
    // The one-point prompt offers no Undo; a menu still sends it.
    ASSERT_TRUE(s.input(pe::Input::keyword("Undo")));
    EXPECT_EQ(s.prompt_text(), "SPLINE.CV Specify first point or [Method/Degree/Object]:");
    type(s, {"0,0", "1,1", "2,0"});
    EXPECT_EQ(s.current_prompt()->keywords, (std::vector<std::string>{"Close", "Undo"}));
    type(s, {"3,1", "c"});
    EXPECT_EQ(s.running(), nullptr);
    const Spline* sp = last_spline(s);
    ASSERT_NE(sp, nullptr);
    EXPECT_TRUE(sp->closed);
    EXPECT_EQ(sp->degree, 2U);
    ASSERT_EQ(sp->control.size(), 5U);
    EXPECT_EQ(sp->control.back(), (Vec2{0, 0}));

    // Two points and Enter: the degree falls to 1.
    type(s, {"spline.cv", "0,0", "5,5", ""});
    EXPECT_EQ(last_spline(s)->degree, 1U);
    // One point and Enter: nothing.
    const std::size_t before = count(s);
    type(s, {"spline.cv", "0,0", ""});
    EXPECT_EQ(s.running(), nullptr);
    EXPECT_EQ(count(s), before);
}

TEST(SplineCvTyped, TheFitSplinesCvOptionHandsOver) {
    pe::Session s = drawing_session();
    type(s, {"spline", "m"});
    ASSERT_TRUE(s.input(pe::Input::keyword("CV")));
    EXPECT_EQ(last_said(s), "Current settings: Method=CV   Degree=3");
    type(s, {"0,0", "1,1", "2,0", ""});
    EXPECT_EQ(s.running(), nullptr);
    ASSERT_NE(last_spline(s), nullptr);
    EXPECT_EQ(last_spline(s)->control.size(), 3U);
}

TEST(SplineCvTyped, TheTwentyThousandFirstPointIsIgnored) {
    pe::Session s = drawing_session();
    draw2::SplineCvM m;
    for (std::size_t i = 0; i <= draw2::MAX_CV; ++i) {
        ASSERT_TRUE(m.input(s, pe::Input::point(static_cast<double>(i), 0)));
    }
    EXPECT_EQ(m.points().size(), draw2::MAX_CV);
    EXPECT_EQ(m.points().back().x, static_cast<double>(draw2::MAX_CV - 1));
    EXPECT_TRUE(draw2::SplineCvM().preview(s, {1, 1}).empty());
}

}  // namespace

}  // namespace spline_cv_test
