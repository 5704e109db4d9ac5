// The audit: issue reports and their text, location actions, the repair
// pass on drawings damaged in memory, and the audit command through the
// session.

#include "plinwark_engine/audit.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace audit_test {

namespace {

namespace pd = plinwark_doc;
namespace pe = plinwark_doc::entity;
namespace audit = plinwark_engine::audit;
namespace json = plinwark_support::json;
using pd::Handle;
using plinwark_engine::Session;

pd::Entity line_entity(std::uint64_t handle, double x0, double x1, std::string_view layer = "0") {
    pd::Entity e;
    e.handle = Handle(handle);
    e.common.layer = layer;
    e.kind = pe::EntityKind{pe::Line{{x0, 0, 0}, {x1, 0, 0}}};
    return e;
}

pd::Entity insert_entity(std::uint64_t handle, std::string_view block) {
    pd::Entity e;
    e.handle = Handle(handle);
    pe::Insert ins;
    ins.block = block;
    e.kind = pe::EntityKind{std::move(ins)};
    return e;
}

void add_block(pd::Drawing& d, const std::string& name, std::vector<pd::Entity> entities) {
    pd::tables::Block b = pd::tables::Block::make(name);
    for (auto& e : entities) b.entities.push(std::move(e));
    d.blocks[name] = plinwark_support::make_shared_value<pd::tables::Block>(std::move(b));
}

std::vector<std::string> messages(const std::vector<audit::Issue>& issues) {
    std::vector<std::string> out;
    for (const auto& i : issues) out.push_back(i.location + ": " + i.message);
    return out;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

TEST(AuditReport, MessageAndJson) {
    audit::Report empty;
    EXPECT_EQ(empty.message(), "Audit: 0 errors found, 0 fixed.");
    EXPECT_EQ(json::print(empty.to_json()),
              R"({"errors":0,"fixed":0,"issues":[],"message":"Audit: 0 errors found, 0 fixed."})");

    audit::Report one{{audit::issue("invalidGeometry", "Model", Handle(255), "Line has zero length", "removed")}, true};
    EXPECT_EQ(one.message(), "Model: object FF: Line has zero length (removed)\nAudit: 1 error found, 1 fixed.");
    const json::Value j = one.to_json();
    EXPECT_EQ(j.find("fixed")->as_uint(), 1u);
    EXPECT_EQ(j.find("issues")->as_array()[0].find("handle")->as_string(), "FF");

    one.fixed = false;
    EXPECT_EQ(lines(one.message()).back(), "Run AUDIT and answer Yes to fix them.");

    audit::Report many;
    for (int i = 0; i < 150; ++i) many.issues.push_back({"handseed", "header", std::nullopt, "m", "f"});
    const auto ls = lines(many.message());
    ASSERT_EQ(ls.size(), 103u);
    EXPECT_EQ(ls[99], "header: m");
    EXPECT_EQ(ls[100], "\u2026 and 50 more");
    EXPECT_EQ(ls[101], "Audit: 150 errors found, 0 fixed.");
}

TEST(AuditApply, RehandleTakesFreshHandlesInOrder) {
    pd::Drawing d = pd::Drawing::bare();
    d.model.push(line_entity(0x10, 0, 1));
    d.model.push(line_entity(0x11, 0, 2));
    d.model.push(line_entity(0x12, 0, 3));
    d.handseed = 4096;
    audit::apply(d, audit::Loc::model(),
                 {audit::Action::rehandle(Handle(0x10)), audit::Action::rehandle(Handle(0x11))});
    std::vector<std::uint64_t> order;
    for (const auto& e : d.model) order.push_back(e->handle.value);
    EXPECT_EQ(order, (std::vector<std::uint64_t>{0x12, 0x1000, 0x1001}));
    EXPECT_EQ(d.handseed, 4098u);

    // A stale layout index changes nothing but still uses up the handles.
    audit::apply(d, audit::Loc::paper(9), {audit::Action::rehandle(Handle(0x12))});
    EXPECT_EQ(d.handseed, 4099u);
    EXPECT_EQ(d.model.len(), 3u);
    EXPECT_EQ(audit::Loc::paper(9).label(d.layouts), "layout ?");
    EXPECT_EQ(audit::Loc::paper(0).label(d.layouts), "layout Layout1");
    EXPECT_EQ(audit::Loc::in_block("A").label(d.layouts), "block A");
}

TEST(AuditRepair, TablesAndHeader) {
    pd::Drawing d;
    d.layers.push_back(pd::tables::Layer::make("Walls"));
    d.layers.back().linetype = "Dashed";
    d.header.set("CLAYER", pd::header::HVal::integer(5));
    const auto issues = audit::repair(d);
    const std::vector<std::string> expected{
        "tables: the layer \"0\" is missing",
        "tables: the linetype \"ByBlock\" is missing",
        "tables: the linetype \"ByLayer\" is missing",
        "tables: the linetype \"Continuous\" is missing",
        "tables: the text style \"Standard\" is missing",
        "tables: the dimension style \"Standard\" is missing",
        "tables: the multileader style \"Standard\" is missing",
        "tables: the table style \"Standard\" is missing",
        "tables: layer \"Walls\" uses linetype \"Dashed\", which doesn't exist",
        "header: the current layer (CLAYER) is a value that is not a name, which doesn't exist",
    };
    EXPECT_EQ(messages(issues), expected);
    EXPECT_EQ(d.layers[0].name, "0");
    EXPECT_EQ(d.layers[1].linetype, "Continuous");
    ASSERT_EQ(d.linetypes.size(), 3u);
    EXPECT_EQ(d.linetypes[2].description, "Solid line");
    EXPECT_EQ(d.header.str("CLAYER", ""), "0");
    EXPECT_TRUE(audit::repair(d).empty());
}

TEST(AuditRepair, HandleSeedBelowLargestHandle) {
    pd::Drawing d = pd::Drawing::bare();
    d.model.push(line_entity(0x2FF, 0, 1));
    d.handseed = 0x100;
    const auto issues = audit::repair(d);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].kind, "handseed");
    EXPECT_EQ(issues[0].message, "the next handle (100) is not above the largest one in use (2FF)");
    EXPECT_EQ(d.handseed, 0x300u);
}

TEST(AuditRepair, EntityValidityAndRepeatedHandles) {
    pd::Drawing d = pd::Drawing::bare();
    d.model.push(line_entity(0x50, 0, 1));
    d.model.push(line_entity(0x51, 2, 2));  // zero length
    pd::Entity circle;
    circle.handle = Handle(0x52);
    circle.kind = pe::EntityKind{pe::Circle{{0, 0, 0}, 0.0}};
    d.model.push(circle);
    add_block(d, "B", {line_entity(0x50, 0, 3)});
    d.handseed = 0x60;
    const auto issues = audit::repair(d);
    const std::vector<std::string> expected{"Model: Line has zero length", "Model: Circle has no radius",
                                            "block B: Line has the same handle as another object"};
    EXPECT_EQ(messages(issues), expected);
    EXPECT_EQ(issues[2].handle, "50");
    EXPECT_EQ(d.model.len(), 1u);
    EXPECT_EQ((*d.blocks.at("B")->entities.begin())->handle, Handle(0x60));
}

TEST(AuditRepair, MissingBlocksOnePerNameIgnoringCase) {
    pd::Drawing d = pd::Drawing::bare();
    for (std::uint64_t h = 0x100; h < 0x103; ++h) d.model.push(insert_entity(h, "Frame"));
    d.model.push(insert_entity(0x103, "FRAME"));
    d.model.push(insert_entity(0x104, "Other"));
    d.handseed = 0x200;
    const auto issues = audit::repair(d);
    const std::vector<std::string> expected{
        "tables: 4 block references to \"Frame\", which has no definition",
        "tables: 1 block reference to \"Other\", which has no definition",
    };
    EXPECT_EQ(messages(issues), expected);
    EXPECT_EQ(d.blocks.size(), 2u);
    EXPECT_TRUE(d.blocks.contains("Frame"));
    EXPECT_TRUE(audit::repair(d).empty());
}

TEST(AuditRepair, MissingLayersAndReferences) {
    pd::Drawing d = pd::Drawing::bare();
    d.model.push(line_entity(0x100, 0, 1, "Dim"));
    d.model.push(line_entity(0x101, 0, 2, "DIM"));
    pd::Entity text;
    text.handle = Handle(0x102);
    pe::Text t;
    t.style = "Notes";
    text.kind = pe::EntityKind{t};
    d.model.push(text);
    text.handle = Handle(0x103);
    add_block(d, "B", {text});
    d.handseed = 0x200;
    const auto issues = audit::repair(d);
    const std::vector<std::string> expected{
        "tables: layer \"Dim\" is used by objects but doesn't exist",
        "Model: 2 objects use text style \"Notes\", which doesn't exist",
    };
    EXPECT_EQ(messages(issues), expected);
    EXPECT_EQ(issues[1].fix, "set to Standard");
    EXPECT_EQ((*d.model.get(Handle(0x102)))->kind.get_if<pe::KindId::Text>()->style, "Standard");
}

TEST(AuditRepair, BlockCycles) {
    pd::Drawing d = pd::Drawing::bare();
    add_block(d, "A", {insert_entity(0x100, "B")});
    add_block(d, "B", {insert_entity(0x101, "A")});
    add_block(d, "C", {insert_entity(0x102, "c")});
    d.handseed = 0x200;
    const auto issues = audit::repair(d);
    const std::vector<std::string> expected{
        "block B: reference to block \"A\" makes the block contain itself",
        "block C: block contains a reference to itself",
    };
    EXPECT_EQ(messages(issues), expected);
    EXPECT_EQ(d.blocks.at("A")->entities.len(), 1u);
    EXPECT_EQ(d.blocks.at("B")->entities.len(), 0u);
}

TEST(AuditRepair, DeepBlockNestingKeepsItsOwnStack) {
    pd::Drawing d = pd::Drawing::bare();
    constexpr int N = 100'000;
    for (int i = 0; i < N; ++i) {
        add_block(d, fmt::format("N{}", i), {insert_entity(0x1000 + i, fmt::format("N{}", i + 1 == N ? 0 : i + 1))});
    }
    d.handseed = 0x1000 + N;
    const auto issues = audit::repair(d);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].kind, "blockCycle");
}

TEST(AuditRepair, GroupsConstraintsAndViewportClip) {
    pd::Drawing d = pd::Drawing::bare();
    d.model.push(line_entity(0x100, 0, 1));
    pd::tables::Group g;
    g.name = "G1";
    g.members = {Handle(0x100), Handle(0x999)};
    d.groups.push_back(g);
    pd::constraint::Constraint c;
    c.id = 7;
    c.refs.push_back({Handle(0x100), {}});
    c.refs.push_back({Handle(0x998), {}});
    d.constraints.push_back(c);
    pd::Entity vp;
    vp.handle = Handle(0x101);
    pe::Viewport v;
    v.clip = Handle(0x101);
    vp.kind = pe::EntityKind{v};
    d.layouts[0].entities.push(vp);
    d.handseed = 0x200;
    const auto issues = audit::repair(d);
    const std::vector<std::string> expected{
        "layout Layout1: viewport's clip boundary doesn't exist",
        "groups: group \"G1\" lists 1 object that doesn't exist",
        "constraints: constraint 7 refers to an object that doesn't exist",
    };
    EXPECT_EQ(messages(issues), expected);
    EXPECT_EQ(issues[2].handle, "998");
    EXPECT_TRUE(d.constraints.empty());
    EXPECT_EQ(d.groups[0].members.size(), 1u);
}

// The command: typed, at its prompt, and as a JSON operation.
class AuditCommand : public ::testing::Test {
protected:
    void SetUp() override {
        session.new_drawing(true);
        auto d = session.doc_mut();
        ASSERT_TRUE(d.has_value());
        (*d)->model.push(insert_entity((*d)->handseed + 10, "Frame"));
    }
    Session session = Session::empty();
};

TEST_F(AuditCommand, TypedEnterReportsWithoutFixing) {
    const auto before = session.active_doc()->drawing;
    ASSERT_TRUE(session.cmdline("audit"));
    ASSERT_TRUE(session.cmdline(""));
    const auto& h = session.history();
    ASSERT_GE(h.size(), 2u);
    EXPECT_EQ(h.back(), "Run AUDIT and answer Yes to fix them.");
    EXPECT_EQ(h[h.size() - 2], "Audit: 2 errors found, 0 fixed.");
    EXPECT_EQ(*session.active_doc()->drawing, *before);
}

TEST_F(AuditCommand, TypedYesRepairsThenJsonFindsNothing) {
    ASSERT_TRUE(session.cmdline("audit"));
    ASSERT_TRUE(session.cmdline("y"));
    EXPECT_EQ(session.history().back(), "Audit: 2 errors found, 2 fixed.");
    EXPECT_TRUE(session.drawing()->blocks.contains("Frame"));
    json::Value params = json::Value::object();
    params.set("fix", true);
    auto r = session.execute("audit", params);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->find("message")->as_string(), "Audit: 0 errors found, 0 fixed.");
}

TEST_F(AuditCommand, UnknownAnswerIsRefused) {
    ASSERT_TRUE(session.cmdline("audit"));
    (void)session.cmdline("maybe");
    EXPECT_NE(session.history().back().find("answer Yes or No"), std::string::npos) << session.history().back();
    EXPECT_NE(session.running(), nullptr);
}

}  // namespace

}  // namespace audit_test
