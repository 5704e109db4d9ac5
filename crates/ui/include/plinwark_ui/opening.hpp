#pragma once
// Files being read in the background: one "plinwark-open" thread per file,
// each leaving its result in a mailbox for the frame to take.

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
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
    struct Finished {
        std::string path;
        std::expected<plinwark_doc::Drawing, std::string> result;
    };

    // Starts reading `path`; `done` is called from the worker when it ends.
    void start(std::string path, std::function<void()> done);
    // The jobs that ended, in the order they were started.
    std::vector<Finished> take_finished();
    [[nodiscard]] bool pending() const { return !jobs_.empty(); }

private:
    struct Job {
        std::string path;
        std::mutex mutex;
        bool done = false;
        std::optional<std::expected<plinwark_doc::Drawing, std::string>> result;
    };
    std::vector<std::shared_ptr<Job>> jobs_;
};

}  // namespace plinwark_ui
