#include "plinwark_ui/input.hpp"

namespace plinwark_ui::input {

std::vector<Event> typed(std::string_view text) {
    std::vector<Event> out;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            out.emplace_back(KeyEvent{Key::Enter, true, false, {}});
            out.emplace_back(KeyEvent{Key::Enter, false, false, {}});
            ++i;
            continue;
        }
        // One event per character, as a keyboard delivers them.
        std::size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        out.emplace_back(TextEvent{std::string(text.substr(i, n))});
        i += n;
    }
    return out;
}

}  // namespace plinwark_ui::input
