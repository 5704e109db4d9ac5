#pragma once
// The command line: its state, the command suggestions, the layout of the
// bar and its keyboard (typing, history recall, Tab completion and
// submission). Drawing it is in the canvas's frame code.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_engine/cmd/registry.hpp"
#include "plinwark_ui/input.hpp"

namespace plinwark_ui {
class CadApp;
}

namespace plinwark_ui::cmdline {

// Typed command lines kept for recall.
inline constexpr std::size_t RECALL_LIMIT = 200;
// Recent answers to prompts kept for the context menu.
inline constexpr std::size_t RECENT_INPUT_LIMIT = 8;
// Rows of the suggestion box.
inline constexpr std::size_t SUGGESTION_LIMIT = 8;

struct OptionsMenu {
    std::vector<std::string> items;
    std::size_t selected = 0;
};

struct CmdLine {
    // Index into `recall` while browsing with the arrow keys.
    std::optional<std::size_t> browse;
    // A drag of the history resize handle: pointer y at its start and the
    // line count then.
    std::optional<std::pair<float, unsigned>> resize;
    // The typed line.
    std::string buffer;
    std::vector<std::uint64_t> seen_selection;
    // Typed command lines, oldest first.
    std::vector<std::string> recall;
    std::vector<std::string> recent_input;
    std::optional<OptionsMenu> options;
    std::optional<std::string> locked_line;
    // The console (bar, history, suggestions) is shown; the guided tool
    // strip that would replace it is not part of this build.
    bool console = true;
    bool typed_since_selection = false;
    bool history_open = false;
};

struct Suggestion {
    std::string command;  // upper case
    std::string label;
    std::string title;
    friend bool operator==(const Suggestion&, const Suggestion&) = default;
};

// What the typed text could mean: the command it names or aliases, the
// commands whose names begin with it, the commands with an alias that
// begins with it; at most 8, dotted sub-commands never.
[[nodiscard]] std::vector<Suggestion> suggestions(const plinwark_engine::cmd::Registry& registry,
                                                  std::string_view text);

// The bar's width for a canvas width: 0.48 W clamped to 360..760, and at
// most W - 8.
[[nodiscard]] float bar_width(float canvas_width);

// Rectangles of the widget in screen points.
struct Box {
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};
struct Zones {
    Box bar;
    std::optional<Box> strip;  // recent history lines
    std::optional<Box> panel;  // the open history panel
    std::optional<Box> suggestions;
    unsigned strip_lines = 0;
};
// The layout for a canvas rectangle, `history` session lines, the
// `history_lines` setting and `suggestion_rows` rows.
[[nodiscard]] Zones zones(float left, float top, float right, float bottom, std::size_t history, unsigned history_lines,
                          bool history_open, std::size_t suggestion_rows);

// Handles the frame's keyboard events.
void keyboard(CadApp& app, const std::vector<input::Event>& events);
// Tab: completes the first suggestion.
void tab(CadApp& app);
// Enter: hands the line to the application.
void submit(CadApp& app);
// Delivers a keyword of the running prompt.
void pick_option(CadApp& app, std::string keyword);

}  // namespace plinwark_ui::cmdline
