// Autosave names, planning and the save threads.

#include "plinwark_engine/autosave.hpp"

#include <pthread.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <exception>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "plinwark_engine/session.hpp"
#include "plinwark_support/fs.hpp"
#include "plinwark_support/log.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::autosave {

namespace pd = plinwark_doc;
namespace sj = plinwark_support::json;
namespace slog = plinwark_support::log;
using plinwark_support::Shared;
using plinwark_support::WeakShared;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); }

bool kept_in_name(UChar32 c) {
    return c == ' ' || c == '.' || c == '-' || c == '_' || c == '(' || c == ')' || (c >= 0 && u_isalnum(c));
}

std::string_view trim_dots(std::string_view s) {
    while (!s.empty() && s.front() == '.') s.remove_prefix(1);
    while (!s.empty() && s.back() == '.') s.remove_suffix(1);
    return s;
}

void warn(std::string_view message) { slog::log(slog::Level::Warn, LOG_TARGET, message); }

// The drawing a save or the unchanged test compares against: the outer
// document's drawing while a Block Editor is open, else the drawing.
const Shared<pd::Drawing>& outer_drawing(const DocState& doc) {
    if (doc.block_edit && doc.block_edit->outer != nullptr) return doc.block_edit->outer->drawing;
    return doc.drawing;
}

bool clean(const DocState& doc) {
    if (doc.block_edit && doc.block_edit->outer != nullptr) {
        return ptr_eq(doc.block_edit->outer->drawing, doc.saved) && ptr_eq(doc.drawing, doc.block_edit->baseline);
    }
    return ptr_eq(doc.drawing, doc.saved);
}

}  // namespace

// ---------------------------------------------------------------- names

std::string session_tag(std::uint64_t pid, std::uint64_t epoch_millis) {
    return fmt::format("{}-{:x}", pid, epoch_millis);
}

bool is_tag(std::string_view text) {
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 10) return false;
    const std::string_view digits = text.substr(0, dash);
    const std::string_view hex = text.substr(dash + 1);
    if (hex.empty() || hex.size() > 32) return false;
    return std::all_of(digits.begin(), digits.end(), is_digit) && std::all_of(hex.begin(), hex.end(), is_lower_hex);
}

std::string file_name(std::string_view drawing, std::string_view tag, std::uint64_t uid) {
    std::string cleaned;
    std::size_t chars = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(drawing.data());
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(drawing.size(), INT32_MAX));
    std::int32_t i = 0;
    while (i < length && chars < MAX_NAME_CHARS) {
        const std::int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        ++chars;
        if (kept_in_name(c)) {
            cleaned.append(drawing.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        } else {
            cleaned.push_back('-');
        }
    }
    std::string_view name = trim_dots(plinwark_support::unicode::trim(cleaned));
    if (name.empty()) name = "Drawing";
    return fmt::format("{}_{}_{}{}", name, tag, uid, FILE_EXTENSION);
}

std::optional<ParsedFileName> parse_file_name(std::string_view name) {
    if (!name.ends_with(FILE_EXTENSION)) return std::nullopt;
    const std::string_view stem = name.substr(0, name.size() - FILE_EXTENSION.size());
    const std::size_t last = stem.rfind('_');
    if (last == std::string_view::npos || last == 0) return std::nullopt;
    const std::size_t before = stem.rfind('_', last - 1);
    if (before == std::string_view::npos) return std::nullopt;
    ParsedFileName out;
    out.drawing = stem.substr(0, before);
    out.tag = stem.substr(before + 1, last - before - 1);
    const std::string_view id = stem.substr(last + 1);
    if (out.drawing.empty() || id.empty() || !std::all_of(id.begin(), id.end(), is_digit)) return std::nullopt;
    const auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), out.uid);
    if (ec != std::errc() || end != id.data() + id.size()) return std::nullopt;
    if (!is_tag(out.tag)) return std::nullopt;
    return out;
}

std::optional<std::string_view> parse_lock_name(std::string_view name) {
    if (!name.ends_with(LOCK_EXTENSION)) return std::nullopt;
    const std::string_view tag = name.substr(0, name.size() - LOCK_EXTENSION.size());
    if (!is_tag(tag)) return std::nullopt;
    return tag;
}

// ---------------------------------------------------------------- the autosaver

// One save thread: the drawing's uid, the thread, and its outcome, which the
// thread publishes when it ends.
struct Autosaver::Save {
    enum : int { RUNNING = 0, SAVED = 1, FAILED = 2 };
    std::uint64_t uid = 0;
    std::shared_ptr<std::atomic<int>> outcome = std::make_shared<std::atomic<int>>(RUNNING);
    std::thread thread;
};

Autosaver::Autosaver(std::string tag, WriteHook hook)
    : tag_(std::move(tag)), started_(std::chrono::steady_clock::now()), hook_(std::move(hook)) {}

Autosaver::~Autosaver() {
    for (auto& save : running_) {
        if (save->thread.joinable()) save->thread.join();
    }
}

double Autosaver::now() const {
    const auto elapsed = std::chrono::steady_clock::now() - started_;
    return std::max(0.0, std::chrono::duration<double>(elapsed).count());
}

std::vector<Job> Autosaver::plan_with(Session& session, std::uint32_t interval_minutes, std::string_view folder,
                                      double now, bool force) {
    std::vector<Job> jobs;
    if (session.capture_gate_closed()) return jobs;
    const auto& docs = session.documents();
    std::unordered_set<std::uint64_t> open;
    for (const DocState& d : docs) open.insert(d.uid);

    for (auto it = tracked_.begin(); it != tracked_.end();) {
        if (open.contains(it->first) || busy_.contains(it->first)) {
            ++it;
            continue;
        }
        if (it->second.file) jobs.push_back(Job{*it->second.file, std::nullopt, it->first});
        it = tracked_.erase(it);
    }

    const bool no_folder = plinwark_support::unicode::trim(folder).empty();
    const double interval = static_cast<double>(interval_minutes) * 60.0;
    for (const DocState& doc : docs) {
        if (busy_.contains(doc.uid)) continue;
        Tracked& record = tracked_[doc.uid];
        if (clean(doc)) {
            if (record.file) jobs.push_back(Job{*record.file, std::nullopt, doc.uid});
            record = Tracked{};
            continue;
        }
        const Shared<pd::Drawing>& outer = outer_drawing(doc);
        if (record.autosaved.refers_to(doc.drawing) && record.autosaved_outer.refers_to(outer)) {
            record.pending_since.reset();
            continue;
        }
        if (!record.pending_since) record.pending_since = now;
        if (interval_minutes == 0 || no_folder) continue;
        if (!force && now - *record.pending_since < interval) continue;
        if (!record.file) {
            record.file = (std::filesystem::path(std::string(folder)) / file_name(doc.name, tag_, doc.uid)).string();
        }
        record.autosaved = WeakShared<pd::Drawing>(doc.drawing);
        record.autosaved_outer = WeakShared<pd::Drawing>(outer);
        record.pending_since.reset();
        jobs.push_back(Job{*record.file, doc.recovery_drawing(), doc.uid});
    }
    return jobs;
}

void Autosaver::perform(std::vector<Job> jobs) {
    for (Job& job : jobs) {
        if (!job.is_save()) {
            native::discard(job.path);
            continue;
        }
        if (!hook_) {
            warn("autosave: file formats are not available in this build");
            continue;
        }
        auto save = std::make_unique<Save>();
        save->uid = job.uid;
        try {
            save->thread = std::thread(
                [outcome = save->outcome, hook = hook_, path = std::move(job.path), drawing = std::move(*job.drawing)] {
                    pthread_setname_np(pthread_self(), THREAD_NAME);
                    int result = Save::FAILED;
                    // The thread's boundary: whatever the hook throws ends this save
                    // as failed instead of the process.
                    try {
                        if (auto written = native::write_file(hook, *drawing, path); written) {
                            slog::log(slog::Level::Info, LOG_TARGET, fmt::format("autosaved {}", path));
                            result = Save::SAVED;
                        } else {
                            warn(fmt::format("autosave {}: {}", path, written.error()));
                        }
                    } catch (const std::exception& e) {
                        warn(fmt::format("autosave {}: {}", path, e.what()));
                    } catch (...) {
                        warn(fmt::format("autosave {}: the save failed", path));
                    }
                    outcome->store(result, std::memory_order_release);
                });
        } catch (const std::system_error& e) {
            warn(fmt::format("autosave: {}", e.what()));
            if (auto it = tracked_.find(job.uid); it != tracked_.end()) it->second.autosaved = {};
            continue;
        }
        busy_.insert(save->uid);
        running_.push_back(std::move(save));
    }
}

void Autosaver::reap() {
    std::vector<std::unique_ptr<Save>> unfinished;
    std::vector<std::unique_ptr<Save>> finished;
    for (auto& save : running_) {
        if (save->outcome->load(std::memory_order_acquire) == Save::RUNNING) {
            unfinished.push_back(std::move(save));
        } else {
            finished.push_back(std::move(save));
        }
    }
    running_ = std::move(unfinished);
    for (auto& save : finished) {
        busy_.erase(save->uid);
        save->thread.join();
        if (save->outcome->load(std::memory_order_acquire) == Save::SAVED) continue;
        if (auto it = tracked_.find(save->uid); it != tracked_.end()) it->second.autosaved = {};
    }
}

void Autosaver::heartbeat(std::string_view folder, double now) {
    if (folder.empty()) return;
    const bool has_files =
        std::any_of(tracked_.begin(), tracked_.end(), [](const auto& kv) { return kv.second.file.has_value(); });
    if (!has_files) return;
    if (last_heartbeat_ && now - *last_heartbeat_ < HEARTBEAT_SECONDS) return;
    last_heartbeat_ = now;
    const std::string dir(folder);
    if (auto made = native::create_private_folder(dir); !made) {
        warn(fmt::format("autosave: lock file in {}: {}", dir, made.error()));
        return;
    }
    const std::string lock = (std::filesystem::path(dir) / (tag_ + std::string(LOCK_EXTENSION))).string();
    if (auto written = plinwark_support::fs::write_file_atomic(lock, std::to_string(::getpid())); !written) {
        warn(fmt::format("autosave: lock file in {}: {}", dir, written.error().message()));
    }
}

std::optional<std::chrono::duration<double>> Autosaver::tick(Session& session) {
    if (session.capture_gate_closed()) return std::chrono::duration<double>(CAPTURE_TICK);
    const double t = now();
    reap();
    const std::string folder = session.environment().preferences().savefilepath();
    const std::uint32_t interval = session.environment().preferences().savetime();
    perform(plan_with(session, interval, folder, t, false));
    heartbeat(folder, t);
    if (interval == 0) return std::nullopt;
    std::optional<double> soonest;
    for (const auto& [uid, record] : tracked_) {
        if (!record.pending_since) continue;
        const double left = std::max(0.0, *record.pending_since + static_cast<double>(interval) * 60.0 - t);
        soonest = soonest ? std::min(*soonest, left) : left;
    }
    if (!soonest) return std::nullopt;
    return std::chrono::duration<double>(*soonest);
}

std::size_t Autosaver::save_now(Session& session) {
    if (session.capture_gate_closed()) return 0;
    const double t = now();
    const std::string folder = session.environment().preferences().savefilepath();
    const std::uint32_t interval = session.environment().preferences().savetime();
    std::vector<Job> jobs = plan_with(session, interval, folder, t, true);
    const auto count =
        static_cast<std::size_t>(std::count_if(jobs.begin(), jobs.end(), [](const Job& j) { return j.is_save(); }));
    perform(std::move(jobs));
    last_heartbeat_.reset();
    heartbeat(folder, t);
    return count;
}

void Autosaver::adopt(const Session& session, std::uint64_t uid, std::string path) {
    Tracked record;
    record.file = std::move(path);
    for (const DocState& doc : session.documents()) {
        if (doc.uid != uid) continue;
        record.autosaved = WeakShared<pd::Drawing>(doc.drawing);
        record.autosaved_outer = WeakShared<pd::Drawing>(outer_drawing(doc));
        break;
    }
    tracked_[uid] = std::move(record);
}

void Autosaver::shutdown(std::string_view folder) {
    for (auto& save : running_) {
        if (save->thread.joinable()) save->thread.join();
    }
    running_.clear();
    busy_.clear();
    for (const auto& [uid, record] : tracked_) {
        if (record.file) native::discard(*record.file);
    }
    tracked_.clear();
    if (!folder.empty() && is_tag(tag_)) {
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(std::string(folder)) / (tag_ + std::string(LOCK_EXTENSION)), ec);
    }
}

}  // namespace plinwark_engine::autosave
