// Autosave settings, the drawings a killed run left behind and the notice of
// a graphics fault.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "plinwark_engine/session.hpp"
#include "plinwark_ui/cad_app.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace recovery_test {

using namespace plinwark_ui;
namespace fs = std::filesystem;
namespace as = plinwark_engine::autosave;

TEST(Recovery, TimeAndSize) {
    struct Case {
        std::uint64_t modified;
        std::uint64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, 1, "1970-01-01 00:00 UTC \xC2\xB7 1 KB"},
        {0, 0, "1970-01-01 00:00 UTC \xC2\xB7 0 KB"},
        {1'714'555'800, 1024, "2024-05-01 09:30 UTC \xC2\xB7 1 KB"},
        {1'714'555'859, 1025, "2024-05-01 09:30 UTC \xC2\xB7 2 KB"},
    };
    for (const Case& c : cases) EXPECT_EQ(autosave::time_and_size({"p", "d", c.modified, c.bytes}), c.text);
}

TEST(Recovery, StoredSettings) {
    struct Case {
        const char* text;
        std::uint32_t savetime;
        const char* folder;
    };
    const Case cases[] = {
        {R"({"savetime":900,"saveFilePath":" /a "})", 600, "/a"},
        {R"({"savetime":-1})", 10, ""},
        {R"({"savetime":10.5,"saveFilePath":3})", 10, ""},
        {R"({"savetime":0})", 0, ""},
        {"not json", 10, ""},
    };
    for (const Case& c : cases) {
        plinwark_engine::Preferences prefs;
        autosave::load_prefs(prefs, c.text);
        EXPECT_EQ(prefs.savetime(), c.savetime) << c.text;
        EXPECT_EQ(prefs.savefilepath(), c.folder) << c.text;
    }
    plinwark_engine::Preferences prefs;
    prefs.set_savefilepath("/x");
    prefs.set_savetime(5);
    EXPECT_EQ(autosave::prefs_json(prefs), R"({"saveFilePath":"/x","savetime":5})");
}

struct Folder {
    fs::path dir = fs::temp_directory_path() / ("plinwark-recovery-" + std::to_string(::getpid()));
    Folder() { fs::remove_all(dir); }
    ~Folder() { fs::remove_all(dir); }
    // Makes every lock in the folder look as old as a dead session's.
    void age_locks() const {
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".lock")
                fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::minutes(10));
    }
};

// An application whose autosave writes into the folder; killed, it leaves
// its files behind.
std::unique_ptr<CadApp> start(const Folder& f) {
    std::this_thread::sleep_for(std::chrono::milliseconds(3));  // a tag of its own
    auto app = std::make_unique<CadApp>(plinwark_engine::Session::empty(), Host{});
    app->enable_autosave(f.dir);
    return app;
}

TEST(Recovery, AKilledRunsDrawingsAreOfferedOpenedAndDiscarded) {
    Folder f;
    {
        auto killed = start(f);
        EXPECT_TRUE(killed->recovery.empty());
        killed->session.new_drawing(false);
        ASSERT_TRUE(killed->session.cmdline("line 0,0 10,0 20,5 \r\n"));
        EXPECT_EQ(killed->autosaver->save_now(killed->session), 1u);
        for (int i = 0; i < 500 && !killed->autosaver->busy().empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            killed->autosave_tick();
        }
        killed->autosave_tick();
        // Killed: no shutdown removes the files.
    }
    f.age_locks();
    auto next = start(f);
    ASSERT_EQ(next->recovery.size(), 1u);
    EXPECT_EQ(next->recovery[0].drawing, "Drawing1");
    // Later keeps the files: the next start offers them again.
    next->recovery.clear();
    next.reset();
    f.age_locks();
    auto again = start(f);
    ASSERT_EQ(again->recovery.size(), 1u);
    EXPECT_FALSE(again->recover_item(0));
    EXPECT_EQ(again->recover_item(0), "no such recovery file");
    EXPECT_TRUE(again->recovery.empty());
    ASSERT_EQ(again->session.documents().size(), 1u);
    const auto& doc = again->session.documents()[0];
    EXPECT_EQ(doc.name, "Drawing1");
    EXPECT_FALSE(doc.path);
    EXPECT_EQ(doc.drawing->model.len(), 2u);
    EXPECT_TRUE(has_changes(doc));
    EXPECT_TRUE(again->canvas.pending_fit);
    again.reset();
    f.age_locks();
    auto last = start(f);
    ASSERT_EQ(last->recovery.size(), 1u);
    const std::string path = last->recovery[0].path;
    last->discard_item(0);
    EXPECT_TRUE(last->recovery.empty());
    EXPECT_FALSE(fs::exists(path));
}

TEST(Recovery, ASecondGraphicsFaultAddsItsRecoveryWrites) {
    Folder f;
    auto app = start(f);
    app->session.new_drawing(false);
    ASSERT_TRUE(app->session.cmdline("line 0,0 10,0 \r\n"));
    app->gpu_faults->error("first");
    app->gpu_fault_tick();
    ASSERT_TRUE(app->gpu_notice);
    EXPECT_EQ(app->gpu_notice->requested, 1u);
    for (int i = 0; i < 500 && !app->autosaver->busy().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        app->autosave_tick();
    }
    ASSERT_TRUE(app->session.cmdline("line 0,0 0,10 \r\n"));
    app->gpu_faults->error("second", true);
    app->gpu_fault_tick();
    EXPECT_EQ(app->gpu_notice->requested, 2u);
    EXPECT_EQ(app->gpu_notice->text, "second");
    EXPECT_TRUE(app->gpu_notice->device_lost);
    app->shutdown_autosave();
}

TEST(Recovery, GraphicsFaultNotice) {
    CadApp app(plinwark_engine::Session::empty(), Host{});
    app.gpu_faults->error("GL error 0x0505");
    input::FrameInput none;
    app.logic(none);
    ASSERT_TRUE(app.gpu_notice);
    EXPECT_EQ(app.gpu_notice->requested, 0u);
    EXPECT_EQ(autosave::notice_writes_text(*app.gpu_notice),
              "No new recovery write was requested. A recovery copy is not confirmed.");
    EXPECT_EQ(app.status->first, "Graphics error: GL error 0x0505");
    struct Case {
        autosave::GpuNotice notice;
        const char* fault;
        const char* writes;
    };
    const Case cases[] = {
        {{"e", 1, false, 1},
         "The graphics driver reported an error. TARKO Brenk kept running, but the drawing may not display correctly.",
         "A recovery write was requested for the drawing with unsaved changes. Completion is not confirmed."},
        {{"e", 3, true, 2},
         "The graphics device stopped working (a driver reset or a GPU that stopped responding). TARKO Brenk can't "
         "draw again until it restarts.",
         "2 recovery write requests were made for unsaved changes. Completion is not confirmed."},
        {{"e", 3, false, 0},
         "The graphics driver reported an error (3 times). TARKO Brenk kept running, but the drawing may not display "
         "correctly.",
         "No new recovery write was requested. A recovery copy is not confirmed."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(autosave::notice_fault_text(c.notice), c.fault);
        EXPECT_EQ(autosave::notice_writes_text(c.notice), c.writes);
    }
}

}  // namespace recovery_test
