// The plotter configuration folder and its file operations: where the
// folder is, which names list, the size limit on reading, and writes that
// go through the device file's fixed temporary name.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cmd/plotters/store.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace plotter_store_test {

namespace {

namespace stdfs = std::filesystem;
namespace plotters = plinwark_engine::cmd::plotters;
namespace folder = plinwark_engine::cmd::plotters::settings_folder;

// Sets an environment variable for the test's lifetime.
class Env {
public:
    Env(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~Env() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

class PlotterFolder : public ::testing::Test {
protected:
    PlotterFolder() {
        std::string pattern = (stdfs::temp_directory_path() / "plotter-store-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        env_.emplace("PLINWARK_CONFIG_DIR", root_.string());
    }
    ~PlotterFolder() override {
        env_.reset();
        std::error_code ec;
        stdfs::remove_all(root_, ec);
    }
    [[nodiscard]] stdfs::path plotters_dir() const { return root_ / "plotters"; }
    void put(std::string_view name, std::string_view text) const {
        stdfs::create_directories(plotters_dir());
        std::ofstream(plotters_dir() / name, std::ios::binary) << text;
    }

    stdfs::path root_;
    std::optional<Env> env_;
};

TEST(PlotterSettingsFolder, ComesFromTheConfigurationDirectory) {
    {
        Env own("PLINWARK_CONFIG_DIR", "/tmp/own");
        EXPECT_EQ(folder::dir(), stdfs::path("/tmp/own/plotters"));
    }
    Env own("PLINWARK_CONFIG_DIR", "");
    {
        Env xdg("XDG_CONFIG_HOME", "/tmp/xdg");
        EXPECT_EQ(folder::dir(), stdfs::path("/tmp/xdg/TARKO CAD/plotters"));
    }
    Env xdg("XDG_CONFIG_HOME", "relative");
    {
        Env home("HOME", "/home/u");
        EXPECT_EQ(folder::dir(), stdfs::path("/home/u/.config/TARKO CAD/plotters"));
    }
    Env home("HOME", std::nullopt);
    EXPECT_EQ(folder::dir().error(), "there is no settings folder for plotter configurations");
}

TEST_F(PlotterFolder, DeviceFileNames) {
    EXPECT_EQ(folder::file("a.plotter.json"), plotters_dir() / "a.plotter.json");
    for (const char* bad : {"plotter.json", ".plotter.json", "a.PLOTTER.JSON", "a/b.plotter.json", "c:.plotter.json",
                            "d\\e.plotter.json", "a.plotter.json.bak"}) {
        EXPECT_EQ(folder::file(bad).error(), fmt::format("`{}` is not a plotter configuration file name", bad));
    }
}

TEST_F(PlotterFolder, ListsMatchingNamesOnly) {
    auto empty = folder::list();
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_TRUE(empty->empty()) << "a missing folder lists as empty";

    ASSERT_TRUE(folder::write("a.plotter.json", "{}"));
    EXPECT_TRUE(stdfs::is_directory(plotters_dir())) << "the first write creates the folder";
    for (const char* other : {"plotter.json", "a.plotter.json.bak", "A.PLOTTER.JSON", ".plotter.json"}) put(other, "");
    stdfs::create_directory(plotters_dir() / "sub.plotter.json");

    auto listed = folder::list();
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_EQ(std::set<std::string>(listed->begin(), listed->end()),
              (std::set<std::string>{"a.plotter.json", ".plotter.json", "sub.plotter.json"}));
}

TEST_F(PlotterFolder, ListingStopsAtOneThousand) {
    for (int k = 0; k < 1500; ++k) put(fmt::format("d{}.plotter.json", k), "");
    auto listed = plotters::store().list();
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_EQ(listed->size(), plotters::MAX_LISTED_FILES);
}

TEST_F(PlotterFolder, ReadsUpToOneMebibyte) {
    put("exact.plotter.json", std::string(1024 * 1024, ' '));
    put("over.plotter.json", std::string(1024 * 1024 + 1, ' '));
    EXPECT_EQ(folder::read("exact.plotter.json").value().size(), 1024U * 1024U);
    EXPECT_EQ(folder::read("over.plotter.json").error(),
              "over.plotter.json: the plotter configuration file is too large");
    EXPECT_EQ(folder::read("gone.plotter.json").error(), "gone.plotter.json: No such file or directory");
    EXPECT_EQ(folder::remove("gone.plotter.json").error(), "gone.plotter.json: No such file or directory");
}

TEST_F(PlotterFolder, WritesGoThroughTheDevicesTemporaryFile) {
    ASSERT_TRUE(plotters::store().write("Office.plotter.json", "first"));
    ASSERT_TRUE(plotters::store().write("Office.plotter.json", "second"));
    EXPECT_EQ(plotters::store().read("Office.plotter.json").value(), "second");
    EXPECT_EQ(std::set<stdfs::path>(stdfs::directory_iterator(plotters_dir()), stdfs::directory_iterator()),
              std::set<stdfs::path>{plotters_dir() / "Office.plotter.json"});

    // With the temporary name taken by a folder the write fails and the
    // device file keeps its text.
    stdfs::create_directory(plotters_dir() / "Office.plotter.json.plinwark-tmp");
    auto refused = plotters::store().write("Office.plotter.json", "third");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Office.plotter.json: Is a directory");
    EXPECT_EQ(folder::read("Office.plotter.json").value(), "second");

    ASSERT_TRUE(plotters::store().remove("Office.plotter.json"));
    EXPECT_FALSE(stdfs::exists(plotters_dir() / "Office.plotter.json"));
}

}  // namespace

}  // namespace plotter_store_test
