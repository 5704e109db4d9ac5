#pragma once
// The keyboard events of one frame as the command line reads them, in the
// order the window received them. The host fills the list from the window
// system (and from injected input); Dear ImGui keeps its own copy.

#include <string>
#include <variant>
#include <vector>

namespace plinwark_ui::input {

enum class Key : unsigned char { Other, Tab, Enter, Escape, Backspace, Delete, Up, Down, F2 };

struct Mods {
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool super = false;
    [[nodiscard]] bool any() const { return alt || ctrl || shift || super; }
};

struct KeyEvent {
    Key key = Key::Other;
    bool pressed = true;
    bool repeat = false;
    Mods mods;
};

struct TextEvent {
    std::string text;
};

using Event = std::variant<KeyEvent, TextEvent>;

// What the window delivered for one frame besides ImGui's own state.
struct FrameInput {
    std::vector<Event> events;
    // Paths of files dropped on the window.
    std::vector<std::string> dropped;
    // The window's close button was pressed.
    bool close_requested = false;
};

// Events that type `text`, as a keyboard would: a line feed becomes Enter
// (pressed and released), every other character one text event.
[[nodiscard]] std::vector<Event> typed(std::string_view text);

}  // namespace plinwark_ui::input
