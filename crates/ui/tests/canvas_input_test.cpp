// The canvas's pointer handling in a headless Dear ImGui frame (no window,
// no GPU): the wheel zooms about the cursor, the middle button pans, and
// clicks give a running command its points (snapped to objects), drags
// span selection windows, and the overlays are painted in their colours.

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <functional>
#include <vector>

#include "canvas/overlay.hpp"
#include "canvas/show.hpp"
#include "plinwark_ui/cad_app.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace canvas_input_test {

namespace {

using namespace plinwark_ui;
using canvas::Rect;
using canvas::Xf;
using plinwark_geom::Vec2;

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
    // One frame with the left button held at each point in turn, then
    // released at the last.
    void drag(Vec2 from, Vec2 to) {
        frame(static_cast<float>(from.x), static_cast<float>(from.y));
        frame(static_cast<float>(from.x), static_cast<float>(from.y), true);
        const Vec2 mid = (from + to) / 2;
        frame(static_cast<float>(mid.x), static_cast<float>(mid.y), true);
        frame(static_cast<float>(to.x), static_cast<float>(to.y), true);
        frame(static_cast<float>(to.x), static_cast<float>(to.y));
    }
    // The bounds of the last frame's vertices of exactly this colour.
    // Only vertices within `radius` of `near` count when it is given.
    [[nodiscard]] std::optional<plinwark_geom::Bounds2> painted(ImU32 col, std::optional<Vec2> near = std::nullopt,
                                                                double radius = 0) const {
        std::vector<Vec2> pts;
        const ImDrawData* data = ImGui::GetDrawData();
        for (int i = 0; data != nullptr && i < data->CmdListsCount; ++i)
            for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
                if (v.col == col && (!near || (Vec2(v.pos.x, v.pos.y) - *near).len() <= radius))
                    pts.emplace_back(v.pos.x, v.pos.y);
        if (pts.empty()) return std::nullopt;
        return plinwark_geom::Bounds2::from_points(pts);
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

// Two lines fitted to the canvas: (0,0)-(10,10) and (20,0)-(30,10).
void two_lines(Headless& h) {
    ASSERT_TRUE(h.app.session.cmdline("line 0,0 10,10 \n"));
    ASSERT_TRUE(h.app.session.cmdline("line 20,0 30,10 \n"));
    h.app.canvas.pending_fit = true;
    h.frame(5, 5);
    h.frame(5, 5);
}

TEST(CanvasInput, APointPromptSnapsToObjectsAndShowsTheMarker) {
    Headless h;
    two_lines(h);
    ASSERT_TRUE(h.app.session.cmdline("line"));
    const Vec2 end = h.xf().to_screen({10, 10});
    const auto x = static_cast<float>(end.x + 3);
    const auto y = static_cast<float>(end.y - 2);
    h.frame(x, y);
    h.frame(x, y);
    ASSERT_TRUE(h.app.canvas.snapped && h.app.canvas.snapped->snap);
    EXPECT_EQ(h.app.canvas.snapped->snap->point, Vec2(10, 10));
    EXPECT_EQ(h.app.canvas.snapped->snap->name, "Endpoint");
    // The marker: a square of half-width 5.5 points around the snapped
    // point's screen position. Its outline is a band of some width, so its
    // middle lies halfway between the outer and the inner edge.
    const auto outer = h.painted(canvas::overlay::SNAP_MARKER, end, 12);
    ASSERT_TRUE(outer);
    EXPECT_NEAR(outer->center().x, end.x, 0.5);
    EXPECT_NEAR(outer->center().y, end.y, 0.5);
    const double out_half = (outer->max.x - outer->min.x) / 2;
    // The band's vertices are its corners: the inner ones lie nearer.
    const auto inner = h.painted(canvas::overlay::SNAP_MARKER, end, out_half * std::sqrt(2.0) - 1);
    ASSERT_TRUE(inner);
    const double in_half = (inner->max.x - inner->min.x) / 2;
    EXPECT_NEAR((out_half + in_half) / 2, 5.5, 0.25);
    h.frame(x, y, true);
    h.frame(x, y);
    EXPECT_EQ(h.app.session.last_point(), std::optional<Vec2>(Vec2(10, 10)));
    // Away from every object the cursor stands where it is.
    h.frame(600, 100);
    ASSERT_TRUE(h.app.canvas.snapped);
    EXPECT_FALSE(h.app.canvas.snapped->snap);
    EXPECT_FALSE(h.painted(canvas::overlay::SNAP_MARKER));
    // With no command the snap display is gone.
    h.app.session.cancel();
    h.frame(x, y);
    EXPECT_FALSE(h.app.canvas.snapped);
}

TEST(CanvasInput, ATypedDistanceGoesAlongTheTrackedPath) {
    Headless h;
    ASSERT_TRUE(h.app.session.cmdline("line"));
    h.frame(200, 400);
    h.frame(200, 400, true);
    h.frame(200, 400);
    const Vec2 base = *h.app.session.last_point();
    // One point off the horizontal through the base: polar tracking holds
    // the cursor on the 0° path, and a typed distance goes along it.
    h.frame(500, 401);
    h.frame(500, 401);
    ASSERT_TRUE(h.app.canvas.snapped && h.app.canvas.snapped->track);
    EXPECT_NEAR(h.app.canvas.snapped->point.y, base.y, 1e-9);
    ASSERT_TRUE(h.app.session.track());
    ASSERT_TRUE(h.app.session.typed("5"));
    ASSERT_EQ(h.app.session.drawing()->model.len(), 1U);
    EXPECT_EQ(h.app.session.last_point(), std::optional<Vec2>(base + Vec2(5, 0)));
}

TEST(CanvasInput, DragsSpanWindowsAndTheSelectionIsHighlighted) {
    struct Case {
        const char* name;
        Vec2 from, to;  // drawing points of the drag
        std::size_t selected;
    };
    for (const Case& c : {Case{"window, left to right", {-0.5, 11}, {12, -1}, 1},
                          Case{"crossing, right to left", {25, 11}, {8, -1}, 2}}) {
        SCOPED_TRACE(c.name);
        Headless h;
        two_lines(h);
        h.drag(h.xf().to_screen(c.from), h.xf().to_screen(c.to));
        EXPECT_EQ(h.app.session.selection().size(), c.selected);
        EXPECT_FALSE(h.app.session.window_corner());
        h.frame(600, 100);
        EXPECT_TRUE(h.painted(canvas::overlay::SELECTION));
        EXPECT_TRUE(h.painted(canvas::overlay::GRIP));
    }
    // The window is drawn while it is being dragged, in its own colour.
    Headless h;
    two_lines(h);
    const Vec2 a = h.xf().to_screen({-0.5, 11});
    const Vec2 b = h.xf().to_screen({12, -1});
    h.frame(static_cast<float>(a.x), static_cast<float>(a.y));
    h.frame(static_cast<float>(a.x), static_cast<float>(a.y), true);
    h.frame(static_cast<float>(b.x), static_cast<float>(b.y), true);
    const auto outline = h.painted(canvas::overlay::WINDOW_SELECT);
    ASSERT_TRUE(outline);
    EXPECT_NEAR(outline->min.x, a.x, 2.0);
    EXPECT_NEAR(outline->max.x, b.x, 2.0);
}

}  // namespace

}  // namespace canvas_input_test
