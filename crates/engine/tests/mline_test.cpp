// Multilines: the JSON operation, the typed command with its settings, and
// exploding a multiline into lines.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "draw2_fixture.hpp"
#include "plinwark_engine/cmd/draw2/draw2.hpp"
#include "plinwark_engine/cmd/draw2/mline.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace mline_test {

namespace {

using namespace draw2_fixture;
namespace mline = plinwark_engine::cmd::draw2::mline;
using ent::MLineJust;

const ent::MLine* mline_of(const pd::Entity* e) {
    return e == nullptr ? nullptr : e->kind.get_if<ent::KindId::MLine>();
}

std::vector<Vec2> points_of(const ent::MLine& ml) {
    std::vector<Vec2> out;
    for (const auto& v : ml.vertices) out.push_back(Vec2{v.p.x, v.p.y});
    return out;
}

pe::Session imperial_session() {
    pe::Session s = pe::testing::isolated_session();
    s.new_drawing(false);
    return s;
}

TEST(MlineJson, BuildsFromParametersAndCurrentSettings) {
    struct Case {
        std::string_view params;
        std::vector<Vec2> points;
        bool closed;
        MLineJust just;
        double scale;
    };
    // The drawing is metric without CMLSCALE: the scale defaults to 20.
    const Case cases[] = {
        {R"({"points":[[0,0],[0,0],[10,0]]})", {{0, 0}, {10, 0}}, false, MLineJust::Top, 20.0},
        {R"({"points":[[0,0],[10,0]],"closed":true})", {{0, 0}, {10, 0}}, false, MLineJust::Top, 20.0},
        {R"({"points":[[0,0],[10,0],[10,5]],"closed":true})", {{0, 0}, {10, 0}, {10, 5}}, true, MLineJust::Top, 20.0},
        {R"({"points":["0,0",{"x":3,"y":4}],"scale":0})", {{0, 0}, {3, 4}}, false, MLineJust::Top, 0.0},
        {R"({"points":[[0,0],[1,0]],"scale":-2,"justification":"BOTTOM"})",
         {{0, 0}, {1, 0}},
         false,
         MLineJust::Bottom,
         -2.0},
        {R"({"points":[[0,0],[1,0]],"justification":" b "})", {{0, 0}, {1, 0}}, false, MLineJust::Bottom, 20.0},
        {R"({"points":[[0,0],[1,0]],"justification":"Zero","scale":"3","closed":1})",
         {{0, 0}, {1, 0}},
         false,
         MLineJust::Zero,
         20.0},
        {R"({"points":[[0,0],[1,0]],"justification":7})", {{0, 0}, {1, 0}}, false, MLineJust::Top, 20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        auto r = s.execute("mline", parse(c.params));
        ASSERT_TRUE(r) << r.error().message();
        const ent::MLine* ml = mline_of(result_entity(s, *r));
        ASSERT_NE(ml, nullptr);
        EXPECT_EQ(points_of(*ml), c.points);
        EXPECT_EQ(ml->closed, c.closed);
        EXPECT_EQ(ml->justification, c.just);
        EXPECT_EQ(ml->scale, c.scale);
        EXPECT_EQ(ml->style, "STANDARD");
        EXPECT_EQ(ml->def, ent::MLineStyle{});
        EXPECT_FALSE(ml->noStartCaps || ml->noEndCaps);
        for (const auto& v : ml->vertices) {
            EXPECT_EQ(v.p.z, 0.0);
            EXPECT_TRUE(v.cuts.empty());
        }
    }
}

TEST(MlineJson, HeaderSettingsAndStyles) {
    struct Case {
        std::vector<std::pair<std::string_view, pd::header::HVal>> header;
        bool metric;
        MLineJust just;
        double scale;
    };
    using HVal = pd::header::HVal;
    const Case cases[] = {
        {{}, false, MLineJust::Top, 1.0},
        {{}, true, MLineJust::Top, 20.0},
        {{{"CMLSCALE", HVal::str(" 2.5 ")}}, true, MLineJust::Top, 2.5},
        {{{"CMLSCALE", HVal::integer(3)}, {"CMLJUST", HVal::integer(1)}}, true, MLineJust::Zero, 3.0},
        {{{"CMLSCALE", HVal::str("wide")}, {"CMLJUST", HVal::str("2")}}, false, MLineJust::Bottom, 1.0},
        {{{"CMLJUST", HVal::integer(5)}}, false, MLineJust::Top, 1.0},
        {{{"MEASUREMENT", HVal::str("1")}}, false, MLineJust::Top, 20.0},
    };
    for (const Case& c : cases) {
        pe::Session s = c.metric ? drawing_session() : imperial_session();
        auto d = s.doc_mut();
        ASSERT_TRUE(d);
        for (const auto& [name, value] : c.header) (*d)->header.set(name, value);
        const auto [just, scale] = mline::mline_defaults(s);
        EXPECT_EQ(just, c.just);
        EXPECT_EQ(scale, c.scale);
    }

    // A named style is copied; without one the current style is used.
    pe::Session s = drawing_session();
    ent::MLineStyle walls;
    walls.name = "Walls";
    walls.elements = {{1.0, ent::Color::index(1), "DASHED"}, {-1.0, ent::Color::by_layer(), "ByLayer"}};
    (*s.doc_mut())->mline_styles.push_back(walls);
    auto r = s.execute("mline", parse(R"({"points":[[0,0],[1,0]],"style":" walls "})"));
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(mline_of(result_entity(s, *r))->def, walls);
    (*s.doc_mut())->header.set_str("CMLSTYLE", "WALLS");
    r = s.execute("mline", parse(R"({"points":[[0,0],[1,0]]})"));
    ASSERT_TRUE(r);
    EXPECT_EQ(mline_of(result_entity(s, *r))->style, "Walls");

    EXPECT_EQ(mline::just_of(" T "), MLineJust::Top);
    EXPECT_EQ(mline::just_of("zero"), MLineJust::Zero);
    EXPECT_EQ(mline::just_of(""), std::nullopt);
    EXPECT_EQ(mline::just_of("middle"), std::nullopt);
}

TEST(MlineJson, RefusalsChangeNothing) {
    struct Case {
        std::string_view params;
        std::string_view want;
    };
    const Case cases[] = {
        {R"({})", "mline: `points` (2 or more) is required"},
        {R"({"points":[[0,0],"x"]})", "mline: `points` (2 or more) is required"},
        {R"({"points":[[0,0],[0,0]]})", "mline: need 2 or more distinct points"},
        {R"({"points":[[0,0],[1,0]],"justification":"middle"})", "mline: justification must be top, zero or bottom"},
        {R"({"points":[[0,0],[1,0]],"scale":1e13})", "mline: scale is out of range"},
        {R"({"points":[[0,0],[1,0]],"style":" Nope "})", "<Cannot find multiline style \"Nope\".>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        auto r = s.execute("mline", parse(c.params));
        ASSERT_FALSE(r);
        EXPECT_EQ(refusal(r.error()), c.want);
        EXPECT_EQ(count(s), 0U);
    }
    // The stored scale is checked as well.
    pe::Session s = drawing_session();
    (*s.doc_mut())->header.set("CMLSCALE", pd::header::HVal::real(1e13));
    auto r = s.execute("mline", parse(R"({"points":[[0,0],[1,0]]})"));
    ASSERT_FALSE(r);
    EXPECT_EQ(refusal(r.error()), "mline: scale is out of range");

    // More than the vertex limit.
    std::string many = R"({"points":[)";
    for (int i = 0; i <= 20000; ++i) many += (i == 0 ? "" : ",") + std::string("[") + std::to_string(i) + ",0]";
    many += "]}";
    r = s.execute("mline", parse(many));
    ASSERT_FALSE(r);
    EXPECT_EQ(refusal(r.error()), "mline: need 2 or more distinct points");
}

TEST(MlineJson, HandleIsUpperCaseHex) {
    pe::Session s = drawing_session();
    auto r = s.execute("mline", parse(R"({"points":[[0,0],[1,0]]})"));
    ASSERT_TRUE(r);
    const std::string& hex = r->find("handle")->as_string();
    EXPECT_EQ(hex, pd::Handle::parse_hex(hex)->hex());
    EXPECT_EQ(r->as_object().size(), 1U);
}

TEST(MlineTyped, PointsUndoCloseAndCancel) {
    pe::Session s = drawing_session();
    type(s, {"ml"});
    EXPECT_EQ(last_said(s), "Current settings: Justification = Top, Scale = 20.00, Style = STANDARD");
    EXPECT_EQ(s.prompt_text(), "MLINE Specify start point or [Justification/Scale/STyle]:");
    type(s, {"u", "0,0"});
    EXPECT_EQ(s.prompt_text(), "MLINE Specify next point or [Undo]:");
    type(s, {"0,0", "10,0", "c"});
    EXPECT_EQ(message(s), "Specify next point") << "Close needs three points";
    type(s, {"10,5"});
    EXPECT_EQ(s.prompt_text(), "MLINE Specify next point or [Close/Undo]:");
    type(s, {"u", "10,10", "c"});
    EXPECT_EQ(s.running(), nullptr);
    const ent::MLine* ml = mline_of(last_entity(s));
    ASSERT_NE(ml, nullptr);
    EXPECT_TRUE(ml->closed);
    EXPECT_EQ(points_of(*ml), (std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}}));
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(count(s), 0U);

    // Enter after one point cancels; after two it adds an open multiline.
    type(s, {"mline", "0,0", ""});
    EXPECT_EQ(s.running(), nullptr);
    EXPECT_EQ(count(s), 0U);
    type(s, {"mline", "0,0", "4,0", ""});
    ASSERT_EQ(count(s), 1U);
    EXPECT_FALSE(mline_of(last_entity(s))->closed);
}

TEST(MlineTyped, SettingsAreRefusedOrStored) {
    pe::Session s = drawing_session();
    ent::MLineStyle walls;
    walls.name = "Walls";
    (*s.doc_mut())->mline_styles.push_back(walls);

    type(s, {"mline", "j"});
    EXPECT_EQ(s.prompt_text(), "MLINE Enter justification type or [Top/Zero/Bottom] <top>:");
    type(s, {"middle"});
    EXPECT_EQ(last_said(s), "Enter Top, Zero or Bottom.");
    EXPECT_EQ(message(s), "Enter justification type");
    type(s, {"z"});
    EXPECT_EQ(last_said(s), "Current settings: Justification = Zero, Scale = 20.00, Style = STANDARD");
    EXPECT_EQ(*s.drawing()->header.get("CMLJUST")->if_int(), 1);

    type(s, {"s"});
    EXPECT_EQ(s.prompt_text(), "MLINE Enter mline scale <20.00>:");
    for (std::string_view refused : {"wide", "2e12"}) {
        type(s, {refused});
        EXPECT_EQ(last_said(s), "Requires a number.");
        EXPECT_EQ(message(s), "Enter mline scale");
    }
    type(s, {"2.5"});
    EXPECT_EQ(*s.drawing()->header.get("CMLSCALE")->if_real(), 2.5);

    type(s, {"st", "?"});
    EXPECT_EQ(last_said(s), "Loaded multiline styles: STANDARD, Walls");
    EXPECT_EQ(s.prompt_text(), "MLINE Enter mline style name or [?] <STANDARD>:");
    type(s, {"Brick"});
    EXPECT_EQ(last_said(s), "Cannot find multiline style \"Brick\".");
    type(s, {"walls"});
    EXPECT_EQ(last_said(s), "Current settings: Justification = Zero, Scale = 2.50, Style = Walls");
    EXPECT_EQ(*s.drawing()->header.get("CMLSTYLE")->if_str(), "Walls");

    // The settings stay when the command is then cancelled.
    type(s, {"0,0", ""});
    EXPECT_EQ(s.running(), nullptr);
    EXPECT_EQ(count(s), 0U);
    EXPECT_EQ(mline::mline_defaults(s), (std::pair{MLineJust::Zero, 2.5}));
}

TEST(MlineTyped, PointLimitAndPreview) {
    pe::Session s = drawing_session();
    mline::MlineM m(s);
    for (int i = 0; i <= 20000; ++i) ASSERT_TRUE(m.input(s, pe::Input::point(i, 0.0)));
    EXPECT_EQ(m.points().size(), 20000U);

    mline::MlineM fresh(s);
    EXPECT_TRUE(fresh.preview(s, {1, 1}).empty());
    ASSERT_TRUE(fresh.input(s, pe::Input::point(0.0, 0.0)));
    EXPECT_TRUE(fresh.preview(s, {0, 0}).empty());
    const auto shown = fresh.preview(s, {5, 0});
    ASSERT_EQ(shown.size(), 1U);
    const auto* ml = shown[0].get_if<ent::KindId::MLine>();
    ASSERT_NE(ml, nullptr);
    EXPECT_EQ(points_of(*ml), (std::vector<Vec2>{{0, 0}, {5, 0}}));
    ASSERT_TRUE(fresh.input(s, pe::Input::keyword("Scale")));
    EXPECT_TRUE(fresh.preview(s, {5, 0}).empty());
}

TEST(MlineExplode, ElementsBecomeLinesWithTheirOverrides) {
    ent::MLineStyle style;
    style.elements = {{0.5, ent::Color::index(1), "DASHED"},
                      {0.0, ent::Color::by_block(), " bylayer "},
                      {-0.5, ent::Color::by_layer(), "ByBlock"}};
    struct Case {
        ent::MLineStyle style;
        std::size_t lines;
    };
    pd::Common common;
    common.color = ent::Color::index(3);
    common.linetype = "CENTER";
    common.layer = "Walls";

    const ent::MLine standard =
        ent::MLine::make(ent::MLineStyle{}, std::vector<Vec2>{{0, 0}, {10, 0}}, false, MLineJust::Zero, 1.0);
    const auto two = mline::explode(common, standard);
    ASSERT_EQ(two.size(), 2U);
    for (const auto& e : two) {
        EXPECT_EQ(e.common, common);
        ASSERT_NE(e.kind.get_if<ent::KindId::Line>(), nullptr);
    }
    for (std::size_t i = 0; i < 2; ++i) {
        const ent::Line& l = *two[i].kind.get_if<ent::KindId::Line>();
        const double y = i == 0 ? 0.5 : -0.5;
        EXPECT_NEAR(l.a.x, 0.0, 1e-12);
        EXPECT_NEAR(l.b.x, 10.0, 1e-12);
        EXPECT_EQ(l.a.y, y);
        EXPECT_EQ(l.b.y, y);
        EXPECT_EQ(l.a.z, 0.0);
    }

    const ent::MLine coloured =
        ent::MLine::make(style, std::vector<Vec2>{{0, 0}, {10, 0}}, false, MLineJust::Zero, 1.0);
    const auto three = mline::explode(common, coloured);
    ASSERT_EQ(three.size(), 3U);
    EXPECT_EQ(three[0].common.color, ent::Color::index(1));
    EXPECT_EQ(three[0].common.linetype.view(), "DASHED");
    EXPECT_EQ(three[1].common.color, ent::Color::index(3)) << "by block is no explicit colour";
    EXPECT_EQ(three[1].common.linetype.view(), "CENTER");
    EXPECT_EQ(three[2].common, common);

    // Caps come after the element lines, with the multiline's properties.
    ent::MLineStyle capped;
    capped.startCaps.line = true;
    capped.endCaps.outerArc = true;
    capped.elements[0].color = ent::Color::index(5);
    const auto with_caps = mline::explode(
        common, ent::MLine::make(capped, std::vector<Vec2>{{0, 0}, {10, 0}}, false, MLineJust::Zero, 1.0));
    ASSERT_EQ(with_caps.size(), 4U);
    EXPECT_NE(with_caps[2].kind.get_if<ent::KindId::Line>(), nullptr);
    const auto* arc = with_caps[3].kind.get_if<ent::KindId::Arc>();
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->radius, 0.5, 1e-12);
    EXPECT_NEAR(arc->center.x, 10.0, 1e-12);
    EXPECT_EQ(with_caps[3].common, common);
}

TEST(MlineExplode, ThroughTheExplodeCommand) {
    pe::Session s = drawing_session();
    auto r = s.execute("mline", parse(R"({"points":[[0,0],[10,0]],"scale":1})"));
    ASSERT_TRUE(r);
    const std::string hex = r->find("handle")->as_string();
    auto x = s.execute("explode", parse(R"({"handle":")" + hex + R"("})"));
    ASSERT_TRUE(x) << x.error().message();
    ASSERT_EQ(count(s), 2U);
    for (const auto& e : s.drawing()->model) EXPECT_NE(e->kind.get_if<ent::KindId::Line>(), nullptr);
    ASSERT_TRUE(s.undo());
    ASSERT_EQ(count(s), 1U);
    EXPECT_NE(mline_of(last_entity(s)), nullptr);
}

}  // namespace

}  // namespace mline_test
