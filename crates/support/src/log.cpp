#include "plinwark_support/log.hpp"

#include <atomic>
#include <mutex>
#include <utility>

namespace plinwark_support::log {
namespace {

std::atomic<LevelFilter> g_max_level{LevelFilter::Off};

// The installed logger. The mutex guards only the handle: a caller takes a
// copy and logs outside the lock, so a slow logger never blocks another
// thread's set_logger() and a replaced logger outlives its last record.
std::mutex g_logger_mutex;
std::shared_ptr<Logger> g_logger;

std::shared_ptr<Logger> current_logger() {
    std::lock_guard lock(g_logger_mutex);
    return g_logger;
}

}  // namespace

void set_logger(std::shared_ptr<Logger> logger) {
    std::shared_ptr<Logger> old;
    {
        std::lock_guard lock(g_logger_mutex);
        old = std::exchange(g_logger, std::move(logger));
    }
    // `old` is released here, outside the lock.
}

void set_max_level(LevelFilter filter) noexcept { g_max_level.store(filter, std::memory_order_relaxed); }

LevelFilter max_level() noexcept { return g_max_level.load(std::memory_order_relaxed); }

void log(Level level, std::string_view target, std::string_view message) {
    if (!level_enabled(level)) return;
    const std::shared_ptr<Logger> logger = current_logger();
    if (!logger || !logger->enabled(level, target)) return;
    logger->log(Record{level, target, message});
}

}  // namespace plinwark_support::log
