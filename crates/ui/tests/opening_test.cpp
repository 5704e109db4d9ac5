// Files read in the background: the frame goes on while a reader works, the
// overlay names the first file, counts the others and shows the seconds.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "plinwark_engine/session.hpp"
#include "plinwark_ui/cad_app.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace opening_test {

using namespace plinwark_ui;

// A reader that waits until the test lets it go.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }
    Opening::Reader reader() {
        return [this](const std::string&) -> std::expected<plinwark_doc::Drawing, std::string> {
            std::unique_lock lock(mutex);
            cv.wait(lock, [&] { return open; });
            return plinwark_doc::Drawing{};
        };
    }
};

TEST(OpeningOverlay, Texts) {
    struct Case {
        std::string path;
        std::size_t more;
        float seconds;
        std::string text;
    };
    const Case cases[] = {
        {"/d/plan.dxf", 0, 0.0f, "Opening plan.dxf... 0 s"},
        {"/d/plan.dxf", 1, 2.6f, "Opening plan.dxf and 1 more... 3 s"},
        {"/d/folder/", 0, 1.4f, "Opening folder... 1 s"},
        {"/d/bad\xff.dxf", 2, -1.0f, "Opening bad\xEF\xBF\xBD.dxf and 2 more... 0 s"},
    };
    for (const Case& c : cases) EXPECT_EQ(opening_overlay_text(c.path, c.more, c.seconds), c.text);
}

TEST(OpeningOverlay, TheFrameGoesOnWhileTwoFilesAreRead) {
    Gate gate;
    CadApp app(plinwark_engine::Session::empty(), Host{});
    app.opening.reader = gate.reader();
    EXPECT_FALSE(app.opening.overlay_text(Opening::Clock::now()));
    const auto before = Opening::Clock::now();
    input::FrameInput dropped;
    dropped.dropped = {"/tmp/first.dxf", "/tmp/second.dxf"};
    app.logic(dropped);
    for (int i = 0; i < 5; ++i) {
        input::FrameInput none;
        app.logic(none);
    }
    EXPECT_EQ(app.frame, 6u);
    EXPECT_TRUE(app.opening.pending());
    EXPECT_EQ(app.opening.overlay_text(before), "Opening first.dxf and 1 more... 0 s");
    EXPECT_EQ(app.opening.overlay_text(Opening::Clock::now() + std::chrono::milliseconds(2600)),
              "Opening first.dxf and 1 more... 3 s");
    gate.release();
    for (int i = 0; i < 500 && app.opening.pending(); ++i) {
        app.finish_opening();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(app.session.documents().size(), 2u);
    EXPECT_FALSE(app.opening.overlay_text(Opening::Clock::now()));
}

TEST(OpeningOverlay, AReaderThreadThatCannotStartIsReportedByTheCollector) {
    CadApp app(plinwark_engine::Session::empty(), Host{});
    app.opening.threads = false;
    app.open_path("/tmp/never.dxf");
    app.finish_opening();
    ASSERT_TRUE(app.status);
    EXPECT_EQ(app.status->first, "open: /tmp/never.dxf: could not start a reader thread");
    EXPECT_FALSE(app.opening.pending());
}

}  // namespace opening_test
