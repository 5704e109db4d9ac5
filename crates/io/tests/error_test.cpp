#include "plinwark_io/error.hpp"

#include <gtest/gtest.h>

namespace {

using plinwark_io::IoError;

TEST(IoError, DisplaysMessagesAndUnsupportedExtensions) {
    const struct {
        IoError error;
        const char* shown;
    } cases[] = {
        {IoError::message_of("no sections found"), "no sections found"},
        {IoError::unsupported("xyz"), "unsupported file type `xyz`"},
        {IoError::unsupported(""), "unsupported file type ``"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.message(), c.shown);
    EXPECT_NE(IoError::message_of("dxf"), IoError::unsupported("dxf"));
}

}  // namespace
