// The undo and redo commands: u, undo with its modes, redo and mredo, typed
// and as JSON operations.

#include <fmt/format.h>

#include "modify_fixture.hpp"
#include "plinwark_engine/cmd/spec.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace undo_commands_test {

namespace {

using namespace modify_fixture;
namespace pe_ = plinwark_engine;

class UndoTest : public ModifyTest {
protected:
    // n undoable steps: a point added by a copy each.
    void steps(int n) {
        const auto p = add(pe::EntityKind{pe::Point{{0, 0, 0}, 0.0}});
        for (int i = 0; i < n; ++i) run("copy", fmt::format(R"({{"handle": "{}", "delta": [1, 0]}})", hex(p)));
    }
    std::size_t undo_len() const { return session.active_doc()->undo.size(); }
    std::size_t redo_len() const { return session.active_doc()->redo.size(); }
};

TEST_F(UndoTest, TypedUUndoesTheRotate) {
    const auto p = add(pe::EntityKind{pe::Point{{2, 0, 0}, 0.0}});
    run("rotate", fmt::format(R"({{"handle": "{}", "base": [1, 0], "angle": 90}})", hex(p)));
    expect_near(xy(as<pe::KindId::Point>(p)->p), {1, 1});
    ASSERT_TRUE(session.cmdline("u").has_value());
    expect_near(xy(as<pe::KindId::Point>(p)->p), {2, 0});
    EXPECT_EQ(session.history().back(), "Rotate");
    EXPECT_EQ(redo_len(), 1u);
    ASSERT_TRUE(session.cmdline("redo").has_value());
    expect_near(xy(as<pe::KindId::Point>(p)->p), {1, 1});
}

TEST_F(UndoTest, TypedUndoTakesACount) {
    steps(5);
    ASSERT_TRUE(session.cmdline("undo").has_value());
    ASSERT_NE(session.running(), nullptr);
    ASSERT_TRUE(session.cmdline("3").has_value());
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(undo_len(), 2u);
    EXPECT_EQ(session.history().back(), "Copy, Copy, Copy");
    // A refused count keeps the machine at its prompt.
    ASSERT_TRUE(session.cmdline("undo").has_value());
    ASSERT_TRUE(session.cmdline("0").has_value());
    EXPECT_EQ(session.history().back(), "Requires a positive integer.");
    EXPECT_NE(session.running(), nullptr);
    session.cancel();
}

TEST_F(UndoTest, CountsAreLimited) {
    struct Case {
        const char* params;
        std::size_t left;
    };
    for (const Case& c : {Case{R"({"count": 0})", 5}, Case{R"({"count": -2})", 5}, Case{R"({"count": 2.5})", 5},
                          Case{R"({"count": 2})", 4}, Case{R"({"count": 5000})", 0}}) {
        steps(6);
        const std::size_t before = undo_len();
        run("undo", c.params);
        EXPECT_EQ(before - undo_len(), 6 - c.left) << c.params;
        while (undo_len() > 0) run("u", "{}");
    }
    EXPECT_EQ(run("u", R"({"count": 4})"), parse(R"({"message": "Everything has been undone"})"));
    EXPECT_EQ(run("redo", "{}").find("redone")->as_array().size(), 1u);
    while (redo_len() > 0) run("redo", "{}");
    EXPECT_EQ(run("redo", "{}"), parse(R"({"redone": [], "message": "Nothing to redo"})"));
}

TEST_F(UndoTest, ControlNoneTurnsUndoOff) {
    steps(2);
    run("undo", R"({"mode": "control", "control": "none"})");
    EXPECT_EQ(undo_len(), 0u);
    auto u = session.cmdline("u");
    ASSERT_FALSE(u.has_value());
    EXPECT_EQ(u.error().message(), "Undo is turned off (UNDO Control None); UNDO Control All turns it on.");
    EXPECT_EQ(refusal("undo", R"({"mode": "mark"})"), "UNDO Mark needs UNDO Control All.");
    // Typed, the control options come first.
    ASSERT_TRUE(session.cmdline("undo").has_value());
    EXPECT_EQ(session.current_prompt()->message, "Enter an UNDO control option");
    ASSERT_TRUE(session.cmdline("a").has_value());
    EXPECT_EQ(session.history().back(), "UNDO Control All");
    EXPECT_EQ(session.running(), nullptr);
}

TEST_F(UndoTest, UndoctlReadsTheControl) {
    EXPECT_EQ(run("undo", R"({"mode": "begin"})"), parse(R"({"message": "Group begun", "undoctl": 61, "marks": 0})"));
    EXPECT_EQ(run("undo", R"({"mode": "end"})").find("undoctl")->as_uint(), 53u);
    EXPECT_EQ(run("undo", R"({"mode": "end"})").find("message")->as_string(), "No group to end");
    EXPECT_EQ(run("undo", R"({"mode": "group"})").find("undoctl")->as_uint(), 61u);
    EXPECT_EQ(run("undo", R"({"mode": " MARK "})").find("message")->as_string(), "Mark set");
    EXPECT_EQ(run("undo", R"({"mode": "control", "control": "one"})").find("undoctl")->as_uint(), 55u);
    // Under One the typed undo offers only Control, and counts still work.
    steps(2);
    ASSERT_TRUE(session.cmdline("undo").has_value());
    EXPECT_EQ(session.current_prompt()->keywords, std::vector<std::string>{"Control"});
    ASSERT_TRUE(session.cmdline("3").has_value());
    EXPECT_EQ(undo_len(), 0u);
    EXPECT_EQ(refusal("undo", R"({"mode": 3})"),
              "invalid parameters for `undo`: mode: count, mark, back, begin, end, auto or control");
    EXPECT_EQ(refusal("undo", R"({"mode": "auto"})"),
              "invalid parameters for `undo`: `on` (true/false) is required for mode auto");
    EXPECT_EQ(run("undo", R"({"mode": "auto", "on": "off"})").find("undoctl")->as_uint(), 51u);
}

TEST_F(UndoTest, BackReturnsToTheNewestMark) {
    steps(2);
    run("undo", R"({"mode": "mark"})");
    steps(3);
    const auto back = run("undo", R"({"mode": "back"})");
    EXPECT_EQ(back.find("undone")->as_array().size(), 3u);
    EXPECT_EQ(undo_len(), 2u);
    // Without a mark and without confirmation nothing is undone.
    EXPECT_EQ(run("undo", R"({"mode": "back", "confirm": "no"})").find("message")->as_string(), "Nothing undone");
    EXPECT_EQ(undo_len(), 2u);
    const auto all = run("undo", R"({"mode": "back"})");
    EXPECT_EQ(all.find("message")->as_string(), "Copy, Copy");
    EXPECT_EQ(run("mredo", R"({"all": true})").find("redone")->as_array().size(), 5u);
}

// An operation that undoes one step and then fails leaves the drawing and
// both stacks as they were.
TEST_F(UndoTest, AFailedRunRestoresTheHistoryWithTheDrawing) {
    steps(3);
    std::vector<pe_::cmd::CommandSpec> table(pe_::cmd::command_specs().begin(), pe_::cmd::command_specs().end());
    table.push_back({.name = "undo.fail",
                     .title = "Undo Fail",
                     .run = [](Session& s, const json::Value&) -> std::expected<json::Value, pe_::EngineError> {
                         (void)s.undo();
                         return std::unexpected(pe_::EngineError::message("failed after one step"));
                     }});
    pe_::testing::ScopedCommands scoped(session, std::move(table));
    const auto before = session.active_doc()->drawing;
    auto r = session.execute("undo.fail", json::Value::object());
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(undo_len(), 3u);
    EXPECT_EQ(redo_len(), 0u);
    EXPECT_TRUE(*session.drawing() == *before);
}

}  // namespace

}  // namespace undo_commands_test
