// Argument screening, the option walk, control ports and the configuration
// folder; and the real executable's version line and refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "plinwark_support/log.hpp"
#include "startup.hpp"

namespace {

using namespace plinwark;
using updater::delivery::parse_process_args;

// Collects the records the facade lets through.
struct Collect : plinwark_support::log::Logger {
    std::vector<std::string> lines;
    bool enabled(plinwark_support::log::Level, std::string_view) const override { return true; }
    void log(const plinwark_support::log::Record& r) override { lines.emplace_back(r.message); }
};

struct Logged {
    std::shared_ptr<Collect> sink = std::make_shared<Collect>();
    Logged() {
        plinwark_support::log::set_logger(sink);
        plinwark_support::log::set_max_level(plinwark_support::log::LevelFilter::Trace);
    }
    ~Logged() {
        plinwark_support::log::set_logger(nullptr);
        plinwark_support::log::set_max_level(plinwark_support::log::LevelFilter::Off);
    }
};

const std::string ID(32, 'a');

TEST(StartupArgs, RehearsalOptionAndScreening) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: accepted
    };
    const std::string badcase = "A Brenk update rehearsal requires exactly 32 lowercase hexadecimal characters.";
    const Case cases[] = {
        {{"a.dxf", "--brenk-update-rehearsal", ID, "b.dxf"}, ""},
        {{"--brenk-update-rehearsal", "--brenk-update-rehearsal"}, badcase},
        {{"--brenk-update-rehearsal", std::string(32, 'A')}, badcase},
        {{"--brenk-update-rehearsal", std::string(31, 'a')}, badcase},
        {{"--brenk-update-rehearsal", std::string(33, 'a')}, badcase},
        {{"--brenk-update-rehearsal"}, "The Brenk update rehearsal flag is missing its ID."},
        {{"--brenk-update-rehearsal=" + ID}, "Use --brenk-update-rehearsal followed by its separate 32-character ID."},
        {{"--brenk-update-rehearsal", ID, "--brenk-update-rehearsal", ID},
         "Specify the Brenk update rehearsal flag only once."},
        {{"ok", "\xc3\x28"}, "Brenk startup arguments must be valid Unicode."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        auto r = parse_process_args(c.args);
        if (c.error.empty()) {
            ASSERT_TRUE(r) << r.error();
            EXPECT_EQ(r->rest, (std::vector<std::string>{"a.dxf", "b.dxf"}));
            ASSERT_TRUE(r->rehearsal);
            EXPECT_EQ(r->rehearsal->text(), ID);
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), c.error);
        }
    }
}

TEST(StartupArgs, AtMost4096Arguments) {
    std::vector<std::string> args(4096, "x");
    EXPECT_TRUE(parse_process_args(args));
    args.push_back("y");
    ASSERT_FALSE(parse_process_args(args));
    EXPECT_EQ(parse_process_args(args).error(), "Too many Brenk startup arguments.");
    args.assign(4095, "x");
    args.push_back("--brenk-update-rehearsal");
    args.push_back(ID);
    EXPECT_EQ(parse_process_args(args).error(), "Too many Brenk startup arguments.");
}

TEST(ControlPort, ValuesThatReadAndThoseThatDoNot) {
    struct Case {
        const char* value;
        std::optional<std::uint16_t> port;
    };
    const Case cases[] = {{" 8123 ", 8123}, {"+8123", 8123}, {"0", 0},    {"65535", 65535}, {"0008123", 8123},
                          {"-1", {}},       {"65536", {}},   {"80a", {}}, {"", {}},         {"  ", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Logged logged;
        EXPECT_EQ(control_port_from("PLINWARK_CONTROL_PORT", std::string(c.value)), c.port);
        EXPECT_EQ(logged.sink->lines.size(), c.port ? 0U : 1U);
    }
    Logged logged;
    EXPECT_EQ(control_port_from("--control", std::string("abc")), std::nullopt);
    EXPECT_EQ(logged.sink->lines.back(), "--control: \"abc\" is not a port number; the control channel is off");
    EXPECT_EQ(control_port_from("x", std::nullopt), std::nullopt);
    EXPECT_EQ(logged.sink->lines.size(), 1U);
}

TEST(OptionWalk, ControlConsumesTheNextArgumentWhateverItIs) {
    Logged logged;
    auto r = walk_options({"--control", "--sample", "a.dxf"}, std::nullopt);
    auto& in = std::get<StartupInputs>(r);
    EXPECT_FALSE(in.sample);
    EXPECT_EQ(in.control_port, std::nullopt);
    EXPECT_EQ(in.paths, std::vector<std::string>{"a.dxf"});
    EXPECT_EQ(logged.sink->lines.back(), "--control: \"--sample\" is not a port number; the control channel is off");
}

TEST(OptionWalk, ControlAtTheEndKeepsTheEnvironmentPort) {
    Logged logged;
    auto r = walk_options({"--control"}, 8123);
    EXPECT_EQ(std::get<StartupInputs>(r).control_port, 8123);
    EXPECT_EQ(logged.sink->lines.back(), "--control: no port given; using PLINWARK_CONTROL_PORT (8123)");
    r = walk_options({"--control"}, std::nullopt);
    EXPECT_EQ(logged.sink->lines.back(), "--control: no port given; the control channel is off");
    r = walk_options({"--control", "x"}, 8123);
    EXPECT_EQ(std::get<StartupInputs>(r).control_port, std::nullopt);
}

TEST(OptionWalk, VersionAndHelperModesEndTheWalk) {
    EXPECT_TRUE(std::holds_alternative<PrintVersion>(walk_options({"a.dxf", "-V", "b"}, std::nullopt)));
    EXPECT_TRUE(std::holds_alternative<PrintVersion>(walk_options({"--version"}, std::nullopt)));
    auto r = walk_options({"a.dxf", "--verify-brenk-update", "1", "2"}, std::nullopt);
    auto& h = std::get<HelperMode>(r);
    EXPECT_FALSE(h.swap);
    EXPECT_EQ(h.args, (std::vector<std::string>{"1", "2"}));
    auto in = std::get<StartupInputs>(walk_options({"--sample", "-v", "x"}, std::nullopt));
    EXPECT_TRUE(in.sample);
    EXPECT_EQ(in.paths, (std::vector<std::string>{"-v", "x"}));
}

TEST(ConfigDir, OwnVariableThenXdgThenHome) {
    const auto keep = [](const char* n) {
        return std::getenv(n) ? std::optional<std::string>(std::getenv(n)) : std::nullopt;
    };
    const auto own = keep("PLINWARK_CONFIG_DIR");
    const auto xdg = keep("XDG_CONFIG_HOME");
    const auto home = keep("HOME");
    ::setenv("PLINWARK_CONFIG_DIR", "/tmp/own", 1);
    EXPECT_EQ(config_dir(), std::filesystem::path("/tmp/own"));
    ::setenv("PLINWARK_CONFIG_DIR", "", 1);
    ::setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(config_dir(), std::filesystem::path("/tmp/xdg/TARKO CAD"));
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(config_dir(), std::filesystem::path("/home/u/.config/TARKO CAD"));
    ::setenv("HOME", "", 1);
    EXPECT_EQ(config_dir(), std::nullopt);
    auto put = [](const char* n, const std::optional<std::string>& v) {
        if (v)
            ::setenv(n, v->c_str(), 1);
        else
            ::unsetenv(n);
    };
    put("PLINWARK_CONFIG_DIR", own);
    put("XDG_CONFIG_HOME", xdg);
    put("HOME", home);
}

// Runs the real executable; answers its exit status and output.
struct Ran {
    int status = -1;
    std::string out;
};
Ran run(const std::string& args, const std::string& env = "") {
    Ran r;
    const std::string cmd = env + " " + PLINWARK_EXE + " " + args + " 2>&1";
    std::FILE* p = ::popen(cmd.c_str(), "r");
    if (p == nullptr) return r;
    std::array<char, 512> buf{};
    while (std::fgets(buf.data(), buf.size(), p) != nullptr) r.out += buf.data();
    const int w = ::pclose(p);
    r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
    return r;
}

TEST(Executable, VersionNeedsNoDisplayAndRotatesNoLog) {
    const auto dir = std::filesystem::temp_directory_path() / ("plinwark-version-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const Ran r = run("some.dxf -V", "env -u DISPLAY PLINWARK_CONFIG_DIR=" + dir.string());
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::regex_match(r.out, std::regex("TARKO Brenk 0\\.1\\.28-alpha\\.1 \\([0-9a-f]{40}\\)\n"))) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "logs"));
}

TEST(Executable, NoDisplayIsOneLineAndStatus1) {
    const auto dir = std::filesystem::temp_directory_path() / ("plinwark-nodisplay-" + std::to_string(::getpid()));
    const Ran r = run("", "env -u DISPLAY -u WAYLAND_DISPLAY PLINWARK_LOG=off PLINWARK_CONFIG_DIR=" + dir.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.starts_with("Error: cannot open the window: ")) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    std::filesystem::remove_all(dir);
}

TEST(Executable, RefusedArgumentsExitWithStatus2) {
    const Ran r = run("--brenk-update-rehearsal " + std::string(32, 'F'));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out,
              "TARKO Brenk startup refused: A Brenk update rehearsal requires exactly 32 lowercase hexadecimal "
              "characters.\n");
}

}  // namespace
