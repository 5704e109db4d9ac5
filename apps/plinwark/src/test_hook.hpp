#pragma once
// A hook for the window tests, off unless PLINWARK_TEST_HOOK names a
// folder. Once the window shows everything it was asked to (no file being
// read, the display list current), the program writes `shot.ppm` (the
// presented frame, read back with glReadPixels) and `state.json` (canvas
// rectangle, view, documents, history, status) into that folder. On
// SIGUSR1 it types the text of the folder's `input` file, if any, into the
// command line and writes both files again once the result is shown.

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

namespace plinwark_ui {
class CadApp;
}

namespace plinwark {

class TestHook {
public:
    static TestHook from_environment();

    [[nodiscard]] bool enabled() const { return dir_.has_value(); }
    // The text to type after a signal; none otherwise.
    std::optional<std::string> take_input();
    // While a snapshot is owed the loop keeps producing frames.
    [[nodiscard]] bool wants_frames() const { return enabled() && wanted_; }
    // After each rendered frame, before the buffers swap.
    void after_render(plinwark_ui::CadApp& app, int framebuffer_width, int framebuffer_height);

private:
    std::optional<std::filesystem::path> dir_;
    bool wanted_ = true;
    int idle_frames_ = 0;
};

}  // namespace plinwark
