// A project saved over one path by a process that is killed at random
// moments: the path always holds one whole project, old or new.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "plinwark_io/project.hpp"
#include "plinwark_support/fs.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace project_crash_test {

namespace pd = plinwark_doc;
namespace fs = std::filesystem;
using pd::Drawing;

namespace {

// A drawing of `count` lines, told apart from another by `shift`.
Drawing lines(int count, double shift) {
    Drawing d = Drawing::new_metric();
    for (int i = 0; i < count; ++i) {
        pd::entity::Line l;
        l.a = {i * 0.5, shift, 0};
        l.b = {i * 0.5 + 3.25, shift + 7.125, 0};
        EXPECT_TRUE(d.add(pd::Space::model(), pd::Common{}, pd::EntityKind::make<pd::entity::KindId::Line>(l)));
    }
    return d;
}

}  // namespace

TEST(ProjectCrash, AKilledSaveLeavesTheOldOrTheNewProjectWhole) {
    // About 20 MB each (the guard's work budget admits some 135,000 plain
    // lines): big enough that a save takes many write calls.
    const Drawing first = lines(60'000, 0.0);
    const Drawing second = lines(60'000, 1.0);
    const auto first_bytes = plinwark_io::project::write(first);
    const auto second_bytes = plinwark_io::project::write(second);
    ASSERT_TRUE(first_bytes) << first_bytes.error().message();
    ASSERT_TRUE(second_bytes) << second_bytes.error().message();

    const fs::path dir = fs::temp_directory_path() / ("plinwark-project-crash-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path path = dir / "plan.brenk";
    ASSERT_TRUE(plinwark_support::fs::write_file_atomic(path, *first_bytes, fs::perms(0644)));

    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> pause_ms(5, 200);
    int seen_first = 0;
    int seen_second = 0;
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                (void)plinwark_support::fs::write_file_atomic(path, *second_bytes, fs::perms(0644));
                (void)plinwark_support::fs::write_file_atomic(path, *first_bytes, fs::perms(0644));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        auto stored = plinwark_support::fs::read_file(path, plinwark_io::project::MAX_BYTES + 1);
        ASSERT_TRUE(stored) << "round " << round;
        auto opened = plinwark_io::project::read(*stored);
        ASSERT_TRUE(opened) << "round " << round << ": " << opened.error().message();
        if (*stored == *first_bytes) {
            ++seen_first;
            EXPECT_EQ(*opened, first) << "round " << round;
        } else {
            ++seen_second;
            EXPECT_EQ(*opened, second) << "round " << round;
        }
    }
    EXPECT_EQ(seen_first + seen_second, 20);
    fs::remove_all(dir);
}

}  // namespace project_crash_test
