// The process logger: filter texts, matching, line format, the early-line
// buffer, rotation of earlier logs and the size cap.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "logging.hpp"

namespace {

using namespace plinwark::logging;
namespace fs = std::filesystem;

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

fs::path fresh_dir(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("plinwark-log-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

TEST(LogFilter, RoutesTargetsByTheLongestMatchingDirective) {
    struct Case {
        const char* filter;
        const char* target;
        Level level;
        bool passes;
    };
    const Case cases[] = {
        {"debug,plinwark::control_server=warn,plinwark*=info", "plinwark::control_server", Level::Warn, true},
        {"debug,plinwark::control_server=warn,plinwark*=info", "plinwark::control_server", Level::Info, false},
        {"debug,plinwark::control_server=warn,plinwark*=info", "plinwark_engine", Level::Info, true},
        {"debug,plinwark::control_server=warn,plinwark*=info", "plinwark_engine", Level::Debug, false},
        {"debug,plinwark::control_server=warn,plinwark*=info", "other", Level::Debug, true},
        {"debug,plinwark::control_server=warn,plinwark*=info", "other", Level::Trace, false},
        {"plinwark", "plinwark", Level::Trace, true},
        {"plinwark", "plinwark::agents", Level::Trace, true},
        {"plinwark", "plinwark_engine", Level::Warn, false},
        {"plinwark", "plinwark_engine", Level::Error, true},
        {"plinwark=info", "plinwarkx", Level::Info, false},
        {"plinwark*=info", "plinwarkx", Level::Info, true},
        {"warn,plinwark*=info", "plinwark_ui", Level::Info, true},
        {"warn,plinwark*=info", "other", Level::Info, false},
        {"=info, a=loud, ,INFO", "x", Level::Info, true},
        {"=info, a=loud, ,INFO", "a", Level::Debug, false},
        // Two equally long names: the later one decides.
        {"abc=error,ab*=debug", "abc", Level::Debug, true},
        {"ab*=debug,abc=error", "abc", Level::Debug, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " / " + c.target);
        EXPECT_EQ(Filter::parse(c.filter).enabled(c.level, c.target), c.passes);
    }
}

TEST(LogFilter, TextFallsBackToTheDefault) {
    EXPECT_EQ(filter_text(nullptr), DEFAULT_FILTER);
    EXPECT_EQ(filter_text("   "), DEFAULT_FILTER);
    EXPECT_EQ(filter_text("\xff"), DEFAULT_FILTER);
    EXPECT_EQ(filter_text("debug"), "debug");
    const Filter f = Filter::parse(DEFAULT_FILTER);
    EXPECT_EQ(f.default_level, LevelFilter::Warn);
    EXPECT_EQ(f.max_level(), LevelFilter::Info);
}

TEST(LogLine, TimeStampsMatchDateInUtc) {
    EXPECT_EQ(format_time(std::chrono::system_clock::time_point{}), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(format_time(std::chrono::system_clock::time_point{std::chrono::milliseconds(951782400123)}),
              "2000-02-29T00:00:00.123Z");
    auto date = [] {
        std::array<char, 64> buf{};
        std::FILE* p = ::popen("date -u +%Y-%m-%dT%H:%M:%S.%3NZ", "r");
        std::string out;
        if (p != nullptr) {
            if (std::fgets(buf.data(), buf.size(), p) != nullptr) out = buf.data();
            ::pclose(p);
        }
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    };
    const std::string before = date();
    const std::string ours = format_time(std::chrono::system_clock::now());
    const std::string after = date();
    ASSERT_EQ(before.size(), ours.size());
    EXPECT_LE(before, ours);
    EXPECT_LE(ours, after);
}

TEST(LogLine, LevelThreadTargetAndOneTrailingLineFeedDropped) {
    EXPECT_EQ(format_line("T", Level::Warn, "main", "plinwark", "hello\n\n"), "T WARN  [main] plinwark: hello\n\n");
    EXPECT_EQ(format_line("T", Level::Error, "?", "x", "m"), "T ERROR [?] x: m\n");
}

TEST(LogFile, EarlyLinesAreKeptUpTo512AndTheRestCounted) {
    const fs::path dir = fresh_dir("early");
    AppLogger logger(Filter::parse("trace"), std::this_thread::get_id(), FILE_LIMIT, false);
    for (int i = 0; i < 600; ++i) logger.log({Level::Info, "plinwark", "line " + std::to_string(i)});
    ASSERT_TRUE(logger.open_file(dir));
    std::stringstream text(read_all(dir / "logs" / "plinwark.log"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(text, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 513U);
    EXPECT_TRUE(lines[0].ends_with("INFO  [main] plinwark: line 0"));
    EXPECT_TRUE(lines[511].ends_with("plinwark: line 511"));
    EXPECT_EQ(lines[512], "88 earlier log lines were dropped before the log file was opened");
    fs::remove_all(dir);
}

TEST(LogFile, ThreeStartsKeepThreeLogsAndAFourthDropsTheOldest) {
    const fs::path dir = fresh_dir("rotate");
    for (int run = 1; run <= 4; ++run) {
        AppLogger logger(Filter::parse("info"), std::this_thread::get_id(), FILE_LIMIT, false);
        logger.log({Level::Info, "plinwark", "run " + std::to_string(run)});
        ASSERT_TRUE(logger.open_file(dir));
    }
    const fs::path logs = dir / "logs";
    EXPECT_NE(read_all(logs / "plinwark.log").find("run 4"), std::string::npos);
    EXPECT_NE(read_all(logs / "plinwark.1.log").find("run 3"), std::string::npos);
    EXPECT_NE(read_all(logs / "plinwark.2.log").find("run 2"), std::string::npos);
    EXPECT_FALSE(fs::exists(logs / "plinwark.3.log"));
    fs::remove_all(dir);
}

TEST(LogFile, TheCapEndsTheFileWithTheLimitLine) {
    const fs::path dir = fresh_dir("cap");
    AppLogger logger(Filter::parse("info"), std::this_thread::get_id(), 200, false);
    ASSERT_TRUE(logger.open_file(dir));
    for (int i = 0; i < 20; ++i) logger.log({Level::Info, "plinwark", "0123456789"});
    const std::string text = read_all(dir / "logs" / "plinwark.log");
    EXPECT_TRUE(text.ends_with("log file reached 200 bytes; later records go to standard error only\n"));
    EXPECT_LE(text.size(), 200U + 70U);
    fs::remove_all(dir);
}

TEST(LogFile, WithoutAConfigurationFolderNothingIsCreated) {
    AppLogger logger(Filter::parse("info"), std::this_thread::get_id(), FILE_LIMIT, false);
    EXPECT_FALSE(logger.open_file(std::nullopt));
}

TEST(LogThreads, AnUnnamedWorkerShowsAQuestionMark) {
    const fs::path dir = fresh_dir("thread");
    AppLogger logger(Filter::parse("info"), std::this_thread::get_id(), FILE_LIMIT, false);
    ASSERT_TRUE(logger.open_file(dir));
    std::thread([&] {
        pthread_setname_np(pthread_self(), "");
        logger.log({Level::Info, "plinwark", "from a worker"});
    }).join();
    EXPECT_NE(read_all(dir / "logs" / "plinwark.log").find("INFO  [?] plinwark: from a worker"), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
