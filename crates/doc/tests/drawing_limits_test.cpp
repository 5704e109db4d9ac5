// A drawing's JSON form read under the native project's bounds: what the
// writer would refuse is refused while reading, before it is built.

#include <gtest/gtest.h>

#include <string>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/drawing_json.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace drawing_limits_test {

namespace json = plinwark_support::json;
using plinwark_doc::Drawing;

namespace {

TEST(DrawingLimits, ProjectBoundsRefuseOversizeStringsAndTexts) {
    const std::string text = json::to_text(Drawing::bare());
    ASSERT_TRUE(json::from_text<Drawing>(text, json::Limits::project()));

    // The first "0" (the layer 0's name) made a 5 MiB string.
    const std::string key = "\"0\"";
    const auto at = text.find(key);
    ASSERT_NE(at, std::string::npos);
    std::string big = text;
    big.replace(at, key.size(), "\"" + std::string(5u << 20, 'L') + "\"");
    const auto refused = json::from_text<Drawing>(big, json::Limits::project());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "string exceeds the limit of 4 MiB");

    // Over 64 MiB in all: refused before a byte is decoded.
    std::string padded = text;
    padded.append((64u << 20) + 1 - padded.size(), ' ');
    const auto too_long = json::from_text<Drawing>(padded, json::Limits::project());
    ASSERT_FALSE(too_long);
    EXPECT_EQ(too_long.error().text(), "the JSON text of 67108865 bytes exceeds the limit of 64 MiB");
    EXPECT_EQ(too_long.error().column(), 0u);
}

}  // namespace

}  // namespace drawing_limits_test
