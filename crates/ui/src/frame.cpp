// The frame's drawing order: the in-window menu bar, the file tabs, the
// canvas with the command line over it, and the status bar. Docking
// panels, the ribbon, palettes and dialogs are not part of this build; a
// single full-window canvas stands in for the docking layout.

#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>

#include <fmt/format.h>

#include "canvas/show.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_ui/dialogs.hpp"

namespace plinwark_ui {

namespace json = plinwark_support::json;

namespace {

constexpr float STATUS_HEIGHT = 22.0f;

// Records the item just laid out for the control channel.
void record_item(CadApp& app, std::string_view label, std::string_view role, bool enabled = true,
                 std::optional<bool> selected = std::nullopt) {
    const ImVec2 a = ImGui::GetItemRectMin();
    const ImVec2 b = ImGui::GetItemRectMax();
    control::record_widget(app.widgets, label, role, a.x, a.y, b.x - a.x, b.y - a.y, enabled, selected,
                           ImGui::GetItemID());
}

void menu_entries(CadApp& app, const std::vector<control::MenuEntry>& entries) {
    for (const control::MenuEntry& e : entries) {
        if (e.label.empty()) {
            ImGui::Separator();
            continue;
        }
        if (!e.children.empty()) {
            const bool open = ImGui::BeginMenu(e.label.c_str());
            record_item(app, e.label, "menu");
            if (open) {
                menu_entries(app, e.children);
                ImGui::EndMenu();
            }
            continue;
        }
        const std::optional<bool> checked = app.menu_checked(e);
        const bool chosen = ImGui::MenuItem(e.label.c_str(), e.shortcut.empty() ? nullptr : e.shortcut.c_str(),
                                            checked.value_or(false));
        record_item(app, e.label, "menu item", true, checked);
        if (chosen) app.choose_menu(e);
    }
}

void menu_bar(CadApp& app) {
    if (!ImGui::BeginMenuBar()) return;
    menu_entries(app, control::menu_tree());
    ImGui::EndMenuBar();
}

void file_tabs(CadApp& app) {
    const auto& docs = app.session.documents();
    if (docs.empty() || !ImGui::BeginTabBar("##files")) return;
    const std::size_t active = app.session.active_index();
    std::optional<std::size_t> chosen;
    std::optional<std::size_t> closed;
    for (std::size_t i = 0; i < docs.size(); ++i) {
        const bool must_select = i == active && app.shown_tab != docs[i].uid;
        const std::string label = fmt::format("{}##{}", docs[i].name, docs[i].uid);
        bool keep = true;
        const bool open = ImGui::BeginTabItem(label.c_str(), &keep, must_select ? ImGuiTabItemFlags_SetSelected : 0);
        if (!keep) closed = i;
        record_item(app, docs[i].name, "tab", true, i == active);
        if (open) {
            if (!must_select && i != active && app.shown_tab == docs[active].uid) chosen = i;
            ImGui::EndTabItem();
        }
    }
    ImGui::EndTabBar();
    if (chosen) app.session.activate(*chosen);
    // The tab's close button goes through the close flow, which asks about
    // unsaved changes.
    if (closed) app.request_close(*closed);
    if (const auto* doc = app.session.active_doc()) app.shown_tab = doc->uid;
}

// The opening overlay: a framed row with a spinner and the line naming the
// file being read, at the top centre of the window.
void opening_overlay(CadApp& app) {
    const auto text = app.opening.overlay_text(std::chrono::steady_clock::now());
    if (!text) return;
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos({io.DisplaySize.x * 0.5f, 64.0f}, ImGuiCond_Always, {0.5f, 0.0f});
    ImGui::Begin("##zu_opening", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    const float r = ImGui::GetTextLineHeight() * 0.4f;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 centre{at.x + r + 1, at.y + ImGui::GetTextLineHeight() * 0.5f};
    const double t = ImGui::GetTime();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PathArcTo(centre, r, static_cast<float>(t * 6.0), static_cast<float>(t * 6.0 + 4.2), 16);
    dl->PathStroke(ImGui::GetColorU32(ImGuiCol_Text), 0, 2.0f);
    ImGui::Dummy({2 * r + 2, ImGui::GetTextLineHeight()});
    ImGui::SameLine();
    ImGui::TextUnformatted(text->c_str());
    record_item(app, *text, "text");
    ImGui::End();
}

// A button recorded for the control channel; whether it was pressed.
bool button(CadApp& app, const char* label) {
    const bool pressed = ImGui::Button(label);
    record_item(app, label, "button");
    return pressed;
}

// The close prompt: asks about the drawing the close flow is at, or moves
// the flow on.
void close_prompt(CadApp& app) {
    if (!app.closing) return;
    const auto index = app.closing->asking ? app.document_index(*app.closing->asking) : std::nullopt;
    if (!index) {
        app.advance_close();
        return;
    }
    const std::string title = fmt::format("{}###zu_close_prompt", closing::TITLE);
    if (!ImGui::IsPopupOpen(title.c_str())) ImGui::OpenPopup(title.c_str());
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos({io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f}, ImGuiCond_Always, {0.5f, 0.5f});
    if (!ImGui::BeginPopupModal(title.c_str(), nullptr,
                                ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings))
        return;
    std::optional<CloseAnswer> answer;
    const std::string question = fmt::format("Save changes to {}?", app.session.documents()[*index].name);
    ImGui::TextUnformatted(question.c_str());
    record_item(app, question, "text");
    const std::string_view body = app.closing->restart ? closing::RESTART_BODY : closing::BODY;
    ImGui::TextUnformatted(body.data(), body.data() + body.size());
    ImGui::Spacing();
    if (button(app, "Save")) answer = CloseAnswer::Save;
    ImGui::SameLine();
    if (button(app, "Cancel")) answer = CloseAnswer::Cancel;
    ImGui::SameLine();
    if (button(app, "Don't Save")) answer = CloseAnswer::DontSave;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) answer = CloseAnswer::Cancel;
    if (answer) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    if (answer) {
        app.answer_close(*answer);
        if (app.host.repaint) app.host.repaint();
    }
}

// The drawings an earlier run left behind: Open, Discard, or Later.
void recovery_window(CadApp& app) {
    if (app.recovery.empty()) return;
    const char* title = "Drawing Recovery###zu_drawing_recovery";
    if (!ImGui::IsPopupOpen(title)) ImGui::OpenPopup(title);
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos({io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f}, ImGuiCond_Always, {0.5f, 0.5f});
    if (!ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings))
        return;
    ImGui::TextUnformatted("TARKO Brenk did not close normally. These drawings were autosaved:");
    std::optional<std::size_t> open;
    std::optional<std::size_t> discard;
    bool later = false;
    if (ImGui::BeginTable("zu_recovery_list", 4, ImGuiTableFlags_SizingFixedFit)) {
        for (std::size_t i = 0; i < app.recovery.size(); ++i) {
            const auto& entry = app.recovery[i];
            ImGui::PushID(static_cast<int>(i));
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(entry.drawing.c_str());
            record_item(app, entry.drawing, "text");
            ImGui::TableNextColumn();
            const std::string when = autosave::time_and_size(entry);
            ImGui::TextUnformatted(when.c_str());
            record_item(app, when, "text");
            ImGui::TableNextColumn();
            if (button(app, "Open")) open = i;
            ImGui::TableNextColumn();
            if (button(app, "Discard")) discard = i;
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    ImGui::TextUnformatted("Opened drawings have no file name: save them to keep them.");
    if (button(app, "Later")) later = true;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Keep the files and ask again next time");
    ImGui::EndPopup();
    if (open) {
        if (auto error = app.recover_item(*open)) app.set_status(*error);
    } else if (discard) {
        app.discard_item(*discard);
    } else if (later) {
        app.recovery.clear();
    }
    if ((open || discard || later) && app.host.repaint) app.host.repaint();
}

// The notice of a graphics fault, until it is dismissed.
void gpu_notice_window(CadApp& app) {
    if (!app.gpu_notice) return;
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos({io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.3f}, ImGuiCond_Appearing, {0.5f, 0.0f});
    ImGui::SetNextWindowContentSize({440, 0});
    ImGui::Begin("Graphics error###zu_gpu_notice", nullptr,
                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 440);
    ImGui::TextUnformatted(autosave::notice_fault_text(*app.gpu_notice).c_str());
    ImGui::TextUnformatted(autosave::notice_writes_text(*app.gpu_notice).c_str());
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 1, 1, 1));
    ImGui::TextUnformatted(
        "Save your work and restart TARKO Brenk. Any completed recovery copies will be offered at the next start if "
        "needed.");
    ImGui::PopStyleColor();
    if (ImGui::CollapsingHeader("Details")) ImGui::TextUnformatted(app.gpu_notice->text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 440 - ImGui::CalcTextSize("Dismiss").x -
                         ImGui::GetStyle().FramePadding.x * 2);
    const bool dismiss = button(app, "Dismiss");
    ImGui::End();
    if (dismiss) app.gpu_notice.reset();
}

}  // namespace

void CadApp::draw(const input::FrameInput& input) {
    const auto t0 = std::chrono::steady_clock::now();
    widgets.clear();
    widgets_frame = frame;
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
    control::record_widget(widgets, "Drawing canvas", "canvas", rect.min_x, rect.min_y, rect.max_x - rect.min_x,
                           rect.max_y - rect.min_y, true, std::nullopt, 0);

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
    dialogs::show(*this);
    opening_overlay(*this);
    close_prompt(*this);
    recovery_window(*this);
    gpu_notice_window(*this);
    last_draw_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace plinwark_ui
