#include "plinwark_support/mutex.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Mutex, FailureWhileLockedBreaksTheLock) {
    plinwark_support::Mutex<int> m;
    try {
        auto g = m.lock();
        throw 1;
    } catch (int) {
    }
    EXPECT_FALSE(m.lock());
}

}  // namespace
