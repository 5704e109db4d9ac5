// The host's key-value storage: values survive a write and a new read; a
// broken file starts empty and says why.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "storage.hpp"

namespace {

namespace fs = std::filesystem;

TEST(Storage, ValuesSurviveAWriteAndARead) {
    const fs::path dir = fs::temp_directory_path() / ("plinwark-storage-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path file = dir / "nested" / "storage.json";
    {
        plinwark::Storage s = plinwark::Storage::open(file);
        EXPECT_FALSE(s.get("plinwark.prefs"));
        s.set("plinwark.prefs", "{\"theme\":\"light\"}");
        s.set("other", "x");
        EXPECT_TRUE(s.dirty());
        ASSERT_TRUE(s.flush());
        EXPECT_FALSE(s.dirty());
        s.set("other", "x");
        EXPECT_FALSE(s.dirty());
    }
    std::string warning;
    plinwark::Storage again = plinwark::Storage::open(file, &warning);
    EXPECT_TRUE(warning.empty());
    EXPECT_EQ(again.get("plinwark.prefs"), "{\"theme\":\"light\"}");
    EXPECT_EQ(again.get("other"), "x");
    for (const auto& e : fs::directory_iterator(dir / "nested")) EXPECT_EQ(e.path().filename(), "storage.json");

    std::ofstream(file) << "[1,2";
    plinwark::Storage broken = plinwark::Storage::open(file, &warning);
    EXPECT_FALSE(broken.get("other"));
    EXPECT_FALSE(warning.empty());
    fs::remove_all(dir);
}

}  // namespace
