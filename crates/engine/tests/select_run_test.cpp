// The object-selection phase and the select-then-run machine.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/machines.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/cmd/registry.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace select_run_test {

namespace {

namespace pe = plinwark_engine;
namespace pd = plinwark_doc;
namespace json = plinwark_support::json;
using pe::Input;
using pe::Step;
using pe::cmd::CommandSpec;
using pe::cmd::machines::SelectOutcome;
using pe::cmd::machines::SelectPhase;
using pe::cmd::machines::SelectRun;
using pe::testing::ScopedCommands;

using Ran = std::expected<json::Value, pe::EngineError>;

// What the run functions of the test table received, one entry per call.
std::vector<json::Value> calls;

// The handles the last run read back with the shared parameter reader.
std::vector<pd::Handle> targeted;

Ran run_report(pe::Session& session, const json::Value& params) {
    calls.push_back(params);
    auto read = pe::cmd::targets(session, params);
    if (!read) return std::unexpected(read.error());
    targeted = *read;
    json::Value out = json::Value::object();
    out.set("message", json::Value("Mass properties listed."));
    return out;
}

Ran run_quiet(pe::Session&, const json::Value& params) {
    calls.push_back(params);
    json::Value out = json::Value::object();
    out.set("message", json::Value(3));
    return out;
}

Ran run_refuse(pe::Session&, const json::Value& params) {
    calls.push_back(params);
    return std::unexpected(pe::EngineError::invalid_params("refuse", "no thanks"));
}

std::vector<CommandSpec> table() {
    std::vector<CommandSpec> specs;
    specs.push_back(
        {.name = "massprop",
         .title = "Mass Properties",
         .interactive = [](const pe::Session&) { return pe::cmd::machines::select_run("massprop", "MASSPROP"); },
         .run = &run_report});
    specs.push_back({.name = "layfrz",
                     .title = "Freeze Object's Layer",
                     .interactive =
                         [](const pe::Session&) {
                             return pe::cmd::machines::select_run("layfrz", "LAYFRZ",
                                                                  "Select an object on the layer to be frozen");
                         },
                     .run = &run_report,
                     .modifies = true});
    specs.push_back({.name = "quiet", .title = "Quiet", .run = &run_quiet});
    specs.push_back({.name = "refuse", .title = "Refuse", .run = &run_refuse});
    return specs;
}

class SelectRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        targeted.clear();
        for (int i = 0; i < 4; ++i) {
            h.push_back(pe::testing::add_line(session, {0.0, 10.0 * i}, {5.0, 10.0 * i}));
        }
    }

    // The lines echoed since the history held `from` lines.
    [[nodiscard]] std::vector<std::string> echoed_since(std::size_t from) const {
        const auto& all = session.history();
        return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
    }

    [[nodiscard]] json::Value handles_param(std::initializer_list<pd::Handle> list) const {
        json::Value arr = json::Value::array();
        for (pd::Handle x : list) arr.push(json::Value(x.hex()));
        json::Value out = json::Value::object();
        out.set("handles", std::move(arr));
        return out;
    }

    pe::Session session = pe::testing::session_with_drawing();
    ScopedCommands commands{session, table()};
    std::vector<pd::Handle> h;
};

// ---- the phase

TEST_F(SelectRunTest, PhaseStartsFromThePickFirstSelectionOnlyWhenOn) {
    session.set_selection({h[1], h[0]});
    session.settings_mut().pickfirst = false;
    SelectPhase off = SelectPhase::begin(session);
    EXPECT_TRUE(off.handles.empty());
    EXPECT_FALSE(off.finished);
    EXPECT_TRUE(session.active_doc()->previous.empty());

    session.settings_mut().pickfirst = true;
    SelectPhase on = SelectPhase::begin(session);
    EXPECT_EQ(on.handles, (std::vector<pd::Handle>{h[1], h[0]}));
    EXPECT_TRUE(on.finished);
    EXPECT_FALSE(on.single);
    EXPECT_FALSE(on.removing);
    EXPECT_TRUE(on.history.empty());
    EXPECT_EQ(session.active_doc()->previous, (std::vector<pd::Handle>{h[1], h[0]}));
}

TEST_F(SelectRunTest, PhasePromptsByMode) {
    SelectPhase phase;
    pe::Prompt p = phase.prompt();
    EXPECT_EQ(p.message, "Select objects");
    EXPECT_EQ(p.accept, (pe::Accept{.point = true, .select = true, .enter = true}));
    EXPECT_TRUE(p.keywords.empty());
    EXPECT_FALSE(p.default_text.has_value());
    phase.single = true;
    EXPECT_EQ(phase.prompt().message, "Select object");
    phase.removing = true;
    EXPECT_EQ(phase.prompt().message, "Remove objects");
}

TEST_F(SelectRunTest, PicksEchoFoundAndTotal) {
    SelectPhase phase;
    const std::size_t mark = session.history().size();
    EXPECT_EQ(phase.feed(session, Input::selection({h[0], h[1]})), SelectOutcome::pending());
    // Picking an object that is already selected counts as found, adds no
    // step.
    EXPECT_EQ(phase.feed(session, Input::selection({h[0]})), SelectOutcome::pending());
    EXPECT_EQ(phase.history.size(), 1U);
    EXPECT_EQ(phase.feed(session, Input::selection({})), SelectOutcome::pending());
    EXPECT_EQ(echoed_since(mark), (std::vector<std::string>{"2 found, 2 total", "1 found, 2 total", "0 found"}));
    EXPECT_EQ(session.selection(), (std::vector<pd::Handle>{h[0], h[1]}));

    // "u" takes back the first pick, not the repeated one.
    EXPECT_EQ(phase.feed(session, Input::text("u")), SelectOutcome::pending());
    EXPECT_TRUE(phase.handles.empty());
    EXPECT_EQ(session.history().back(), "0 total");
    EXPECT_TRUE(session.selection().empty());
    EXPECT_EQ(phase.feed(session, Input::text(" UNDO ")), SelectOutcome::pending());
    EXPECT_EQ(echoed_since(session.history().size() - 2), (std::vector<std::string>{"Nothing to undo.", "0 total"}));
}

TEST_F(SelectRunTest, WordsSwitchBetweenAddingAndRemoving) {
    struct Case {
        const char* word;
        bool removing_after;
        bool invalid;
    };
    const Case cases[] = {
        {"R", true, false},     {" remove ", true, false}, {"REMOVE", true, false}, {"r", true, false},
        {"rem", false, true},   {"", false, true},         {"rx", false, true},     {"a", false, false},
        {" Add", false, false}, {"adding", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        SelectPhase phase;
        const std::size_t mark = session.history().size();
        EXPECT_EQ(phase.feed(session, Input::text(c.word)), SelectOutcome::pending());
        EXPECT_EQ(phase.removing, c.removing_after);
        if (c.invalid) {
            EXPECT_EQ(echoed_since(mark), std::vector<std::string>{"*Invalid selection*"});
        } else {
            EXPECT_TRUE(echoed_since(mark).empty());
        }
        if (c.removing_after) {
            EXPECT_EQ(phase.prompt().message, "Remove objects");
        }
        // A keyword reads the same way as text.
        SelectPhase keyed;
        (void)keyed.feed(session, Input::keyword(c.word));
        EXPECT_EQ(keyed.removing, c.removing_after);
    }
}

TEST_F(SelectRunTest, RemovingPicksAndTheirUndo) {
    SelectPhase phase;
    (void)phase.feed(session, Input::selection({h[0], h[1], h[2]}));
    (void)phase.feed(session, Input::text("r"));
    const std::size_t mark = session.history().size();
    // The count found is the pick's size, not the number removed.
    (void)phase.feed(session, Input::selection({h[3], h[0]}));
    EXPECT_EQ(echoed_since(mark), std::vector<std::string>{"2 found, 2 total"});
    EXPECT_EQ(phase.handles, (std::vector<pd::Handle>{h[1], h[2]}));
    ASSERT_EQ(phase.history.size(), 2U);
    EXPECT_TRUE(phase.history.back().removed);
    EXPECT_EQ(phase.history.back().handles, std::vector<pd::Handle>{h[0]});

    // Undoing a removal puts the objects back at the end.
    (void)phase.feed(session, Input::text("u"));
    EXPECT_EQ(phase.handles, (std::vector<pd::Handle>{h[1], h[2], h[0]}));
    EXPECT_EQ(session.history().back(), "3 total");
    EXPECT_EQ(session.selection(), phase.handles);
    // Still removing.
    EXPECT_TRUE(phase.removing);
}

TEST_F(SelectRunTest, OnlyTheNewestThousandPicksCanBeUndone) {
    SelectPhase phase;
    for (std::uint64_t i = 0; i < 1001; ++i) (void)phase.feed(session, Input::selection({pd::Handle{0x1000 + i}}));
    ASSERT_EQ(phase.history.size(), SelectPhase::MAX_HISTORY);
    for (int i = 0; i < 1000; ++i) (void)phase.feed(session, Input::text("u"));
    EXPECT_EQ(phase.handles, std::vector<pd::Handle>{pd::Handle{0x1000}});
    const std::size_t mark = session.history().size();
    (void)phase.feed(session, Input::text("u"));
    EXPECT_EQ(echoed_since(mark), (std::vector<std::string>{"Nothing to undo.", "1 total"}));
    EXPECT_EQ(phase.handles.size(), 1U);
}

TEST_F(SelectRunTest, EnterAndSinglePicksEndThePhase) {
    {
        SelectPhase phase;
        const std::size_t mark = session.history().size();
        EXPECT_EQ(phase.feed(session, Input::enter()), SelectOutcome::empty());
        EXPECT_TRUE(phase.finished);
        EXPECT_TRUE(echoed_since(mark).empty());
    }
    {
        SelectPhase phase;
        (void)phase.feed(session, Input::selection({h[2]}));
        EXPECT_EQ(phase.feed(session, Input::enter()), SelectOutcome::selected({h[2]}));
        EXPECT_EQ(session.active_doc()->previous, std::vector<pd::Handle>{h[2]});
    }
    {
        SelectPhase phase;
        phase.single = true;
        EXPECT_EQ(phase.feed(session, Input::selection({})), SelectOutcome::pending());
        EXPECT_EQ(phase.feed(session, Input::selection({h[3]})), SelectOutcome::selected({h[3]}));
        EXPECT_TRUE(phase.finished);
        EXPECT_EQ(session.active_doc()->previous, std::vector<pd::Handle>{h[3]});
    }
    {
        // Points and numbers are ignored.
        SelectPhase phase;
        const std::size_t mark = session.history().size();
        EXPECT_EQ(phase.feed(session, Input::point(1, 1)), SelectOutcome::pending());
        EXPECT_EQ(phase.feed(session, Input::cancel()), SelectOutcome::pending());
        EXPECT_TRUE(echoed_since(mark).empty());
    }
}

// ---- the machine

TEST_F(SelectRunTest, PickFirstRunsTheCommandAtOnce) {
    session.set_selection({h[0], h[2]});
    ASSERT_TRUE(session.start("massprop").has_value());
    EXPECT_EQ(session.running(), nullptr);
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0], handles_param({h[0], h[2]}));
    EXPECT_EQ(targeted, (std::vector<pd::Handle>{h[0], h[2]}));
    EXPECT_EQ(session.history().back(), "Mass properties listed.");
    EXPECT_EQ(session.active_doc()->previous, (std::vector<pd::Handle>{h[0], h[2]}));
}

TEST_F(SelectRunTest, WithoutPickFirstTheSelectionIsAskedFor) {
    session.set_selection({h[0], h[2]});
    session.settings_mut().pickfirst = false;
    ASSERT_TRUE(session.start("massprop").has_value());
    ASSERT_NE(session.running(), nullptr);
    EXPECT_TRUE(calls.empty());
    ASSERT_TRUE(session.current_prompt().has_value());
    EXPECT_EQ(session.current_prompt()->message, "Select objects");

    // Through the session's own input path: a pick, "r", a pick, Enter.
    ASSERT_TRUE(session.input(Input::selection({h[1], h[3]})).has_value());
    ASSERT_TRUE(session.typed("r").has_value());
    EXPECT_EQ(session.current_prompt()->message, "Remove objects");
    ASSERT_TRUE(session.input(Input::selection({h[1]})).has_value());
    ASSERT_TRUE(session.typed("").has_value());
    EXPECT_EQ(session.running(), nullptr);
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0], handles_param({h[3]}));
    EXPECT_TRUE(session.selection().empty());
}

TEST_F(SelectRunTest, EnterWithNothingSelectedEndsSilently) {
    SelectRun machine("massprop", "MASSPROP");
    ASSERT_EQ(machine.begin(session), Step::Continue);
    const std::size_t mark = session.history().size();
    EXPECT_EQ(machine.input(session, Input::enter()), Step::Done);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(echoed_since(mark).empty());
}

TEST_F(SelectRunTest, CustomPromptMachineRunsOnTheFirstPick) {
    SelectRun machine("layfrz", "LAYFRZ", "Select an object on the layer to be frozen");
    EXPECT_EQ(machine.name(), "LAYFRZ");
    ASSERT_EQ(machine.begin(session), Step::Continue);
    EXPECT_TRUE(machine.phase().single);
    EXPECT_EQ(machine.prompt(session).message, "Select an object on the layer to be frozen");
    EXPECT_EQ(machine.input(session, Input::selection({})), Step::Continue);
    EXPECT_EQ(machine.input(session, Input::text("r")), Step::Continue);
    EXPECT_EQ(machine.prompt(session).message, "Remove objects");
    EXPECT_EQ(machine.input(session, Input::text("a")), Step::Continue);
    EXPECT_EQ(machine.input(session, Input::selection({h[1]})), Step::Done);
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0], handles_param({h[1]}));
    EXPECT_TRUE(session.selection().empty());
}

TEST_F(SelectRunTest, OnlyAStringMessageIsEchoed) {
    SelectRun machine("quiet", "QUIET");
    ASSERT_EQ(machine.begin(session), Step::Continue);
    (void)machine.input(session, Input::selection({h[0]}));
    const std::size_t mark = session.history().size();
    EXPECT_EQ(machine.input(session, Input::enter()), Step::Done);
    EXPECT_EQ(calls.size(), 1U);
    EXPECT_TRUE(echoed_since(mark).empty());
}

TEST_F(SelectRunTest, FailuresPassThroughAndKeepTheSelection) {
    {
        SelectRun machine("refuse", "REFUSE");
        ASSERT_EQ(machine.begin(session), Step::Continue);
        (void)machine.input(session, Input::selection({h[0]}));
        auto answer = machine.input(session, Input::enter());
        ASSERT_FALSE(answer.has_value());
        EXPECT_EQ(answer.error(), pe::EngineError::invalid_params("refuse", "no thanks"));
        EXPECT_EQ(session.selection(), std::vector<pd::Handle>{h[0]});
    }
    {
        session.set_selection({});
        SelectRun machine("no.such.command", "NOPE");
        ASSERT_EQ(machine.begin(session), Step::Continue);
        (void)machine.input(session, Input::selection({h[1]}));
        auto answer = machine.input(session, Input::enter());
        ASSERT_FALSE(answer.has_value());
        EXPECT_EQ(answer.error(), pe::EngineError::unknown_command("no.such.command"));
    }
}

}  // namespace

}  // namespace select_run_test
