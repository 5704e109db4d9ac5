// The options command, its refusals and the stored options profile.

#include <gtest/gtest.h>

#include "plinwark_engine/session.hpp"
#include "plinwark_ui/cad_app.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace options_test {

using namespace plinwark_ui;
namespace json = plinwark_support::json;

json::Value parse(std::string_view text) {
    auto v = json::parse(text);
    EXPECT_TRUE(v) << text;
    return v ? *v : json::Value();
}

std::expected<json::Value, std::string> run(CadApp& app, std::string_view params) {
    return app.run_with_error_style("options", parse(params), true);
}

TEST(Options, AcceptedValuesShowInTheReport) {
    struct Case {
        const char* params;
        const char* key;
        const char* shown;
    };
    const Case cases[] = {
        {R"({"historyLines":12})", "historyLines", "12"},
        {R"({"modelBackground":"##FFaa00"})", "modelBackground", R"("#ffaa00")"},
        {R"({"selectionColor":" 00ff7F "})", "selectionColor", R"("#00ff7f")"},
        {R"({"savetime":10.4})", "SAVETIME", "10"},
        {R"({"SaveTime":2.5})", "SAVETIME", "3"},
        {R"({"saveVersion":2013})", "saveVersion", R"("2013")"},
        {R"({"saveVersion":" R2004 "})", "saveVersion", R"("2004")"},
        {R"({"theme":" LIGHT "})", "theme", R"("light")"},
        {R"({"saveFormat":"..DWG"})", "saveFormat", R"("dwg")"},
        {R"({"snapMarkerSize":31})", "snapMarkerSize", "31.0"},
        {R"({"savefilepath":"  /tmp/saves "})", "SAVEFILEPATH", R"("/tmp/saves")"},
        {R"({"interfaceLanguage":"pt-BR"})", "interfaceLanguage", R"("pt-BR")"},
    };
    for (const Case& c : cases) {
        CadApp app(plinwark_engine::Session::empty(), Host{});
        auto r = run(app, c.params);
        ASSERT_TRUE(r) << c.params << ": " << r.error();
        EXPECT_EQ(json::print(*r->find(c.key)), c.shown) << c.params;
        EXPECT_EQ(*r, options::report(app));
    }
}

TEST(Options, RefusalsChangeNothing) {
    struct Case {
        const char* params;
        const char* error;
    };
    const Case cases[] = {
        {R"({"historyLines":12.0})", "historyLines must be a whole number from 0 to 12"},
        {R"({"historyLines":13})", "historyLines must be a whole number from 0 to 12"},
        {R"({"SAVETIME":601})", "SAVETIME must be from 0 to 600 minutes"},
        {R"({"theme":3})", "theme must be text"},
        {R"({"theme":"blue"})", "theme must be system, light or dark"},
        {R"({"modelBackground":"#ffaa0"})", "modelBackground must be \"#rrggbb\" or null"},
        {R"({"snapMarkerSize":4.9})", "snapMarkerSize must be from 5 to 31"},
        {R"({"saveVersion":"2012"})", "saveVersion must be 2000, 2004, 2007, 2010, 2013 or 2018"},
        {R"({"saveFormat":"pdf"})", "saveFormat must be dxf or dwg"},
        {R"({"interfaceLanguage":"xx"})",
         "interfaceLanguage must be auto, en, uk, pt-BR, de, es, cs, ru, fr, zh, it, ko, sv or ar"},
        {R"({"systemCursor":1})", "systemCursor must be true or false"},
        {R"({"SAVEFILEPATH":"a\u0007b"})", "SAVEFILEPATH must be a folder path"},
        // The first refusal in key order wins; the valid member before it
        // is not applied either.
        {R"({"theme":"light","historyLines":13})", "historyLines must be a whole number from 0 to 12"},
        {"[1]", "options: expected an object"},
    };
    for (const Case& c : cases) {
        CadApp app(plinwark_engine::Session::empty(), Host{});
        const json::Value before = options::report(app);
        auto r = run(app, c.params);
        ASSERT_FALSE(r) << c.params;
        EXPECT_EQ(r.error(), c.error);
        EXPECT_EQ(options::report(app), before) << c.params;
    }
}

TEST(Options, ResetThenApplyAndTheDialog) {
    CadApp app(plinwark_engine::Session::empty(), Host{});
    ASSERT_TRUE(run(app, R"({"theme":"light","historyLines":9,"modelBackground":"#010203"})"));
    auto r = run(app, R"({"reset":true,"theme":"system"})");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(app.ui.theme, theme::ThemePref::System);
    EXPECT_EQ(app.ui.history_lines, 3u);
    EXPECT_FALSE(app.display.model_background);
    ASSERT_TRUE(run(app, R"({"modelBackground":"#010203"})"));
    ASSERT_TRUE(run(app, R"({"modelBackground":null})"));
    EXPECT_FALSE(app.display.model_background);
    // Typed without parameters, the command opens the options dialog.
    EXPECT_FALSE(app.cmdline("op"));
    EXPECT_EQ(app.ui.dialog, "options");
}

TEST(Options, StoredProfile) {
    CadApp app(plinwark_engine::Session::empty(), Host{});
    ASSERT_TRUE(run(app, R"({"modelBackground":"#ffaa00","snapMarkerSize":20,"timeSensitiveRightClick":false})"));
    const std::string stored = app.profile_json();
    EXPECT_EQ(stored,
              R"({"modelBackground":"#ffaa00","paperBackground":null,"selectionColor":null,"snapMarkerSize":20.0,)"
              R"("sysvars":{},"systemCursor":false,"timeSensitiveRightClick":false,"version":1})");
    CadApp next(plinwark_engine::Session::empty(), Host{});
    next.ui.system_cursor = true;
    next.load_profile(stored);
    EXPECT_EQ(next.profile_json(),
              std::string(stored).replace(stored.find("\"systemCursor\":false"), 20, "\"systemCursor\":true"));
    // A partly bad profile applies what reads; a bad one changes nothing.
    CadApp third(plinwark_engine::Session::empty(), Host{});
    third.load_profile(R"({"modelBackground":"nope","snapMarkerSize":12})");
    EXPECT_FALSE(third.display.model_background);
    EXPECT_EQ(third.display.snap_marker_size, 12.0f);
    third.load_profile("{");
    third.load_profile(std::string(65'537, ' '));
    EXPECT_EQ(third.display.snap_marker_size, 12.0f);
}

}  // namespace options_test
