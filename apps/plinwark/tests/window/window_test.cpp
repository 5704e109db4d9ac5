// The real program in a real window on a virtual display: it starts at its
// size with an imperial Drawing1, opens a DXF named on the command line in
// its own tab zoomed to its extents, shows a typed line where its
// coordinates say, takes keys typed by xdotool, reports a bad file on the
// status line, and sleeps while nothing happens. Frames are read back by
// the program's test hook (PLINWARK_TEST_HOOK).

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plinwark_support/json.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace json = plinwark_support::json;
using namespace std::chrono_literals;

const fs::path CORPUS = fs::path("..") / ".." / ".." / ".." / "shared" / "corpus" / "dwg-dxf";

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    // Not the canvas background (13, 17, 24) by more than 40 on a channel.
    [[nodiscard]] bool ink(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return false;
        const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
        return std::abs(p[0] - 13) > 40 || std::abs(p[1] - 17) > 40 || std::abs(p[2] - 24) > 40;
    }
    [[nodiscard]] bool ink_near(double x, double y, int r = 2) const {
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (ink(static_cast<int>(std::lround(x)) + dx, static_cast<int>(std::lround(y)) + dy)) return true;
        return false;
    }
};

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One run of the program.
class Program {
public:
    explicit Program(std::vector<std::string> args, std::vector<std::string> env = {}) {
        static int counter = 0;
        dir_ = fs::temp_directory_path() /
               ("plinwark-window-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::vector<std::string> envs;
        for (char** e = environ; *e != nullptr; ++e) envs.emplace_back(*e);
        envs.push_back("PLINWARK_TEST_HOOK=" + dir_.string());
        envs.push_back("PLINWARK_CONFIG_DIR=" + (dir_ / "config").string());
        envs.push_back("PLINWARK_LOG=warn");
        for (auto& e : env) envs.push_back(e);
        args.insert(args.begin(), PLINWARK_EXE);
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : envs) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, PLINWARK_EXE, nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    }
    ~Program() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        fs::remove_all(dir_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    [[nodiscard]] pid_t pid() const { return pid_; }

    // Waits for the next snapshot; false when none came in time.
    bool snapshot(std::chrono::milliseconds timeout = 20s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        const fs::path file = dir_ / "state.json";
        while (!fs::exists(file)) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(20ms);
        }
        auto parsed = json::parse(read_all(file));
        if (!parsed) return false;
        state = std::move(*parsed);
        const std::string ppm = read_all(dir_ / "shot.ppm");
        std::istringstream head(ppm);
        std::string magic;
        int maxval = 0;
        head >> magic >> image.w >> image.h >> maxval;
        const std::size_t at = static_cast<std::size_t>(head.tellg()) + 1;
        image.rgb.assign(ppm.begin() + static_cast<std::ptrdiff_t>(at), ppm.end());
        fs::remove(file);
        return image.rgb.size() == static_cast<std::size_t>(image.w) * image.h * 3;
    }

    // Types `text` into the command line and waits for the result.
    bool type(const std::string& text) {
        std::ofstream(dir_ / "input") << text;
        ::kill(pid_, SIGUSR1);
        return snapshot();
    }

    // CPU seconds the process has used.
    [[nodiscard]] double cpu_seconds() const {
        std::istringstream in(read_all("/proc/" + std::to_string(pid_) + "/stat"));
        std::string field;
        std::vector<std::string> fields;
        while (in >> field) fields.push_back(field);
        if (fields.size() < 15) return 0;
        return (std::stod(fields[13]) + std::stod(fields[14])) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }

    json::Value state;
    Image image;

private:
    fs::path dir_;
    pid_t pid_ = -1;
};

struct Canvas {
    double min_x, min_y, max_x, max_y, cx, cy, scale;
    explicit Canvas(const json::Value& s) {
        const auto& c = s.find("canvas")->as_array();
        min_x = c[0].as_double();
        min_y = c[1].as_double();
        max_x = c[2].as_double();
        max_y = c[3].as_double();
        const json::Value& v = *s.find("view");
        cx = v.find("cx")->as_double();
        cy = v.find("cy")->as_double();
        scale = (max_y - min_y) / v.find("height")->as_double();
    }
    [[nodiscard]] std::pair<double, double> screen(double x, double y) const {
        return {(min_x + max_x) / 2 + (x - cx) * scale, (min_y + max_y) / 2 - (y - cy) * scale};
    }
};

const json::Value& doc(const json::Value& state, std::size_t i) { return state.find("documents")->as_array().at(i); }

TEST(Window, OpensAtItsSizeWithAnImperialDrawing1AndSleepsWhenIdle) {
    Program p({});
    ASSERT_TRUE(p.snapshot()) << "no frame from the program";
    EXPECT_EQ(p.image.w, 1600);
    EXPECT_EQ(p.image.h, 1000);
    ASSERT_EQ(p.state.find("documents")->as_array().size(), 1U);
    EXPECT_EQ(doc(p.state, 0).find("name")->as_string(), "Drawing1");
    EXPECT_FALSE(doc(p.state, 0).find("metric")->as_bool());
    // Idle: only the caret's blink and the hook's polling wake it.
    std::this_thread::sleep_for(300ms);
    const double before = p.cpu_seconds();
    std::this_thread::sleep_for(1500ms);
    EXPECT_LT(p.cpu_seconds() - before, 0.5);
}

TEST(Window, ADxfNamedOnTheCommandLineOpensInItsTabZoomedToExtents) {
    const fs::path file = CORPUS / "2000_entities-2d.dxf";
    if (!fs::exists(file)) GTEST_SKIP() << "no corpus at " << CORPUS;
    Program p({fs::absolute(file).string()});
    ASSERT_TRUE(p.snapshot());
    ASSERT_EQ(p.state.find("documents")->as_array().size(), 2U);
    EXPECT_EQ(p.state.find("active")->as_uint(), 1U);
    EXPECT_EQ(doc(p.state, 1).find("name")->as_string(), "2000_entities-2d.dxf");
    EXPECT_GT(doc(p.state, 1).find("entities")->as_uint(), 0U);
    const Canvas c(p.state);
    // The ink of the drawing, above the command line's bar.
    int x0 = p.image.w, y0 = p.image.h, x1 = -1, y1 = -1, count = 0;
    for (int y = static_cast<int>(c.min_y) + 1; y < static_cast<int>(c.max_y) - 60; ++y)
        for (int x = static_cast<int>(c.min_x); x < static_cast<int>(c.max_x); ++x)
            if (p.image.ink(x, y)) {
                ++count;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    EXPECT_GT(count, 2000);
    // Zoomed to extents: the drawing fills most of the canvas one way.
    const double fill_w = (x1 - x0) / (c.max_x - c.min_x);
    const double fill_h = (y1 - y0) / (c.max_y - c.min_y);
    EXPECT_GT(std::max(fill_w, fill_h), 0.75) << fill_w << " " << fill_h;
}

TEST(Window, ATypedLineAppearsWhereItsCoordinatesSay) {
    Program p({});
    ASSERT_TRUE(p.snapshot());
    ASSERT_TRUE(p.type("line 1,1 9,8\n\n"));
    EXPECT_EQ(doc(p.state, 0).find("entities")->as_uint(), 1U);
    const Canvas c(p.state);
    for (double t : {0.1, 0.3, 0.5, 0.7, 0.9}) {
        const auto [x, y] = c.screen(1 + 8 * t, 1 + 7 * t);
        EXPECT_TRUE(p.image.ink_near(x, y)) << "no ink at t=" << t << " (" << x << ", " << y << ")";
    }
    const auto [ox, oy] = c.screen(8, 2);
    EXPECT_FALSE(p.image.ink_near(ox, oy)) << "ink away from the line";
}

TEST(Window, ABadFileIsReportedOnTheStatusLine) {
    Program p({"/nonexistent/broken.dxf"});
    ASSERT_TRUE(p.snapshot());
    EXPECT_EQ(p.state.find("documents")->as_array().size(), 1U);
    EXPECT_NE(p.state.find("status")->as_string().find("broken.dxf"), std::string::npos)
        << p.state.find("status")->as_string();
    ASSERT_TRUE(p.type("line 0,0 1,1\n\n"));
    EXPECT_EQ(doc(p.state, 0).find("entities")->as_uint(), 1U);
}

TEST(Window, KeysTypedWithXdotoolDrawALine) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    Program p({});
    ASSERT_TRUE(p.snapshot());
    const std::string focus = "xdotool search --sync --limit 1 --pid " + std::to_string(p.pid()) +
                              " --name '^TARKO Brenk$' windowfocus --sync";
    ASSERT_EQ(std::system((focus + " type --delay 15 'line 0,0 100,100'").c_str()), 0);
    ASSERT_EQ(std::system("xdotool key --delay 30 Return Return"), 0);
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(p.type(""));
    EXPECT_EQ(doc(p.state, 0).find("entities")->as_uint(), 1U);
    bool echoed = false;
    for (const auto& line : p.state.find("history")->as_array()) echoed = echoed || line.as_string() == "Command: LINE";
    EXPECT_TRUE(echoed);
}

}  // namespace
