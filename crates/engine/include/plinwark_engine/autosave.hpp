#pragma once
// Autosave: recovery copies of the modified open drawings, written in one
// folder on threads of their own, with a lock file per running session so
// that the next session can tell the files of a crashed one from those of a
// live one.
//
// The interface owns one Autosaver and drives it from the main thread: tick
// once per frame, save_now when the graphics device has failed, adopt when
// it opens a recovery file, shutdown at exit. At start-up it prunes stale
// locks and lists the recoverable files of earlier sessions (native).
//
// Change detection relies on the copy-on-write drawings: every change makes
// a new shared drawing, so "unchanged" is a test of identity. The records
// keep weak references, which reserve the identity of the drawing they saw
// without keeping it alive.
//
// Autosave never reports to the user: its failures are warning lines under
// the log target LOG_TARGET.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/shared.hpp"

namespace plinwark_engine {
class Session;
}

namespace plinwark_engine::autosave {

inline constexpr std::string_view LOG_TARGET = "plinwark_engine::autosave::native";

// Extension of every recovery file, whatever its encoding.
inline constexpr std::string_view FILE_EXTENSION = ".sv$";
inline constexpr std::string_view LOCK_EXTENSION = ".lock";
// Name hints handed to the write hook: they choose the encoding.
inline constexpr std::string_view DXF_HINT = "autosave.dxf";
inline constexpr std::string_view NATIVE_HINT = "autosave.sv$";
// The drawing name in a file name keeps at most this many characters.
inline constexpr std::size_t MAX_NAME_CHARS = 80;
// Delay answered by tick while a captured scan is being added.
inline constexpr std::chrono::milliseconds CAPTURE_TICK{250};
// The lock file is written at most once per this many seconds.
inline constexpr double HEARTBEAT_SECONDS = 60.0;
// A lock younger than this marks a live session.
inline constexpr std::chrono::seconds LOCK_FRESH{300};
// Folder entries read at most when listing or pruning.
inline constexpr std::size_t MAX_LISTED_ENTRIES = 10'000;
// Name of every save thread.
inline constexpr const char* THREAD_NAME = "autosave";

// Encodes a drawing for a recovery file, given the name hint; the bytes or
// an error text.
using WriteHook =
    std::function<std::expected<std::string, std::string>(const plinwark_doc::Drawing&, std::string_view hint)>;

// ---- names

// The tag naming a running session: the decimal process id, '-', the
// milliseconds since the Unix epoch in lower-case hexadecimal.
[[nodiscard]] std::string session_tag(std::uint64_t pid, std::uint64_t epoch_millis);
// Whether a text has the form of a session tag: 1 to 10 ASCII digits, '-',
// 1 to 32 of 0-9 and a-f.
[[nodiscard]] bool is_tag(std::string_view text);
// The recovery file name: cleaned drawing name, '_', tag, '_', uid, ".sv$".
[[nodiscard]] std::string file_name(std::string_view drawing, std::string_view tag, std::uint64_t uid);

struct ParsedFileName {
    std::string_view drawing;
    std::string_view tag;
    std::uint64_t uid = 0;
};
// Recognises a recovery file name; the parts refer into `name`.
[[nodiscard]] std::optional<ParsedFileName> parse_file_name(std::string_view name);
// Recognises a lock file name and answers its tag.
[[nodiscard]] std::optional<std::string_view> parse_lock_name(std::string_view name);

// ---- records

// A recovery file found on disk.
struct Recoverable {
    std::string path;
    std::string drawing;
    // Modification time in whole seconds since the Unix epoch.
    std::uint64_t modified = 0;
    std::uint64_t bytes = 0;

    friend bool operator==(const Recoverable&, const Recoverable&) = default;
};
// JSON form: {"path","drawing","modified","bytes"} in this order, the last
// two as integers.
constexpr auto describe(plinwark_support::json::Tag<Recoverable>) {
    namespace json = plinwark_support::json;
    return json::record<Recoverable>("Recoverable", json::field("path", &Recoverable::path),
                                     json::field("drawing", &Recoverable::drawing),
                                     json::field("modified", &Recoverable::modified),
                                     json::field("bytes", &Recoverable::bytes));
}

// What the planner knows of one drawing, by uid.
struct Tracked {
    // When the drawing was first seen changed since its last autosave.
    std::optional<double> pending_since;
    // The recovery file, fixed at the first save or by adoption.
    std::optional<std::string> file;
    // The drawing the last started save was taken from, and the outer
    // drawing of an open Block Editor then (the drawing itself without one).
    plinwark_support::WeakShared<plinwark_doc::Drawing> autosaved;
    plinwark_support::WeakShared<plinwark_doc::Drawing> autosaved_outer;
};

// One step of a plan: remove a recovery file, or save a drawing into one.
struct Job {
    std::string path;
    // Set for a save.
    std::optional<plinwark_support::Shared<plinwark_doc::Drawing>> drawing;
    std::uint64_t uid = 0;

    [[nodiscard]] bool is_save() const { return drawing.has_value(); }
};

// ---- the autosaver

class Autosaver {
public:
    // A new autosaver for the session tag: nothing tracked, no heartbeat
    // yet, started now. Without a write hook (a build without file formats)
    // every save is logged and dropped.
    explicit Autosaver(std::string tag, WriteHook hook = {});
    Autosaver(const Autosaver&) = delete;
    Autosaver& operator=(const Autosaver&) = delete;
    // Waits for running saves; files stay (shutdown removes them).
    ~Autosaver();

    void set_write_hook(WriteHook hook) { hook_ = std::move(hook); }

    // One frame: collect finished saves, plan, start saves, refresh the
    // lock. Answers when to tick again at the latest (none: no timer).
    std::optional<std::chrono::duration<double>> tick(Session& session);
    // Decides what to save and what to remove; touches no file.
    std::vector<Job> plan_with(Session& session, std::uint32_t interval_minutes, std::string_view folder, double now,
                               bool force);
    void perform(std::vector<Job> jobs);
    // Collects finished save threads.
    void reap();
    // Writes the lock file at most once a minute while this session has
    // recovery files.
    void heartbeat(std::string_view folder, double now);
    // Saves every changed drawing at once; the number of saves planned.
    std::size_t save_now(Session& session);
    // Makes an opened recovery file the recovery file of that drawing.
    void adopt(const Session& session, std::uint64_t uid, std::string path);
    // Waits for every save, removes this session's files and its lock in
    // `folder`.
    void shutdown(std::string_view folder);

    // Seconds since the autosaver started.
    [[nodiscard]] double now() const;
    [[nodiscard]] const std::string& tag() const { return tag_; }
    [[nodiscard]] const std::unordered_map<std::uint64_t, Tracked>& tracked() const { return tracked_; }
    [[nodiscard]] const std::unordered_set<std::uint64_t>& busy() const { return busy_; }
    [[nodiscard]] std::optional<double> last_heartbeat() const { return last_heartbeat_; }

private:
    struct Save;

    std::optional<double> last_heartbeat_;
    std::string tag_;
    std::vector<std::unique_ptr<Save>> running_;
    std::chrono::steady_clock::time_point started_;
    std::unordered_map<std::uint64_t, Tracked> tracked_;
    std::unordered_set<std::uint64_t> busy_;
    WriteHook hook_;
};

// ---- files (autosave/native.cpp)

namespace native {

// Encodes and writes one recovery file (crash-safe, owner-only); nothing or
// an error text.
std::expected<void, std::string> write_file(const WriteHook& hook, const plinwark_doc::Drawing& drawing,
                                            const std::string& path);
// The age of the tag's lock file; none when its time cannot be read. A time
// in the future gives 0.
[[nodiscard]] std::optional<std::chrono::nanoseconds> lock_age(const std::string& folder, std::string_view tag);
// Removes stale locks whose session left no recovery file.
void prune_locks(const std::string& folder);
// The recovery files of other sessions that are not alive, oldest first.
[[nodiscard]] std::vector<Recoverable> recoverable(const std::string& folder, std::string_view own_tag);
// Removes one recovery file, then prunes the locks of its folder.
void discard(const std::string& path);
// Creates the folder and its missing ancestors, readable by the owner only.
std::expected<void, std::string> create_private_folder(const std::string& folder);

}  // namespace native

}  // namespace plinwark_engine::autosave
