#pragma once

// The process-wide logging facade.
//
// Every module reports through log(): a record is a level, a target (the
// module path it comes from, such as "plinwark_engine") and a message. The
// facade only checks the global maximum level and hands accepted records to
// the installed logger, which decides per target whether a record passes and
// where its line goes. Until a logger is installed, and while the maximum
// level is Off (the initial state), every record is dropped without being
// formatted.
//
// Any thread may log. The logger is shared: replacing it while another thread
// logs is safe, and the replaced logger lives on until its last record is out.

#include <cstdint>
#include <memory>
#include <string_view>

namespace plinwark_support::log {

// Severity of a record, most severe first.
enum class Level : std::uint8_t { Error = 1, Warn, Info, Debug, Trace };

// The most verbose level let through; Off lets nothing through.
enum class LevelFilter : std::uint8_t { Off = 0, Error, Warn, Info, Debug, Trace };

// True when a record of `level` passes `filter` (an error passes warn; a debug
// record does not pass info).
[[nodiscard]] constexpr bool admits(LevelFilter filter, Level level) noexcept {
    return static_cast<std::uint8_t>(level) <= static_cast<std::uint8_t>(filter);
}

// One log record. The views are valid only during the call that receives it.
struct Record {
    Level level;
    std::string_view target;
    std::string_view message;
};

// Receives the records the facade lets through.
class Logger {
public:
    virtual ~Logger() = default;

    // Whether a record of this level and target would be written; asked before
    // each record so that a refused one costs nothing more.
    [[nodiscard]] virtual bool enabled(Level level, std::string_view target) const = 0;

    // Writes one record that passed enabled().
    virtual void log(const Record& record) = 0;
};

// Installs the process's logger, replacing any earlier one; null removes it.
void set_logger(std::shared_ptr<Logger> logger);

// The global maximum level: records above it are refused before the logger
// is consulted. Starts as Off.
void set_max_level(LevelFilter filter) noexcept;
[[nodiscard]] LevelFilter max_level() noexcept;

// True when the global maximum level admits records of `level`. Callers that
// must build an expensive message check this first.
[[nodiscard]] inline bool level_enabled(Level level) noexcept { return admits(max_level(), level); }

// Hands one record to the logger when the maximum level admits its level and
// the logger accepts it.
void log(Level level, std::string_view target, std::string_view message);

}  // namespace plinwark_support::log
