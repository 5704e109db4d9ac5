// The docking workspace's checks and the interface state record's reader.

#include <gtest/gtest.h>

#include "plinwark_engine/session.hpp"
#include "plinwark_ui/cad_app.hpp"
#include "plinwark_ui/docking.hpp"
#include "plinwark_ui/prefs.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace docking_test {

namespace json = plinwark_support::json;
using plinwark_ui::UiState;
using plinwark_ui::docking::Workspace;

json::Value parse(std::string_view text) {
    auto v = json::parse(text);
    EXPECT_TRUE(v) << text;
    return v ? *v : json::Value();
}

TEST(Docking, ValidateNamesTheFirstBrokenRule) {
    EXPECT_FALSE(Workspace::defaults().validate());
    const std::string canvas = R"({"Tabs":{"panels":["canvas"],"active":0}})";
    struct Case {
        std::string layout;
        std::string hidden;
        std::optional<std::string> failure;
    };
    const Case cases[] = {
        {R"({"root":)" + canvas + R"(,"floating":[]})", "[]", std::nullopt},
        {R"({"root":null,"floating":[]})", "[]",
         "The panel layout must contain its document view and bounded hidden panels"},
        {R"({"root":{"Tabs":{"panels":["canvas","layers"],"active":0}},"floating":[]})", "[]",
         "The document view cannot share a tab group"},
        {R"({"root":{"Tabs":{"panels":["canvas"],"active":1}},"floating":[]})", "[]",
         "active docking tab is out of bounds"},
        {R"({"root":{"Stack":{"entries":[{"panel":"canvas","open":true,"height":null}]}},"floating":[]})", "[]",
         "The document view cannot be collapsed"},
        {R"({"root":{"Split":{"axis":"Horizontal","size":{"Ratio":1.5},"first":)" + canvas + R"(,"second":)" + canvas +
             "}},\"floating\":[]}",
         "[]", "docking geometry is not finite and bounded"},
        {R"({"root":{"Split":{"axis":"Vertical","size":{"Ratio":0.5},"first":)" + canvas + R"(,"second":)" + canvas +
             "}},\"floating\":[]}",
         "[]", "panel occurs in more than one docking location"},
        {R"({"root":)" + canvas + R"(,"floating":[{"panels":["layers"],"active":0,"rect":[0,0,0,10]}]})", "[]",
         "docking geometry is not finite and bounded"},
        {R"({"root":)" + canvas + R"(,"floating":[{"panels":["canvas"],"active":0,"rect":[0,0,10,10]}]})", "[]",
         "panel occurs in more than one docking location"},
        {R"({"root":)" + canvas + R"(,"floating":[]})", R"([["canvas",{"placement":{"Split":"Left"}}]])",
         "A hidden panel has an invalid or duplicate identity"},
        {R"({"root":)" + canvas + R"(,"floating":[]})",
         R"([["layers",{"placement":{"Split":"Left"}}],["layers",{"placement":{"Split":"Left"}}]])",
         "A hidden panel has an invalid or duplicate identity"},
        {R"({"root":)" + canvas + R"(,"floating":[]})",
         R"([["layers",{"anchor":"canvas","placement":{"Tab":{"before":null}}}]])",
         "A hidden panel cannot restore over the document view"},
        {R"({"root":)" + canvas + R"(,"floating":[]})",
         R"([["layers",{"anchor":"canvas","placement":{"Split":"Right"}}]])", std::nullopt},
    };
    for (const Case& c : cases) {
        Workspace w;
        w.layout = parse(c.layout);
        w.hidden = parse(c.hidden);
        EXPECT_EQ(w.validate(), c.failure) << c.layout << " " << c.hidden;
    }
}

TEST(UiStateRecord, ReadsWhatItWritesAndRefusesWrongTypes) {
    UiState ui;
    ui.history_lines = 6;
    ui.dialog = "about";
    ui.collapsed_groups = {"Draw"};
    ui.theme = plinwark_ui::theme::ThemePref::Light;
    auto back = UiState::read(ui.to_json());
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->to_json(), ui.to_json());

    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {R"({"showToolbar":"x"})", R"(invalid type: string "x", expected a boolean)"},
        {R"({"theme":"blue"})", "unknown variant `blue`, expected one of `system`, `light`, `dark`"},
        {R"({"historyLines":12.0})", "invalid type: floating point `12.0`, expected u32"},
        {R"({"historyLines":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"collapsedGroups":[1]})", "invalid type: integer `1`, expected a string"},
        {R"({"dialog":false})", "invalid type: boolean `false`, expected a string"},
    };
    for (const Case& c : cases) {
        auto r = UiState::read(parse(c.text));
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error(), c.error);
    }
    auto partial = UiState::read(parse(R"({"unknown":1,"showPalettes":false})"));
    ASSERT_TRUE(partial);
    EXPECT_FALSE(partial->show_palettes);
    EXPECT_EQ(partial->toolset_tab, "Precision Sketch");
}

TEST(UiStateRecord, TheChannelOverlaysAndInspectsIt) {
    plinwark_ui::CadApp app(plinwark_engine::Session::empty(), plinwark_ui::Host{});
    struct Case {
        const char* params;
        const char* reply;
    };
    const Case cases[] = {
        {R"({"theme":"blue"})",
         R"({"error":"unknown variant `blue`, expected one of `system`, `light`, `dark`","ok":false})"},
        {R"({"showCommandLine":"x"})", R"({"error":"invalid type: string \"x\", expected a boolean","ok":false})"},
        {R"({"docking":{"layout":{"root":null,"floating":[]}}})",
         R"({"error":"The panel layout must contain its document view and bounded hidden panels","ok":false})"},
    };
    const json::Value before = app.ui.to_json();
    for (const Case& c : cases) {
        EXPECT_EQ(json::print(plinwark_ui::control::reply_of(app, "ui.set", parse(c.params))), c.reply);
        EXPECT_EQ(app.ui.to_json(), before);
    }
    const json::Value ok =
        plinwark_ui::control::reply_of(app, "ui.set", parse(R"({"showCommandLine":false,"dialog":"about","x":1})"));
    EXPECT_EQ(json::print(*ok.find("result")->find("ignored")), R"(["x"])");
    EXPECT_FALSE(app.ui.show_command_line);
    EXPECT_EQ(app.ui.dialog, "about");
    const json::Value inspect = plinwark_ui::control::reply_of(app, "ui.inspect", json::Value(nullptr));
    EXPECT_EQ(*inspect.find("result")->find("state"), app.ui.to_json());
}

}  // namespace docking_test
