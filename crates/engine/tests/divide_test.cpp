// Markers along curves: DIVIDE and MEASURE through the session, as JSON
// operations and typed.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "draw2_fixture.hpp"
#include "plinwark_support/shared.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace divide_test {

namespace {

using namespace draw2_fixture;
constexpr double PI = std::numbers::pi;

std::string add(pe::Session& s, std::string_view command, std::string_view params) {
    auto r = s.execute(command, parse(params));
    EXPECT_TRUE(r) << command << " " << params << ": " << (r ? "" : r.error().message());
    if (!r) return {};
    if (const json::Value* one = r->find("handle")) return one->as_string();
    return r->find("handles")->as_array().front().as_string();
}

// The entities a {"handles": [...]} result names.
std::vector<const pd::Entity*> markers(const pe::Session& s, const json::Value& result) {
    std::vector<const pd::Entity*> out;
    const json::Value* list = result.find("handles");
    if (list == nullptr || !list->is_array()) return out;
    for (const json::Value& hex : list->as_array()) {
        const auto h = pd::Handle::parse_hex(hex.as_string());
        const auto* e = h ? s.drawing()->model.get(*h) : nullptr;
        out.push_back(e == nullptr ? nullptr : &**e);
    }
    return out;
}

std::vector<Vec2> point_places(const pe::Session& s, const json::Value& result) {
    std::vector<Vec2> out;
    for (const pd::Entity* e : markers(s, result)) {
        const auto* p = e == nullptr ? nullptr : e->kind.get_if<ent::KindId::Point>();
        if (p == nullptr) {
            ADD_FAILURE() << "not a point marker";
            continue;
        }
        out.push_back({p->p.x, p->p.y});
    }
    return out;
}

void expect_near(const std::vector<Vec2>& got, const std::vector<Vec2>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
    }
}

// A block "M" holding one line, and optionally an attribute definition.
void add_block(pe::Session& s, std::string name, bool with_attribute) {
    pd::tables::Block block;
    block.name = name;
    block.entities.push(pd::Entity{pd::Handle{0x9000}, pd::Common{}, ent::EntityKind{ent::Line{{0, 0, 0}, {1, 0, 0}}}});
    if (with_attribute) {
        ent::Attrib def;
        def.tag = "T";
        block.entities.push(
            pd::Entity{pd::Handle{0x9001}, pd::Common{}, ent::EntityKind::make<ent::KindId::AttDef>(std::move(def))});
    }
    auto d = s.doc_mut();
    ASSERT_TRUE(d);
    (*d)->blocks.emplace(name, plinwark_support::make_shared_value<pd::tables::Block>(std::move(block)));
}

TEST(DivideJson, PlacesPointMarkers) {
    struct Case {
        std::string_view make;
        std::string_view make_params;
        std::string_view command;
        std::string_view params;  // "{H}" stands for the object's handle
        std::vector<Vec2> want;
    };
    const Case cases[] = {
        {"line",
         R"({"points":[[0,0],[10,0]]})",
         "measure",
         R"({"handle":"{H}","length":2.5})",
         {{2.5, 0}, {5, 0}, {7.5, 0}}},
        {"line", R"({"points":[[0,0],[10,0]]})", "measure", R"({"handle":"{H}","length":10})", {}},
        {"line", R"({"points":[[0,0],[10,0]]})", "divide", R"({"handle":"{H}","segments":2})", {{5, 0}}},
        {"line",
         R"({"points":[[0,0],[10,0]]})",
         "divide",
         R"({"handles":["{H}"],"segments":4})",
         {{2.5, 0}, {5, 0}, {7.5, 0}}},
        {"circle",
         R"({"center":[1,1],"radius":2})",
         "divide",
         R"({"handle":{N},"segments":4})",
         {{3, 1}, {1, 3}, {-1, 1}, {1, -1}}},
        // An open polyline measured from its far end; on a closed one `from`
        // changes nothing.
        {"pline",
         R"({"points":[[0,0],[10,0],[10,4]]})",
         "measure",
         R"({"handle":"{H}","length":3,"from":[10,4.1]})",
         {{10, 1}, {8, 0}, {5, 0}, {2, 0}}},
        {"pline",
         R"({"points":[[0,0],[10,0],[10,4]]})",
         "measure",
         R"({"handle":"{H}","length":3,"from":[0,0]})",
         {{3, 0}, {6, 0}, {9, 0}, {10, 2}}},
        {"pline",
         R"({"points":[[0,0],[4,0],[4,4],[0,4]],"closed":true})",
         "measure",
         R"({"handle":"{H}","length":4,"from":[0,4]})",
         {{4, 0}, {4, 4}, {0, 4}}},
        {"pline",
         R"({"points":[[0,0],[4,0],[4,4],[0,4]],"closed":true})",
         "divide",
         R"({"handle":"{H}","segments":2})",
         {{0, 0}, {4, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::string(c.params) + " on " + std::string(c.make_params));
        pe::Session s = drawing_session();
        const auto h = pd::Handle::parse_hex(add(s, c.make, c.make_params));
        ASSERT_TRUE(h);
        auto r = s.execute(c.command, parse(with_handle(c.params, *h)));
        ASSERT_TRUE(r) << r.error().message();
        expect_near(point_places(s, *r), c.want);
        EXPECT_EQ(count(s), 1 + c.want.size());
        // One undo step takes every marker away.
        if (c.want.empty()) continue;
        ASSERT_TRUE(s.undo());
        EXPECT_EQ(count(s), 1U);
    }
}

TEST(DivideJson, Refusals) {
    struct Case {
        std::string_view command;
        std::string_view params;
        std::string_view want;
    };
    const Case cases[] = {
        {"divide", R"({"handle":"{H}","segments":1})", "divide: segments must be 2..32767"},
        {"divide", R"({"handle":"{H}","segments":0})", "divide: segments must be 2..32767"},
        {"divide", R"({"handle":"{H}","segments":32768})", "divide: segments must be 2..32767"},
        {"divide", R"({"handle":"{H}","segments":2.0})", "divide: `segments` (2..32767) is required"},
        {"divide", R"({"handle":"{H}","segments":-3})", "divide: `segments` (2..32767) is required"},
        {"divide", R"({"handle":"{H}"})", "divide: `segments` (2..32767) is required"},
        {"divide", R"({"segments":3})", "divide: `handle` is required"},
        {"divide", R"({"handle":"{H}","segments":3,"block":"Nope"})", "<Block \"Nope\" not found.>"},
        {"divide", R"({"handle":"FFFFF","segments":3})", "<no such object>"},
        {"divide", R"({"handle":"{T}","segments":3})", "<Cannot divide/measure that object.>"},
        {"divide", R"({"handle":"{P}","segments":3})", "<Cannot divide/measure that object.>"},
        {"measure", R"({"handle":"{H}","length":0})", "measure: length must be positive (and not tiny)"},
        {"measure", R"({"handle":"{H}","length":-1})", "measure: length must be positive (and not tiny)"},
        {"measure", R"({"handle":"{H}","length":0.004})", "measure: length must be positive (and not tiny)"},
        {"measure", R"({"handle":"{H}","length":"2"})", "measure: `length` (number) is required"},
        {"measure", R"({"handle":"{H}"})", "measure: `length` (number) is required"},
        {"measure", R"({"handle":"{H}","length":5,"block":"Nope"})", "<Block \"Nope\" not found.>"},
        {"measure", R"({"handle":"{A}","length":5,"block":"A"})",
         "<Block markers with attributes are not available yet.>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::string(c.params));
        pe::Session s = drawing_session();
        add_block(s, "A", true);
        const std::string line = add(s, "line", R"({"points":[[0,0],[100,0]]})");
        const std::string text = add(s, "text", R"({"at":[0,0],"height":1,"text":"x"})");
        const std::string point = add(s, "point", R"({"at":[1,1]})");
        std::string params(c.params);
        for (auto [key, value] :
             {std::pair<std::string, std::string>{"{H}", line}, {"{T}", text}, {"{P}", point}, {"{A}", line}}) {
            if (const auto at = params.find(key); at != std::string::npos) params.replace(at, 3, value);
        }
        const std::size_t before = count(s);
        auto r = s.execute(c.command, parse(params));
        ASSERT_FALSE(r);
        EXPECT_EQ(refusal(r.error()), c.want);
        EXPECT_EQ(count(s), before);
    }
}

TEST(DivideJson, BlockMarkersFollowTheCurveWhenAligned) {
    struct Case {
        std::string_view params;
        double rotation;
    };
    const Case cases[] = {
        {R"({"handle":"{H}","segments":4,"block":"m"})", PI / 2},
        {R"({"handle":"{H}","segments":4,"block":"M","align":true})", PI / 2},
        {R"({"handle":"{H}","segments":4,"block":"M","align":false})", 0.0},
        {R"({"handle":"{H}","segments":4,"block":"M","align":"no"})", PI / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        add_block(s, "M", false);
        const auto h = pd::Handle::parse_hex(add(s, "circle", R"({"center":[0,0],"radius":5})"));
        auto r = s.execute("divide", parse(with_handle(c.params, *h)));
        ASSERT_TRUE(r) << r.error().message();
        const auto placed = markers(s, *r);
        ASSERT_EQ(placed.size(), 4U);
        const auto* ins = placed[0]->kind.get_if<ent::KindId::Insert>();
        ASSERT_NE(ins, nullptr);
        EXPECT_EQ(ins->block, "M");
        EXPECT_NEAR(ins->insert.x, 5.0, 1e-9);
        EXPECT_NEAR(ins->insert.y, 0.0, 1e-9);
        EXPECT_EQ(ins->scale, (ent::Vec3{1, 1, 1}));
        EXPECT_NEAR(ins->rotation, c.rotation, 1e-9);
    }
}

TEST(DivideTyped, CountsAndPrompts) {
    pe::Session s = drawing_session();
    add(s, "line", R"({"points":[[0,0],[10,0]]})");
    type(s, {"div"});
    EXPECT_EQ(s.prompt_text(), "DIVIDE Select object to divide:");
    type(s, {"20,20"});
    EXPECT_EQ(last_said(s), "*Invalid selection*");
    type(s, {"3,0"});
    EXPECT_EQ(s.prompt_text(), "DIVIDE Enter the number of segments or [Block]:");
    for (std::string_view wrong : {"5.5", "1", "32768"}) {
        type(s, {wrong});
        EXPECT_EQ(last_said(s), "Requires an integer between 2 and 32767.") << wrong;
        EXPECT_EQ(message(s), "Enter the number of segments");
    }
    type(s, {"abc"});
    EXPECT_EQ(last_said(s), "Requires a number.");
    type(s, {"2"});
    EXPECT_EQ(s.running(), nullptr);
    ASSERT_EQ(count(s), 2U);
    const auto* p = last_entity(s)->kind.get_if<ent::KindId::Point>();
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->p.x, 5.0, 1e-12);
    EXPECT_NEAR(p->p.y, 0.0, 1e-12);
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(count(s), 1U);
}

TEST(DivideTyped, MeasureFromThePickedEndWithBlocks) {
    struct Case {
        std::string_view align;
        double rotation;
    };
    const Case cases[] = {{"n", 0.0}, {"No", 0.0}, {"maybe", PI}, {"", PI}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        pe::Session s = drawing_session();
        add_block(s, "M", false);
        add(s, "line", R"({"points":[[0,0],[10,0]]})");
        type(s, {"me", "9,0"});
        EXPECT_EQ(s.prompt_text(), "MEASURE Specify length of segment or [Block]:");
        type(s, {"b"});
        EXPECT_EQ(s.prompt_text(), "MEASURE Enter name of block to insert:");
        type(s, {"Gone"});
        EXPECT_EQ(last_said(s), "Block \"Gone\" not found.");
        type(s, {" m "});
        EXPECT_EQ(s.prompt_text(), "MEASURE Align block with object? [Yes/No] <Y>:");
        type(s, {c.align});
        EXPECT_EQ(s.prompt_text(), "MEASURE Specify length of segment:");
        type(s, {"4"});
        EXPECT_EQ(s.running(), nullptr);
        ASSERT_EQ(count(s), 3U);
        // Picked near (10,0): the markers start from that end.
        const auto* ins = last_entity(s)->kind.get_if<ent::KindId::Insert>();
        ASSERT_NE(ins, nullptr);
        EXPECT_NEAR(ins->insert.x, 2.0, 1e-9);
        EXPECT_NEAR(ins->rotation, c.rotation, 1e-9);
    }
}

}  // namespace

}  // namespace divide_test
