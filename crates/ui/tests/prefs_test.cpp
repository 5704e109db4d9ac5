// Preferences, plain messages and the frame pacing records.

#include <gtest/gtest.h>

#include <cmath>

#include "plinwark_ui/gpu/frame.hpp"
#include "plinwark_ui/plain.hpp"
#include "plinwark_ui/prefs.hpp"

namespace {

using namespace plinwark_ui;

TEST(Prefs, DefaultsGiveExactlyFiveMembers) {
    EXPECT_EQ(
        prefs_json(UiState{}, spacemouse::Settings{}),
        R"({"animations":"system","interfaceLanguage":"auto","saveFormat":"dxf","saveVersion":"2018","theme":"dark"})");
}

TEST(Prefs, StoredTextsAppliedKeyByKey) {
    struct Case {
        const char* text;
        const char* json;
    };
    const Case cases[] = {
        {"not json",
         R"({"animations":"system","interfaceLanguage":"auto","saveFormat":"dxf","saveVersion":"2018","theme":"dark"})"},
        {"[1]",
         R"({"animations":"system","interfaceLanguage":"auto","saveFormat":"dxf","saveVersion":"2018","theme":"dark"})"},
        {R"({"theme":" LIGHT ","interfaceLanguage":"EN","saveVersion":"r2013","saveFormat":" .DWG "})",
         R"({"animations":"system","interfaceLanguage":"auto","saveFormat":"dwg","saveVersion":"2013","theme":"light"})"},
        {R"({"saveVersion":"2012","animations":" Off ","interfaceLanguage":"pt-BR"})",
         R"({"animations":"off","interfaceLanguage":"pt-BR","saveFormat":"dxf","saveVersion":"2018","theme":"dark"})"},
        {R"({"recentFiles":["",3,"a","b"]})",
         R"({"animations":"system","interfaceLanguage":"auto","recentFiles":["a","b"],"saveFormat":"dxf","saveVersion":"2018","theme":"dark"})"},
        {R"({"spacemouse":{"zoomSpeed":3.5}})",
         R"({"animations":"system","interfaceLanguage":"auto","saveFormat":"dxf","saveVersion":"2018","theme":"dark"})"},
        {R"({"spacemouse":{"zoomSpeed":3.0}})",
         R"({"animations":"system","interfaceLanguage":"auto","saveFormat":"dxf","saveVersion":"2018","spacemouse":{"enabled":true,"panSpeed":0.8,"zoomSpeed":3.0,"reverseZoom":false},"theme":"dark"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UiState ui;
        spacemouse::Settings mouse;
        load_prefs(c.text, ui, mouse);
        EXPECT_EQ(prefs_json(ui, mouse), c.json);
    }
}

TEST(Prefs, RecentFilesKeepNineAndMoveToTheFront) {
    UiState ui;
    spacemouse::Settings mouse;
    std::string text = R"({"recentFiles":[)";
    for (int i = 0; i < 12; ++i) text += (i ? "," : "") + std::string("\"f") + std::to_string(i) + "\"";
    load_prefs(text + "]}", ui, mouse);
    ASSERT_EQ(ui.recent_files.size(), 9U);
    EXPECT_EQ(ui.recent_files.back(), "f8");
    remember_recent(ui.recent_files, "f3");
    remember_recent(ui.recent_files, "new");
    EXPECT_EQ(ui.recent_files.front(), "new");
    EXPECT_EQ(ui.recent_files[1], "f3");
    EXPECT_EQ(std::count(ui.recent_files.begin(), ui.recent_files.end(), "f3"), 1);
    EXPECT_EQ(ui.recent_files.size(), 9U);
}

TEST(Prefs, SmallEnumerationsAndSuggestedNames) {
    EXPECT_EQ(parse_save_format(" ..DWG "), SaveFormat::Dwg);
    EXPECT_EQ(parse_save_format("dwgx"), std::nullopt);
    EXPECT_EQ(animation::parse(" On "), animation::AnimationPref::On);
    EXPECT_EQ(animation::parse("SYSTEM"), animation::AnimationPref::System);
    EXPECT_EQ(animation::parse("o n"), std::nullopt);
    EXPECT_EQ(theme::parse(" li ght "), theme::ThemePref::Light);
    EXPECT_EQ(suggested_name(SaveFormat::Dxf, std::nullopt), "Drawing.dxf");
    EXPECT_EQ(suggested_name(SaveFormat::Dxf, " part "), "part.dxf");
    EXPECT_EQ(suggested_name(SaveFormat::Brenk, "a/b.dwg"), "a/b.dwg");
    EXPECT_EQ(suggested_name(SaveFormat::Dwg, ".hidden"), ".hidden.dwg");
    EXPECT_FALSE(system_cursor_default(nullptr));
    EXPECT_TRUE(system_cursor_default("OFF"));
    EXPECT_FALSE(system_cursor_default(" off "));
    EXPECT_FALSE(system_cursor_default("0"));
}

TEST(Prefs, SpacemouseSettingsRange) {
    namespace json = plinwark_support::json;
    const spacemouse::Settings d;
    for (double ok : {0.1, 3.0}) {
        json::Value v = json::Value::object();
        v.set("panSpeed", json::Value(ok));
        EXPECT_TRUE(spacemouse::load_settings(v, d));
    }
    for (double bad : {0.099, 3.01, double(NAN), double(INFINITY)}) {
        json::Value v = json::Value::object();
        v.set("zoomSpeed", json::Value(bad));
        auto r = spacemouse::load_settings(v, d);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "3D mouse sensitivity must be between 0.1 and 3.0");
    }
}

TEST(PlainMessage, EngineErrorsBecomeSentences) {
    struct Case {
        const char* text;
        const char* plain;
    };
    const Case cases[] = {
        {"unknown command `foo`", "Brenk doesn't know the command \"foo\"."},
        {"invalid parameters for `line`: `points` must be an array", "\"points\" must be an array"},
        {"command `erase` is not available right now: nothing selected", "nothing selected"},
        {"internal error in `line`: boom",
         "Something went wrong, so that step was stopped. Your drawing was kept as it was."},
        {"unknown command `foo", "unknown command \"foo"},
        {"  plain words  ", "plain words"},
    };
    for (const Case& c : cases) EXPECT_EQ(plain::message(c.text), c.plain) << c.text;
}

TEST(SurfaceConfig, VsyncWords) {
    using gpu::surface_config;
    for (const char* on : {"1", " ON ", "Yes", "true"}) EXPECT_TRUE(surface_config(on, true).vsync) << on;
    for (const char* off : {"0", "off ", "NO", " False"}) EXPECT_FALSE(surface_config(off, false).vsync) << off;
    EXPECT_TRUE(surface_config("maybe", false).vsync);
    EXPECT_FALSE(surface_config("maybe", true).vsync);
    EXPECT_TRUE(surface_config(std::nullopt, false).vsync);
    EXPECT_EQ(surface_config(std::nullopt, false).max_frame_latency, 1U);
}

TEST(FrameCap, SleepsTheRemainderOfTheInterval) {
    gpu::FrameCap cap;
    const auto t0 = gpu::FrameCap::Clock::time_point{} + std::chrono::seconds(5);
    EXPECT_EQ(cap.next_due(t0), std::nullopt);
    const auto due = cap.next_due(t0 + std::chrono::nanoseconds(1'000'000));
    ASSERT_TRUE(due);
    EXPECT_EQ(*due - t0, std::chrono::nanoseconds(4'166'666));
    EXPECT_EQ(cap.next_due(t0 + std::chrono::seconds(1)), std::nullopt);
}

TEST(GpuFaults, TakeEmptiesAndCountsReports) {
    gpu::GpuFaults faults;
    EXPECT_FALSE(faults.take());
    faults.error("a");
    faults.error("b", true);
    auto f = faults.take();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->text, "b");
    EXPECT_EQ(f->reports, 2U);
    EXPECT_TRUE(f->device_lost);
    EXPECT_FALSE(faults.take());
    EXPECT_EQ(faults.total(), 2U);
}

}  // namespace
