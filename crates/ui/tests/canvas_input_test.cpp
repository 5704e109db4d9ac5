// The canvas's pointer handling in a headless Dear ImGui frame (no window,
// no GPU): the wheel zooms about the cursor, the middle button pans, and
// clicks give a running command its points.

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <functional>

#include "canvas/show.hpp"
#include "plinwark_ui/cad_app.hpp"

namespace {

using namespace plinwark_ui;
using canvas::Rect;
using canvas::Xf;

const Rect RECT{0, 0, 1200, 800};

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
        app.session.new_drawing(false);
        // No GL context here: the canvas draws nothing of the list.
        app.canvas.gpu_failed = true;
    }
    ~Headless() { ImGui::DestroyContext(); }
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;

    // One frame with the pointer at (x, y) and the given buttons down.
    void frame(float x, float y, bool left = false, bool middle = false, float wheel = 0) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        io.MousePos = {x, y};
        io.MouseDown[0] = left;
        io.MouseDown[2] = middle;
        io.MouseWheel = wheel;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("##root", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
        canvas::show(app, RECT, {});
        ImGui::End();
        ImGui::Render();
    }
    [[nodiscard]] plinwark_engine::View view() const { return app.session.active_doc()->view(); }
    [[nodiscard]] Xf xf() const { return Xf::of(RECT, view()); }
};

TEST(CanvasInput, TheWheelZoomsAboutTheCursor) {
    Headless h;
    h.frame(300, 200);
    h.frame(300, 200);
    const auto before = h.view();
    const auto under = h.xf().to_world(300, 200);
    h.frame(300, 200, false, false, 1);
    EXPECT_NEAR(h.view().height, before.height / 1.25, 1e-9);
    const auto still = h.xf().to_world(300, 200);
    EXPECT_NEAR(still.x, under.x, 1e-9);
    EXPECT_NEAR(still.y, under.y, 1e-9);
}

TEST(CanvasInput, TheMiddleButtonPans) {
    Headless h;
    h.frame(300, 200);
    h.frame(300, 200);
    const auto before = h.view();
    const double s = h.xf().scale;
    h.frame(300, 200, false, true);
    h.frame(350, 260, false, true);
    h.frame(350, 260);
    EXPECT_NEAR(h.view().center.x, before.center.x - 50 / s, 1e-9);
    EXPECT_NEAR(h.view().center.y, before.center.y + 60 / s, 1e-9);
    EXPECT_DOUBLE_EQ(h.view().height, before.height);
}

TEST(CanvasInput, ClicksGiveTheRunningCommandItsPoints) {
    Headless h;
    ASSERT_TRUE(h.app.session.cmdline("line"));
    h.frame(200, 300);
    h.frame(200, 300);
    const auto a = h.xf().to_world(200, 300);
    h.frame(200, 300, true);
    h.frame(200, 300);
    EXPECT_EQ(h.app.session.last_point(), std::optional<plinwark_geom::Vec2>(a));
    EXPECT_EQ(h.app.session.drawing()->model.len(), 0U);
    h.frame(700, 150);
    h.frame(700, 150, true);
    h.frame(700, 150);
    ASSERT_EQ(h.app.session.drawing()->model.len(), 1U);
    EXPECT_TRUE(h.app.command_running());
    ASSERT_TRUE(h.app.canvas.cursor);
    const auto b = h.xf().to_world(700, 150);
    EXPECT_NEAR(h.app.canvas.cursor->x, b.x, 1e-9);
    EXPECT_NEAR(h.app.canvas.cursor->y, b.y, 1e-9);
    EXPECT_EQ(h.app.session.last_point(), std::optional<plinwark_geom::Vec2>(b));
}

}  // namespace
