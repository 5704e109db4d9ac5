// The spline command: fit and control forms, fit options, polyline
// conversion, and the machine with its sub-prompts.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace spline_test {

namespace {

namespace pe = plinwark_engine;
namespace pd = plinwark_doc;
namespace ent = plinwark_doc::entity;
namespace json = plinwark_support::json;
using plinwark_geom::spline_fit::KnotParam;

pe::Session drawing_session() {
    pe::Session s = pe::testing::isolated_session();
    s.new_drawing(true);
    return s;
}

const plinwark_geom::spline::Spline* last_spline(const pe::Session& s) {
    const plinwark_geom::spline::Spline* out = nullptr;
    for (const auto& e : s.drawing()->model) {
        if (const auto* sp = e->kind.get_if<ent::KindId::Spline>()) out = sp;
    }
    return out;
}

std::string detail(const pe::EngineError& e) {
    const auto* bad = e.get<pe::EngineError::InvalidParams>();
    return bad != nullptr ? bad->detail : "<" + e.message() + ">";
}

void type(pe::Session& s, std::initializer_list<std::string_view> lines) {
    for (std::string_view l : lines) ASSERT_TRUE(s.cmdline(l)) << l;
}

TEST(SplineJson, FitAndControlForms) {
    pe::Session s = drawing_session();
    (*s.doc_mut())->header.set("SPLKNOTS", pd::header::HVal::integer(1));
    ASSERT_TRUE(s.execute("spline", *json::parse(R"({"fit":[[0,0],[1,1],[2,0]]})")));
    EXPECT_EQ(last_spline(s)->fit_opts.knots, KnotParam::SqrtChord);
    for (std::string_view k : {R"("uniform")", R"("u")", R"("2")", "2"}) {
        ASSERT_TRUE(s.execute("spline", *json::parse(fmt::format(R"({{"fit":[[0,0],[1,1],[2,0]],"knots":{}}})", k))));
        EXPECT_EQ(last_spline(s)->fit_opts.knots, KnotParam::Uniform) << k;
    }
    ASSERT_TRUE(
        s.execute("spline", *json::parse(R"({"fit":[[0,0],[0,0],[1,0]],"startTangent":[3,4],"tolerance":"x"})")));
    EXPECT_EQ(last_spline(s)->fit.size(), 3U);
    EXPECT_EQ(last_spline(s)->fit_opts.tolerance, 0.0);

    struct Degree {
        std::string_view value;
        std::size_t want;
    };
    for (const Degree d : {Degree{"0", 1}, Degree{"15", 10}, Degree{"2.5", 3}}) {
        std::string control = "[";
        for (int i = 0; i < 12; ++i) control += fmt::format("{}[{},{}]", i ? "," : "", i, i % 2);
        control += "]";
        ASSERT_TRUE(
            s.execute("spline", *json::parse(fmt::format(R"({{"control":{},"degree":{}}})", control, d.value))));
        EXPECT_EQ(last_spline(s)->degree, d.want) << d.value;
    }
}

TEST(SplineJson, Refusals) {
    std::string many = "[";
    for (int i = 0; i < 20001; ++i) many += fmt::format("{}[{},0]", i ? "," : "", i);
    many += "]";
    const std::vector<std::pair<std::string, std::string_view>> cases{
        {R"({"fit":[[0,0],[1,1]],"knots":3})", R"(`knots` must be "chord", "sqrt" or "uniform")"},
        {R"({"fit":[[0,0],[1,1]],"knots":"cubic"})", R"(`knots` must be "chord", "sqrt" or "uniform")"},
        {R"({"fit":[[0,0],[0,0]]})", "need 2+ different fit points"},
        {R"({"fit":[[0,0],"x"]})", "`fit` or `control` points are required"},
        {R"({"control":[[0,0]]})", "need 2+ control points"},
        {R"({"control":)" + many + "}", "need 2+ control points"},
        {R"({"fit":[[0,0],[1,1]],"startTangent":[0,0]})", "`startTangent` must be a non-zero direction [dx, dy]"},
        {R"({"fit":[[0,0],[1,1]],"tolerance":-1})", "`tolerance` must be zero or positive"},
        {R"({"object":true})", "no polyline to convert: give `object` a handle or select polylines"},
        {R"({"object":false})", "`object` must be a handle or true"},
        {R"({"object":"zz"})", "`object` must be a handle or true"},
    };
    pe::Session s = drawing_session();
    for (const auto& [params, want] : cases) {
        auto r = s.execute("spline", *json::parse(params));
        ASSERT_FALSE(r) << params.substr(0, 80);
        EXPECT_EQ(detail(r.error()), want) << params.substr(0, 80);
    }
    EXPECT_EQ(s.drawing()->model.len(), 0U);
}

TEST(SplineJson, PolylinesConvertInPlace) {
    pe::Session s = drawing_session();
    auto add = [&](std::vector<plinwark_geom::PolyVertex> v, bool closed) {
        ent::LwPolyline pl;
        pl.vertices = std::move(v);
        pl.closed = closed;
        return *s.add_entity(ent::EntityKind{pl});
    };
    const pd::Handle straight = add({{{0, 0}}, {{1, 0}}, {{1, 1}}, {{0, 0}}}, true);
    const pd::Handle bulged = add({{{0, 0}, 0.5}, {{1, 0}}}, false);
    const pd::Handle closing = add({{{0, 0}}, {{1, 0}}, {{0, 0}}}, true);

    auto ok = s.execute("spline", *json::parse(fmt::format(R"({{"object":"{}"}})", straight.hex())));
    ASSERT_TRUE(ok) << ok.error().message();
    const auto* sp = (*s.drawing()->model.get(straight))->kind.get_if<ent::KindId::Spline>();
    ASSERT_NE(sp, nullptr);
    EXPECT_TRUE(sp->closed);
    EXPECT_EQ(sp->fit.size(), 3U);

    auto arcs = s.execute("spline", *json::parse(fmt::format(R"({{"object":{}}})", bulged.value)));
    ASSERT_FALSE(arcs);
    EXPECT_EQ(arcs.error().message(), fmt::format("Object {} not converted: it has arc segments.", bulged.hex()));
    auto two = s.execute("spline", *json::parse(fmt::format(R"({{"object":"{}"}})", closing.hex())));
    ASSERT_FALSE(two);
    EXPECT_EQ(two.error().message(),
              fmt::format("Object {} not converted: it has too few vertices to close.", closing.hex()));
}

TEST(SplineTyped, PointsOptionsAndConversion) {
    pe::Session s = drawing_session();
    type(s, {"spline"});
    EXPECT_EQ(s.history().back(), "Current settings: Method=Fit   Knots=Chord");
    type(s, {"k", "u"});
    EXPECT_EQ(s.drawing()->header.get("SPLKNOTS")->as_i64(), 2);
    type(s, {"0,0", ""});
    EXPECT_EQ(s.running(), nullptr);
    EXPECT_EQ(last_spline(s), nullptr);

    type(s, {"spline", "0,0", "t", "0,1", "1,1", "2,0", "e", "3,0"});
    EXPECT_EQ(s.running(), nullptr);
    ASSERT_NE(last_spline(s), nullptr);
    EXPECT_EQ(last_spline(s)->fit_opts.knots, KnotParam::Uniform);
    EXPECT_EQ(last_spline(s)->fit.size(), 3U);

    type(s, {"spline", "m"});
    ASSERT_TRUE(s.input(pe::Input::keyword("CV")));
    EXPECT_EQ(s.history().back(), "Current settings: Method=CV   Degree=3");
    type(s, {"", "spline", "0,0", "1,1", "2,0", "c"});
    EXPECT_TRUE(last_spline(s)->closed);

    // Object: two polylines and a circle selected.
    ent::LwPolyline pl;
    pl.vertices = {{{10, 0}}, {{11, 0}}, {{11, 1}}};
    const pd::Handle a = *s.add_entity(ent::EntityKind{pl});
    const pd::Handle b = *s.add_entity(ent::EntityKind{pl});
    const pd::Handle c = *s.add_entity(ent::EntityKind{ent::Circle{{0, 0, 0}, 1}});
    type(s, {"spline", "o"});
    ASSERT_TRUE(s.input(pe::Input::selection({a, b, c})));
    if (s.running() != nullptr) type(s, {""});
    EXPECT_EQ(s.running(), nullptr);
    const auto& h = s.history();
    ASSERT_GE(h.size(), 2U);
    EXPECT_EQ(h[h.size() - 2], "Object not converted: it is not a polyline.");
    EXPECT_EQ(h.back(), "2 object(s) converted to splines");
    EXPECT_TRUE(s.selection().empty());
}

}  // namespace

}  // namespace spline_test
