#include "plinwark_support/fs.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace plinwark_support::fs {
namespace {

namespace stdfs = std::filesystem;

class FsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (stdfs::temp_directory_path() / "plinwark-fs-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { stdfs::remove_all(dir_); }

    // Names of the entries directly inside `d`.
    static std::set<std::string> entries(const stdfs::path& d) {
        std::set<std::string> names;
        for (const auto& e : stdfs::directory_iterator(d)) names.insert(e.path().filename().string());
        return names;
    }

    static void put(const stdfs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

    stdfs::path dir_;
};

std::string all_bytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s;
}

TEST_F(FsTest, RoundTripsContents) {
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"empty", ""},
        {"text", "{\"layers\":[\"0\"]}\n"},
        {"every byte value", all_bytes()},
        // Larger than one read or write call's buffer.
        {"several megabytes", std::string(3 * 1024 * 1024 + 17, 'x') + all_bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const stdfs::path target = dir_ / c.name;
        ASSERT_TRUE(write_file_atomic(target, c.data).has_value());
        auto back = read_file(target, c.data.size());
        ASSERT_TRUE(back.has_value()) << back.error().message();
        EXPECT_EQ(*back, c.data);
    }
    // The byte-span form writes the same bytes.
    const std::vector<std::byte> raw{std::byte{0}, std::byte{0xFF}, std::byte{'A'}};
    ASSERT_TRUE(write_file_atomic(dir_ / "raw", raw).has_value());
    EXPECT_EQ(read_file(dir_ / "raw", 3).value(), std::string("\0\xFF"
                                                              "A",
                                                              3));

    // Only the targets remain: no temporary files.
    EXPECT_EQ(entries(dir_), (std::set<std::string>{"empty", "text", "every byte value", "several megabytes", "raw"}));
}

TEST_F(FsTest, ReplacesExistingFileWithPrivateMode) {
    const stdfs::path target = dir_ / "settings.json";
    put(target, "the old, longer contents of the file");
    stdfs::permissions(target, stdfs::perms::owner_all | stdfs::perms::group_read | stdfs::perms::others_read);

    ASSERT_TRUE(write_file_atomic(target, "new").has_value());
    EXPECT_EQ(read_file(target, 100).value(), "new");
    EXPECT_EQ(stdfs::status(target).permissions(), stdfs::perms::owner_read | stdfs::perms::owner_write);
    EXPECT_EQ(entries(dir_), std::set<std::string>{"settings.json"});
}

TEST_F(FsTest, GivenModeIsUsed) {
    const auto mode = stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::group_read;
    const stdfs::path target = dir_ / "shared.txt";
    ASSERT_TRUE(write_file_atomic(target, "x", mode).has_value());
    const auto actual = stdfs::status(target).permissions();
    // The umask may take bits away but never adds any.
    EXPECT_EQ(actual & ~mode, stdfs::perms::none);
    EXPECT_EQ(actual & stdfs::perms::owner_all, stdfs::perms::owner_read | stdfs::perms::owner_write);
}

TEST_F(FsTest, RelativePathWritesIntoCurrentDirectory) {
    const stdfs::path before = stdfs::current_path();
    stdfs::current_path(dir_);
    const auto written = write_file_atomic("plain-name.txt", "here");
    stdfs::current_path(before);
    ASSERT_TRUE(written.has_value()) << written.error().message();
    EXPECT_EQ(read_file(dir_ / "plain-name.txt", 4).value(), "here");
}

TEST_F(FsTest, MissingDirectoryFailsAndLeavesNothing) {
    const stdfs::path target = dir_ / "missing" / "out.json";
    const auto result = write_file_atomic(target, "data");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), "could not write " + target.string() + ": No such file or directory");
    EXPECT_EQ(result.error().code(), std::errc::no_such_file_or_directory);
    EXPECT_TRUE(entries(dir_).empty());
}

TEST_F(FsTest, FailedRenameRemovesTemporaryFile) {
    // The temporary file is written in full, then cannot replace a directory.
    const stdfs::path target = dir_ / "occupied";
    stdfs::create_directory(target);
    put(target / "inside", "keep");

    const auto result = write_file_atomic(target, std::string(100000, 'z'));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message().rfind("could not replace " + target.string() + ": ", 0), 0u)
        << result.error().message();
    EXPECT_EQ(entries(dir_), std::set<std::string>{"occupied"});
    EXPECT_EQ(read_file(target / "inside", 4).value(), "keep");
}

TEST_F(FsTest, AFixedTemporaryNameIsUsedAndReplacedWhenLeftOver) {
    const stdfs::path target = dir_ / "Office.plotter.json";
    const stdfs::path temp = dir_ / "Office.plotter.json.plinwark-tmp";
    put(target, "old");
    put(temp, std::string(5000, 'x'));  // left by an earlier attempt

    ASSERT_TRUE(write_file_atomic_via(target, temp, "new"));
    EXPECT_EQ(read_file(target, 100).value(), "new");
    EXPECT_EQ(entries(dir_), std::set<std::string>{"Office.plotter.json"});

    // A temporary name that is a symbolic link is not followed.
    const stdfs::path elsewhere = dir_ / "elsewhere";
    put(elsewhere, "untouched");
    stdfs::create_symlink(elsewhere, temp);
    EXPECT_FALSE(write_file_atomic_via(target, temp, "newer"));
    EXPECT_EQ(read_file(target, 100).value(), "new");
    EXPECT_EQ(read_file(elsewhere, 100).value(), "untouched");
}

TEST_F(FsTest, ReadRefusesFilesOverTheLimit) {
    const stdfs::path target = dir_ / "ten";
    put(target, "0123456789");
    EXPECT_EQ(read_file(target, 10).value(), "0123456789");

    const auto refused = read_file(target, 9);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(),
              "could not read " + target.string() + ": the file is larger than the limit of 9 bytes");
    EXPECT_FALSE(refused.error().code());

    put(dir_ / "empty", "");
    EXPECT_EQ(read_file(dir_ / "empty", 0).value(), "");
}

TEST(Fs, ReadLimitHoldsForFilesWithoutAKnownSize) {
    // Files under /proc report a size of zero but have contents.
    const auto refused = read_file("/proc/self/status", 8);
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().message().find("limit of 8 bytes"), std::string::npos);
    const auto whole = read_file("/proc/self/status", 1 << 20);
    ASSERT_TRUE(whole.has_value());
    EXPECT_NE(whole->find("Name:"), std::string::npos);
}

TEST_F(FsTest, ReadFailuresNameThePathAndReason) {
    const struct {
        stdfs::path path;
        std::string reason;
    } cases[] = {
        {dir_ / "absent", "No such file or directory"},
        {dir_, "Is a directory"},
    };
    for (const auto& c : cases) {
        const auto result = read_file(c.path, 100);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), "could not read " + c.path.string() + ": " + c.reason);
    }
}

}  // namespace
}  // namespace plinwark_support::fs
