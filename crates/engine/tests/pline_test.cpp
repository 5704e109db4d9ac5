// The polyline command and the pen tool through the session: live
// polylines, arc segments and their questions, widths, undo and close, the
// JSON form and the pen's one-piece stroke.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/draw/pline.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace pline_test {

namespace {

namespace pe = plinwark_engine;
namespace ent = plinwark_doc::entity;
namespace json = plinwark_support::json;
namespace draw = plinwark_engine::cmd::draw;
using plinwark_geom::PolyVertex;
using plinwark_geom::Vec2;

constexpr double PI = std::numbers::pi;

pe::Session drawing_session() {
    pe::Session s = pe::testing::isolated_session();
    s.new_drawing(true);
    return s;
}

std::vector<const ent::LwPolyline*> plines(const pe::Session& s) {
    std::vector<const ent::LwPolyline*> out;
    for (const auto& e : s.drawing()->model) {
        if (const auto* p = e->kind.get_if<ent::KindId::LwPolyline>()) out.push_back(p);
    }
    return out;
}

void type(pe::Session& s, std::initializer_list<std::string_view> lines) {
    for (std::string_view l : lines) ASSERT_TRUE(s.cmdline(l)) << l;
}

TEST(PlineTyped, ArcSegmentThroughTheSessionIsOneLivePolylineAndOneUndoStep) {
    pe::Session s = drawing_session();
    type(s, {"pline 0,0 10,0 a 20,10"});
    EXPECT_NE(std::find(s.history().begin(), s.history().end(), "Current line-width is 0"), s.history().end());
    ASSERT_EQ(plines(s).size(), 1U);
    type(s, {""});
    EXPECT_EQ(s.running(), nullptr);
    const auto all = plines(s);
    ASSERT_EQ(all.size(), 1U);
    const ent::LwPolyline& pl = *all[0];
    ASSERT_EQ(pl.vertices.size(), 3U);
    EXPECT_FALSE(pl.closed);
    EXPECT_EQ(pl.vertices[0].bulge, 0.0);
    EXPECT_NEAR(pl.vertices[1].bulge, std::tan(PI / 8), 1e-12);
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(s.drawing()->model.len(), 0U);
}

TEST(PlineTyped, WidthsHalfWidthsAndUndo) {
    pe::Session s = drawing_session();
    type(s, {"pline", "0,0", "w", "2", "", "10,0"});
    {
        const auto all = plines(s);
        ASSERT_EQ(all.size(), 1U);
        EXPECT_EQ(all[0]->const_width, 2.0);
        EXPECT_EQ(all[0]->vertices[0].start_width, 0.0);
    }
    type(s, {"w", "2", "4", "20,0", "30,0"});
    {
        const ent::LwPolyline& pl = *plines(s)[0];
        EXPECT_EQ(pl.const_width, 0.0);
        EXPECT_EQ(pl.vertices[1].start_width, 2.0);
        EXPECT_EQ(pl.vertices[1].end_width, 4.0);
        EXPECT_EQ(pl.vertices[2].start_width, 4.0);
    }
    type(s, {"h", "1"});
    EXPECT_EQ(s.prompt_text(), "PLINE Specify ending half-width <1>:");
    type(s, {""});
    type(s, {"40,0"});
    EXPECT_EQ(plines(s)[0]->vertices[3].start_width, 2.0);
    // Undo back to one vertex removes the live polyline; a point re-adds it.
    type(s, {"u", "u", "u", "u"});
    EXPECT_TRUE(plines(s).empty());
    type(s, {"5,5"});
    EXPECT_EQ(plines(s).size(), 1U);
    type(s, {""});
}

TEST(PlineTyped, ArcQuestions) {
    struct Case {
        std::vector<std::string_view> lines;
        double radius;  // of the arc segment from (0, 0)
        bool ccw;
    };
    const Case cases[] = {
        // Angle 90, radius 5, the default chord direction: tangent + 45.
        {{"a", "a", "90", "r", "5", ""}, 5.0, true},
        // A negative radius makes the major arc.
        {{"a", "r", "-5", "6,0"}, 5.0, true},
        {{"a", "ce", "0,5", "5,5"}, 5.0, true},
        {{"a", "d", "0,-1", "4,0"}, 2.0, true},
        {{"a", "s", "3,3", "6,0"}, 3.0, false},
    };
    for (const Case& c : cases) {
        pe::Session s = drawing_session();
        type(s, {"pline", "0,0"});
        for (std::string_view l : c.lines) ASSERT_TRUE(s.cmdline(l)) << l;
        SCOPED_TRACE(s.history().back());
        ASSERT_EQ(plines(s).size(), 1U);
        const ent::LwPolyline& pl = *plines(s)[0];
        ASSERT_EQ(pl.vertices.size(), 2U);
        const auto arc = plinwark_geom::curve::bulge_to_arc(pl.vertices[0].p, pl.vertices[1].p, pl.vertices[0].bulge);
        ASSERT_TRUE(arc.has_value());
        EXPECT_NEAR(arc->arc.radius, c.radius, 1e-9);
        EXPECT_EQ(arc->ccw, c.ccw);
        type(s, {""});
    }
}

TEST(PlineTyped, RefusalsKeepThePrompt) {
    pe::Session s = drawing_session();
    type(s, {"pline", "0,0", "a", "a"});
    for (std::string_view bad : {"0", "360"}) {
        ASSERT_TRUE(s.cmdline(bad));
        EXPECT_EQ(s.history().back(), "The included angle must be between 0 and 360 degrees.");
    }
    EXPECT_EQ(s.prompt_text(), "PLINE Specify included angle:");
    type(s, {""});
    type(s, {"l", "le"});
    ASSERT_TRUE(s.cmdline("-3"));
    EXPECT_EQ(s.history().back(), "Requires a positive length.");
    type(s, {"4"});
    ASSERT_EQ(plines(s).size(), 1U);
    EXPECT_NEAR(plines(s)[0]->vertices[1].p.x, 4.0, 1e-12);
    // Close in arc mode closes with a tangent arc.
    type(s, {"0,4", "a", "cl"});
    EXPECT_EQ(s.running(), nullptr);
    const ent::LwPolyline& pl = *plines(s)[0];
    EXPECT_TRUE(pl.closed);
    EXPECT_NE(pl.vertices.back().bulge, 0.0);
}

TEST(PlineJson, VerticesAndRefusals) {
    pe::Session s = drawing_session();
    auto ok = s.execute("pline", *json::parse(R"({"vertices":[[0,0],{"p":[1,0],"bulge":1},[1,1]],"width":0.5})"));
    ASSERT_TRUE(ok) << ok.error().message();
    const ent::LwPolyline& pl = *plines(s)[0];
    ASSERT_EQ(pl.vertices.size(), 3U);
    EXPECT_EQ(pl.vertices[1].bulge, 1.0);
    EXPECT_EQ(pl.const_width, 0.5);
    EXPECT_FALSE(pl.closed);

    struct Case {
        std::string_view params;
        std::string_view want;
    };
    const Case cases[] = {
        {R"({"vertices":[[0,0]]})", "`vertices` needs at least 2 points"},
        {R"({"points":[[0,0],{"p":[1,0],"startWidth":-1}]})", "`startWidth` must be zero or positive"},
        {R"({"vertices":[[0,0],[1,1]],"width":-2})", "`width` must be zero or positive"},
    };
    for (const Case& c : cases) {
        auto r = s.execute("pline", *json::parse(c.params));
        ASSERT_FALSE(r) << c.params;
        const auto* bad = r.error().get<pe::EngineError::InvalidParams>();
        ASSERT_NE(bad, nullptr);
        EXPECT_EQ(bad->detail, c.want);
    }
    EXPECT_EQ(plines(s).size(), 1U);
}

TEST(PenTyped, StrokeIsAddedInOnePieceAndSelected) {
    pe::Session s = drawing_session();
    type(s, {"sketch.pen", "0,0", ""});
    EXPECT_EQ(s.history().back(),
              "invalid parameters for `pline`: Place at least two open or three closed Pen points before finishing");
    type(s, {"1,0", "cl"});
    EXPECT_EQ(s.history().back(),
              "invalid parameters for `pline`: Place at least two open or three closed Pen points before finishing");
    EXPECT_TRUE(plines(s).empty());
    type(s, {"1,1", "cl"});
    EXPECT_EQ(s.running(), nullptr);
    ASSERT_EQ(plines(s).size(), 1U);
    EXPECT_TRUE(plines(s)[0]->closed);
    EXPECT_EQ(s.selection().size(), 1U);
}

TEST(PlineHelpers, UniformWidthRuleAndTangents) {
    const auto rec =
        draw::pline_record({{{0, 0}, 0.0, 1.0, 1.0}, {{1, 0}, 0.0, 1.0, 1.0}, {{2, 0}, 0.0, 7.0, 7.0}}, false);
    const auto* pl = rec.get_if<ent::KindId::LwPolyline>();
    EXPECT_EQ(pl->const_width, 1.0);
    EXPECT_EQ(pl->vertices[2].start_width, 0.0);
    const std::vector<PolyVertex> arc{{{0, 0}, 1.0, 0, 0}, {{2, 0}, 0, 0, 0}};
    const Vec2 t = draw::PlineM::end_tangent(arc);
    EXPECT_NEAR(t.x, 0.0, 1e-12);
    EXPECT_NEAR(t.y, 1.0, 1e-12);
    EXPECT_NEAR(draw::PlineM::tangent_bulge(std::vector<PolyVertex>{{{0, 0}}}, {10, 10}), std::tan(PI / 8), 1e-12);
}

}  // namespace

}  // namespace pline_test
