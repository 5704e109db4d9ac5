// Multiline editing: crossings, tees, corner joints, vertices, cuts and
// welds, as JSON operations and typed.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "draw2_fixture.hpp"
#include "plinwark_engine/cmd/draw2/mline.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace mledit_test {

namespace {

using namespace draw2_fixture;
namespace mline = plinwark_engine::cmd::draw2::mline;
using ent::MLineCut;

// A multiline of the built-in style (offsets 0.5 and -0.5) centred on the
// points, unless another style or scale is given.
pd::Handle add_ml(pe::Session& s, std::vector<Vec2> points, bool closed = false,
                  const ent::MLineStyle& style = ent::MLineStyle{}, double scale = 1.0) {
    auto h = s.add_entity(ent::EntityKind{ent::MLine::make(style, points, closed, ent::MLineJust::Zero, scale)});
    EXPECT_TRUE(h);
    return h ? *h : pd::Handle{};
}

const ent::MLine& ml_at(const pe::Session& s, pd::Handle h) {
    static const ent::MLine none;
    const auto* e = s.drawing()->model.get(h);
    if (e == nullptr) return none;
    const auto* ml = (*e)->kind.get_if<ent::KindId::MLine>();
    return ml == nullptr ? none : *ml;
}

std::vector<Vec2> points_of(const ent::MLine& ml) {
    std::vector<Vec2> out;
    for (const auto& v : ml.vertices) out.push_back(Vec2{v.p.x, v.p.y});
    return out;
}

std::vector<MLineCut> cuts_of(const pe::Session& s, pd::Handle h, std::size_t vertex) {
    const ent::MLine& ml = ml_at(s, h);
    return vertex < ml.vertices.size() ? ml.vertices[vertex].cuts : std::vector<MLineCut>{};
}

ent::MLineStyle single() {
    ent::MLineStyle st;
    st.name = "Single";
    st.elements = {{0.0, ent::Color::by_layer(), "ByLayer"}};
    return st;
}

std::string pair_params(std::string_view tool, pd::Handle a, Vec2 p1, pd::Handle b, Vec2 p2) {
    return R"({"tool":")" + std::string(tool) + R"(","first":")" + a.hex() + R"(","p1":[)" + std::to_string(p1.x) +
           "," + std::to_string(p1.y) + R"(],"second":")" + b.hex() + R"(","p2":[)" + std::to_string(p2.x) + "," +
           std::to_string(p2.y) + "]}";
}

void run_ok(pe::Session& s, const std::string& params) {
    auto r = s.execute("mledit", parse(params));
    ASSERT_TRUE(r) << params << ": " << r.error().message();
    EXPECT_TRUE(r->is_null());
}

void expect_cuts(const std::vector<MLineCut>& got, const std::vector<MLineCut>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].element, want[i].element) << i;
        EXPECT_NEAR(got[i].start, want[i].start, 1e-9) << i;
        EXPECT_NEAR(got[i].end, want[i].end, 1e-9) << i;
    }
}

TEST(MleditJson, Crossings) {
    struct Case {
        std::string_view tool;
        bool first_single;
        bool second_single;
        std::vector<MLineCut> first, second;
    };
    // A horizontal multiline from (0,0) to (10,0) crossed at x = 5 by a
    // vertical one running up from (5,-5): the vertical's outer lines lie at
    // x 4.5 and 5.5, the horizontal's at y 0.5 and -0.5.
    const Case cases[] = {
        {"cc", false, false, {{0, 4.5, 5.5}, {1, 4.5, 5.5}}, {}},
        {" OC ", false, false, {{0, 4.5, 5.5}, {1, 4.5, 5.5}}, {{0, 4.5, 5.5}, {1, 4.5, 5.5}}},
        {"OC", false, true, {}, {{0, 4.5, 5.5}}},
        {"MC", false, false, {{0, 4.5, 5.5}, {1, 4.5, 5.5}}, {{0, 4.5, 5.5}, {1, 4.5, 5.5}}},
        // A single element is one outer line: cutting by it leaves no gap.
        {"MC", true, false, {{0, 4.5, 5.5}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + (c.first_single ? " single first" : "") +
                     (c.second_single ? " single second" : ""));
        pe::Session s = drawing_session();
        const pd::Handle a = add_ml(s, {{0, 0}, {10, 0}}, false, c.first_single ? single() : ent::MLineStyle{});
        const pd::Handle b = add_ml(s, {{5, -5}, {5, 5}}, false, c.second_single ? single() : ent::MLineStyle{});
        run_ok(s, pair_params(c.tool, a, {1, 0}, b, {5, 2}));
        expect_cuts(cuts_of(s, a, 0), c.first);
        expect_cuts(cuts_of(s, b, 0), c.second);
        ASSERT_TRUE(s.undo());
        EXPECT_TRUE(cuts_of(s, a, 0).empty() && cuts_of(s, b, 0).empty()) << "one undo step";
    }
}

TEST(MleditJson, Tees) {
    struct Case {
        std::string_view tool;
        std::vector<Vec2> stem;
        Vec2 pick;
        std::vector<Vec2> want;
        bool no_start, no_end;
        std::vector<MLineCut> bar_cuts;
    };
    // The bar runs up at x = 10; its outer lines lie at x 9.5 and 10.5.
    const Case cases[] = {
        {"CT", {{0, 0}, {4, 0}}, {1, 0}, {{0, 0}, {9.5, 0}}, false, true, {}},
        {"CT", {{0, 0}, {20, 0}}, {3, 0}, {{0, 0}, {9.5, 0}}, false, true, {}},
        {"CT", {{0, 0}, {20, 0}}, {15, 0}, {{10.5, 0}, {20, 0}}, true, false, {}},
        {"OT", {{0, 0}, {4, 0}}, {1, 0}, {{0, 0}, {9.5, 0}}, false, true, {{0, 4.5, 5.5}}},
        {"OT", {{0, 0}, {20, 0}}, {15, 0}, {{10.5, 0}, {20, 0}}, true, false, {{1, 4.5, 5.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " at " + std::to_string(c.pick.x));
        pe::Session s = drawing_session();
        const pd::Handle stem = add_ml(s, c.stem);
        const pd::Handle bar = add_ml(s, {{10, -5}, {10, 5}});
        run_ok(s, pair_params(c.tool, stem, c.pick, bar, {10, 1}));
        const ent::MLine& got = ml_at(s, stem);
        EXPECT_EQ(points_of(got), c.want);
        EXPECT_EQ(got.noStartCaps, c.no_start);
        EXPECT_EQ(got.noEndCaps, c.no_end);
        expect_cuts(cuts_of(s, bar, 0), c.bar_cuts);
    }
}

TEST(MleditJson, CornerJoints) {
    struct Case {
        std::vector<Vec2> second;
        double second_scale;
        std::vector<Vec2> first_want, second_want;
    };
    // The first runs towards the corner (10,0).
    const Case cases[] = {
        // The second runs away from the corner: one multiline.
        {{{10, 2}, {10, 10}}, 1.0, {{0, 0}, {10, 0}, {10, 10}}, {}},
        // Different scales: two multilines meeting at the corner.
        {{{10, 2}, {10, 10}}, 2.0, {{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}},
        // Both run towards the corner: not merged.
        {{{10, 10}, {10, 2}}, 1.0, {{0, 0}, {10, 0}}, {{10, 10}, {10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second_scale);
        pe::Session s = drawing_session();
        const pd::Handle a = add_ml(s, {{0, 0}, {8, 0}});
        const pd::Handle b = add_ml(s, c.second, false, ent::MLineStyle{}, c.second_scale);
        run_ok(s, pair_params("cj", a, {4, 0}, b, {10, 6}));
        EXPECT_EQ(points_of(ml_at(s, a)), c.first_want);
        EXPECT_EQ(s.drawing()->model.get(b) == nullptr, c.second_want.empty());
        if (!c.second_want.empty()) {
            EXPECT_EQ(points_of(ml_at(s, b)), c.second_want);
        }
        ASSERT_TRUE(s.undo());
        EXPECT_EQ(count(s), 2U);
    }
}

TEST(MleditJson, VerticesAddedAndDeleted) {
    pe::Session s = drawing_session();
    const pd::Handle h = add_ml(s, {{0, 0}, {10, 0}});
    ASSERT_TRUE(mline::store(s, h, [&] {
        ent::MLine ml = ml_at(s, h);
        ml.vertices[0].cuts = {{0, 2, 5}, {1, 4, 6}};
        return ml;
    }()));
    run_ok(s, R"({"tool":"AV","handle":")" + h.hex() + R"(","point":[3,0.2]})");
    EXPECT_EQ(points_of(ml_at(s, h)), (std::vector<Vec2>{{0, 0}, {3, 0}, {10, 0}}));
    expect_cuts(cuts_of(s, h, 0), {{0, 2, 5}});
    expect_cuts(cuts_of(s, h, 1), {{1, 1, 3}});

    run_ok(s, R"({"tool":"dv","handle":")" + h.hex() + R"(","point":[2.9,0]})");
    EXPECT_EQ(points_of(ml_at(s, h)), (std::vector<Vec2>{{0, 0}, {10, 0}}));
    EXPECT_TRUE(cuts_of(s, h, 0).empty());

    struct Case {
        std::string params;
        std::string want;
    };
    const std::vector<Case> cases = {
        {R"({"tool":"AV","handle":"{H}","point":[0,0.3]})", "<A vertex is already there.>"},
        {R"({"tool":"AV","handle":"{H}","point":[12,0]})", "<A vertex is already there.>"},
        {R"({"tool":"DV","handle":"{H}","point":[0,0]})", "<The multiline has too few vertices to delete one.>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        auto r = s.execute("mledit", parse(with_handle(c.params, h)));
        ASSERT_FALSE(r);
        EXPECT_EQ(refusal(r.error()), c.want);
    }

    // A closed multiline needs four vertices to lose one.
    const pd::Handle closed = add_ml(s, {{0, 0}, {10, 0}, {10, 10}}, true);
    auto r = s.execute("mledit", parse(with_handle(R"({"tool":"DV","handle":"{H}","point":[0,0]})", closed)));
    ASSERT_FALSE(r);
    EXPECT_EQ(refusal(r.error()), "<The multiline has too few vertices to delete one.>");
}

TEST(MleditJson, CutsAndWelds) {
    struct Case {
        std::string_view tool;
        Vec2 p1, p2;
        std::vector<MLineCut> before, want;
    };
    // The element lines run at y 0.5 (element 0) and y -0.5 (element 1).
    const Case cases[] = {
        {"CS", {6, 0.4}, {15, 0.5}, {}, {{0, 6, 10}}},
        {"cs", {3, -0.3}, {1, -0.4}, {}, {{1, 1, 3}}},
        {"CA", {2, 0}, {4, 0}, {}, {{0, 2, 4}, {1, 2, 4}}},
        {"CA", {2, 0}, {2, 3}, {}, {}},
        {"WA", {4, 0}, {6, 0}, {{0, 2, 8}, {1, 4.5, 5.5}, {7, 1, 2}}, {{0, 2, 4}, {0, 6, 8}}},
        {"WA", {0, 0}, {1, 0}, {{0, 2, 8}}, {{0, 2, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        pe::Session s = drawing_session();
        const pd::Handle h = add_ml(s, {{0, 0}, {10, 0}});
        ent::MLine ml = ml_at(s, h);
        ml.vertices[0].cuts = c.before;
        ASSERT_TRUE(mline::store(s, h, ml));
        run_ok(s, R"({"tool":")" + std::string(c.tool) + R"(","handle":")" + h.hex() + R"(","p1":[)" +
                      std::to_string(c.p1.x) + "," + std::to_string(c.p1.y) + R"(],"p2":[)" + std::to_string(c.p2.x) +
                      "," + std::to_string(c.p2.y) + "]}");
        expect_cuts(cuts_of(s, h, 0), c.want);
    }
}

TEST(MleditJson, HelpersOnRecords) {
    // The cut limit and empty ranges.
    std::vector<ent::MLineVertex> vs(2);
    mline::add_cut(vs, 0, 0, 3, 1);
    mline::add_cut(vs, 0, 0, 2, 2);
    mline::add_cut(vs, 5, 0, 1, 2);
    expect_cuts(vs[0].cuts, {{0, 1, 3}});
    vs[0].cuts.resize(mline::MAX_VERTEX_CUTS);
    mline::add_cut(vs, 0, 0, 1, 2);
    EXPECT_EQ(vs[0].cuts.size(), mline::MAX_VERTEX_CUTS);

    // Trimming a closed multiline opens it at the point.
    ent::MLine square = ent::MLine::make(ent::MLineStyle{}, std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true,
                                         ent::MLineJust::Zero, 1.0);
    square.vertices[1].cuts = {{0, 1, 2}};
    const auto opened = mline::trim_at(square, 1, true, 4);
    ASSERT_TRUE(opened);
    EXPECT_EQ(points_of(*opened), (std::vector<Vec2>{{10, 4}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 4}}));
    EXPECT_FALSE(opened->closed);
    EXPECT_TRUE(opened->noStartCaps && opened->noEndCaps);
    EXPECT_TRUE(opened->vertices[4].cuts.empty());
    EXPECT_FALSE(mline::trim_at(square, 9, true, 1));

    EXPECT_EQ(mline::tool_of(" wa "), mline::Tool::WA);
    EXPECT_EQ(mline::tool_of("MT"), mline::Tool::MT);
    EXPECT_EQ(mline::tool_of("xx"), std::nullopt);
}

TEST(MleditJson, RefusalsChangeNothing) {
    struct Case {
        std::string params;
        std::string want;
    };
    const std::vector<Case> cases = {
        {R"({})", "mledit: `tool` must be one of CC OC MC CT OT MT CJ AV DV CS CA WA"},
        {R"({"tool":"zz"})", "mledit: `tool` must be one of CC OC MC CT OT MT CJ AV DV CS CA WA"},
        {R"({"tool":"cc","p1":[0,0]})", "mledit: `first` (multiline handle) is required"},
        {R"({"tool":"cc","first":"{A}"})", "mledit: `p1` ([x, y]) is required"},
        {R"({"tool":"cc","first":"{A}","p1":[0,0],"second":-1})", "mledit: `second` (multiline handle) is required"},
        {R"({"tool":"av","handle":"{A}"})", "mledit: `point` ([x, y]) is required"},
        {R"({"tool":"ca","handle":"{A}","p1":[0,0]})", "mledit: `p2` ([x, y]) is required"},
        {R"({"tool":"cc","first":"{A}","p1":[0,0],"second":"{A}","p2":[0,0]})", "<Select two different multilines.>"},
        {R"({"tool":"cc","first":"{A}","p1":[0,0],"second":"{L}","p2":[0,0]})", "<Select a multiline.>"},
        {R"({"tool":"cs","handle":"FFFFF","p1":[0,0],"p2":[1,0]})", "<no such object>"},
        {R"({"tool":"mt","first":"{A}","p1":[0,0],"second":"{B}","p2":[5,0]})", "<Merged tee is not available yet.>"},
        {R"({"tool":"ct","first":"{A}","p1":[0,0],"second":"{P}","p2":[0,3]})", "<The multilines are parallel.>"},
        {R"({"tool":"cj","first":"{A}","p1":[0,0],"second":"{P}","p2":[0,3]})", "<The multilines are parallel.>"},
        {R"({"tool":"cj","first":"{A}","p1":[0,0],"second":"{C}","p2":[5,-5]})",
         "<Corner joints need open multilines.>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        const std::pair<std::string, pd::Handle> objects[] = {
            {"{A}", add_ml(s, {{0, 0}, {10, 0}})},
            {"{B}", add_ml(s, {{-0.5, -5}, {-0.5, 5}})},
            {"{P}", add_ml(s, {{0, 3}, {10, 3}})},
            {"{C}", add_ml(s, {{5, -5}, {5, 5}, {8, 5}}, true)},
            {"{L}", *s.add_entity(ent::EntityKind{ent::Line{{0, 0, 0}, {1, 1, 0}}})},
        };
        std::string params = c.params;
        for (const auto& [key, h] : objects) {
            for (auto at = params.find(key); at != std::string::npos; at = params.find(key)) {
                params.replace(at, 3, h.hex());
            }
        }
        const pd::Drawing before = *s.drawing();
        auto r = s.execute("mledit", parse(params));
        ASSERT_FALSE(r);
        EXPECT_EQ(refusal(r.error()), c.want);
        EXPECT_TRUE(s.drawing()->model == before.model);
    }
}

TEST(MleditTyped, ToolsPicksAndUndo) {
    pe::Session s = drawing_session();
    const pd::Handle a = add_ml(s, {{0, 0}, {10, 0}});
    const pd::Handle b = add_ml(s, {{5, -5}, {5, 5}});

    type(s, {"-mledit"});
    EXPECT_EQ(s.prompt_text(), "MLEDIT Enter mline editing option or [CC/OC/MC/CT/OT/MT/CJ/AV/DV/CS/CA/WA]:");
    type(s, {"zz"});
    EXPECT_EQ(last_said(s), "Enter one of CC OC MC CT OT MT CJ AV DV CS CA WA.");
    type(s, {""});
    EXPECT_EQ(s.running(), nullptr) << "Enter at the option prompt cancels";

    type(s, {"mledit", "cc"});
    EXPECT_EQ(message(s), "Select first mline");
    type(s, {"30,30"});
    EXPECT_EQ(last_said(s), "Select a multiline.");
    type(s, {"2,0.5"});
    EXPECT_EQ(message(s), "Select second mline");
    type(s, {"u"});
    EXPECT_EQ(message(s), "Select first mline");
    type(s, {"2,0.5", "5.5,3"});
    EXPECT_EQ(message(s), "Select first mline");
    expect_cuts(cuts_of(s, a, 0), {{0, 4.5, 5.5}, {1, 4.5, 5.5}});
    type(s, {""});
    EXPECT_EQ(s.running(), nullptr);

    type(s, {"mledit", "ca", "5.5,-3"});
    EXPECT_EQ(message(s), "Select second point");
    type(s, {"5.5,-1"});
    expect_cuts(cuts_of(s, b, 0), {{0, 2, 4}, {1, 2, 4}});
    type(s, {"", "mledit", "AV", "8,0.5"});
    EXPECT_EQ(message(s), "Select mline");
    EXPECT_EQ(points_of(ml_at(s, a)), (std::vector<Vec2>{{0, 0}, {8, 0}, {10, 0}}));
}

}  // namespace

}  // namespace mledit_test
