// Drawing the command line: the bar with the prompt and the typed line, the
// recent history lines above it (or the history panel) and the command
// suggestions while a command name is typed.

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "../canvas/show.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_ui::cmdline {

namespace {

// Dark theme tokens of the command line.
constexpr ImU32 TEXT = IM_COL32(215, 219, 224, 255);
constexpr ImU32 TEXT_SECONDARY = IM_COL32(163, 170, 180, 255);
constexpr ImU32 TEXT_MUTED = IM_COL32(135, 141, 150, 255);
constexpr ImU32 BORDER = IM_COL32(43, 49, 61, 255);
constexpr ImU32 OVERLAY_FILL = IM_COL32(52, 60, 74, 240);
constexpr ImU32 OVERLAY_FAINT = IM_COL32(28, 32, 39, 170);
constexpr ImU32 OVERLAY_BORDER = IM_COL32(85, 95, 112, 255);
constexpr ImU32 ACCENT_FILL = IM_COL32(47, 94, 168, 255);
constexpr ImU32 ACCENT_TEXT = IM_COL32(143, 193, 255, 255);
constexpr ImU32 POPUP_FILL = IM_COL32(43, 49, 59, 255);
constexpr ImU32 POPUP_SELECTED = IM_COL32(58, 66, 80, 255);

ImVec2 lo(const Box& b) { return {b.min_x, b.min_y}; }
ImVec2 hi(const Box& b) { return {b.max_x, b.max_y}; }
bool inside(const Box& b, ImVec2 p) { return p.x >= b.min_x && p.x < b.max_x && p.y >= b.min_y && p.y < b.max_y; }

// Draws `text` with its box centred on `cy`; answers its width.
float text_at(ImDrawList* dl, float x, float cy, ImU32 col, std::string_view text) {
    const ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
    dl->AddText({x, cy - size.y / 2}, col, text.data(), text.data() + text.size());
    return size.x;
}

}  // namespace

void show(CadApp& app, canvas::Rect rect) {
    CmdLine& cl = app.command_line;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImGuiIO& io = ImGui::GetIO();
    const auto& history = app.session.history();
    const auto prompt = app.session.current_prompt();
    const bool idle = !app.command_running() && !prompt;
    const std::vector<Suggestion> rows =
        idle ? suggestions(app.session.commands(), cl.buffer) : std::vector<Suggestion>{};
    const Zones z = zones(rect.min_x, rect.min_y, rect.max_x, rect.max_y, history.size(), app.ui.history_lines,
                          cl.history_open, rows.size());
    dl->PushClipRect({rect.min_x, rect.min_y}, {rect.max_x, rect.max_y}, true);

    // History: the open panel, or the last lines.
    if (z.panel) {
        dl->AddRectFilled(lo(*z.panel), hi(*z.panel), OVERLAY_FILL, 3);
        dl->AddRect(lo(*z.panel), hi(*z.panel), BORDER, 3);
        // Every history line, one 16-point row each, in a scroll area that
        // lays out only the visible rows and follows the newest line while
        // it is scrolled to the bottom.
        ImGui::SetCursorScreenPos({z.panel->min_x + 8, z.panel->min_y + 3});
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 16 - ImGui::GetTextLineHeight()});
        ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));
        if (ImGui::BeginChild("cmd_history",
                              {z.panel->max_x - z.panel->min_x - 16, z.panel->max_y - z.panel->min_y - 6})) {
            const bool at_bottom = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1;
            ImGuiListClipper clipper;
            clipper.Begin(static_cast<int>(history.size()), 16.0f);
            while (clipper.Step())
                for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i)
                    ImGui::TextUnformatted(history[static_cast<std::size_t>(i)].c_str());
            if (at_bottom) ImGui::SetScrollHereY(1.0f);
        }
        ImGui::EndChild();
        ImGui::PopStyleColor();
        ImGui::PopStyleVar();
    } else if (z.strip) {
        dl->AddRectFilled(lo(*z.strip), hi(*z.strip), OVERLAY_FAINT, 3);
        for (unsigned i = 0; i < z.strip_lines; ++i) {
            const std::string& line = history[history.size() - z.strip_lines + i];
            dl->AddText({z.bar.min_x + 8, z.strip->min_y + 1 + 16.0f * static_cast<float>(i)}, TEXT_SECONDARY,
                        line.c_str());
        }
    }

    // The bar.
    const Box& bar = z.bar;
    const float cy = (bar.min_y + bar.max_y) / 2;
    dl->AddRectFilled(lo(bar), hi(bar), OVERLAY_FILL, 3);
    dl->AddRect(lo(bar), hi(bar), OVERLAY_BORDER, 3);
    text_at(dl, bar.min_x + 8, cy, TEXT_SECONDARY, ">_");
    float x = bar.min_x + 30;
    std::optional<std::string> picked;
    if (prompt) {
        if (const auto* running = app.session.running(); running != nullptr && running->name != "grip")
            x += text_at(dl, x, cy, TEXT_MUTED, plinwark_support::unicode::ascii_upper(running->name) + " ");
        if (prompt->raw) {
            x += text_at(dl, x, cy, TEXT, prompt->display() + " ");
        } else {
            x += text_at(dl, x, cy, TEXT, prompt->message);
            if (!prompt->keywords.empty()) {
                // No second "or" after a message that ends in one.
                const bool bare = prompt->message.empty() || prompt->message.ends_with(" or");
                x += text_at(dl, x, cy, TEXT, bare ? " [" : " or [");
                for (std::size_t i = 0; i < prompt->keywords.size(); ++i) {
                    if (i > 0) x += text_at(dl, x, cy, TEXT, "/");
                    const std::string& kw = prompt->keywords[i];
                    const float w = ImGui::CalcTextSize(kw.c_str()).x;
                    const Box hit{x, bar.min_y + 3, x + w, bar.min_y + 21};
                    if (inside(hit, io.MousePos)) {
                        dl->AddRectFilled(lo(hit), hi(hit), ACCENT_FILL, 2);
                        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) picked = kw;
                    }
                    x += text_at(dl, x, cy, ACCENT_TEXT, kw);
                }
                x += text_at(dl, x, cy, TEXT, "]");
            }
            if (prompt->default_text) x += text_at(dl, x, cy, TEXT, " <" + *prompt->default_text + ">");
            x += text_at(dl, x, cy, TEXT, ": ");
        }
    } else if (cl.buffer.empty()) {
        text_at(dl, x, cy, TEXT_MUTED, "Type a command");
    }
    x += text_at(dl, x, cy, TEXT, cl.buffer);
    if (static_cast<long>(std::floor(2 * ImGui::GetTime())) % 2 == 0)
        dl->AddLine({x + 1, bar.min_y + 5}, {x + 1, bar.max_y - 5}, TEXT);

    // The history toggle: three short lines at the bar's right end.
    const Box toggle{bar.max_x - 26, cy - 11, bar.max_x - 2, cy + 11};
    for (int i = -1; i <= 1; ++i)
        dl->AddLine({bar.max_x - 20, cy + 4.0f * static_cast<float>(i)},
                    {bar.max_x - 8, cy + 4.0f * static_cast<float>(i)}, cl.history_open ? TEXT : TEXT_SECONDARY);

    // Suggestions.
    std::optional<std::size_t> clicked_row;
    if (z.suggestions) {
        // Over the history panel, whose scroll area is a window of its own.
        if (z.panel) {
            dl = ImGui::GetForegroundDrawList();
            dl->PushClipRect({rect.min_x, rect.min_y}, {rect.max_x, rect.max_y}, true);
        }
        const Box& box = *z.suggestions;
        dl->AddRectFilled(lo(box), hi(box), POPUP_FILL, 3);
        dl->AddRect(lo(box), hi(box), OVERLAY_BORDER, 3);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Box row{box.min_x, box.min_y + 20.0f * static_cast<float>(i), box.max_x,
                          box.min_y + 20.0f * static_cast<float>(i + 1)};
            const bool hover = inside(row, io.MousePos);
            if (hover || i == 0)
                dl->AddRectFilled({row.min_x + 1, row.min_y + 1}, {row.max_x - 1, row.max_y - 1},
                                  hover ? ACCENT_FILL : POPUP_SELECTED, 2);
            const float rcy = (row.min_y + row.max_y) / 2;
            text_at(dl, row.min_x + 8, rcy, TEXT, rows[i].label);
            const float w = ImGui::CalcTextSize(rows[i].title.c_str()).x;
            text_at(dl, row.max_x - 8 - w, rcy, TEXT_MUTED, rows[i].title);
            if (hover && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) clicked_row = i;
        }
        if (z.panel) {
            dl->PopClipRect();
            dl = ImGui::GetWindowDrawList();
        }
    }
    dl->PopClipRect();

    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
        (inside(toggle, io.MousePos) || (z.strip && inside(*z.strip, io.MousePos))))
        (void)app.run_with_error_style("ui.toggle.history", plinwark_support::json::Value::object(), false);
    if (picked) {
        // A keyword the running command refuses leaves no trace here.
        (void)app.session.input(plinwark_engine::Input::keyword(*picked));
    }
    // Dragging the band above the bar or the history changes the number of
    // history lines shown, one line per 16 points.
    const float band_y = z.panel ? z.panel->min_y : (z.strip ? z.strip->min_y : bar.min_y);
    const Box band{bar.min_x, band_y - 3, bar.max_x, band_y + 3};
    if (!cl.resize && ImGui::IsMouseClicked(ImGuiMouseButton_Left) && inside(band, io.MousePos))
        cl.resize = std::make_pair(io.MousePos.y, z.strip_lines);
    if (cl.resize) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
        if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
            const float lines =
                std::round(static_cast<float>(cl.resize->second) + (cl.resize->first - io.MousePos.y) / 16.0f);
            const auto count = static_cast<unsigned>(std::clamp(lines, 0.0f, 12.0f));
            if (count != app.ui.history_lines) {
                plinwark_support::json::Value params = plinwark_support::json::Value::object();
                params.set("lines", plinwark_support::json::Value(count));
                (void)app.run_with_error_style("ui.cmdline.lines", params, false);
            }
        } else {
            cl.resize.reset();
        }
    } else if (inside(band, io.MousePos)) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
    }
    if (clicked_row) {
        cl.buffer.clear();
        app.start(plinwark_support::unicode::ascii_lower(rows[*clicked_row].command));
    }
    // The caret blinks: come back in half a second.
    if (app.host.repaint_after) app.host.repaint_after(std::chrono::milliseconds(500));
}

}  // namespace plinwark_ui::cmdline
