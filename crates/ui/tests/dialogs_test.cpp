// The dialog router and the prompts drawn in headless ImGui frames: clicks
// land on the recorded widgets as a person's would.

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <numbers>

#include "plinwark_engine/session.hpp"
#include "plinwark_ui/cad_app.hpp"
#include "plinwark_ui/dialogs.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace dialogs_test {

using namespace plinwark_ui;

struct Headless {
    CadApp app{plinwark_engine::Session::empty(), Host{}};
    Headless() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = {1200, 800};
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0;
        int h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        app.canvas.gpu_failed = true;
    }
    ~Headless() { ImGui::DestroyContext(); }
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;

    void frame(float x = -1, float y = -1, bool down = false, bool escape = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        io.MousePos = {x, y};
        io.MouseDown[0] = down;
        io.KeyMap[ImGuiKey_Escape] = 256;
        io.KeysDown[256] = escape;
        ImGui::NewFrame();
        input::FrameInput none;
        app.logic(none);
        app.draw(none);
        ImGui::Render();
    }
    [[nodiscard]] const control::Widget* widget(std::string_view label) const {
        auto it = std::ranges::find_if(app.widgets, [&](const control::Widget& w) { return w.label == label; });
        return it == app.widgets.end() ? nullptr : &*it;
    }
    // Presses and releases the left button on a recorded widget.
    void click(std::string_view label) {
        const control::Widget* w = widget(label);
        ASSERT_NE(w, nullptr) << label;
        const float x = w->x + w->w / 2;
        const float y = w->y + w->h / 2;
        frame(x, y);
        frame(x, y, true);
        frame(x, y);
        frame();
    }
};

TEST(Dialogs, TheClosePromptAsksInTabOrderAndEscapeCancels) {
    Headless h;
    for (int i = 0; i < 2; ++i) {
        h.app.session.new_drawing(false);
        ASSERT_TRUE(h.app.session.cmdline("line 0,0 10,0 \r\n"));
    }
    EXPECT_TRUE(h.app.request_quit_with_mode(false));
    h.frame();
    h.frame();
    ASSERT_NE(h.widget("Save changes to Drawing1?"), nullptr);
    // The buttons stand in this order: Save, Cancel, Don't Save.
    const auto* save = h.widget("Save");
    const auto* cancel = h.widget("Cancel");
    const auto* dont = h.widget("Don't Save");
    ASSERT_TRUE(save && cancel && dont);
    EXPECT_LT(save->x, cancel->x);
    EXPECT_LT(cancel->x, dont->x);
    h.click("Don't Save");
    h.frame();
    ASSERT_NE(h.widget("Save changes to Drawing2?"), nullptr);
    EXPECT_EQ(h.app.session.documents().size(), 1u);
    h.frame(-1, -1, false, true);
    h.frame();
    EXPECT_FALSE(h.app.closing);
    EXPECT_EQ(h.widget("Save changes to Drawing2?"), nullptr);
    EXPECT_EQ(h.app.session.documents().size(), 1u);
    EXPECT_FALSE(h.app.quit_requested);
}

TEST(Dialogs, TheRouterDrawsTheNamedDialogAndForgetsUnknownOnes) {
    Headless h;
    h.app.session.new_drawing(false);
    for (const char* name : {"about", "blocks", "commands", "language", "dsettings", "units"}) {
        h.app.ui.dialog = name;
        h.frame();
        h.frame();
        EXPECT_EQ(h.app.ui.dialog, name);
    }
    h.app.ui.dialog = "tarko.knife";
    h.frame();
    EXPECT_FALSE(h.app.ui.dialog);
    ASSERT_TRUE(h.app.status);
    EXPECT_EQ(h.app.status->first, "The \"tarko.knife\" dialog is not available in this build yet.");
}

TEST(Dialogs, BlocksAndCommandListings) {
    Headless h;
    h.app.session.new_drawing(false);
    // Only the model and paper space blocks: none listed.
    EXPECT_TRUE(dialogs::listed_blocks(h.app).empty());
    const auto lower = dialogs::command_matches(h.app, "line");
    EXPECT_EQ(dialogs::command_matches(h.app, "LINE"), lower);
    EXPECT_NE(std::ranges::find(lower, "line"), lower.end());
    EXPECT_EQ(dialogs::command_matches(h.app, "").size(), h.app.session.commands().command_specs().size());
}

TEST(Dialogs, AdditionalPolarAngles) {
    const double deg = std::numbers::pi / 180.0;
    struct Case {
        const char* text;
        std::optional<std::vector<double>> list;
    };
    const Case cases[] = {
        {"45; ;30", std::vector<double>{45 * deg, 30 * deg}},
        {"", std::vector<double>{}},
        {";;", std::vector<double>{}},
        {"45;x", std::nullopt},
        {"1;2;3;4;5;6;7;8;9;10;11", std::nullopt},
        {"22.5", std::vector<double>{22.5 * deg}},
    };
    for (const Case& c : cases) {
        const auto got = dialogs::parse_angle_list(c.text);
        ASSERT_EQ(got.has_value(), c.list.has_value()) << c.text;
        if (!got) continue;
        ASSERT_EQ(got->size(), c.list->size()) << c.text;
        for (std::size_t i = 0; i < got->size(); ++i) EXPECT_NEAR((*got)[i], (*c.list)[i], 1e-12);
    }
    EXPECT_EQ(dialogs::format_angle_list({std::numbers::pi / 4, std::numbers::pi / 6}), "45;30");
    EXPECT_EQ(dialogs::format_angle_list({22.5 * deg}), "22.5");
    EXPECT_EQ(dialogs::format_angle_list({}), "");
}

TEST(Dialogs, TheRecoveryWindowListsAndLaterClosesIt) {
    Headless h;
    h.app.recovery = {{"/nowhere/a.sv$", "Bracket", 0, 1}, {"/nowhere/b.sv$", "Plate", 60, 0}};
    h.frame();
    h.frame();
    EXPECT_NE(h.widget("1970-01-01 00:00 UTC \xC2\xB7 1 KB"), nullptr);
    EXPECT_NE(h.widget("1970-01-01 00:01 UTC \xC2\xB7 0 KB"), nullptr);
    EXPECT_NE(h.widget("Plate"), nullptr);
    h.click("Later");
    EXPECT_TRUE(h.app.recovery.empty());
}

}  // namespace dialogs_test
