#include <gtest/gtest.h>

#include <cmath>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "plinwark_engine/cmd/registry.hpp"
#include "plinwark_engine/session.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace session_input_test {

namespace {

namespace pd = plinwark_doc;
namespace pe = plinwark_engine;
namespace pm = plinwark_engine::snap::pointmod;
using pe::Input;
using pe::Prompt;
using plinwark_geom::Vec2;

// Records every input it receives and shows the prompt the test sets. Enter
// ends it when `end_on_enter` is set.
class Recorder : public pe::Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "REC"; }
    [[nodiscard]] Prompt prompt(pe::Session&) const override { return next; }
    std::expected<pe::Step, pe::EngineError> input(pe::Session&, Input in) override {
        got.push_back(in);
        if (in.is<Input::Enter>() && end_on_enter) return pe::Step::Done;
        return pe::Step::Continue;
    }
    static inline Prompt next;
    static inline std::vector<Input> got;
    static inline bool end_on_enter = false;
};

std::expected<std::unique_ptr<pe::Interactive>, pe::EngineError> make_recorder(const pe::Session&) {
    return std::make_unique<Recorder>();
}

std::expected<plinwark_support::json::Value, pe::EngineError> run_nothing(pe::Session&,
                                                                          const plinwark_support::json::Value&) {
    return plinwark_support::json::Value();
}

Prompt point_prompt() { return Prompt::make("Specify point", {.point = true, .enter = true}); }
Prompt select_prompt() { return Prompt::make("Select objects", {.select = true, .enter = true}); }

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<pe::cmd::CommandSpec> specs;
        specs.push_back(
            {.name = "rec", .title = "Record", .interactive = &make_recorder, .run = &run_nothing, .modifies = true});
        // The table belongs to this test's session and goes away with it.
        session.environment().commands().set_command_specs(std::move(specs));
        Recorder::next = point_prompt();
        Recorder::got.clear();
        Recorder::end_on_enter = false;
        session.new_drawing(true);
        pd::Drawing& d = **session.doc_mut();
        a = d.add(pd::Space::model(), {}, line(0, 0, 10, 0)).value();
        b = d.add(pd::Space::model(), {}, line(0, 5, 10, 5)).value();
        c = d.add(pd::Space::model(), {}, line(0, 8, 10, 8)).value();
        d.groups.push_back({.name = "G", .description = "", .selectable = true, .members = {b, c}});
    }

    static pd::EntityKind line(double ax, double ay, double bx, double by) {
        return pd::EntityKind{pd::entity::Line{{ax, ay, 0}, {bx, by, 0}}};
    }
    void start(const Prompt& p) {
        Recorder::next = p;
        ASSERT_TRUE(session.start("rec"));
        Recorder::got.clear();
    }
    [[nodiscard]] bool echoed(std::string_view line) const {
        for (const auto& h : session.history()) {
            if (h == line) return true;
        }
        return false;
    }
    static const Input& last() { return Recorder::got.back(); }
    static Vec2 last_point() {
        const auto* p = last().get<Input::Point>();
        return p != nullptr ? Vec2{p->x, p->y} : Vec2{std::nan(""), std::nan("")};
    }
    static std::vector<pd::Handle> last_selection() {
        const auto* s = last().get<Input::Selection>();
        return s != nullptr ? s->handles : std::vector<pd::Handle>{pd::Handle{0xDEAD}};
    }

    pe::Session session = pe::Session::empty();
    pd::Handle a, b, c;
};

TEST_F(InputTest, BlankLineIsEnter) {
    start(point_prompt());
    ASSERT_TRUE(session.typed("   "));
    ASSERT_EQ(Recorder::got.size(), 1u);
    EXPECT_TRUE(last().is<Input::Enter>());
}

TEST_F(InputTest, ModifierWordsAtPointPrompts) {
    start(point_prompt());
    ASSERT_TRUE(session.typed("END"));
    ASSERT_TRUE(session.typed("_mid"));
    ASSERT_EQ(session.point_modifiers().size(), 1u);  // the second snap word replaced the first
    EXPECT_EQ(session.point_modifiers().back().kind, pm::ModKind::SnapOverride);
    EXPECT_EQ(session.point_modifiers().back().snap, pm::MIDPOINT);

    struct Case {
        const char* word;
        pm::ModKind kind;
    };
    for (const Case& k :
         {Case{"_from", pm::ModKind::From}, Case{"'from", pm::ModKind::From}, Case{"trac", pm::ModKind::Tracking},
          Case{"TK", pm::ModKind::Tracking}, Case{"tt", pm::ModKind::TempTrackPoint},
          Case{"m2p", pm::ModKind::MidBetween}, Case{".xz", pm::ModKind::Filter}}) {
        ASSERT_TRUE(session.typed(k.word));
        EXPECT_EQ(session.point_modifiers().back().kind, k.kind) << k.word;
    }
    EXPECT_TRUE(Recorder::got.empty());
    // Enter drops the pending modifiers and is consumed.
    ASSERT_TRUE(session.typed(""));
    EXPECT_TRUE(session.point_modifiers().empty());
    EXPECT_TRUE(Recorder::got.empty());
    // A two-letter "tr" is no modifier: it reaches the command as text.
    ASSERT_TRUE(session.typed("tr"));
    EXPECT_EQ(last(), Input::text("tr"));
}

TEST_F(InputTest, ModifierWordsAreNotTakenAtSelectionPrompts) {
    start(select_prompt());
    ASSERT_TRUE(session.typed("end"));
    EXPECT_TRUE(session.point_modifiers().empty());
    EXPECT_EQ(last(), Input::text("end"));

    Prompt p = Prompt::make("Select a point", {.point = true});
    start(p);
    ASSERT_TRUE(session.typed("tt"));
    EXPECT_TRUE(session.point_modifiers().empty());
    EXPECT_EQ(last(), Input::text("tt"));
}

TEST_F(InputTest, KeywordWinsOverModifierWordAndNumberOverKeyword) {
    start(point_prompt().kw({"From"}));
    ASSERT_TRUE(session.typed("from"));
    EXPECT_TRUE(session.point_modifiers().empty());
    EXPECT_EQ(last(), Input::keyword("From"));

    start(Prompt::make("Number of sides", {.number = true}).kw({"2", "Edge"}));
    ASSERT_TRUE(session.typed("2"));
    EXPECT_EQ(last(), Input::text("2"));
    ASSERT_TRUE(session.typed("e"));
    EXPECT_EQ(last(), Input::keyword("Edge"));
    ASSERT_TRUE(session.typed("_edge"));
    EXPECT_EQ(last(), Input::keyword("Edge"));
}

TEST_F(InputTest, AngleOverride) {
    Prompt p = point_prompt();
    p.base = Vec2{1, 1};
    start(p);
    ASSERT_TRUE(session.typed("<45"));
    EXPECT_TRUE(echoed("Angle Override: 45"));
    ASSERT_EQ(session.point_modifiers().size(), 1u);
    ASSERT_TRUE(session.typed("10"));
    EXPECT_NEAR(last_point().x, 1 + 10 * std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(last_point().y, 1 + 10 * std::sqrt(0.5), 1e-9);
    EXPECT_TRUE(session.point_modifiers().empty());

    ASSERT_TRUE(session.typed("'<<90"));
    EXPECT_TRUE(echoed("Angle Override: 90"));
    ASSERT_TRUE(session.typed("3,4"));
    EXPECT_EQ(last_point(), (Vec2{3, 4}));
    EXPECT_TRUE(session.point_modifiers().empty());

    ASSERT_TRUE(session.typed("<nonsense"));
    EXPECT_TRUE(session.point_modifiers().empty());
}

TEST_F(InputTest, TooManyPointModifiers) {
    start(point_prompt());
    for (int k = 0; k < 32; ++k) ASSERT_TRUE(session.typed(".x"));
    EXPECT_FALSE(echoed("Too many point modifiers."));
    ASSERT_TRUE(session.typed("from"));
    EXPECT_TRUE(echoed("Too many point modifiers."));
    EXPECT_EQ(session.point_modifiers().size(), 32u);
    EXPECT_EQ(session.point_modifiers().back().kind, pm::ModKind::Filter);
}

TEST_F(InputTest, PendingModifiersTakeThePointAsGiven) {
    start(point_prompt());
    ASSERT_TRUE(session.typed("from"));
    ASSERT_TRUE(session.typed("Close"));
    EXPECT_TRUE(echoed("Invalid point."));
    EXPECT_TRUE(Recorder::got.empty());
    ASSERT_TRUE(session.typed("2,3"));
    // The base point is kept; a zero offset from it reaches the command.
    EXPECT_TRUE(Recorder::got.empty());
    ASSERT_TRUE(session.typed("@0,0"));
    EXPECT_EQ(last_point(), (Vec2{2, 3}));
    EXPECT_TRUE(session.point_modifiers().empty());
    EXPECT_EQ(session.last_point(), (Vec2{2, 3}));

    // Cancel drops the modifiers and then cancels the command.
    ASSERT_TRUE(session.typed("from"));
    ASSERT_TRUE(session.input(Input::cancel()));
    EXPECT_TRUE(session.point_modifiers().empty());
    EXPECT_EQ(session.running(), nullptr);
}

TEST_F(InputTest, DirectDistance) {
    Prompt p = point_prompt();
    p.base = Vec2{1, 1};
    start(p);
    session.set_cursor({1, 1});
    ASSERT_TRUE(session.typed("5"));
    EXPECT_EQ(last_point(), (Vec2{6, 1}));

    session.set_cursor({4, 10});
    session.settings_mut().orthomode = true;
    ASSERT_TRUE(session.typed("5"));
    EXPECT_NEAR(last_point().x, 1.0, 1e-12);
    EXPECT_NEAR(last_point().y, 6.0, 1e-12);
    // Typed points set the last polar entry.
    ASSERT_TRUE(session.typed("@2<0"));
    ASSERT_TRUE(session.last_polar());
    EXPECT_EQ(session.last_polar()->first, 2.0);
}

TEST_F(InputTest, DeferredSnapArrivesAsPointUnlessAsked) {
    const pe::snap::DeferredCircle circle{.radius = 1, .centre = {0, 0}, .hint = {1, 0}};
    start(point_prompt());
    ASSERT_TRUE(session.input(Input::deferred(circle)));
    EXPECT_EQ(last(), Input::point(1, 0));
    Prompt p = point_prompt();
    p.defer_snaps = true;
    start(p);
    ASSERT_TRUE(session.input(Input::deferred(circle)));
    EXPECT_EQ(last(), Input::deferred(circle));
}

// Records the snap source the session shows while a point is handled.
class SourceProbe : public pe::Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "PROBE"; }
    [[nodiscard]] Prompt prompt(pe::Session&) const override { return point_prompt(); }
    std::expected<pe::Step, pe::EngineError> input(pe::Session& s, Input in) override {
        seen.emplace_back(in, s.snap_source());
        return pe::Step::Continue;
    }
    static inline std::vector<std::pair<Input, std::optional<pe::snap::SnapSource>>> seen;
};

TEST_F(InputTest, SnappedPointerInput) {
    std::vector<pe::cmd::CommandSpec> specs;
    specs.push_back(
        {.name = "probe",
         .title = "Probe",
         .interactive = [](const pe::Session&) -> std::expected<std::unique_ptr<pe::Interactive>, pe::EngineError> {
             return std::make_unique<SourceProbe>();
         },
         .run = &run_nothing});
    const pe::testing::ScopedCommands probe(session, std::move(specs));
    SourceProbe::seen.clear();
    ASSERT_TRUE(session.start("probe"));
    const pe::snap::SnapSource end{pm::ENDPOINT, {10, 0}, std::nullopt};
    ASSERT_TRUE(session.input_snapped({end, Input::point(9.9, 0.1), {10, 0}}));
    ASSERT_EQ(SourceProbe::seen.size(), 1u);
    EXPECT_EQ(SourceProbe::seen[0].first, Input::point(10, 0));
    EXPECT_EQ(SourceProbe::seen[0].second, end);
    EXPECT_FALSE(session.snap_source());
    // With a pending "from" the source is dropped.
    ASSERT_TRUE(session.typed("from"));
    ASSERT_TRUE(session.typed("0,0"));
    ASSERT_TRUE(session.input_snapped({end, Input::point(9.9, 0.1), {10, 0}}));
    ASSERT_EQ(SourceProbe::seen.size(), 2u);
    EXPECT_FALSE(SourceProbe::seen[1].second);
    session.cancel();
}

TEST_F(InputTest, WindowModeAtASelectionPrompt) {
    start(select_prompt());
    ASSERT_TRUE(session.typed("w"));
    ASSERT_TRUE(session.select_mode());
    EXPECT_EQ(session.current_prompt()->message, "Specify first corner");
    EXPECT_EQ(session.prompt_text(), "REC Select objects:");
    // The first corner lies on line a but is not a pick.
    ASSERT_TRUE(session.input(Input::point(10, 0)));
    EXPECT_TRUE(Recorder::got.empty());
    EXPECT_EQ(session.current_prompt()->message, "Specify opposite corner");
    ASSERT_TRUE(session.input(Input::point(-1, 6)));
    // Selection modes do not add group members.
    EXPECT_EQ(last_selection(), (std::vector{a, b}));
    EXPECT_FALSE(session.select_mode());
}

TEST_F(InputTest, SelectionWords) {
    start(select_prompt());
    ASSERT_TRUE(session.typed("previous"));
    EXPECT_EQ(last_selection(), std::vector<pd::Handle>{});
    ASSERT_TRUE(session.typed("all"));
    EXPECT_EQ(last_selection(), (std::vector{a, b, c}));
    ASSERT_TRUE(session.typed("L"));
    EXPECT_EQ(last_selection(), (std::vector{c, b}));
    Recorder::got.clear();
    ASSERT_TRUE(session.typed("auto"));
    EXPECT_TRUE(Recorder::got.empty());
    // A keyword of the same spelling is not matched: the word reaches the
    // selection rules, where the prompt's own keyword takes it as it is.
    start(select_prompt().kw({"All"}));
    ASSERT_TRUE(session.typed("all"));
    EXPECT_EQ(last(), Input::text("all"));
}

TEST_F(InputTest, PicksAndWindowsAtASelectionPrompt) {
    start(select_prompt());
    ASSERT_TRUE(session.input(Input::point(5, 5)));
    EXPECT_EQ(last_selection(), (std::vector{b, c}));  // expanded to the group
    Recorder::got.clear();
    ASSERT_TRUE(session.input(Input::point(20, 20)));
    EXPECT_TRUE(Recorder::got.empty());
    ASSERT_TRUE(session.window_corner());
    // The corner lies to the right: crossing.
    ASSERT_TRUE(session.input(Input::point(5, -1)));
    EXPECT_EQ(last_selection(), (std::vector{a, b, c}));
    EXPECT_FALSE(session.window_corner());
    // From left to right: window.
    ASSERT_TRUE(session.input(Input::point(-1, -1)));
    ASSERT_TRUE(session.input(Input::point(11, 1)));
    EXPECT_EQ(last_selection(), std::vector{a});
}

TEST_F(InputTest, SingleEndsTheSelection) {
    start(select_prompt());
    ASSERT_TRUE(session.typed("si"));
    EXPECT_TRUE(Recorder::got.empty());
    ASSERT_TRUE(session.input(Input::point(5, 0)));
    ASSERT_EQ(Recorder::got.size(), 2u);
    EXPECT_EQ(Recorder::got[0], Input::selection({a}));
    EXPECT_TRUE(Recorder::got[1].is<Input::Enter>());
}

TEST_F(InputTest, FenceAndGroupModes) {
    start(select_prompt());
    ASSERT_TRUE(session.typed("fence"));
    ASSERT_TRUE(session.input(Input::point(5, -1)));
    ASSERT_TRUE(session.input(Input::point(5, 9)));
    ASSERT_TRUE(session.input(Input::point(50, 50)));
    ASSERT_TRUE(session.typed("u"));
    EXPECT_EQ(session.select_mode()->points.size(), 2u);
    ASSERT_TRUE(session.typed("bogus"));
    EXPECT_TRUE(echoed("Invalid point."));
    EXPECT_TRUE(Recorder::got.empty());
    ASSERT_TRUE(session.typed(""));
    EXPECT_EQ(last_selection(), (std::vector{a, b, c}));

    ASSERT_TRUE(session.typed("g"));
    ASSERT_TRUE(session.typed(" nope "));
    EXPECT_TRUE(echoed("No group named \"nope\"."));
    EXPECT_FALSE(session.select_mode());
    ASSERT_TRUE(session.typed("g"));
    ASSERT_TRUE(session.input(Input::point(1, 1)));
    EXPECT_TRUE(echoed("Invalid group name."));
    ASSERT_TRUE(session.typed("g"));
    ASSERT_TRUE(session.typed("G"));
    EXPECT_EQ(last_selection(), (std::vector{b, c}));
}

TEST_F(InputTest, IdleClicksWithoutPickadd) {
    session.settings_mut().pickadd = false;
    ASSERT_TRUE(session.idle_click(false, {5, 0}));
    EXPECT_EQ(session.selection(), std::vector{a});
    ASSERT_TRUE(session.idle_click(false, {5, 5}));
    EXPECT_EQ(session.selection(), (std::vector{b, c}));
    ASSERT_TRUE(session.idle_click(true, {5, 0}));
    EXPECT_EQ(session.selection(), (std::vector{b, c, a}));
    // Shift on a selected entity removes it with its group.
    ASSERT_TRUE(session.idle_click(true, {5, 8}));
    EXPECT_EQ(session.selection(), std::vector{a});
}

TEST_F(InputTest, IdleClicksWithPickadd) {
    session.settings_mut().pickadd = true;
    ASSERT_TRUE(session.idle_click(false, {5, 0}));
    ASSERT_TRUE(session.idle_click(false, {5, 0}));
    EXPECT_EQ(session.selection(), std::vector{a});
    ASSERT_TRUE(session.idle_click(true, {5, 5}));
    EXPECT_EQ(session.selection(), std::vector{a});
    // Empty space, then a corner to the left: crossing.
    ASSERT_TRUE(session.idle_click(false, {5, 20}));
    ASSERT_TRUE(session.window_corner());
    EXPECT_TRUE(session.window_corner()->second);
    ASSERT_TRUE(session.idle_click(false, {-5, 6}));
    EXPECT_EQ(session.selection(), (std::vector{a, c, b}));
    // To the right: window, with shift removing what it finds (and its group).
    ASSERT_TRUE(session.idle_click(false, {-1, 7}));
    ASSERT_TRUE(session.idle_click(true, {11, 9}));
    EXPECT_EQ(session.selection(), std::vector{a});

    pe::Session empty = pe::Session::empty();
    EXPECT_FALSE(empty.idle_click(false, {0, 0}));
}

TEST_F(InputTest, PromptQueries) {
    EXPECT_EQ(session.prompt_text(), "Command:");
    EXPECT_FALSE(session.current_prompt());
    session.settings_mut().selectionpreview = 1;
    EXPECT_TRUE(session.previews_selection());
    session.settings_mut().pickfirst = false;
    EXPECT_FALSE(session.previews_selection());
    session.settings_mut().pickfirst = true;

    EXPECT_TRUE(session.begin_window({1, 2}));
    EXPECT_TRUE(session.window_corner()->second);
    EXPECT_FALSE(session.begin_window({std::nan(""), 2}));

    start(point_prompt());
    EXPECT_FALSE(session.previews_selection());
    EXPECT_FALSE(session.begin_window({1, 2}));
    EXPECT_EQ(session.prompt_text(), "REC Specify point:");
    start(select_prompt());
    session.settings_mut().selectionpreview = 2;
    EXPECT_TRUE(session.previews_selection());
    EXPECT_TRUE(session.begin_window({1, 2}));
    EXPECT_FALSE(session.window_corner()->second);
    EXPECT_TRUE(session.preview({0, 0}).empty());
    EXPECT_FALSE(session.drag({0, 0}));
}

TEST_F(InputTest, EnterAtTheIdleCommandLineRepeats) {
    ASSERT_TRUE(session.input(Input::enter()));
    EXPECT_EQ(session.running(), nullptr);
    Recorder::end_on_enter = true;
    start(point_prompt());
    ASSERT_TRUE(session.input(Input::enter()));
    EXPECT_EQ(session.running(), nullptr);
    ASSERT_TRUE(session.input(Input::enter()));
    EXPECT_NE(session.running(), nullptr);
}

}  // namespace

}  // namespace session_input_test
