#pragma once
// The process logger behind the support library's log facade.
//
// Records are filtered by a target-based filter (the text of PLINWARK_LOG,
// by default "warn,plinwark*=info"), formatted as one line with a UTC time
// stamp, the level, the thread and the target, written to standard error and
// to the run's log file. Until the file is opened the lines are kept in
// memory (at most 512; the rest are counted and reported as dropped). The
// file is capped at 16 MiB per run; the logs of the two previous runs are
// kept as plinwark.1.log and plinwark.2.log.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "plinwark_support/log.hpp"

namespace plinwark::logging {

using plinwark_support::log::Level;
using plinwark_support::log::LevelFilter;

// The filter text used when the variable is unset, blank or not UTF-8.
inline constexpr std::string_view DEFAULT_FILTER = "warn,plinwark*=info";
// Lines kept before the log file opens.
inline constexpr std::size_t EARLY_LINES = 512;
// The most bytes one run writes to its log file.
inline constexpr std::uint64_t FILE_LIMIT = 16'777'216;

struct Directive {
    std::string name;  // a trailing '*' makes it a prefix
    LevelFilter level = LevelFilter::Trace;
    friend bool operator==(const Directive&, const Directive&) = default;
};

struct Filter {
    LevelFilter default_level = LevelFilter::Error;
    std::vector<Directive> directives;

    // Parses a filter text; malformed items are skipped.
    [[nodiscard]] static Filter parse(std::string_view text);
    // Whether a record of this level and target passes.
    [[nodiscard]] bool enabled(Level level, std::string_view target) const;
    // The highest level filter among the default and the directives.
    [[nodiscard]] LevelFilter max_level() const;
};

// The filter text for a value of the variable (none when unset).
[[nodiscard]] std::string filter_text(const char* value);

// "YYYY-MM-DDTHH:MM:SS.mmmZ" of a wall-clock time (before 1970 counts as
// 1970-01-01T00:00:00.000Z).
[[nodiscard]] std::string format_time(std::chrono::system_clock::time_point t);

// One finished line, line feed included.
[[nodiscard]] std::string format_line(std::string_view time, Level level, std::string_view thread,
                                      std::string_view target, std::string_view message);

class AppLogger final : public plinwark_support::log::Logger {
public:
    // `main_thread` is named "main" in the lines; `limit` caps the file.
    AppLogger(Filter filter, std::thread::id main_thread, std::uint64_t limit = FILE_LIMIT, bool echo = true);

    [[nodiscard]] bool enabled(Level level, std::string_view target) const override;
    void log(const plinwark_support::log::Record& record) override;

    // Gives up on the log file for this run: lines go to standard error
    // only.
    void stderr_only();

    // Rotates the earlier logs in `<config>/logs`, creates plinwark.log and
    // writes the kept lines into it. Without a configuration folder, or on
    // failure, switches to standard error only and logs the warning.
    // Answers the file's path when it opened.
    std::optional<std::filesystem::path> open_file(const std::optional<std::filesystem::path>& config_dir);

    [[nodiscard]] const Filter& filter() const { return filter_; }

private:
    struct Sink {
        std::vector<std::string> early;
        std::uint64_t dropped = 0;
        std::uint64_t written = 0;
        int fd = -1;
        bool closed = false;
    };
    void append(Sink& sink, std::string_view line) const;
    static void close_file(Sink& sink);

    Filter filter_;
    std::thread::id main_thread_;
    std::string process_name_;
    std::uint64_t limit_;
    bool echo_;
    std::mutex mutex_;
    Sink sink_;
};

// Reads PLINWARK_LOG, creates the logger, installs it and sets the global
// maximum level. Called once, first thing after the arguments are screened.
std::shared_ptr<AppLogger> install_from_environment();

}  // namespace plinwark::logging
