// The command line without a window: layout, suggestions, recall, Tab
// completion and typed lines reaching the session.

#include <gtest/gtest.h>

#include <string>

#include "plinwark_ui/cad_app.hpp"
#include "plinwark_ui/cmdline/cmdline.hpp"

namespace {

using namespace plinwark_ui;
using input::typed;

struct App {
    CadApp app{plinwark_engine::Session::empty(), Host{}};
    App() { app.session.new_drawing(false); }
    std::uint64_t entities() const { return app.session.drawing()->model.len(); }
    void type(std::string_view text) { cmdline::keyboard(app, typed(text)); }
};

TEST(CmdlineLayout, BarWidthFollowsTheCanvas) {
    const std::pair<float, float> cases[] = {{1000, 480}, {600, 360}, {2000, 760}, {300, 292}, {4, 0}};
    for (auto [canvas, bar] : cases) EXPECT_FLOAT_EQ(cmdline::bar_width(canvas), bar) << canvas;
}

TEST(CmdlineLayout, HistoryStripShowsWhatFitsAndWhatThereIs) {
    auto z = cmdline::zones(0, 0, 1000, 800, 5, 12, false, 0);
    EXPECT_EQ(z.strip_lines, 5U);
    EXPECT_FLOAT_EQ(z.bar.max_y - z.bar.min_y, 24);
    EXPECT_FLOAT_EQ(z.bar.max_y, 790);
    z = cmdline::zones(0, 700, 1000, 800, 50, 12, false, 0);
    EXPECT_EQ(z.strip_lines, 3U);  // floor((766 - 700 - 8) / 16)
    z = cmdline::zones(0, 0, 1000, 800, 1, 3, true, 2);
    ASSERT_TRUE(z.panel);
    EXPECT_FLOAT_EQ(z.panel->max_y - z.panel->min_y, 54);
    ASSERT_TRUE(z.suggestions);
    EXPECT_FLOAT_EQ(z.suggestions->max_y, z.bar.min_y - 6);
    EXPECT_FLOAT_EQ(z.suggestions->max_y - z.suggestions->min_y, 40);
}

TEST(CmdlineSuggestions, NamesAliasesAndLimits) {
    App a;
    const auto& reg = a.app.session.commands();
    EXPECT_TRUE(cmdline::suggestions(reg, "").empty());
    EXPECT_TRUE(cmdline::suggestions(reg, "li ne").empty());
    const auto exact = cmdline::suggestions(reg, "LINE");
    ASSERT_FALSE(exact.empty());
    EXPECT_EQ(exact.front().label, "LINE");
    EXPECT_EQ(exact.front().command, "LINE");
    const auto alias = cmdline::suggestions(reg, "l");
    ASSERT_FALSE(alias.empty());
    EXPECT_EQ(alias.front().label, "L (LINE)");
    EXPECT_LE(alias.size(), cmdline::SUGGESTION_LIMIT);
    EXPECT_EQ(cmdline::suggestions(reg, "L"), alias);
    for (const auto& s : alias) {
        EXPECT_EQ(s.command.find('.'), std::string::npos);
        EXPECT_EQ(std::count_if(alias.begin(), alias.end(), [&](const auto& o) { return o.command == s.command; }), 1);
    }
}

TEST(CmdlineKeyboard, TypedLineEnterAndTwoPointsDrawOneLine) {
    App a;
    a.type("line 0,0 10,10\n");
    EXPECT_EQ(a.entities(), 1U);
    a.type("\n");
    EXPECT_FALSE(a.app.command_running());
    EXPECT_EQ(a.app.command_line.recall, std::vector<std::string>{"line"});
    App b;
    b.type("line\n0,0\n10,10\n\n");
    EXPECT_EQ(b.entities(), 1U);
    EXPECT_FALSE(b.app.command_running());
}

TEST(CmdlineKeyboard, TabCompletesTheFirstSuggestionInUpperCase) {
    App a;
    a.type("lin\t");
    EXPECT_EQ(a.app.command_line.buffer, "LINE");
    a.app.command_line.buffer = "zzzzqq";
    a.type("\t");
    EXPECT_EQ(a.app.command_line.buffer, "zzzzqq");
}

TEST(CmdlineKeyboard, RecallKeeps200AndBrowsesWithTheArrows) {
    App a;
    for (int i = 0; i <= 200; ++i) a.type("nosuch" + std::to_string(i) + "\n");
    ASSERT_EQ(a.app.command_line.recall.size(), cmdline::RECALL_LIMIT);
    EXPECT_EQ(a.app.command_line.recall.front(), "nosuch1");
    auto key = [&](input::Key k) { cmdline::keyboard(a.app, {input::KeyEvent{k, true, false, {}}}); };
    key(input::Key::Up);
    EXPECT_EQ(a.app.command_line.buffer, "nosuch200");
    key(input::Key::Up);
    EXPECT_EQ(a.app.command_line.buffer, "nosuch199");
    key(input::Key::Down);
    key(input::Key::Down);
    EXPECT_EQ(a.app.command_line.buffer, "");
    EXPECT_FALSE(a.app.command_line.browse);
    a.app.command_line.buffer = "abc";
    key(input::Key::Delete);
    EXPECT_EQ(a.app.command_line.buffer, "abc");
    key(input::Key::Backspace);
    EXPECT_EQ(a.app.command_line.buffer, "ab");
}

TEST(CadAppRouting, UnknownCommandIsEchoedAndPlainOnTheStatusLine) {
    App a;
    const auto err = a.app.cmdline("foo");
    ASSERT_TRUE(err);
    EXPECT_EQ(*err, "unknown command `foo`");
    EXPECT_EQ(a.app.session.history().back(), "unknown command `foo`");
    a.app.set_status(*err);
    EXPECT_EQ(a.app.status->first, "Brenk doesn't know the command \"foo\".");
    const auto ran = a.app.run_with_error_style("nosuch", plinwark_support::json::Value::object(), true);
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.error(), "Brenk doesn't know the command \"nosuch\".");
}

TEST(CadAppRouting, InterfaceCommandsAndTheOnesNotBuiltYet) {
    App a;
    EXPECT_EQ(a.app.cmdline("UI.TOGGLE.HISTORY"), std::nullopt);
    EXPECT_TRUE(a.app.command_line.history_open);
    namespace json = plinwark_support::json;
    json::Value p = json::Value::object();
    p.set("lines", json::Value(40));
    EXPECT_TRUE(a.app.run_with_error_style("ui.cmdline.lines", p, false));
    EXPECT_EQ(a.app.ui.history_lines, 12U);
    const auto missing = a.app.run_with_error_style("ui.not.built", json::Value::object(), true);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "The interface command \"ui.not.built\" is not available in this build yet.");
    EXPECT_EQ(a.app.status->first, missing.error());
    const auto sample = a.app.run_with_error_style("ui.sample", json::Value::object(), true);
    ASSERT_TRUE(sample);
    EXPECT_EQ(a.app.session.drawing()->model.len(), 46U);
    EXPECT_EQ(
        a.app.prefs_json(),
        R"({"animations":"system","interfaceLanguage":"auto","saveFormat":"dxf","saveVersion":"2018","theme":"dark"})");
}

}  // namespace
