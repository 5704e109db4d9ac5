// What the keyboard does to the command line: typing, recalling earlier
// lines, Tab completion and submission.

#include <algorithm>

#include "plinwark_support/json.hpp"
#include "plinwark_support/unicode.hpp"
#include "plinwark_ui/grip_dyn.hpp"
#include "plinwark_ui/cad_app.hpp"
#include "plinwark_ui/cmdline/cmdline.hpp"

namespace plinwark_ui::cmdline {

namespace uni = plinwark_support::unicode;
using input::Key;

namespace {

// A prompt that takes text but neither a point nor a number: a space is
// then an ordinary character.
bool text_only_prompt(CadApp& app) {
    auto p = app.session.current_prompt();
    return p && p->accept.text && !p->accept.point && !p->accept.number;
}

// Removes the last character (a whole UTF-8 sequence).
void pop_char(std::string& s) {
    if (s.empty()) return;
    std::size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    s.erase(i);
}

void recall_up(CmdLine& cl) {
    if (cl.recall.empty()) return;
    const std::size_t i = cl.browse ? (*cl.browse == 0 ? 0 : *cl.browse - 1) : cl.recall.size() - 1;
    cl.browse = i;
    cl.buffer = cl.recall[i];
}

void recall_down(CmdLine& cl) {
    if (!cl.browse) return;
    if (*cl.browse + 1 < cl.recall.size()) {
        cl.browse = *cl.browse + 1;
        cl.buffer = cl.recall[*cl.browse];
    } else {
        cl.browse.reset();
        cl.buffer.clear();
    }
}

void erase_selection(CadApp& app) {
    (void)app.run_with_error_style("erase.selection", plinwark_support::json::Value::object(), false);
}

}  // namespace

void keyboard(CadApp& app, const std::vector<input::Event>& events) {
    CmdLine& cl = app.command_line;
    const auto selection = app.session.selection();
    std::vector<std::uint64_t> now;
    for (const auto h : selection) now.push_back(h.value);
    if (now != cl.seen_selection) {
        cl.seen_selection = now;
        cl.typed_since_selection = false;
    }
    for (const input::Event& ev : events) {
        if (const auto* t = std::get_if<input::TextEvent>(&ev)) {
            if (t->text == "\t") {
                tab(app);
            } else if (t->text == " " && !text_only_prompt(app)) {
                submit(app);
            } else {
                // Control characters never reach the line.
                for (char c : t->text)
                    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) cl.buffer += c;
            }
            if (!cl.buffer.empty()) cl.typed_since_selection = true;
            continue;
        }
        const auto& k = std::get<input::KeyEvent>(ev);
        if (!k.pressed) continue;
        switch (k.key) {
            case Key::Down:
                if (!k.mods.any()) recall_down(cl);
                break;
            case Key::Up:
                if (!k.mods.any()) recall_up(cl);
                break;
            case Key::Escape:
                cl.buffer.clear();
                app.session.cancel();
                break;
            case Key::Tab:
                tab(app);
                break;
            case Key::Enter:
                submit(app);
                break;
            case Key::Backspace:
                pop_char(cl.buffer);
                break;
            case Key::Delete:
                if (!cl.buffer.empty())
                    cl.typed_since_selection = true;
                else
                    erase_selection(app);
                continue;
            case Key::F2:
                (void)app.run_with_error_style("ui.toggle.history", plinwark_support::json::Value::object(), false);
                break;
            case Key::Other:
                continue;
        }
        if (!cl.buffer.empty()) cl.typed_since_selection = true;
    }
}

void tab(CadApp& app) {
    // While a grip is dragged, Tab keeps the typed value and moves to the
    // next grip dimension.
    if (grip_dyn::tab(app)) return;
    CmdLine& cl = app.command_line;
    if (cl.buffer.empty()) {
        app.canvas.snap_cycle = true;
        return;
    }
    if (app.command_running()) return;
    const auto rows = suggestions(app.session.commands(), cl.buffer);
    if (!rows.empty()) cl.buffer = rows.front().command;
}

void submit(CadApp& app) {
    // Typed grip dimensions place the dragged grip.
    if (grip_dyn::submit(app)) return;
    CmdLine& cl = app.command_line;
    std::string line = std::exchange(cl.buffer, {});
    cl.locked_line.reset();
    cl.browse.reset();
    const bool running = app.command_running();
    if (!uni::trim(line).empty() && !running) {
        cl.recall.push_back(line);
        if (cl.recall.size() > RECALL_LIMIT) cl.recall.erase(cl.recall.begin());
    }
    if (running && !uni::trim(line).empty()) {
        std::erase(cl.recent_input, line);
        cl.recent_input.insert(cl.recent_input.begin(), line);
        if (cl.recent_input.size() > RECENT_INPUT_LIMIT) cl.recent_input.resize(RECENT_INPUT_LIMIT);
    }
    (void)app.cmdline(line);
}

void pick_option(CadApp& app, std::string keyword) {
    app.command_line.options.reset();
    app.command_line.buffer.clear();
    if (auto r = app.session.input(plinwark_engine::Input::keyword(std::move(keyword))); !r)
        app.session.echo(r.error().message());
}

}  // namespace plinwark_ui::cmdline
