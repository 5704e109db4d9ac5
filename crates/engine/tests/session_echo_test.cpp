#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_engine/session.hpp"
#include "plinwark_support/log.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace session_echo_test {

namespace pe = plinwark_engine;
namespace plog = plinwark_support::log;

namespace {

std::vector<std::string> numbered_echoes(pe::Session& s, int count) {
    std::vector<std::string> sent;
    for (int i = 0; i < count; ++i) {
        sent.push_back("line " + std::to_string(i));
        s.echo(sent.back());
    }
    return sent;
}

}  // namespace

TEST(SessionEcho, AllFormsAppendTheSameLine) {
    auto s = pe::Session::empty();
    EXPECT_TRUE(s.history().empty());

    const std::string owned = "Command: LINE";
    std::string moved = "Command: LINE";
    const std::string_view borrowed = "Command: LINE";
    s.echo(owned);
    s.echo(std::move(moved));
    s.echo(borrowed);
    s.echo("Command: LINE");
    s.echo(std::string_view{});  // an empty line is still a line

    const std::vector<std::string> want = {"Command: LINE", "Command: LINE", "Command: LINE", "Command: LINE", ""};
    EXPECT_EQ(s.history(), want);
    EXPECT_EQ(owned, "Command: LINE");
}

TEST(SessionEcho, HistoryDropsTheOldestThousandWhenItWouldPassFiveThousand) {
    struct Case {
        int echoes;
        std::size_t size;
        int first;  // number of the oldest line kept
    } cases[] = {
        {4999, 4999, 0},    {5000, 5000, 0},    {5001, 4001, 1000}, {5002, 4002, 1000},
        {6000, 5000, 1000}, {6001, 4001, 2000}, {7001, 4001, 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.echoes);
        auto s = pe::Session::empty();
        numbered_echoes(s, c.echoes);
        const auto& h = s.history();
        ASSERT_EQ(h.size(), c.size);
        // The rest keep their order and the newest line is last.
        for (std::size_t i = 0; i < h.size(); ++i) {
            ASSERT_EQ(h[i], "line " + std::to_string(c.first + static_cast<int>(i)));
        }
        EXPECT_EQ(h.back(), "line " + std::to_string(c.echoes - 1));
    }
}

namespace {

// Records what the facade hands on; `accept` is its answer to enabled().
class CaptureLogger : public plog::Logger {
public:
    struct Line {
        plog::Level level;
        std::string target;
        std::string message;
    };
    bool accept = true;
    int asked = 0;
    std::vector<Line> lines;

    bool enabled(plog::Level, std::string_view) const override {
        ++const_cast<CaptureLogger*>(this)->asked;
        return accept;
    }
    void log(const plog::Record& r) override {
        lines.push_back({r.level, std::string(r.target), std::string(r.message)});
    }
};

class SessionEchoLog : public ::testing::Test {
protected:
    void SetUp() override {
        logger_ = std::make_shared<CaptureLogger>();
        plog::set_logger(logger_);
    }
    void TearDown() override {
        plog::set_logger(nullptr);
        plog::set_max_level(plog::LevelFilter::Off);
    }
    std::shared_ptr<CaptureLogger> logger_;
};

}  // namespace

TEST_F(SessionEchoLog, EachLineIsOneDebugRecordWhenDebugIsAdmitted) {
    plog::set_max_level(plog::LevelFilter::Debug);
    auto s = pe::Session::empty();
    s.echo("Command: CIRCLE");
    s.echo(std::string("*Cancel*"));
    ASSERT_EQ(logger_->lines.size(), 2u);
    for (const auto& l : logger_->lines) {
        EXPECT_EQ(l.level, plog::Level::Debug);
        EXPECT_EQ(l.target, "plinwark_engine");
    }
    EXPECT_EQ(logger_->lines[0].message, "Command: CIRCLE");
    EXPECT_EQ(logger_->lines[1].message, "*Cancel*");
}

TEST_F(SessionEchoLog, NothingIsLoggedBelowDebugOrWhenTheLoggerRefuses) {
    auto s = pe::Session::empty();

    // Above the maximum level the logger is not even asked.
    plog::set_max_level(plog::LevelFilter::Info);
    s.echo("hidden");
    EXPECT_EQ(logger_->asked, 0);

    plog::set_max_level(plog::LevelFilter::Trace);
    logger_->accept = false;
    s.echo("refused by target");
    EXPECT_EQ(logger_->asked, 1);

    EXPECT_TRUE(logger_->lines.empty());
    // The history takes the lines all the same.
    EXPECT_EQ(s.history().size(), 2u);
}

TEST_F(SessionEchoLog, EchoWorksWithoutALogger) {
    plog::set_logger(nullptr);
    plog::set_max_level(plog::LevelFilter::Trace);
    auto s = pe::Session::empty();
    s.echo("no logger");
    EXPECT_EQ(s.history().back(), "no logger");
}

}  // namespace session_echo_test
