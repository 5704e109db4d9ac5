// The command table: its order and records, lookup by name, resolution of
// typed words through names, user aliases and built-in aliases, the listing
// record and the shared availability predicates.

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/spec_codec.hpp"
#include "plinwark_engine/cmd/registry.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/settings.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/unicode.hpp"
#include "session_fixture.hpp"
#include "sysvars.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace registry_test {

namespace {

namespace cmd = plinwark_engine::cmd;
namespace json = plinwark_support::json;
namespace pgp = plinwark_engine::cmd::file::pgp;
using plinwark_engine::EngineError;
using plinwark_engine::Session;
using plinwark_engine::Settings;

// The program's table, looked up as a new session looks it up. Nothing
// changes it.
const cmd::Registry& program() {
    static const cmd::Registry registry;
    return registry;
}

std::vector<std::string_view> names() {
    std::vector<std::string_view> out;
    for (const cmd::CommandSpec& spec : cmd::command_specs()) out.push_back(spec.name);
    return out;
}

TEST(CommandTable, HoldsTheBuiltRecordsInModuleOrder) {
    // The records of the modules and of the registry's own lists, each in
    // its place. Commands of modules not yet part of the program have no
    // records.
    const std::vector<std::string_view> want{
        "aliasedit",
        "reinit",
        "audit",
        "u",
        "undo",
        "redo",
        "mredo",
        "cutclip",
        "copyclip",
        "copybase",
        "pasteclip",
        "pasteblock",
        "pasteorig",
        "erase.selection",
        "selectall",
        "ai_deselect",
        "select",
        "qselect",
        "qselect.info",
        "pan",
        "pan.left",
        "pan.right",
        "pan.up",
        "pan.down",
        "regen",
        "regenall",
        "redraw",
        "view.set",
        "view.get",
        "line",
        "pline",
        "sketch.pen",
        "circle",
        "arc",
        "rectang",
        "polygon",
        "ellipse",
        "point",
        "point.multiple",
        "xline",
        "ray",
        "spline",
        "donut",
        "text",
        "mtext",
        "arc.sce",
        "arc.sca",
        "arc.scl",
        "arc.sea",
        "arc.sed",
        "arc.ser",
        "arc.cse",
        "arc.csa",
        "arc.csl",
        "arc.continue",
        "circle.cd",
        "circle.2p",
        "circle.3p",
        "circle.ttr",
        "circle.ttt",
        "ellipse.axis",
        "ellipse.arc",
        "divide",
        "measure",
        "revcloud",
        "revcloud.polygonal",
        "revcloud.freehand",
        "wipeout",
        "3dpoly",
        "helix",
        "spline.cv",
        "centermark",
        "centerline",
        "mline",
        "mlstyle",
        "mledit",
        "overkill",
        "erase",
        "move",
        "copy",
        "rotate",
        "scale",
        "mirror",
        "stretch",
        "offset",
        "trim",
        "extend",
        "fillet",
        "chamfer",
        "explode",
        "break",
        "breakatpoint",
        "join",
        "draworder",
        "draworder.front",
        "draworder.back",
        "draworder.above",
        "draworder.under",
        "texttofront",
        "texttofront.text",
        "texttofront.dimensions",
        "texttofront.leaders",
        "texttofront.all",
        "hatchtoback",
        "attach",
        "share",
        "3dorbit",
        "drawing.inspect",
        "ortho",
        "grid",
        "snap",
        "polar",
        "otrack",
        "dynmode",
        "lwdisplay",
        "isodraft",
        "isoplane",
        "transparencydisplay",
        "qpmode",
        "selectioncycling",
        "osnap",
        "dsettings",
        "setvar",
        "getvar",
        "sysvars",
        "options",
        "tolerance",
        "appload",
        "lisp",
    };
    EXPECT_EQ(names(), want);
}

TEST(CommandTable, NamesAndAliasesAreUniqueLowerCaseAndEveryRecordRuns) {
    std::set<std::string_view> seen_names;
    std::set<std::string_view> seen_aliases;
    for (const cmd::CommandSpec& spec : cmd::command_specs()) {
        EXPECT_TRUE(seen_names.insert(spec.name).second) << spec.name;
        EXPECT_EQ(plinwark_support::unicode::ascii_lower(spec.name), spec.name);
        EXPECT_NE(spec.run, nullptr) << spec.name;
        EXPECT_NE(spec.available, nullptr) << spec.name;
        EXPECT_FALSE(spec.title.empty()) << spec.name;
        for (std::string_view alias : spec.aliases) {
            EXPECT_TRUE(seen_aliases.insert(alias).second) << alias;
            EXPECT_EQ(plinwark_support::unicode::ascii_lower(alias), alias);
        }
    }
}

TEST(CommandTable, FindCommandFoldsAsciiCaseOnly) {
    const cmd::Registry registry;
    for (const char* word : {"LINE", "Line", "line", "lInE"}) {
        const cmd::CommandSpec* spec = registry.find_command(word);
        ASSERT_NE(spec, nullptr) << word;
        EXPECT_EQ(spec->name, "line");
    }
    EXPECT_EQ(registry.find_command("L\xC4\xB0NE"), nullptr) << "a capital dotted I is not folded";
    EXPECT_EQ(registry.find_command("l"), nullptr) << "aliases are not names";
    EXPECT_EQ(registry.find_command(""), nullptr);
    EXPECT_EQ(registry.find_command("line "), nullptr);
}

TEST(CommandTable, ResolveAliasOverTheBuiltTable) {
    const cmd::Registry registry;
    struct Case {
        const char* word;
        const char* want;
    };
    const Case cases[] = {
        {"l", "line"},
        {"L", "line"},
        {"LINE", "line"},
        {"Ray", "ray"},
        {"ORTHO", "ortho"},
        {"OS", "osnap"},
        {"ddosnap", "osnap"},
        {"-overkill", "overkill"},
        {"preferences", "options"},
        {"re", "regen"},
        {"rea", "regenall"},
        {"R", "redraw"},
        {"3DO", "3dorbit"},
        {"set", "setvar"},
        {"FooBar", "foobar"},
        {"L\xC4\xB0NE", "l\xC4\xB0ne"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(registry.resolve_alias(c.word), c.want) << c.word;
}

// The resolution rules over a table installed by the test: the records of
// the built table that carry these aliases come with modules not yet part
// of the program.
class ResolveRules : public ::testing::Test {
protected:
    static std::vector<cmd::CommandSpec> table() {
        return {
            {.name = "line", .title = "Line", .aliases = {"l"}},
            {.name = "osnap", .title = "Object Snap", .aliases = {"os", "ddosnap"}},
            {.name = "mleaderedit", .title = "Edit Multileader", .aliases = {"mledit", "mle"}},
            {.name = "overkill", .title = "Delete Duplicate Objects", .aliases = {"-overkill"}},
            {.name = "options", .title = "Options...", .aliases = {"op", "preferences"}},
            {.name = "mledit", .title = "Multiline Edit"},
            {.name = "late", .title = "Late", .aliases = {"mle", "os"}},
        };
    }
    ResolveRules() { registry.set_command_specs(table()); }

    cmd::Registry registry;
};

TEST_F(ResolveRules, NamesBeforeAliasesAndFirstAliasWins) {
    struct Case {
        const char* word;
        const char* want;
    };
    const Case cases[] = {
        {"l", "line"},
        {"OS", "osnap"},
        {"DdOsNaP", "osnap"},
        {"-overkill", "overkill"},
        {"-OVERKILL", "overkill"},
        {"preferences", "options"},
        {"mledit", "mledit"},
        {"MLEDIT", "mledit"},
        {"mle", "mleaderedit"},
        {"Unknown", "unknown"},
    };
    for (const Case& c : cases) EXPECT_EQ(registry.resolve_alias(c.word), c.want) << c.word;
}

TEST_F(ResolveRules, UserAliasesOverrideBuiltInAliasesButNeverNames) {
    pgp::AliasStore& user = registry.user_aliases();
    user.set_user_aliases({{"l", "osnap"}, {"line", "options"}, {"zz", "No Such Command"}, {"Q", "quit"}});
    EXPECT_EQ(registry.resolve_alias("l"), "osnap");
    EXPECT_EQ(registry.resolve_alias("L"), "osnap") << "the word is lower-cased before the store is asked";
    EXPECT_EQ(registry.resolve_alias("line"), "line");
    EXPECT_EQ(registry.resolve_alias("LINE"), "line");
    EXPECT_EQ(registry.resolve_alias("zz"), "No Such Command") << "the stored text comes back unchecked";
    EXPECT_EQ(registry.resolve_alias("q"), "q") << "keys are compared byte for byte";
    EXPECT_EQ(registry.resolve_alias("os"), "osnap");

    EXPECT_EQ(user.user_alias("zz"), "No Such Command");
    EXPECT_FALSE(user.user_alias("ZZ"));
    EXPECT_EQ(user.user_aliases().size(), 4U);
}

TEST(CommandListing, InfoInKeyOrderWithTheReasonOnlyWhenDisabled) {
    const Session none = Session::empty();
    const cmd::CommandSpec* line = program().find_command("line");
    const cmd::CommandSpec* ortho = program().find_command("ortho");
    const cmd::CommandSpec* ray = program().find_command("ray");
    const cmd::CommandSpec* sysvars = program().find_command("sysvars");
    ASSERT_TRUE(line && ortho && ray && sysvars);

    EXPECT_EQ(json::to_text(line->info(none)),
              R"({"id":"line","label":"Line","menu":["Draw","Line"],"shortcut":null,"aliases":["l"],)"
              R"("params":"{points: [[x,y],...], closed?: bool}","interactive":true,"enabled":false,)"
              R"("disabledReason":"no drawing open"})");
    EXPECT_EQ(json::to_text(ortho->info(none)),
              R"({"id":"ortho","label":"Ortho Mode","menu":[],"shortcut":"F8","aliases":[],)"
              R"("params":"{on?: bool}","interactive":false,"enabled":true})");
    EXPECT_EQ(sysvars->info(none).params, "");
    EXPECT_TRUE(sysvars->info(none).enabled);

    const Session open = plinwark_engine::testing::session_with_drawing();
    const cmd::CommandInfo info = ray->info(open);
    EXPECT_EQ(json::to_text(info), R"({"id":"ray","label":"Ray","menu":["Draw","Ray"],"shortcut":null,"aliases":[],)"
                                   R"("params":"{base, through}","interactive":true,"enabled":true})");
}

TEST(CommandListing, DrawingRecordsNeedADrawingAndModifyIt) {
    for (const char* name : {"line", "ray"}) {
        const cmd::CommandSpec* spec = program().find_command(name);
        ASSERT_NE(spec, nullptr) << name;
        EXPECT_EQ(spec->available, &cmd::has_doc) << name;
        EXPECT_TRUE(spec->modifies) << name;
        EXPECT_FALSE(spec->transparent) << name;
        EXPECT_FALSE(spec->shortcut) << name;
        ASSERT_NE(spec->interactive, nullptr) << name;
    }
    const Session open = plinwark_engine::testing::session_with_drawing();
    auto machine = program().find_command("line")->interactive(open);
    ASSERT_TRUE(machine);
    EXPECT_EQ((*machine)->name(), "LINE");
}

TEST(CommandListing, TheSessionRunsTheLineRecord) {
    Session none = Session::empty();
    auto refused = none.execute("LINE", json::parse(R"({"points": [[0, 0], [1, 0]]})").value());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "command `line` is not available right now: no drawing open");

    Session s = plinwark_engine::testing::session_with_drawing();
    const std::size_t before = s.active_doc()->drawing->model.len();
    auto r = s.execute("line", json::parse(R"({"points": [[0, 0], [1, 0], [1, 1]]})").value());
    ASSERT_TRUE(r) << r.error().message();
    ASSERT_NE(r->find("handles"), nullptr);
    EXPECT_EQ(r->find("handles")->as_array().size(), 2U);
    EXPECT_EQ(s.active_doc()->drawing->model.len(), before + 2);
    EXPECT_EQ(s.active_doc()->undo.size(), 1U) << "a modifying command leaves one undo step";
}

TEST(Predicates, DrawingAndSelection) {
    Session s = Session::empty();
    EXPECT_EQ(cmd::always(s), std::nullopt);
    EXPECT_EQ(cmd::has_doc(s), "no drawing open");
    EXPECT_EQ(cmd::has_selection(s), "no drawing open");

    s.new_drawing(true);
    EXPECT_EQ(cmd::has_doc(s), std::nullopt);
    EXPECT_EQ(cmd::has_selection(s), "nothing selected");

    const auto h = plinwark_engine::testing::add_line(s, {0, 0}, {1, 1});
    s.set_selection({h});
    EXPECT_EQ(cmd::has_selection(s), std::nullopt);
}

std::expected<json::Value, EngineError> run_nothing(Session&, const json::Value&) { return json::Value::object(); }

TEST(Predicates, ARefusedCommandNamesTheReason) {
    Session s = plinwark_engine::testing::session_with_drawing();
    const plinwark_engine::testing::ScopedCommands commands(
        s, std::vector<cmd::CommandSpec>{
               {.name = "erase.selection", .title = "Erase", .available = &cmd::has_selection, .run = &run_nothing},
           });
    auto r = s.execute("erase.selection", json::Value::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), EngineError::not_available("erase.selection", "nothing selected"));
    EXPECT_EQ(r.error().message(), "command `erase.selection` is not available right now: nothing selected");
}

TEST(InlineRecords, TogglesSetOrFlipTheirFlag) {
    struct Case {
        const char* name;
        bool Settings::*flag;
        const char* label;
        bool transparent;
    };
    const Case cases[] = {
        {"ortho", &Settings::orthomode, "Ortho", true},
        {"grid", &Settings::gridmode, "Grid", true},
        {"snap", &Settings::snapmode, "Snap", true},
        {"polar", &Settings::polarmode, "Polar", true},
        {"otrack", &Settings::otrack, "Object Snap Tracking", true},
        {"dynmode", &Settings::dynmode, "Dynamic Input", true},
        {"lwdisplay", &Settings::lwdisplay, "Lineweight", true},
        {"transparencydisplay", &Settings::transparencyDisplay, "Transparency", false},
        {"qpmode", &Settings::qpmode, "Quick Properties", true},
        {"selectioncycling", &Settings::selectionCycling, "Selection Cycling", false},
    };
    for (const Case& c : cases) {
        Session s = plinwark_engine::testing::session_with_drawing();
        const cmd::CommandSpec* spec = program().find_command(c.name);
        ASSERT_NE(spec, nullptr) << c.name;
        EXPECT_EQ(spec->transparent, c.transparent) << c.name;
        EXPECT_FALSE(spec->modifies) << c.name;
        EXPECT_EQ(spec->params, "{on?: bool}");

        const bool before = s.settings().*(c.flag);
        const std::uint64_t revision = s.active_doc()->revision;
        auto flipped = spec->run(s, json::parse(R"({"on": "yes"})").value());
        ASSERT_TRUE(flipped) << c.name;
        EXPECT_EQ(s.settings().*(c.flag), !before) << c.name;
        EXPECT_EQ(s.active_doc()->revision, revision + 1) << c.name;
        json::Value want = json::Value::object();
        want.set("on", !before);
        want.set("message", fmt::format("<{} {}>", c.label, !before ? "on" : "off"));
        EXPECT_EQ(*flipped, want) << c.name;

        for (bool on : {true, true, false}) {
            json::Value p = json::Value::object();
            p.set("on", on);
            auto set = spec->run(s, p);
            ASSERT_TRUE(set) << c.name;
            EXPECT_EQ(s.settings().*(c.flag), on) << c.name;
            EXPECT_EQ(set->find("on")->as_bool(), on);
        }
    }
}

TEST(InlineRecords, TogglesWorkWithoutADrawing) {
    Session s = Session::empty();
    s.settings_mut().orthomode = false;
    auto r = s.execute("ortho", json::Value::object());
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_TRUE(s.settings().orthomode);
    EXPECT_EQ(r->find("message")->as_string(), "<Ortho on>");
}

TEST(InlineRecords, SysvarsAnswersTheListing) {
    Session s = plinwark_engine::testing::session_with_drawing();
    const cmd::CommandSpec* spec = program().find_command("sysvars");
    ASSERT_NE(spec, nullptr);
    auto r = spec->run(s, json::Value());
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, plinwark_engine::sysvars::list(s));
}

TEST(BesideTheRegistry, RefeditSelectsAReference) {
    Session s = plinwark_engine::testing::session_with_drawing();
    auto machine = cmd::make_refedit(s);
    ASSERT_TRUE(machine);
    EXPECT_EQ((*machine)->name(), "REFEDIT");
    EXPECT_EQ((*machine)->prompt(s).message, "Select reference");
}

}  // namespace

}  // namespace registry_test
