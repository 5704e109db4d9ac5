// Closing drawings and quitting: the prompt asks about changed drawings in
// tab order, Cancel ends the flow, and a drawing that could not be saved is
// never closed.

#include <gtest/gtest.h>

#include <stdexcept>

#include "plinwark_engine/session.hpp"
#include "plinwark_ui/cad_app.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace closing_test {

using namespace plinwark_ui;
namespace json = plinwark_support::json;

// What the fake save does with the active drawing.
enum class Outcome { Saves, Fails, Throws, Ignores };

class FakeSaver final : public SaveService {
public:
    Outcome outcome = Outcome::Saves;
    int saves = 0;
    std::expected<json::Value, std::string> quick_save(CadApp& app) override {
        ++saves;
        auto state = app.session.state_mut();
        plinwark_engine::DocState& doc = **state;
        const std::string path = "/tmp/" + doc.name + ".dxf";
        json::Value reply = json::Value::object();
        reply.set("path", path);
        switch (outcome) {
            case Outcome::Saves:
                doc.saved = doc.drawing;
                doc.path = path;
                return reply;
            case Outcome::Fails:
                return std::unexpected("disk full");
            case Outcome::Throws:
                throw std::runtime_error("boom");
            case Outcome::Ignores:
                return reply;
        }
        return reply;
    }
    std::expected<void, std::string> block_save(CadApp&) override { return {}; }
};

struct Fixture {
    CadApp app{plinwark_engine::Session::empty(), Host{}};
    std::shared_ptr<FakeSaver> saver = std::make_shared<FakeSaver>();
    Fixture() { app.saver = saver; }
    // Adds a drawing, changed or not; answers its uid.
    std::uint64_t add(bool changed) {
        app.session.new_drawing(false);
        if (changed) {
            EXPECT_TRUE(app.session.cmdline("line 0,0 10,0 \r\n"));
        }
        return app.session.active_doc()->uid;
    }
    [[nodiscard]] std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& d : app.session.documents()) out.push_back(d.name);
        return out;
    }
    [[nodiscard]] std::string active() const { return app.session.active_doc()->name; }
    [[nodiscard]] std::string last_echo() const { return app.session.history().back(); }
};

TEST(CloseFlow, NothingToAskQuitsAtOnce) {
    Fixture f;
    EXPECT_FALSE(f.app.request_quit_with_mode(false));
    f.add(false);
    f.add(false);
    EXPECT_FALSE(f.app.request_quit_with_mode(false));
    EXPECT_EQ(f.names().size(), 2u);
    EXPECT_FALSE(f.app.closing);
}

TEST(CloseFlow, QuitAsksInTabOrderAndCancelEndsWithTheFirstClosed) {
    Fixture f;
    f.add(true);
    f.add(false);
    f.add(true);
    EXPECT_EQ(f.names(), (std::vector<std::string>{"Drawing1", "Drawing2", "Drawing3"}));
    EXPECT_TRUE(f.app.request_quit_with_mode(false));
    ASSERT_TRUE(f.app.closing);
    EXPECT_EQ(f.active(), "Drawing1");
    // A second quit while the prompt shows starts no second flow.
    const auto queue = f.app.closing->queue;
    EXPECT_TRUE(f.app.request_quit_with_mode(false));
    EXPECT_EQ(f.app.closing->queue, queue);

    f.app.answer_close(CloseAnswer::DontSave);
    // The unchanged drawing closed without a question; the prompt moved on.
    EXPECT_EQ(f.names(), (std::vector<std::string>{"Drawing3"}));
    ASSERT_TRUE(f.app.closing && f.app.closing->asking);
    EXPECT_EQ(f.active(), "Drawing3");
    f.app.answer_close(CloseAnswer::Cancel);
    EXPECT_FALSE(f.app.closing);
    EXPECT_EQ(f.names(), (std::vector<std::string>{"Drawing3"}));
    EXPECT_FALSE(f.app.quit_requested);
}

TEST(CloseFlow, SaveClosesOnlyWhatWasSaved) {
    struct Case {
        Outcome outcome;
        std::string message;
    };
    const Case cases[] = {
        {Outcome::Fails, "Drawing1 was not saved (disk full); it stays open."},
        {Outcome::Throws, "Drawing1 was not saved (the save stopped unexpectedly: boom); it stays open."},
        {Outcome::Ignores, "Drawing1 was not saved; it stays open."},
    };
    for (const Case& c : cases) {
        for (bool quit : {true, false}) {
            Fixture f;
            f.add(true);
            f.add(true);
            f.saver->outcome = c.outcome;
            if (quit)
                EXPECT_TRUE(f.app.request_quit_with_mode(false));
            else
                f.app.request_close_all();
            f.app.answer_close(CloseAnswer::Save);
            EXPECT_EQ(f.names().size(), 2u);
            EXPECT_FALSE(f.app.closing);
            EXPECT_FALSE(f.app.quit_requested);
            EXPECT_FALSE(f.app.quit_confirmed);
            EXPECT_EQ(f.last_echo(), c.message);
            ASSERT_TRUE(f.app.status);
            EXPECT_EQ(f.app.status->first, c.message);
        }
    }
    Fixture f;
    f.add(true);
    f.add(true);
    EXPECT_TRUE(f.app.request_quit_with_mode(false));
    f.app.answer_close(CloseAnswer::Save);
    f.app.answer_close(CloseAnswer::Save);
    EXPECT_EQ(f.saver->saves, 2);
    EXPECT_TRUE(f.names().empty());
    EXPECT_TRUE(f.app.quit_requested);
    EXPECT_TRUE(f.app.quit_confirmed);
    EXPECT_FALSE(f.app.closing);
    // Consent was given: a later request passes at once.
    EXPECT_FALSE(f.app.request_quit_with_mode(false));
}

TEST(CloseFlow, ClosingTabs) {
    Fixture f;
    f.app.request_close(std::nullopt);
    EXPECT_EQ(f.last_echo(), "Close: no drawing to close");
    f.add(false);
    f.add(true);
    f.add(false);
    f.app.request_close(0);
    EXPECT_EQ(f.names(), (std::vector<std::string>{"Drawing2", "Drawing3"}));
    f.app.request_close_others(1);
    ASSERT_TRUE(f.app.closing && f.app.closing->asking);
    EXPECT_EQ(f.active(), "Drawing2");
    // Further close requests are ignored while the flow runs.
    f.app.request_close(1);
    EXPECT_EQ(f.names().size(), 2u);
    f.app.answer_close(CloseAnswer::DontSave);
    EXPECT_EQ(f.names(), (std::vector<std::string>{"Drawing3"}));
    EXPECT_FALSE(f.app.closing);
    EXPECT_FALSE(f.app.quit_requested);
}

TEST(CloseFlow, RestartConsentKeepsTheDrawingsOpenUntilTheyChange) {
    Fixture f;
    f.add(true);
    f.add(false);
    EXPECT_TRUE(f.app.request_quit_with_mode(true));
    f.app.answer_close(CloseAnswer::DontSave);
    EXPECT_EQ(f.names().size(), 2u);
    EXPECT_TRUE(f.app.quit_requested);
    EXPECT_TRUE(f.app.quit_confirmed);
    ASSERT_TRUE(f.app.closing);
    EXPECT_EQ(f.app.closing->retained.size(), 2u);
    EXPECT_FALSE(f.app.request_quit_with_mode(true));
    // An edit anywhere asks again.
    ASSERT_TRUE(f.app.session.cmdline("line 0,0 5,5 \r\n"));
    EXPECT_TRUE(f.app.request_quit_with_mode(true));
    EXPECT_FALSE(f.app.quit_requested);
    ASSERT_TRUE(f.app.closing && f.app.closing->asking);
    // A drawing tool running refuses the restart and keeps the work open.
    f.app.answer_close(CloseAnswer::Cancel);
    ASSERT_TRUE(f.app.session.cmdline("line"));
    EXPECT_TRUE(f.app.request_quit_with_mode(true));
    ASSERT_TRUE(f.app.status);
    EXPECT_EQ(f.app.status->first,
              "Finish or cancel the current drawing tool before restarting for an update. Your work stays open.");
}

TEST(CloseFlow, TheWindowCloseGateAndTheQuitCommandGoThroughTheFlow) {
    Fixture f;
    f.add(true);
    input::FrameInput close;
    close.close_requested = true;
    f.app.logic(close);
    EXPECT_FALSE(f.app.quit_requested);
    ASSERT_TRUE(f.app.closing && f.app.closing->asking);
    f.app.answer_close(CloseAnswer::Cancel);
    f.app.cmdline("ui.quit");
    EXPECT_TRUE(f.app.closing);
    EXPECT_FALSE(f.app.quit_requested);
    f.app.answer_close(CloseAnswer::DontSave);
    EXPECT_TRUE(f.app.quit_requested);
}

}  // namespace closing_test
