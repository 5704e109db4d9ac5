// The places of the command table checked against the record counts of
// their modules, the records written out in the registry, the view and
// exchange records run through the session, and the system variable
// commands.

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cmd/registry_slots.hpp"
#include "cmd/settings.hpp"
#include "cmd/view/view.hpp"
#include "plinwark_engine/cmd/registry.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/view.hpp"
#include "plinwark_support/json.hpp"
#include "session_fixture.hpp"
#include "sysvars.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace registry_wiring_test {

namespace {

namespace cmd = plinwark_engine::cmd;
namespace json = plinwark_support::json;
using plinwark_engine::Input;
using plinwark_engine::Session;
using plinwark_engine::View;

const cmd::Registry& program() {
    static const cmd::Registry registry;
    return registry;
}

json::Value parse(std::string_view text) { return json::parse(text).value(); }

// The number of records each place holds once its module is complete.
struct Expected {
    std::string_view source;
    std::size_t records;
};

constexpr Expected EXPECTED_COUNTS[] = {
    {"file", 9},
    {"inline: aliasedit, reinit", 2},
    {"audit", 3},
    {"tarko", 9},
    {"solid", 49},
    {"mesh", 17},
    {"inline: mesh.section, mesh.section.commit", 2},
    {"inline: tarko.apply2d", 1},
    {"edit", 14},
    {"inline: qselect, qselect.info", 2},
    {"selecttools", 4},
    {"view", 24},
    {"draw", 16},
    {"draw2", 31},
    {"sketch_outline", 6},
    {"inline: sketch.brush", 1},
    {"material_workspace", 5},
    {"part_materials", 7},
    {"sketch_shapes", 3},
    {"photo_reference", 7},
    {"annotate", 30},
    {"mleader_edit", 5},
    {"annoscale", 9},
    {"hatch", 6},
    {"inline: overkill", 1},
    {"blocks", 32},
    {"modify", 16},
    {"draworder", 11},
    {"array", 5},
    {"modify2", 11},
    {"groups", 6},
    {"gripcmds", 7},
    {"file::compare", 4},
    {"layer", 25},
    {"layout", 26},
    {"exchange", 8},
    {"props", 27},
    {"inquiry", 16},
    {"inline: drafting toggles and settings", 17},
    {"inline: options", 1},
    {"utility", 6},
    {"table", 17},
    {"inline: tolerance", 1},
    {"constraints", 34},
    {"inline: appload, lisp", 2},
};

TEST(CommandTablePlaces, EachPlaceHoldsAtMostItsModulesRecordsAndTheWholeTableOnceComplete) {
    const auto slots = cmd::module_slots();
    ASSERT_EQ(slots.size(), std::size(EXPECTED_COUNTS));
    std::size_t total = 0;
    bool complete = true;
    for (std::size_t k = 0; k < slots.size(); ++k) {
        EXPECT_EQ(slots[k].source, EXPECTED_COUNTS[k].source);
        const std::size_t records = slots[k].records != nullptr ? slots[k].records().size() : 0;
        EXPECT_LE(records, EXPECTED_COUNTS[k].records) << slots[k].source;
        complete = complete && records == EXPECTED_COUNTS[k].records;
        total += records;
    }
    EXPECT_EQ(cmd::command_specs().size(), total);

    // The places complete today hold exactly their modules' records.
    for (std::string_view done : {"inline: aliasedit, reinit", "inline: qselect, qselect.info", "draw",
                                  "inline: overkill", "modify", "draworder", "inline: drafting toggles and settings",
                                  "inline: options", "inline: tolerance", "inline: appload, lisp"}) {
        for (std::size_t k = 0; k < slots.size(); ++k) {
            if (slots[k].source != done) continue;
            ASSERT_NE(slots[k].records, nullptr) << done;
            EXPECT_EQ(slots[k].records().size(), EXPECTED_COUNTS[k].records) << done;
        }
    }

    if (!complete) return;
    EXPECT_EQ(total, 535U);
    std::size_t docs = 0, always = 0, selection = 0;
    for (const cmd::CommandSpec& spec : cmd::command_specs()) {
        docs += spec.available == &cmd::has_doc ? 1 : 0;
        always += spec.available == &cmd::always ? 1 : 0;
        selection += spec.available == &cmd::has_selection ? 1 : 0;
    }
    EXPECT_EQ(docs, 427U);
    EXPECT_EQ(always, 30U);
    EXPECT_EQ(selection, 1U);
}

TEST(InlineRecords, FlagsAndAnswersOfTheRecordsWrittenOutInTheRegistry) {
    using Pred = std::optional<std::string> (*)(const Session&);
    const struct {
        const char* name;
        const char* shortcut;
        Pred available;
        bool modifies;
        bool transparent;
        bool machine;
        const char* refusal;  // the run's answer while its subsystem is missing
    } cases[] = {
        {"aliasedit", nullptr, &cmd::always, false, false, false, "ALIASEDIT is not available yet"},
        {"reinit", nullptr, &cmd::always, false, false, false, "REINIT is not available yet"},
        {"qselect", nullptr, &cmd::has_doc, false, false, false, "QSELECT is not available yet"},
        {"qselect.info", nullptr, &cmd::has_doc, false, false, false, "QSELECT.INFO is not available yet"},
        {"isodraft", nullptr, &cmd::always, false, true, true, nullptr},
        {"isoplane", "F5", &cmd::always, false, true, true, nullptr},
        {"osnap", "F3", &cmd::always, false, true, false, nullptr},
        {"dsettings", nullptr, &cmd::always, true, false, false, nullptr},
        {"setvar", nullptr, &cmd::has_doc, true, true, true, nullptr},
        {"getvar", nullptr, &cmd::always, false, false, false, nullptr},
        {"options", nullptr, &cmd::always, false, false, false, "OPTIONS is not available yet"},
        {"tolerance", nullptr, &cmd::has_doc, true, false, false, "TOLERANCE is not available yet"},
        {"appload", nullptr, &cmd::has_doc, false, false, false, "APPLOAD is not available yet"},
        {"lisp", nullptr, &cmd::has_doc, false, false, false, "LISP is not available yet"},
    };
    for (const auto& c : cases) {
        const cmd::CommandSpec* spec = program().find_command(c.name);
        ASSERT_NE(spec, nullptr) << c.name;
        EXPECT_EQ(spec->shortcut.has_value(), c.shortcut != nullptr) << c.name;
        if (c.shortcut != nullptr && spec->shortcut) {
            EXPECT_EQ(*spec->shortcut, c.shortcut);
        }
        EXPECT_EQ(spec->available, c.available) << c.name;
        EXPECT_EQ(spec->modifies, c.modifies) << c.name;
        EXPECT_EQ(spec->transparent, c.transparent) << c.name;
        EXPECT_EQ(spec->interactive != nullptr, c.machine) << c.name;
        if (c.refusal == nullptr) continue;

        Session s = plinwark_engine::testing::session_with_drawing();
        const std::uint64_t revision = s.active_doc()->revision;
        auto r = s.execute(c.name, json::Value::object());
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().message(), c.refusal);
        EXPECT_EQ(s.active_doc()->revision, revision) << c.name;
    }
}

TEST(ViewRecords, StepPansMoveByAQuarterOfTheView) {
    const struct {
        const char* name;
        double dx;
        double dy;
    } cases[] = {{"pan.left", -5, 0}, {"pan.right", 5, 0}, {"pan.up", 0, 2.5}, {"pan.down", 0, -2.5}};
    for (const auto& c : cases) {
        Session s = plinwark_engine::testing::session_with_drawing();
        s.set_canvas_size(800, 400);
        ASSERT_TRUE(s.state_mut().value()->set_view(View{{1, 2}, 10}));
        auto r = s.execute(c.name, json::Value::object());
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_TRUE(r->is_null());
        const View v = s.active_doc()->view();
        EXPECT_DOUBLE_EQ(v.center.x, 1 + c.dx) << c.name;
        EXPECT_DOUBLE_EQ(v.center.y, 2 + c.dy) << c.name;
        EXPECT_EQ(v.height, 10) << c.name;
    }

    // A canvas lower than one pixel counts as one pixel high.
    Session s = plinwark_engine::testing::session_with_drawing();
    s.set_canvas_size(3, 0);
    ASSERT_TRUE(s.state_mut().value()->set_view(View{{0, 0}, 10}));
    ASSERT_TRUE(s.execute("pan.right", json::Value()));
    EXPECT_DOUBLE_EQ(s.active_doc()->view().center.x, 7.5);

    Session none = Session::empty();
    EXPECT_EQ(cmd::view::run_pan_left(none, json::Value()).error().message(), "no active document");
    EXPECT_EQ(none.execute("pan.left", json::Value()).error().message(),
              "command `pan.left` is not available right now: no drawing open");
}

TEST(ViewRecords, PanMovesTheCentreAndTheDrawingFollowsThePointer) {
    const struct {
        const char* params;
        double x;
        double y;
    } cases[] = {
        {R"({"center": [3, 4]})", 3, 4},
        {R"({"delta": [1, 0]})", 0, 2},
        {R"({"from": [0, 0], "to": [2, 0]})", -1, 2},
        {R"({"center": "nowhere", "delta": "x", "from": "0,0", "to": "0,1"})", 1, 1},
    };
    for (const auto& c : cases) {
        Session s = plinwark_engine::testing::session_with_drawing();
        ASSERT_TRUE(s.state_mut().value()->set_view(View{{1, 2}, 10}));
        auto r = s.execute("pan", parse(c.params));
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_TRUE(r->is_null());
        EXPECT_EQ(s.active_doc()->view().center, (plinwark_geom::Vec2{c.x, c.y})) << c.params;
        EXPECT_EQ(s.active_doc()->view().height, 10) << c.params;
    }
    Session s = plinwark_engine::testing::session_with_drawing();
    EXPECT_EQ(s.execute("pan", json::Value::object()).error().message(),
              "invalid parameters for `pan`: `from` ([x, y]) is required");

    // Typed: a base point, then a second point.
    ASSERT_TRUE(s.state_mut().value()->set_view(View{{0, 0}, 10}));
    ASSERT_TRUE(s.start("p"));
    EXPECT_EQ(s.current_prompt()->message,
              "Specify base point or displacement (drag with the middle mouse button for realtime pan)");
    ASSERT_TRUE(s.input(Input::point(1, 1)));
    EXPECT_EQ(s.current_prompt()->message, "Specify second point");
    EXPECT_EQ(s.current_prompt()->base, (plinwark_geom::Vec2{1, 1}));
    ASSERT_TRUE(s.input(Input::point(4, 5)));
    EXPECT_EQ(s.active_doc()->view().center, (plinwark_geom::Vec2{-3, -4}));
    EXPECT_FALSE(s.current_prompt());
}

TEST(ViewRecords, ViewSet) {
    Session s = plinwark_engine::testing::session_with_drawing();
    ASSERT_TRUE(s.execute("view.set", parse(R"({"center": [5, 6], "height": 20})")));
    EXPECT_EQ(s.active_doc()->view().center, (plinwark_geom::Vec2{5, 6}));
    EXPECT_EQ(s.active_doc()->view().height, 20);
    const struct {
        const char* params;
        const char* error;
    } refused[] = {
        {R"({"center": [0, 0], "height": 0})", "invalid parameters for `view.set`: height must be positive"},
        {R"({"center": [0, 0], "height": 1e-13})",
         "invalid parameters for `view.set`: the view is too large to show. Nothing was changed"},
        {R"({"height": 1})", "invalid parameters for `view.set`: `center` ([x, y]) is required"},
        {R"({"center": [0, 0]})", "invalid parameters for `view.set`: `height` (number) is required"},
    };
    for (const auto& c : refused) EXPECT_EQ(s.execute("view.set", parse(c.params)).error().message(), c.error);
    EXPECT_EQ(s.active_doc()->view().height, 20);
}

TEST(ViewRecords, ViewGetAnswersTheViewAndTheCanvas) {
    Session s = plinwark_engine::testing::session_with_drawing();
    s.set_canvas_size(800, 400);
    ASSERT_TRUE(s.state_mut().value()->set_view(View{{3, 4}, 10}));
    auto r = s.execute("view.get", json::Value());
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, parse(R"({"center": [3.0, 4.0], "height": 10.0, "viewportPx": [800.0, 400.0]})"));

    s.state_mut().value()->put_paper_view(View{{3, 4}, std::numeric_limits<double>::infinity()});
    auto infinite = s.execute("view.get", json::Value());
    ASSERT_TRUE(infinite);
    EXPECT_TRUE(infinite->find("height")->is_null());

    Session none = Session::empty();
    EXPECT_EQ(cmd::view::run_view_get(none, json::Value()).error().message(), "no active document");
}

TEST(ViewRecords, RegenerationRaisesTheRevision) {
    const struct {
        const char* name;
        const char* result;
    } cases[] = {{"regen", R"({"message": "Regenerating model."})"},
                 {"regenall", R"({"message": "Regenerating all viewports."})"},
                 {"redraw", "null"}};
    for (const auto& c : cases) {
        Session s = plinwark_engine::testing::session_with_drawing();
        const std::uint64_t revision = s.active_doc()->revision;
        auto r = s.execute(c.name, json::Value());
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ(*r, parse(c.result)) << c.name;
        EXPECT_EQ(s.active_doc()->revision, revision + 1) << c.name;
        EXPECT_TRUE(s.active_doc()->undo.empty()) << c.name;
    }
    Session none = Session::empty();
    EXPECT_EQ(*cmd::view::run_regenall(none, json::Value()), parse(R"({"message": "Regenerating all viewports."})"));
    EXPECT_TRUE(cmd::view::run_redraw(none, json::Value())->is_null());

    Session typed = plinwark_engine::testing::session_with_drawing();
    ASSERT_TRUE(typed.start("RE"));
    EXPECT_EQ(typed.history().back(), "Regenerating model.");
}

TEST(ExchangeRecords, RefuseWithTheirTexts) {
    const struct {
        const char* word;
        const char* message;
    } cases[] = {
        {"share",
         "SHARE is not available yet: there is no online service to share through; EXPORT or PUBLISH the drawing and "
         "send the file"},
        {"attach", "ATTACH is not available yet: raster images and PDF/DWF/DGN underlays can't be shown yet"},
        {"orbit",
         "Use 3D Solid mode and its Orbit camera control; the interactive 3DORBIT command is not available yet"},
    };
    for (const auto& c : cases) {
        Session s = plinwark_engine::testing::session_with_drawing();
        auto r = s.start(c.word);
        ASSERT_FALSE(r) << c.word;
        EXPECT_EQ(r.error().message(), c.message);
    }
}

TEST(DraftingSettings, ObjectSnapModes) {
    const struct {
        const char* params;
        std::uint32_t before;
        const char* want;
    } cases[] = {
        {R"({"modes": ["Endpoint", "MID", "tangent", "x", 7]})", 4133,
         R"({"on": true, "osmode": 259, "modes": ["Endpoint", "Midpoint", "Tangent"], "message": "<Osnap on>"})"},
        {R"({"modes": ["gce", "cen"]})", 0,
         R"({"on": true, "osmode": 1028, "modes": ["Center", "Geometric Center"], "message": "<Osnap on>"})"},
        {R"({"modes": ["ext", "int"]})", 0,
         R"({"on": true, "osmode": 4128, "modes": ["Intersection", "Extension"], "message": "<Osnap on>"})"},
        {R"({"osmode": 16417})", 0,
         R"({"on": false, "osmode": 16417, "modes": ["Endpoint", "Intersection"], "message": "<Osnap off>"})"},
        {R"({"osmode": 40000})", 0, nullptr},
        {R"({"on": false, "modes": []})", 33, R"({"on": true, "osmode": 0, "modes": [], "message": "<Osnap on>"})"},
        {R"({"modes": "end"})", 33,
         R"({"on": true, "osmode": 33, "modes": ["Endpoint", "Intersection"], "message": "<Osnap on>"})"},
        {R"({"on": false})", 33,
         R"({"on": false, "osmode": 16417, "modes": ["Endpoint", "Intersection"], "message": "<Osnap off>"})"},
        {"{}", 33,
         R"({"on": false, "osmode": 16417, "modes": ["Endpoint", "Intersection"], "message": "<Osnap off>"})"},
        {"null", 16417,
         R"({"on": true, "osmode": 33, "modes": ["Endpoint", "Intersection"], "message": "<Osnap on>"})"},
    };
    for (const auto& c : cases) {
        Session s = Session::empty();
        s.settings_mut().osmode = c.before;
        auto r = s.execute("osnap", parse(c.params));
        ASSERT_TRUE(r) << r.error().message();
        if (c.want != nullptr) {
            EXPECT_EQ(*r, parse(c.want)) << c.params;
        }
        EXPECT_EQ(s.settings().osmode, r->find("osmode")->as_uint()) << c.params;
    }
    Session s = Session::empty();
    ASSERT_TRUE(s.execute("osnap", parse(R"({"osmode": 40000})")));
    EXPECT_EQ(s.settings().osmode, 7232U);
}

TEST(DraftingSettings, SpacingPolarAngleAndMajorLines) {
    Session s = plinwark_engine::testing::session_with_drawing();
    const auto settings_after = [&](const char* params) {
        auto r = s.execute("dsettings", parse(params));
        EXPECT_TRUE(r) << r.error().message();
        return s.settings();
    };
    EXPECT_DOUBLE_EQ(settings_after(R"({"polarang": 45})").polarang, std::numbers::pi / 4);
    EXPECT_DOUBLE_EQ(settings_after(R"({"polarang": 0})").polarang, std::numbers::pi / 4);
    EXPECT_DOUBLE_EQ(settings_after(R"({"polarang": "30"})").polarang, std::numbers::pi / 4);
    EXPECT_EQ(settings_after(R"({"gridmajor": 0})").gridmajor, 1U);
    EXPECT_EQ(settings_after(R"({"gridmajor": 250})").gridmajor, 100U);
    EXPECT_EQ(settings_after(R"({"gridmajor": 5.0})").gridmajor, 100U);
    EXPECT_EQ(settings_after(R"({"gridmajor": -3})").gridmajor, 100U);

    const json::Value snap_before = *plinwark_engine::sysvars::get(s, "SNAPUNIT");
    settings_after(R"({"snapunit": [0, 1], "gridunit": [0, 0]})");
    EXPECT_EQ(*plinwark_engine::sysvars::get(s, "SNAPUNIT"), snap_before);
    EXPECT_EQ(*plinwark_engine::sysvars::get(s, "GRIDUNIT"), parse("[0.0, 0.0]"));
    settings_after(R"({"snapunit": [2, 3]})");
    EXPECT_EQ(*plinwark_engine::sysvars::get(s, "SNAPUNIT"), parse("[2.0, 3.0]"));

    const std::uint64_t revision = s.active_doc()->revision;
    auto r = s.execute("dsettings", json::Value::object());
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, s.drafting_settings().to_json());
    EXPECT_GT(s.active_doc()->revision, revision);
}

TEST(DraftingSettings, IsometricDrafting) {
    Session s = Session::empty();
    const struct {
        const char* command;
        const char* params;
        const char* want;  // or the error
    } steps[] = {
        {"isodraft", R"({"plane": " TOP "})",
         R"({"on": true, "plane": "Top", "snapstyl": 1, "snapisopair": 1, "message": "<Isodraft Top>"})"},
        {"isodraft", R"({"plane": "ortho"})",
         R"({"on": false, "plane": "Top", "snapstyl": 0, "snapisopair": 1, "message": "<Isodraft off>"})"},
        {"isodraft", R"({"on": true})",
         R"({"on": true, "plane": "Top", "snapstyl": 1, "snapisopair": 1, "message": "<Isodraft Top>"})"},
        {"isodraft", "{}",
         R"({"on": false, "plane": "Top", "snapstyl": 0, "snapisopair": 1, "message": "<Isodraft off>"})"},
        {"isodraft", R"({"plane": "x"})",
         "invalid parameters for `isodraft`: `plane` is left, top, right or orthographic"},
        {"isodraft", R"({"plane": ""})",
         "invalid parameters for `isodraft`: `plane` is left, top, right or orthographic"},
        {"isoplane", "null",
         R"({"on": false, "plane": "Right", "snapstyl": 0, "snapisopair": 2, "message": "<Isoplane Right>"})"},
        {"isoplane", "{}",
         R"({"on": false, "plane": "Left", "snapstyl": 0, "snapisopair": 0, "message": "<Isoplane Left>"})"},
        {"isoplane", R"({"plane": "o"})", "invalid parameters for `isoplane`: `plane` is left, top or right"},
        {"isoplane", R"({"plane": "t"})",
         R"({"on": false, "plane": "Top", "snapstyl": 0, "snapisopair": 1, "message": "<Isoplane Top>"})"},
    };
    for (const auto& step : steps) {
        auto r = s.execute(step.command, parse(step.params));
        if (step.want[0] == '{') {
            ASSERT_TRUE(r) << r.error().message();
            EXPECT_EQ(*r, parse(step.want)) << step.command << " " << step.params;
        } else {
            ASSERT_FALSE(r) << step.params;
            EXPECT_EQ(r.error().message(), step.want);
        }
    }

    // Typed, the command asks once and echoes the result.
    Session typed = plinwark_engine::testing::session_with_drawing();
    ASSERT_TRUE(typed.start("isodraft"));
    auto prompt = typed.current_prompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->message, "Drafting mode?");
    EXPECT_EQ(prompt->keywords, (std::vector<std::string>{"Orthographic", "Left", "Top", "Right"}));
    EXPECT_EQ(prompt->default_text, "Left");
    ASSERT_TRUE(typed.input(Input::keyword("Right")));
    EXPECT_EQ(typed.history().back(), "<Isodraft Right>");
    EXPECT_TRUE(typed.settings().isodraft);
    EXPECT_FALSE(typed.current_prompt());

    ASSERT_TRUE(typed.start("isoplane"));
    EXPECT_EQ(typed.current_prompt()->default_text, "Left");
    ASSERT_TRUE(typed.input(Input::enter()));
    EXPECT_EQ(typed.history().back(), "<Isoplane Left>");
}

TEST(SystemVariableCommands, GetvarAndSetvar) {
    Session s = plinwark_engine::testing::session_with_drawing();
    auto got = s.execute("getvar", parse(R"({"name": "osmode"})"));
    ASSERT_TRUE(got) << got.error().message();
    json::Value want = json::Value::object();
    want.set("name", "OSMODE");
    want.set("value", *plinwark_engine::sysvars::get(s, "OSMODE"));
    EXPECT_EQ(*got, want);

    const struct {
        const char* command;
        const char* params;
        const char* error;
    } refused[] = {
        {"getvar", "{}", "invalid parameters for `getvar`: `name` is required"},
        {"getvar", R"({"name": 5})", "invalid parameters for `getvar`: `name` is required"},
        {"getvar", R"({"name": "NoSuchVar"})", "invalid parameters for `getvar`: unknown variable `NoSuchVar`"},
        {"setvar", "[]", "invalid parameters for `setvar`: `name` is required"},
        {"setvar", R"({"name": "pickbox"})", "invalid parameters for `setvar`: `value` is required"},
    };
    for (const auto& c : refused) {
        auto r = s.execute(c.command, parse(c.params));
        ASSERT_FALSE(r) << c.params;
        EXPECT_EQ(r.error().message(), c.error);
    }

    const std::uint64_t revision = s.active_doc()->revision;
    auto set = s.execute("setvar", parse(R"({"name": "pickbox", "value": 7})"));
    ASSERT_TRUE(set) << set.error().message();
    EXPECT_EQ(set->find("name")->as_string(), "PICKBOX");
    EXPECT_EQ(*set->find("value"), *plinwark_engine::sysvars::get(s, "PICKBOX"));
    EXPECT_EQ(s.settings().pickbox, 7);
    EXPECT_GT(s.active_doc()->revision, revision);
}

TEST(SystemVariableCommands, ShownValues) {
    const struct {
        const char* value;
        const char* shown;
    } cases[] = {
        {R"("abc")", "abc"}, {"[0.5, 0.5]", "0.5,0.5"},     {"4133", "4133"}, {"1.0", "1.0"}, {"true", "true"},
        {"null", "null"},    {R"(["a", [1, 2]])", "a,1,2"},
    };
    for (const auto& c : cases) EXPECT_EQ(cmd::settings::show_value(parse(c.value)), c.shown) << c.value;
}

TEST(SystemVariableCommands, TypingAVariableNameStartsSetvar) {
    Session s = plinwark_engine::testing::session_with_drawing();
    ASSERT_TRUE(s.start("osmode"));
    auto prompt = s.current_prompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->message, "Enter new value for OSMODE");
    EXPECT_EQ(prompt->default_text, cmd::settings::show_value(*plinwark_engine::sysvars::get(s, "OSMODE")));
    ASSERT_TRUE(s.input(Input::text("33")));
    EXPECT_EQ(s.settings().osmode, 33U);
    EXPECT_FALSE(s.current_prompt()) << "the command ended";
}

TEST(SystemVariableCommands, SetvarMachineAnswers) {
    Session s = plinwark_engine::testing::session_with_drawing();
    cmd::settings::SetvarM m;
    EXPECT_EQ(m.prompt(s).message, "Enter variable name");
    EXPECT_EQ(m.prompt(s).keywords, std::vector<std::string>{"?"});

    EXPECT_EQ(m.input(s, Input::text("nosuchvar")), plinwark_engine::Step::Done);
    EXPECT_EQ(s.history().back(), "Unknown variable NOSUCHVAR. Type SETVAR ? to list variables.");

    cmd::settings::SetvarM read_only;
    EXPECT_EQ(read_only.input(s, Input::text("dwgname")), plinwark_engine::Step::Done);
    EXPECT_EQ(s.history().back(), fmt::format("DWGNAME = {} (read only)",
                                              cmd::settings::show_value(*plinwark_engine::sysvars::get(s, "DWGNAME"))));

    cmd::settings::SetvarM pickbox;
    EXPECT_EQ(pickbox.input(s, Input::point(1, 2)), plinwark_engine::Step::Continue);
    EXPECT_EQ(pickbox.input(s, Input::text("  pickbox ")), plinwark_engine::Step::Continue);
    EXPECT_EQ(pickbox.variable(), "PICKBOX");
    const std::size_t lines = s.history().size();
    EXPECT_EQ(pickbox.input(s, Input::text("not a number")), plinwark_engine::Step::Continue);
    EXPECT_EQ(s.history().size(), lines + 1) << "the refusal is echoed and the value asked again";
    EXPECT_EQ(pickbox.input(s, Input::enter()), plinwark_engine::Step::Done);

    cmd::settings::SetvarM listing;
    const std::size_t before = s.history().size();
    EXPECT_EQ(listing.input(s, Input::keyword("?")), plinwark_engine::Step::Done);
    const json::Value all = plinwark_engine::sysvars::list(s);
    ASSERT_EQ(s.history().size(), before + all.as_object().size());
    for (std::size_t k = 0; k < all.as_object().size(); ++k) {
        const auto& [name, value] = all.as_object()[k];
        EXPECT_EQ(s.history()[before + k], fmt::format("{:<12} {}", name, cmd::settings::show_value(value)));
    }
}

}  // namespace

}  // namespace registry_wiring_test
