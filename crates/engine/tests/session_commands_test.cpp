// The command line and the life of interactive commands: tokens, command
// words, transparent commands, scripts, cancelling, failures inside a
// machine and the recent-command list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands_fixture.hpp"
#include "plinwark_engine/cmd/registry.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace session_commands_test {

namespace {

using namespace commands_fixture;

using CommandLineTest = CommandsTest;

TEST_F(CommandLineTest, TypedLineDrawsOneLineAsOneUndoStep) {
    const std::uint64_t revision = doc().revision;
    ASSERT_TRUE(session.cmdline("line 0,0 10,10 \r\n"));
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(entities(), 1U);
    EXPECT_TRUE(echoed("Command: LINE"));
    ASSERT_EQ(doc().undo.size(), 1U);
    EXPECT_EQ(doc().undo.back().label, "Line");
    EXPECT_EQ(doc().undo.back().drawing->model.len(), 0U);
    // The step that drew the line and the Enter after it both left a changed
    // drawing behind, and finishing counts once more.
    EXPECT_EQ(doc().revision, revision + 3);
    EXPECT_EQ(session.last_command(), "line");
}

TEST_F(CommandLineTest, CommandWordsInEveryForm) {
    for (const char* word : {"Line", "  line  ", "_LINE", ".line", "l", "L", "-line"}) {
        SCOPED_TRACE(word);
        ASSERT_TRUE(session.start(word));
        ASSERT_NE(session.running(), nullptr);
        EXPECT_EQ(session.running()->name, "line");
        EXPECT_EQ(session.history().back(), "Command: LINE");
        session.cancel();
    }
}

TEST_F(CommandLineTest, UnknownWords) {
    struct Case {
        const char* word;
        const char* error;
    };
    const Case cases[] = {
        {"foo", "unknown command `foo`"},   {"Foo", "unknown command `Foo`"}, {"'foo", "unknown command `foo`"},
        {"-foo", "unknown command `-foo`"}, {"!", "unknown command `!`"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        auto r = session.cmdline(c.word);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), c.error);
    }
    EXPECT_TRUE(session.history().empty());
    EXPECT_FALSE(session.last_command());
}

TEST_F(CommandLineTest, IdleLineUsesOnlyItsFirstToken) {
    // "add" finishes at once; what follows it on the line is dropped.
    ASSERT_TRUE(session.cmdline("add line"));
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(entities(), 1U);
    EXPECT_FALSE(echoed("Command: LINE"));
}

TEST_F(CommandLineTest, BlankLineGivesOneEnterMoreThanItHasBlanks) {
    ASSERT_TRUE(session.cmdline("line 0,0 1,1 "));
    // The first empty token repeats LINE, the second ends it, the third is
    // dropped because nothing runs any more.
    ASSERT_TRUE(session.cmdline("  "));
    EXPECT_EQ(count_echoed("Command: LINE"), 2U);
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(entities(), 1U);
}

TEST_F(CommandLineTest, TransparentCommandSuspendsAndResumes) {
    ASSERT_TRUE(session.cmdline("line 0,0"));
    ASSERT_TRUE(session.cmdline("'zoom"));
    EXPECT_EQ(session.history().back(), ">>ZOOM");
    ASSERT_NE(session.running(), nullptr);
    EXPECT_EQ(session.running()->name, "zoom");
    ASSERT_NE(session.suspended(), nullptr);
    EXPECT_EQ(session.suspended()->name, "line");

    ASSERT_TRUE(session.start("'zoom"));
    EXPECT_EQ(session.history().back(), "A transparent command is already in progress.");
    EXPECT_EQ(session.running()->name, "zoom");

    ASSERT_TRUE(session.input(Input::enter()));
    EXPECT_EQ(session.history().back(), "Resuming LINE command.");
    ASSERT_NE(session.running(), nullptr);
    EXPECT_EQ(session.running()->name, "line");
    EXPECT_EQ(session.suspended(), nullptr);

    // The line command goes on from its first point.
    ASSERT_TRUE(session.cmdline("3,4"));
    ASSERT_TRUE(session.cmdline(""));
    EXPECT_EQ(entities(), 1U);
    EXPECT_EQ(doc().undo.size(), 1U);
    // The transparent start leaves the last command alone.
    EXPECT_EQ(session.last_command(), "line");
}

TEST_F(CommandLineTest, CancelEndsOnlyTheTransparentCommand) {
    ASSERT_TRUE(session.start("line"));
    ASSERT_TRUE(session.start("'zoom"));
    ASSERT_TRUE(session.input(Input::cancel()));
    EXPECT_EQ(count_echoed("*Cancel*"), 1U);
    EXPECT_EQ(session.history().back(), "Resuming LINE command.");
    EXPECT_EQ(session.running()->name, "line");

    // cancel() ends both, without resuming.
    ASSERT_TRUE(session.start("'zoom"));
    session.cancel();
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(session.suspended(), nullptr);
    EXPECT_EQ(count_echoed("Resuming LINE command."), 1U);
}

TEST_F(CommandLineTest, QuotedCommandThatIsNotTransparentStartsNormally) {
    ASSERT_TRUE(session.cmdline("line 0,0"));
    ASSERT_TRUE(session.start("'peek"));
    EXPECT_TRUE(echoed("*Cancel*"));
    EXPECT_EQ(session.history().back(), "Command: PEEK");
    EXPECT_EQ(session.running()->name, "peek");
    EXPECT_EQ(session.suspended(), nullptr);
}

TEST_F(CommandLineTest, TransparentJsonCommandLeavesTheRunningOneAlone) {
    ASSERT_TRUE(session.start("line"));
    ASSERT_TRUE(session.start("'ortho"));
    EXPECT_EQ(session.history().back(), ">>Ortho Mode");
    EXPECT_EQ(session.running()->name, "line");
    EXPECT_EQ(session.suspended(), nullptr);
}

TEST_F(CommandLineTest, UndoWordGoesToTheUndoOption) {
    ASSERT_TRUE(session.cmdline("line 0,0"));
    ASSERT_TRUE(session.start("u"));
    EXPECT_EQ(session.history().back(), "Command: U");
    EXPECT_EQ(LineMachine::undo_keywords, 1);
    EXPECT_EQ(session.running()->name, "line");
    EXPECT_EQ(session.last_command(), "line");

    // Without an Undo keyword at the prompt, u cancels and runs.
    session.cancel();
    ASSERT_TRUE(session.start("zoom"));
    ASSERT_TRUE(session.start("u"));
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(session.last_command(), "u");
}

TEST_F(CommandLineTest, SystemVariableWordStartsSetvar) {
    session.set_sysvar_lookup([](const Session&, std::string_view name) -> std::optional<json::Value> {
        if (name == "ORTHOMODE") return json::Value(0);
        return std::nullopt;
    });
    ASSERT_TRUE(session.cmdline("orthomode"));
    EXPECT_EQ(session.history().back(), "Command: SETVAR");
    EXPECT_EQ(SetvarMachine::received, "ORTHOMODE");
    EXPECT_EQ(session.last_command(), "setvar");
    session.cancel();

    auto dashed = session.cmdline("-orthomode");
    ASSERT_FALSE(dashed);
    EXPECT_EQ(dashed.error().message(), "unknown command `-orthomode`");
    auto other = session.cmdline("gridmode");
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().message(), "unknown command `gridmode`");
}

TEST_F(CommandLineTest, ANewSessionKnowsTheSystemVariables) {
    ASSERT_TRUE(session.cmdline("pickbox"));
    EXPECT_EQ(session.history().back(), "Command: SETVAR");
    EXPECT_EQ(SetvarMachine::received, "PICKBOX");
    session.cancel();

    auto r = session.cmdline("nosuchvariable");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "unknown command `nosuchvariable`");

    session.set_sysvar_lookup(nullptr);
    auto off = session.cmdline("pickbox");
    ASSERT_FALSE(off);
    EXPECT_EQ(off.error().message(), "unknown command `pickbox`");
}

TEST_F(CommandLineTest, EscapeCancelsOnceAndAnUnchangedDrawingGetsNoStep) {
    const std::uint64_t revision = doc().revision;
    ASSERT_TRUE(session.cmdline("line 1,1"));
    ASSERT_TRUE(session.input(Input::cancel()));
    EXPECT_EQ(count_echoed("*Cancel*"), 1U);
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_TRUE(doc().undo.empty());
    EXPECT_EQ(doc().revision, revision);
}

TEST_F(CommandLineTest, CancelledCommandKeepsWhatItDrew) {
    ASSERT_TRUE(session.cmdline("line 0,0 1,0 1,1"));
    ASSERT_TRUE(session.input(Input::cancel()));
    EXPECT_EQ(entities(), 2U);
    EXPECT_EQ(doc().undo.size(), 1U);
}

TEST_F(CommandLineTest, OrdinaryMachineErrorKeepsPrompting) {
    ASSERT_TRUE(session.start("line"));
    ASSERT_TRUE(session.input(Input::text("nonsense")));
    EXPECT_EQ(session.history().back(), "Point or option keyword required.");
    ASSERT_NE(session.running(), nullptr);
}

TEST_F(CommandLineTest, FailureInsideAMachineRestoresItsStart) {
    ASSERT_TRUE(session.start("boom"));
    auto r = session.input(Input::point(3, 4));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "internal error in `boom` (the drawing was kept as it was): boom");
    EXPECT_EQ(session.history().back(), "Internal error in boom: boom");
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(entities(), 0U);
    EXPECT_TRUE(doc().undo.empty());
}

TEST_F(CommandLineTest, MachineDoneInItsFirstStepFinishesInsideStart) {
    ASSERT_TRUE(session.start("quick"));
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(entities(), 1U);
    EXPECT_EQ(doc().undo.size(), 1U);
}

TEST_F(CommandLineTest, NotModifyingCommandLeavesNoStep) {
    const std::uint64_t revision = doc().revision;
    ASSERT_TRUE(session.start("peek"));
    ASSERT_TRUE(session.input(Input::point(2, 2)));
    EXPECT_EQ(entities(), 1U);
    EXPECT_TRUE(doc().undo.empty());
    // Only the step that changed the drawing counted.
    EXPECT_EQ(doc().revision, revision + 1);
}

TEST_F(CommandLineTest, UnavailableCommandIsRefused) {
    auto r = session.start("busy");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "command `busy` is not available right now: busy right now");
    EXPECT_FALSE(session.last_command());
}

TEST_F(CommandLineTest, InteractiveCommandWithoutDocument) {
    Session bare = Session::empty();
    bare.environment().commands().set_command_specs(commands_fixture::test_commands());
    auto r = bare.start("line");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "no active document");
    EXPECT_EQ(bare.history().back(), "Command: LINE");
    EXPECT_EQ(bare.last_command(), "line");
}

TEST_F(CommandLineTest, StartedJsonCommandEchoesEachMessageLine) {
    ASSERT_TRUE(session.start("say"));
    EXPECT_EQ(session.history(), (std::vector<std::string>{"Command: SAY", "a", "b"}));
    EXPECT_EQ(session.running(), nullptr);
}

TEST_F(CommandLineTest, OperationCallEchoesItsResult) {
    ASSERT_TRUE(session.cmdline(R"(say {"text": "a\r\nb"})"));
    EXPECT_EQ(session.history(), std::vector<std::string>{R"({"message":"a\r\nb"})"});
}

TEST_F(CommandLineTest, OperationCalls) {
    ASSERT_TRUE(session.cmdline(R"(  ADD {"b": [3, 4]})"));
    EXPECT_EQ(entities(), 1U);
    EXPECT_EQ(doc().undo.size(), 1U);
    EXPECT_TRUE(session.history().back().starts_with(R"({"handle":)"));
    // Aliases resolve for operation calls.
    ASSERT_TRUE(session.cmdline(R"(ad {})"));
    EXPECT_EQ(entities(), 2U);

    auto bad = session.cmdline("ADD {nope");
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().message().starts_with("invalid parameters for `ADD`: ")) << bad.error().message();
    EXPECT_NE(bad.error().message().find(" at line 1 column "), std::string::npos) << bad.error().message();
    EXPECT_EQ(entities(), 2U);

    // A null result says nothing.
    const std::size_t lines = session.history().size();
    ASSERT_TRUE(session.cmdline("u {}"));
    EXPECT_EQ(session.history().size(), lines);
}

TEST_F(CommandLineTest, TabBeforeJsonIsNotAnOperationCall) {
    // The object's pieces go on to the line command as typed input.
    (void)session.cmdline("line\t{\"a\": 1}");
    ASSERT_FALSE(session.history().empty());
    EXPECT_EQ(session.history().front(), "Command: LINE");
}

TEST_F(CommandLineTest, LispIsNotAvailable) {
    ASSERT_TRUE(session.cmdline("(+ 1 2) (foo)"));
    EXPECT_EQ(session.history(), std::vector<std::string>{"; error: LISP is not available in this build"});

    ASSERT_TRUE(session.script("(princ \")\") add\n!x\n"));
    EXPECT_EQ(count_echoed("; error: LISP is not available in this build"), 3U);
    EXPECT_EQ(entities(), 1U);
}

TEST_F(CommandLineTest, ScriptsSkipCommentsAndStopAtAFailure) {
    ASSERT_TRUE(session.script("; a comment\n   ;another\r\nadd\r\nadd"));
    EXPECT_EQ(entities(), 2U);
    EXPECT_FALSE(session.script_running());

    // A ";" after other text is no comment: it is the next token.
    auto semicolon = session.script("add ;x\nadd\n");
    ASSERT_FALSE(semicolon);
    EXPECT_EQ(semicolon.error().message(), "unknown command `;x`");
    EXPECT_EQ(entities(), 3U);

    auto r = session.script("add\nadd\nfoo\nadd\n");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "unknown command `foo`");
    EXPECT_EQ(entities(), 5U);
    EXPECT_FALSE(session.script_running());
    ASSERT_TRUE(session.script("add"));
    EXPECT_EQ(entities(), 6U);
}

TEST_F(CommandLineTest, ScriptFeedsTheRestOfALineToTheCommand) {
    // Trailing blanks of a script line are dropped; the empty line after it
    // is the Enter that ends the command.
    ASSERT_TRUE(session.script("line 0,0 1,0 2,0   \n"));
    EXPECT_EQ(entities(), 2U);
    EXPECT_NE(session.running(), nullptr);
    ASSERT_TRUE(session.script("\n"));
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(doc().undo.size(), 1U);
}

TEST_F(CommandLineTest, NestedScriptIsRefused) {
    auto r = session.script("add\nnested\nadd\n");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(),
              "invalid parameters for `script`: a script is already running; nested scripts are not supported");
    EXPECT_EQ(entities(), 1U);
    EXPECT_FALSE(session.script_running());
}

TEST_F(CommandLineTest, RecentCommandsComeFromTheHistory) {
    EXPECT_TRUE(session.recent_commands(0).empty());
    ASSERT_TRUE(session.cmdline("line 0,0 1,1 "));
    ASSERT_TRUE(session.cmdline("add"));
    ASSERT_TRUE(session.cmdline("line"));
    ASSERT_TRUE(session.start("'zoom"));
    session.cancel();
    ASSERT_TRUE(session.execute("say", json::Value()));
    session.echo("Command: nothing-such");
    session.echo("Command:add");
    EXPECT_EQ(session.recent_commands(5), (std::vector<std::string>{"line", "add"}));
    EXPECT_EQ(session.recent_commands(1), std::vector<std::string>{"line"});
}

TEST(IdentifiedSketchCommand, ExactNamesOnly) {
    for (const char* name : {"text", "pline", "circle.cd", "sketch.pen", "photo.visibility"}) {
        EXPECT_TRUE(Session::identified_sketch_command(name)) << name;
    }
    for (const char* name : {"Circle.cd", "CIRCLE.CD", "line", "sketch.brush", ""}) {
        EXPECT_FALSE(Session::identified_sketch_command(name)) << name;
    }
}

TEST_F(CommandLineTest, RegistryLookup) {
    EXPECT_EQ(session.commands().find_command("LINE"), session.commands().find_command("line"));
    ASSERT_NE(session.commands().find_command("line"), nullptr);
    EXPECT_EQ(session.commands().find_command("l"), nullptr);
    EXPECT_EQ(session.commands().resolve_alias("L"), "line");
    EXPECT_EQ(session.commands().resolve_alias("Zoom"), "zoom");
    EXPECT_EQ(session.commands().resolve_alias("Whatever"), "whatever");
}

}  // namespace

}  // namespace session_commands_test
