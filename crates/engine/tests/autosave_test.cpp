// Autosave: recovery file and lock names, planning through the session,
// save threads and the files they write, locks, listing, removal and
// shutdown; and a real crashed peer: a forked child that autosaves and is
// killed.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plinwark_engine/autosave.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/log.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace autosave_test {

namespace {

namespace pe = plinwark_engine;
namespace pd = plinwark_doc;
namespace as = plinwark_engine::autosave;
namespace stdfs = std::filesystem;
namespace slog = plinwark_support::log;
using pe::testing::session_with_drawing;

constexpr std::string_view TAG = "4711-abc";

// Collects the autosave's log lines while installed.
class CapturedLog final : public slog::Logger {
public:
    [[nodiscard]] bool enabled(slog::Level /*level*/, std::string_view target) const override {
        return target == as::LOG_TARGET;
    }
    void log(const slog::Record& record) override {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(record.message);
    }
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

class ScopedLog {
public:
    ScopedLog() : log_(std::make_shared<CapturedLog>()), level_(slog::max_level()) {
        slog::set_logger(log_);
        slog::set_max_level(slog::LevelFilter::Trace);
    }
    ~ScopedLog() {
        slog::set_max_level(level_);
        slog::set_logger(nullptr);
    }
    std::vector<std::string> lines() { return log_->lines(); }

private:
    std::shared_ptr<CapturedLog> log_;
    slog::LevelFilter level_;
};

class TempDir {
public:
    TempDir() {
        std::string pattern = (stdfs::temp_directory_path() / "autosave-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        stdfs::remove_all(path_, ec);
    }
    [[nodiscard]] std::string str() const { return path_.string(); }
    [[nodiscard]] stdfs::path operator/(std::string_view name) const { return path_ / name; }

private:
    stdfs::path path_;
};

void touch_file(const stdfs::path& p) { std::ofstream(p) << "x"; }

// Sets a file's modification time to now minus `age` (negative: future).
void age_file(const stdfs::path& p, std::chrono::duration<double> age) {
    const auto when = std::chrono::system_clock::now() - std::chrono::duration_cast<std::chrono::nanoseconds>(age);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(ns % 1'000'000'000);
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

// Sets a file's modification time to whole seconds since the Unix epoch.
void set_mtime(const stdfs::path& p, time_t seconds) {
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = seconds;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

unsigned mode_of(const stdfs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777U;
}

void change(pe::Session& s) { ASSERT_TRUE(s.add_entity(pd::EntityKind{pd::entity::Point{}})); }

void wait_for_saves(as::Autosaver& saver) {
    for (int i = 0; i < 1000 && !saver.busy().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        saver.reap();
    }
    ASSERT_TRUE(saver.busy().empty());
}

// What the fake write hook saw.
struct HookLog {
    std::mutex mutex;
    std::vector<std::string> hints;
    std::vector<std::string> threads;
};

as::WriteHook fake_hook(const std::shared_ptr<HookLog>& seen) {
    return [seen](const pd::Drawing& /*drawing*/, std::string_view hint) -> std::expected<std::string, std::string> {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        std::lock_guard lock(seen->mutex);
        seen->hints.emplace_back(hint);
        seen->threads.emplace_back(name);
        return std::string("RECOVERY");
    };
}

// ---------------------------------------------------------------- names

TEST(AutosaveNames, RecoveryFileNames) {
    EXPECT_EQ(as::session_tag(4711, 1'700'000'000'000), "4711-18bcfe56800");
    struct Case {
        std::string drawing;
        std::string expected;
    };
    const std::string long_name(100, 'a');
    const Case cases[] = {
        {"Bracket (v2).dwg", "Bracket (v2).dwg_4711-18bcfe56800_3.sv$"},
        {"", "Drawing_4711-18bcfe56800_3.sv$"},
        {"...", "Drawing_4711-18bcfe56800_3.sv$"},
        {long_name, std::string(80, 'a') + "_4711-18bcfe56800_3.sv$"},
        {"a/b:c", "a-b-c_4711-18bcfe56800_3.sv$"},
        {"Ma\xC3\x9F", "Ma\xC3\x9F_4711-18bcfe56800_3.sv$"},
        {" .x. ", "x_4711-18bcfe56800_3.sv$"},
    };
    for (const auto& c : cases) EXPECT_EQ(as::file_name(c.drawing, "4711-18bcfe56800", 3), c.expected) << c.drawing;
}

TEST(AutosaveNames, ParsingFileAndLockNames) {
    const auto parsed = as::parse_file_name("x_y_4711-abc_12.sv$");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->drawing, "x_y");
    EXPECT_EQ(parsed->tag, "4711-abc");
    EXPECT_EQ(parsed->uid, 12U);
    EXPECT_TRUE(as::parse_file_name("Bracket (v2).dwg_4711-18bcfe56800_3.sv$").has_value());

    for (const char* bad : {"_4711-abc_12.sv$", "x_4711-ABC_12.sv$", "x_4711-abc_+12.sv$", "x_4711-abc_-12.sv$",
                            "x_4711-abc_.sv$", "x_4711-abc_18446744073709551616.sv$", "x_12345678901-abc_1.sv$",
                            "x_-abc_1.sv$", "x_4711-_1.sv$", "x_4711-abc_1.sv", "4711-abc_1.sv$"}) {
        EXPECT_FALSE(as::parse_file_name(bad).has_value()) << bad;
    }
    EXPECT_EQ(as::parse_lock_name("4711-abc.lock"), std::optional<std::string_view>("4711-abc"));
    for (const char* bad : {"4711-.lock", "-abc.lock", "4711-abc.LOCK", "4711-abc"}) {
        EXPECT_FALSE(as::parse_lock_name(bad).has_value()) << bad;
    }
}

TEST(AutosaveNames, RecoverableJsonForm) {
    const as::Recoverable r{"/a/x_4711-abc_1.sv$", "x", 17, 42};
    EXPECT_EQ(plinwark_support::json::to_text(r),
              R"({"path":"/a/x_4711-abc_1.sv$","drawing":"x","modified":17,"bytes":42})");
}

// ---------------------------------------------------------------- planning

TEST(AutosavePlan, SavedAtTheFirstPlanAfterTheIntervalUnderOneName) {
    auto s = session_with_drawing();
    as::Autosaver saver{std::string(TAG)};
    const std::uint64_t uid = s.active_doc()->uid;
    EXPECT_TRUE(saver.plan_with(s, 10, "/f", 1.0, false).empty());
    change(s);
    EXPECT_TRUE(saver.plan_with(s, 10, "/f", 5.0, false).empty());
    change(s);
    EXPECT_TRUE(saver.plan_with(s, 10, "/f", 500.0, false).empty());
    EXPECT_EQ(saver.tracked().at(uid).pending_since, 5.0);
    EXPECT_TRUE(saver.plan_with(s, 10, "/f", 604.9, false).empty());
    auto jobs = saver.plan_with(s, 10, "/f", 605.0, false);
    ASSERT_EQ(jobs.size(), 1U);
    ASSERT_TRUE(jobs[0].is_save());
    const std::string expected = (stdfs::path("/f") / as::file_name("Drawing1", TAG, uid)).string();
    EXPECT_EQ(jobs[0].path, expected);
    EXPECT_TRUE(ptr_eq(*jobs[0].drawing, s.active_doc()->drawing));
    // Unchanged since: nothing pending.
    EXPECT_TRUE(saver.plan_with(s, 10, "/f", 700.0, false).empty());
    EXPECT_FALSE(saver.tracked().at(uid).pending_since.has_value());

    change(s);
    EXPECT_TRUE(saver.plan_with(s, 10, "/f", 800.0, false).empty());
    jobs = saver.plan_with(s, 10, "/f", 1400.0, false);
    ASSERT_EQ(jobs.size(), 1U);
    EXPECT_EQ(jobs[0].path, expected);
}

TEST(AutosavePlan, ForceSavesAtOnceButNeverWithoutIntervalOrFolder) {
    struct Case {
        std::uint32_t interval;
        const char* folder;
        std::size_t saves;
    };
    const Case cases[] = {{10, "/f", 1}, {0, "/f", 0}, {10, "", 0}, {10, "  ", 0}};
    for (const auto& c : cases) {
        auto s = session_with_drawing();
        change(s);
        as::Autosaver saver{std::string(TAG)};
        EXPECT_EQ(saver.plan_with(s, c.interval, c.folder, 1.0, true).size(), c.saves)
            << c.interval << " '" << c.folder << "'";
    }
}

TEST(AutosavePlan, ASavedOrClosedDrawingHasItsFileRemoved) {
    auto s = session_with_drawing();
    s.new_drawing(true);
    as::Autosaver saver{std::string(TAG)};
    change(s);
    s.activate(0);
    change(s);
    ASSERT_EQ(saver.plan_with(s, 10, "/f", 1.0, true).size(), 2U);
    // The user saves the first drawing; the second is closed.
    s.state_mut().value()->saved = s.active_doc()->drawing;
    ASSERT_TRUE(s.close(1));
    const auto jobs = saver.plan_with(s, 10, "/f", 2.0, false);
    ASSERT_EQ(jobs.size(), 2U);
    EXPECT_FALSE(jobs[0].is_save());
    EXPECT_FALSE(jobs[1].is_save());
    EXPECT_TRUE(saver.tracked().size() == 1U);
}

// ---------------------------------------------------------------- saving

TEST(AutosaveSave, ThreadsNamedAutosaveWriteOwnerOnlyFilesWithTheRightHint) {
    TempDir dir;
    const std::string folder = (dir / "nested" / "autosave").string();
    auto seen = std::make_shared<HookLog>();
    auto s = session_with_drawing();
    s.environment().preferences().set_savefilepath(folder);
    s.new_drawing(true);
    change(s);
    {
        auto* d = s.doc_mut().value();
        d->meshes.next_id = 2;
    }
    s.activate(0);
    change(s);
    as::Autosaver saver{std::string(TAG), fake_hook(seen)};
    EXPECT_EQ(saver.save_now(s), 2U);
    wait_for_saves(saver);

    std::lock_guard lock(seen->mutex);
    ASSERT_EQ(seen->hints.size(), 2U);
    std::sort(seen->hints.begin(), seen->hints.end());
    EXPECT_EQ(seen->hints, (std::vector<std::string>{"autosave.dxf", "autosave.sv$"}));
    EXPECT_EQ(seen->threads, (std::vector<std::string>{"autosave", "autosave"}));
    EXPECT_EQ(mode_of(folder), 0700U);
    EXPECT_EQ(mode_of(dir / "nested"), 0700U);
    std::size_t files = 0;
    for (const auto& e : stdfs::directory_iterator(folder)) {
        EXPECT_EQ(mode_of(e.path()), 0600U) << e.path();
        ++files;
    }
    EXPECT_EQ(files, 3U);  // two recovery files and the lock
    EXPECT_TRUE(stdfs::exists(stdfs::path(folder) / "4711-abc.lock"));

    // Shutdown joins, then removes this session's files and lock.
    saver.shutdown(folder);
    EXPECT_TRUE(stdfs::is_empty(folder));
}

TEST(AutosaveSave, WithoutAWriteHookTheSaveIsLoggedAndDropped) {
    TempDir dir;
    ScopedLog log;
    auto s = session_with_drawing();
    s.environment().preferences().set_savefilepath(dir.str());
    change(s);
    as::Autosaver saver{std::string(TAG)};
    EXPECT_EQ(saver.save_now(s), 1U);
    EXPECT_TRUE(saver.busy().empty());
    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "autosave: file formats are not available in this build");
}

TEST(AutosaveSave, AFailedSaveCountsAsChangedAgain) {
    TempDir dir;
    ScopedLog log;
    auto s = session_with_drawing();
    change(s);
    as::Autosaver saver{std::string(TAG),
                        [](const pd::Drawing&, std::string_view) -> std::expected<std::string, std::string> {
                            return std::unexpected(std::string("disk full"));
                        }};
    saver.perform(saver.plan_with(s, 10, dir.str(), 1.0, true));
    wait_for_saves(saver);
    const auto uid = s.active_doc()->uid;
    EXPECT_TRUE(saver.tracked().at(uid).autosaved.expired());
    EXPECT_EQ(saver.plan_with(s, 10, dir.str(), 2.0, false).size(), 0U);
    EXPECT_EQ(saver.tracked().at(uid).pending_since, 2.0);
    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              "autosave " + (stdfs::path(dir.str()) / as::file_name("Drawing1", TAG, uid)).string() + ": disk full");
}

// ---------------------------------------------------------------- locks, listing, removal

TEST(AutosaveFiles, StaleLocksArePrunedFreshAndFutureOnesStay) {
    TempDir dir;
    struct Case {
        const char* tag;
        double age;
        bool stays;
    };
    const Case cases[] = {{"1-a", 299.9, true}, {"2-b", 300.0, false}, {"3-c", -3600.0, true}, {"4-d", 5000.0, true}};
    for (const auto& c : cases) {
        const auto lock = dir / (std::string(c.tag) + ".lock");
        touch_file(lock);
        age_file(lock, std::chrono::duration<double>(c.age));
    }
    // A lock whose session still has a recovery file is kept, however old.
    touch_file(dir / "d_4-d_1.sv$");
    as::native::prune_locks(dir.str());
    for (const auto& c : cases) EXPECT_EQ(stdfs::exists(dir / (std::string(c.tag) + ".lock")), c.stays) << c.tag;
}

TEST(AutosaveFiles, OnlyFilesOfDeadOtherSessionsAreRecoverable) {
    TempDir dir;
    touch_file(dir / "mine_1-a_1.sv$");
    touch_file(dir / "live_2-b_1.sv$");
    touch_file(dir / "future_3-c_1.sv$");
    touch_file(dir / "dead_4-d_2.sv$");
    touch_file(dir / "dead_4-d_1.sv$");
    touch_file(dir / "nolock_5-e_1.sv$");
    touch_file(dir / "notes.txt");
    for (const char* tag : {"2-b", "3-c", "4-d"}) touch_file(dir / (std::string(tag) + ".lock"));
    age_file(dir / "3-c.lock", std::chrono::hours(-1));
    age_file(dir / "4-d.lock", std::chrono::seconds(301));
    for (const char* f : {"dead_4-d_2.sv$", "dead_4-d_1.sv$"}) set_mtime(dir / f, 1'700'000'000);
    set_mtime(dir / "nolock_5-e_1.sv$", 1'600'000'000);

    const auto listed = as::native::recoverable(dir.str(), "1-a");
    ASSERT_EQ(listed.size(), 3U);
    EXPECT_EQ(listed[0].drawing, "nolock");
    EXPECT_EQ(listed[1].path, (dir / "dead_4-d_1.sv$").string());
    EXPECT_EQ(listed[2].path, (dir / "dead_4-d_2.sv$").string());
    EXPECT_EQ(listed[1].bytes, 1U);
    EXPECT_EQ(listed[1].modified, 1'700'000'000U);
    EXPECT_EQ(listed[2].modified, 1'700'000'000U);
}

TEST(AutosaveFiles, ListingsStopAtTenThousandEntries) {
    TempDir dir;
    for (int i = 0; i < 10'050; ++i) {
        std::ofstream(dir / ("d_5-e_" + std::to_string(i) + ".sv$"));
    }
    EXPECT_EQ(as::native::recoverable(dir.str(), "1-a").size(), as::MAX_LISTED_ENTRIES);
}

TEST(AutosaveFiles, DiscardRemovesOnlyRecoveryFiles) {
    TempDir dir;
    ScopedLog log;
    touch_file(dir / "keep.dwg");
    touch_file(dir / "x_1-a_1.sv$");
    for (const std::string& path : {(dir / "keep.dwg").string(), (dir / "..").string()}) {
        as::native::discard(path);
    }
    as::native::discard((dir / "x_1-a_1.sv$").string());
    as::native::discard((dir / "x_1-a_1.sv$").string());  // already gone: nothing logged
    EXPECT_TRUE(stdfs::exists(dir / "keep.dwg"));
    EXPECT_FALSE(stdfs::exists(dir / "x_1-a_1.sv$"));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0], "autosave: not deleting " + (dir / "keep.dwg").string() + ": not an autosave file");
    EXPECT_EQ(lines[1], "autosave: not deleting " + (dir / "..").string() + ": not an autosave file");
}

// ---------------------------------------------------------------- a crashed peer

TEST(AutosavePeer, AKilledSessionsFileBecomesRecoverableWhenItsLockAges) {
    TempDir dir;
    const std::string folder = dir.str();
    const std::string child_tag = "99-abc";
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto s = session_with_drawing();
        s.environment().preferences().set_savefilepath(folder);
        s.add_entity(pd::EntityKind{pd::entity::Point{}});
        as::Autosaver saver{child_tag,
                            [](const pd::Drawing&, std::string_view) -> std::expected<std::string, std::string> {
                                return std::string("RECOVERY");
                            }};
        saver.save_now(s);
        for (;;) {
            saver.reap();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    const stdfs::path lock = dir / (child_tag + ".lock");
    bool written = false;
    for (int i = 0; i < 1000 && !written; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (const auto& e : stdfs::directory_iterator(folder)) {
            if (as::parse_file_name(e.path().filename().string())) written = stdfs::exists(lock);
        }
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(written);
    ASSERT_TRUE(WIFSIGNALED(status));

    // Its lock is fresh: the session counts as alive.
    EXPECT_TRUE(as::native::recoverable(folder, "1-a").empty());
    age_file(lock, std::chrono::seconds(301));
    const auto listed = as::native::recoverable(folder, "1-a");
    ASSERT_EQ(listed.size(), 1U);
    EXPECT_EQ(listed[0].drawing, "Drawing1");
    EXPECT_EQ(listed[0].bytes, 8U);
}

// Run by the test below under strace: writes one recovery file.
TEST(AutosavePeer, TracedWrite) {
    const char* folder = std::getenv("PLINWARK_AUTOSAVE_TRACE_DIR");
    if (folder == nullptr) GTEST_SKIP() << "run by RecoveryFilesAreRenamedIntoPlace";
    pd::Drawing drawing;
    auto written = as::native::write_file(
        [](const pd::Drawing&, std::string_view) -> std::expected<std::string, std::string> {
            return std::string("R");
        },
        drawing, (stdfs::path(folder) / "d_1-a_1.sv$").string());
    ASSERT_TRUE(written);
}

TEST(AutosavePeer, RecoveryFilesAreRenamedIntoPlace) {
    if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    TempDir dir;
    const std::string self = stdfs::read_symlink("/proc/self/exe").string();
    const std::string trace = (dir / "trace.txt").string();
    const std::string command = "PLINWARK_AUTOSAVE_TRACE_DIR='" + dir.str() +
                                "' /usr/bin/strace -f -e trace=rename,renameat,renameat2 -o '" + trace + "' '" + self +
                                "' --gtest_filter=AutosavePeer.TracedWrite > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || !stdfs::exists(trace)) GTEST_SKIP() << "strace cannot trace here";
    std::ifstream in(trace);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("rename("), std::string::npos) << text;
    EXPECT_NE(text.find("d_1-a_1.sv$\") = 0"), std::string::npos) << text;
    EXPECT_TRUE(stdfs::exists(dir / "d_1-a_1.sv$"));
}

}  // namespace

}  // namespace autosave_test
