// JSON operations: lookup, refusals before the run function, the undo step
// and revision after it, and what a failing run function leaves behind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace session_json_test {

namespace {

using namespace commands_fixture;
using plinwark_doc::Handle;

using JsonOperationTest = CommandsTest;

TEST_F(JsonOperationTest, ModifyingOperationMakesOneStep) {
    const std::uint64_t revision = doc().revision;
    session.set_selection({Handle(7)});
    json::Value params = json::Value::object();
    params.as_object().emplace_back("b", json::Value(json::Value::Array{json::Value(3), json::Value(4)}));
    auto r = session.execute("add", params);
    ASSERT_TRUE(r) << r.error().message();
    ASSERT_NE(r->find("handle"), nullptr);
    EXPECT_EQ(entities(), 1U);
    ASSERT_EQ(doc().undo.size(), 1U);
    EXPECT_EQ(doc().undo.back().label, "Add Line");
    EXPECT_EQ(doc().undo.back().selection, std::vector<Handle>{Handle(7)});
    EXPECT_EQ(doc().revision, revision + 1);
    // Operations leave the history and the last command alone.
    EXPECT_TRUE(session.history().empty());
    EXPECT_FALSE(session.last_command());
}

TEST_F(JsonOperationTest, NamesAreTableNamesNotAliases) {
    auto alias = session.execute("ad", json::Value());
    ASSERT_FALSE(alias);
    EXPECT_EQ(alias.error().message(), "unknown command `ad`");
    EXPECT_TRUE(session.execute("ADD", json::Value()));
    EXPECT_EQ(entities(), 1U);
}

TEST_F(JsonOperationTest, FailingRunLeavesTheDrawingAsItWas) {
    ASSERT_TRUE(session.execute("add", json::Value()));
    session.set_selection({Handle(256)});
    const auto before = doc().drawing;
    const std::uint64_t revision = doc().revision;
    const std::size_t steps = doc().undo.size();

    auto r = session.execute("fail.after", json::Value());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "invalid parameters for `fail.after`: the second half went wrong");
    EXPECT_TRUE(ptr_eq(doc().drawing, before));
    EXPECT_EQ(entities(), 1U);
    EXPECT_EQ(doc().selection, std::vector<Handle>{Handle(256)});
    EXPECT_EQ(doc().undo.size(), steps);
    EXPECT_EQ(doc().revision, revision);
}

TEST_F(JsonOperationTest, RunThatThrowsIsAnInternalError) {
    session.set_selection({Handle(9)});
    const auto before = doc().drawing;
    auto r = session.execute("panic.after", json::Value());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(),
              "internal error in `panic.after` (the drawing was kept as it was): exploded half-way");
    EXPECT_TRUE(ptr_eq(doc().drawing, before));
    EXPECT_EQ(doc().selection, std::vector<Handle>{Handle(9)});
    EXPECT_TRUE(doc().undo.empty());
    EXPECT_TRUE(session.history().empty());
}

TEST_F(JsonOperationTest, FailureTypedAtTheCommandLine) {
    auto r = session.cmdline("fail.after");
    ASSERT_FALSE(r);
    EXPECT_EQ(entities(), 0U);
    EXPECT_TRUE(doc().undo.empty());
}

TEST_F(JsonOperationTest, NonFiniteResultIsTakenBack) {
    session.set_selection({Handle(3)});
    const auto before = doc().drawing;
    auto r = session.execute("inf", json::Value());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(),
              "invalid parameters for `inf`: the result is too large: object 100 would get infinite or undefined "
              "coordinates. Nothing was changed");
    EXPECT_TRUE(ptr_eq(doc().drawing, before));
    EXPECT_EQ(doc().selection, std::vector<Handle>{Handle(3)});
    EXPECT_TRUE(doc().undo.empty());
}

TEST_F(JsonOperationTest, NotModifyingOperationNeverMakesAStep) {
    const std::uint64_t revision = doc().revision;
    ASSERT_TRUE(session.execute("say", json::Value()));
    EXPECT_TRUE(doc().undo.empty());
    EXPECT_EQ(doc().revision, revision);
}

TEST_F(JsonOperationTest, UnavailableOperationDoesNotRun) {
    auto r = session.execute("busy", json::Value());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "command `busy` is not available right now: busy right now");
}

TEST_F(JsonOperationTest, WithoutDocumentTheRunFunctionDecides) {
    Session bare = Session::empty();
    bare.environment().commands().set_command_specs(commands_fixture::test_commands());
    auto r = bare.execute("add", json::Value());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "no active document");
    EXPECT_TRUE(bare.execute("say", json::Value()));
}

TEST_F(JsonOperationTest, OperationDuringAnInteractiveCommandHasItsOwnStep) {
    ASSERT_TRUE(session.start("line"));
    ASSERT_TRUE(session.execute("add", json::Value()));
    EXPECT_EQ(doc().undo.size(), 1U);
    ASSERT_NE(session.running(), nullptr);
    EXPECT_EQ(session.running()->name, "line");
}

TEST_F(JsonOperationTest, CaptureDeliveryHoldsEverythingButViewing) {
    session.capture_runtime_mut().operation = plinwark_engine::CaptureOperation{};
    const std::string refusal =
        "command `capture.delivery` is not available right now: Adding scan\xE2\x80\xA6 Please wait before editing, "
        "saving or closing.";
    auto add = session.execute("add", json::Value());
    ASSERT_FALSE(add);
    EXPECT_EQ(add.error().message(), refusal);
    auto line = session.start("line");
    ASSERT_FALSE(line);
    EXPECT_EQ(line.error().message(), refusal);

    EXPECT_TRUE(session.execute("zoom", json::Value()));
    ASSERT_TRUE(session.start("z"));
    EXPECT_EQ(session.history().back(), "Command: ZOOM");
    EXPECT_EQ(entities(), 0U);
}

}  // namespace

}  // namespace session_json_test
