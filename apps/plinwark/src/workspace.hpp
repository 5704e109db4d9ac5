#pragma once
// The arrangement of the interface (docking layout, visible bars and
// panels, toolset tab, collapsed groups, history lines, menu and
// properties options) kept in workspace.json in the configuration folder.
// The file is read once at start-up and rewritten, crash-safely, only when
// its content would change.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "plinwark_support/json.hpp"
#include "plinwark_ui/prefs.hpp"

namespace plinwark_ui {
class CadApp;
}

namespace plinwark::workspace {

// The largest workspace file read or written.
inline constexpr std::size_t MAX_BYTES = 65'536;

// No file: the default state.
struct NoFile {};
// The state read from the file, or no file, or the failure text.
[[nodiscard]] std::expected<std::variant<NoFile, plinwark_ui::UiState>, std::string> read(
    const std::filesystem::path& path);

// The "workspace" member for a state, or the first failed limit.
[[nodiscard]] std::expected<plinwark_support::json::Value, std::string> snapshot(const plinwark_ui::UiState& ui);

// The file's text for a snapshot: pretty-printed, sorted keys, no final line
// feed.
[[nodiscard]] std::string document(const plinwark_support::json::Value& snapshot);

// Writes `text` over `path` through an exclusive temporary file in the same
// folder that is flushed to the device and renamed; the failure text.
[[nodiscard]] std::optional<std::string> write_file(const std::filesystem::path& path, const std::string& text);

// The persistence state the host keeps for the run.
class Workspace {
public:
    // Start-up: reads the file when there is a path and replaces the
    // application's interface state with what it holds. A failure is told
    // once on standard error and the status line, and disables writing for
    // the run.
    static Workspace start(std::optional<std::filesystem::path> path, plinwark_ui::CadApp& app);

    // Writes the file when the state changed (or, forced, after a failure)
    // and reports a new failure once.
    void persist(plinwark_ui::CadApp& app, bool force);

    [[nodiscard]] const std::optional<std::string>& reported_failure() const { return reported_; }
    [[nodiscard]] bool restore_failed() const { return restore_failed_; }

private:
    std::optional<std::filesystem::path> path_;
    std::optional<plinwark_support::json::Value> last_snapshot_;
    std::optional<std::string> last_failure_;
    bool restore_failed_ = false;
    std::optional<std::string> reported_;
};

}  // namespace plinwark::workspace
