#include "plinwark_ui/input.hpp"

namespace plinwark_ui::input {

std::vector<Event> typed(std::string_view text) {
    std::vector<Event> out;
    std::string run;
    auto flush = [&] {
        if (!run.empty()) out.emplace_back(TextEvent{std::move(run)});
        run.clear();
    };
    for (char c : text) {
        if (c == '\n') {
            flush();
            out.emplace_back(KeyEvent{Key::Enter, true, false, {}});
            out.emplace_back(KeyEvent{Key::Enter, false, false, {}});
        } else if (c == '\t') {
            flush();
            out.emplace_back(TextEvent{"\t"});
        } else {
            run += c;
        }
    }
    flush();
    return out;
}

}  // namespace plinwark_ui::input
