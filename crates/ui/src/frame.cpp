// The frame's drawing order: the in-window menu bar, the file tabs, the
// canvas with the command line over it, and the status bar. Docking
// panels, the ribbon, palettes and dialogs are not part of this build; a
// single full-window canvas stands in for the docking layout.

#include <imgui.h>

#include <chrono>

#include <fmt/format.h>

#include "canvas/show.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_ui {

namespace json = plinwark_support::json;

namespace {

constexpr float STATUS_HEIGHT = 22.0f;

void menu_bar(CadApp& app) {
    if (!ImGui::BeginMenuBar()) return;
    auto run = [&](const char* name) { (void)app.run_with_error_style(name, json::Value::object(), true); };
    if (ImGui::BeginMenu("File")) {
        if (ImGui::MenuItem("New")) (void)app.session.new_drawing(false);
        if (ImGui::MenuItem("Open...")) app.set_status(not_available("The file dialog"));
        ImGui::Separator();
        if (ImGui::MenuItem("Quit")) run("ui.quit");
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("View")) {
        if (ImGui::MenuItem("Zoom Extents")) run("ui.zoom.extents");
        if (ImGui::MenuItem("Command History", "F2", app.command_line.history_open)) run("ui.toggle.history");
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Help")) {
        if (ImGui::MenuItem("About TARKO Brenk")) app.set_status(not_available("The About window"));
        ImGui::EndMenu();
    }
    ImGui::EndMenuBar();
}

void file_tabs(CadApp& app) {
    const auto& docs = app.session.documents();
    if (docs.empty() || !ImGui::BeginTabBar("##files")) return;
    const std::size_t active = app.session.active_index();
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < docs.size(); ++i) {
        const bool must_select = i == active && app.shown_tab != docs[i].uid;
        const std::string label = fmt::format("{}##{}", docs[i].name, docs[i].uid);
        if (ImGui::BeginTabItem(label.c_str(), nullptr, must_select ? ImGuiTabItemFlags_SetSelected : 0)) {
            if (!must_select && i != active && app.shown_tab == docs[active].uid) chosen = i;
            ImGui::EndTabItem();
        }
    }
    ImGui::EndTabBar();
    if (chosen) app.session.activate(*chosen);
    if (const auto* doc = app.session.active_doc()) app.shown_tab = doc->uid;
}

}  // namespace

void CadApp::draw(const input::FrameInput& input) {
    const auto t0 = std::chrono::steady_clock::now();
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin("##root", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_MenuBar |
                     ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar(2);
    menu_bar(*this);
    if (ui.show_file_tabs) file_tabs(*this);

    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float bottom = io.DisplaySize.y - (ui.show_status_bar ? STATUS_HEIGHT : 0.0f);
    const canvas::Rect rect{0.0f, at.y, io.DisplaySize.x, std::max(at.y + 1, bottom)};
    canvas::show(*this, rect, input);

    if (ui.show_status_bar) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ImVec2 a{0, bottom};
        const ImVec2 b{io.DisplaySize.x, io.DisplaySize.y};
        dl->AddRectFilled(a, b, IM_COL32(24, 28, 36, 255));
        std::string text = status ? status->first : std::string("Ready");
        if (canvas.pointer_world)
            text = fmt::format("{:.4f}, {:.4f}    {}", canvas.pointer_world->x, canvas.pointer_world->y, text);
        dl->AddText({8, bottom + 4}, IM_COL32(215, 219, 224, 255), text.c_str());
    }
    ImGui::End();
    last_draw_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace plinwark_ui
