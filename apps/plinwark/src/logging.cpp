#include "logging.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "plinwark_support/unicode.hpp"

namespace plinwark::logging {

namespace uni = plinwark_support::unicode;
namespace lg = plinwark_support::log;

namespace {

std::optional<LevelFilter> level_named(std::string_view name) {
    static constexpr std::pair<std::string_view, LevelFilter> NAMES[] = {
        {"off", LevelFilter::Off},   {"error", LevelFilter::Error}, {"warn", LevelFilter::Warn},
        {"info", LevelFilter::Info}, {"debug", LevelFilter::Debug}, {"trace", LevelFilter::Trace},
    };
    for (const auto& [n, f] : NAMES)
        if (uni::eq_ignore_ascii_case(n, name)) return f;
    return std::nullopt;
}

// ASCII white space only: the filter is plain configuration text.
std::string_view trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool matches(const Directive& d, std::string_view target) {
    std::string_view name = d.name;
    if (name.ends_with('*')) return target.starts_with(name.substr(0, name.size() - 1));
    if (target == name) return true;
    return target.size() > name.size() + 1 && target.starts_with(name) && target.substr(name.size(), 2) == "::";
}

std::string_view level_label(Level level) {
    switch (level) {
        case Level::Error:
            return "ERROR";
        case Level::Warn:
            return "WARN";
        case Level::Info:
            return "INFO";
        case Level::Debug:
            return "DEBUG";
        case Level::Trace:
            return "TRACE";
    }
    return "TRACE";
}

// Writes every byte, retrying interrupted and partial writes; false on any
// other failure or a write that accepts nothing.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t chunk = bytes.size() < std::size_t{INT_MAX} ? bytes.size() : std::size_t{INT_MAX};
        const ssize_t n = ::write(fd, bytes.data(), chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Days since 1970-01-01 to a proleptic Gregorian date.
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
}

std::string current_thread_name() {
    char buf[64] = {};
    if (pthread_getname_np(pthread_self(), buf, sizeof buf) != 0) return {};
    return buf;
}

// A thread nobody named carries the process's own name on Linux (it
// inherits it), so that name counts as none.
std::string thread_name(std::thread::id main_thread, const std::string& process_name) {
    if (std::this_thread::get_id() == main_thread) return "main";
    std::string name = current_thread_name();
    if (name.empty() || name == process_name) return "?";
    return name;
}

}  // namespace

Filter Filter::parse(std::string_view text) {
    Filter f;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t comma = text.find(',', pos);
        if (comma == std::string_view::npos) comma = text.size();
        const std::string_view item = trim(text.substr(pos, comma - pos));
        pos = comma + 1;
        if (item.empty()) continue;
        if (const auto eq = item.find('='); eq != std::string_view::npos) {
            const std::string_view name = trim(item.substr(0, eq));
            const auto level = level_named(trim(item.substr(eq + 1)));
            if (name.empty() || !level) continue;
            f.directives.push_back({std::string(name), *level});
        } else if (const auto level = level_named(item)) {
            f.default_level = *level;
        } else {
            f.directives.push_back({std::string(item), LevelFilter::Trace});
        }
    }
    return f;
}

bool Filter::enabled(Level level, std::string_view target) const {
    const Directive* best = nullptr;
    for (const Directive& d : directives)
        if (matches(d, target) && (best == nullptr || d.name.size() >= best->name.size())) best = &d;
    return lg::admits(best != nullptr ? best->level : default_level, level);
}

LevelFilter Filter::max_level() const {
    LevelFilter m = default_level;
    for (const Directive& d : directives)
        if (static_cast<int>(d.level) > static_cast<int>(m)) m = d.level;
    return m;
}

std::string filter_text(const char* value) {
    if (value == nullptr) return std::string(DEFAULT_FILTER);
    const std::string_view v(value);
    if (!uni::is_valid_utf8(v) || uni::trim(v).empty()) return std::string(DEFAULT_FILTER);
    return std::string(v);
}

std::string format_time(std::chrono::system_clock::time_point t) {
    const auto since = t.time_since_epoch();
    const std::int64_t ns = since.count() < 0 ? 0 : std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    const std::int64_t secs = ns / 1'000'000'000;
    const std::int64_t millis = (ns % 1'000'000'000) / 1'000'000;
    std::int64_t y = 0;
    unsigned m = 0;
    unsigned d = 0;
    civil_from_days(secs / 86400, y, m, d);
    const std::int64_t rest = secs % 86400;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", y, m, d, rest / 3600, rest / 60 % 60, rest % 60,
                       millis);
}

std::string format_line(std::string_view time, Level level, std::string_view thread, std::string_view target,
                        std::string_view message) {
    if (message.ends_with('\n')) message.remove_suffix(1);
    return fmt::format("{} {:<5} [{}] {}: {}\n", time, level_label(level), thread, target, message);
}

AppLogger::AppLogger(Filter filter, std::thread::id main_thread, std::uint64_t limit, bool echo)
    : filter_(std::move(filter)),
      main_thread_(main_thread),
      process_name_(current_thread_name()),
      limit_(limit),
      echo_(echo) {}

bool AppLogger::enabled(Level level, std::string_view target) const { return filter_.enabled(level, target); }

void AppLogger::log(const lg::Record& record) {
    if (!enabled(record.level, record.target)) return;
    const std::string line = format_line(format_time(std::chrono::system_clock::now()), record.level,
                                         thread_name(main_thread_, process_name_), record.target, record.message);
    if (echo_) (void)write_all(STDERR_FILENO, line);
    std::lock_guard lock(mutex_);
    if (sink_.fd >= 0) {
        append(sink_, line);
    } else if (!sink_.closed) {
        if (sink_.early.size() < EARLY_LINES)
            sink_.early.push_back(line);
        else if (sink_.dropped != UINT64_MAX)
            ++sink_.dropped;
    }
}

void AppLogger::close_file(Sink& sink) {
    if (sink.fd >= 0) ::close(sink.fd);
    sink.fd = -1;
    sink.closed = true;
}

void AppLogger::append(Sink& sink, std::string_view line) const {
    if (sink.closed || sink.fd < 0) return;
    if (sink.written + line.size() > limit_ || sink.written + line.size() < sink.written) {
        const std::string note =
            fmt::format("log file reached {} bytes; later records go to standard error only\n", limit_);
        (void)write_all(sink.fd, note);
        close_file(sink);
        return;
    }
    sink.written += line.size();
    if (!write_all(sink.fd, line)) close_file(sink);
}

void AppLogger::stderr_only() {
    std::lock_guard lock(mutex_);
    close_file(sink_);
    sink_.early.clear();
    sink_.early.shrink_to_fit();
}

std::optional<std::filesystem::path> AppLogger::open_file(const std::optional<std::filesystem::path>& config_dir) {
    namespace fs = std::filesystem;
    if (!config_dir) {
        stderr_only();
        lg::log(Level::Warn, "plinwark", "no log file: no settings directory (set PLINWARK_CONFIG_DIR)");
        return std::nullopt;
    }
    const fs::path dir = *config_dir / "logs";
    const fs::path file = dir / "plinwark.log";
    auto fail = [&](const std::error_code& ec) -> std::optional<fs::path> {
        stderr_only();
        lg::log(Level::Warn, "plinwark", fmt::format("no log file: {}: {}", dir.string(), ec.message()));
        return std::nullopt;
    };
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fail(ec);
    const auto rotate = [](const fs::path& from, const fs::path& to) -> std::error_code {
        if (::rename(from.c_str(), to.c_str()) != 0 && errno != ENOENT) return {errno, std::generic_category()};
        return {};
    };
    if (auto e = rotate(dir / "plinwark.1.log", dir / "plinwark.2.log")) return fail(e);
    if (auto e = rotate(file, dir / "plinwark.1.log")) return fail(e);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail({errno, std::generic_category()});
    {
        std::lock_guard lock(mutex_);
        sink_.fd = fd;
        sink_.closed = false;
        std::vector<std::string> early = std::move(sink_.early);
        sink_.early.clear();
        for (const std::string& line : early) append(sink_, line);
        if (sink_.dropped != 0) {
            append(sink_,
                   fmt::format("{} earlier log lines were dropped before the log file was opened\n", sink_.dropped));
            sink_.dropped = 0;
        }
    }
    return file;
}

std::shared_ptr<AppLogger> install_from_environment() {
    Filter filter = Filter::parse(filter_text(std::getenv("PLINWARK_LOG")));
    const LevelFilter max = filter.max_level();
    auto logger = std::make_shared<AppLogger>(std::move(filter), std::this_thread::get_id());
    lg::set_logger(logger);
    lg::set_max_level(max);
    return logger;
}

}  // namespace plinwark::logging
