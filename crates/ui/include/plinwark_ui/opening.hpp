#pragma once
// Files being read in the background: one "plinwark-open" thread per file,
// each leaving its result in a mailbox for the frame to take.

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/drawing.hpp"

namespace plinwark_ui {

// The largest drawing file read.
inline constexpr std::uintmax_t MAX_OPEN_BYTES = 1ull << 31;

// Reads a drawing file: DXF in this build. The error is the sentence shown
// on the status line.
[[nodiscard]] std::expected<plinwark_doc::Drawing, std::string> read_drawing(const std::string& path);

class Opening {
public:
    using Clock = std::chrono::steady_clock;
    using Reader = std::function<std::expected<plinwark_doc::Drawing, std::string>(const std::string&)>;

    struct Finished {
        std::string path;
        std::expected<plinwark_doc::Drawing, std::string> result;
    };

    // Starts reading `path`; `done` is called from the worker when it ends.
    void start(std::string path, std::function<void()> done);
    // The jobs that ended, in the order they were started.
    std::vector<Finished> take_finished();
    [[nodiscard]] bool pending() const { return !jobs_.empty(); }

    // The overlay's line while jobs run: the first file's name, how many
    // more there are and the seconds since the first started; none without
    // jobs.
    [[nodiscard]] std::optional<std::string> overlay_text(Clock::time_point now) const;

    // What reads a file on the worker: read_drawing unless replaced.
    Reader reader;
    // Whether a worker thread may be started (a test turns it off to see
    // the failure reach the collector).
    bool threads = true;

private:
    struct Job {
        std::string path;
        Clock::time_point started;
        std::mutex mutex;
        bool done = false;
        std::optional<std::expected<plinwark_doc::Drawing, std::string>> result;
    };
    std::vector<std::shared_ptr<Job>> jobs_;
};

// The text with every byte that does not start a valid UTF-8 sequence
// replaced by U+FFFD.
[[nodiscard]] std::string lossy_utf8(std::string_view bytes);

// The overlay's line for the first job's path, the number of further jobs
// and the seconds elapsed.
[[nodiscard]] std::string opening_overlay_text(const std::string& path, std::size_t more, float seconds);

}  // namespace plinwark_ui
