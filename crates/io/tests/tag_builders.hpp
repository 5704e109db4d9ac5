#pragma once
// Small builders of DXF tags for the tests of this package.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "plinwark_dxf/reader.hpp"
#include "plinwark_dxf/tag.hpp"

namespace io_test {

using plinwark_dxf::Tag;
using plinwark_dxf::Value;
using Tags = std::vector<Tag>;

inline Tag s(std::int32_t code, std::string text) { return Tag{code, Value{Value::Str{std::move(text)}}}; }
inline Tag r(std::int32_t code, double v) { return Tag{code, Value{Value::Real{v}}}; }
inline Tag i(std::int32_t code, std::int64_t v) { return Tag{code, Value{Value::Int{v}}}; }

// Concatenates records (each starting with its group 0) into one section.
inline Tags join(std::initializer_list<Tags> records) {
    Tags out;
    for (const auto& rec : records) out.insert(out.end(), rec.begin(), rec.end());
    return out;
}

// Group codes with their values as written in an ASCII file.
using Groups = std::vector<std::pair<int, std::string>>;

// The tags of ASCII DXF text made of the given groups, read by the tag
// reader so that every value has the kind its group code calls for; the
// closing EOF tag is not part of the result.
inline Tags tags_of(const Groups& groups) {
    std::string text;
    for (const auto& [code, value] : groups) text += std::to_string(code) + "\n" + value + "\n";
    text += "0\nEOF\n";
    auto tags = plinwark_dxf::parse_ascii_with_limit(text, 1'000'000);
    EXPECT_TRUE(tags.has_value());
    if (!tags) return {};
    if (!tags->empty() && tags->back().code == 0 && tags->back().str() == "EOF") tags->pop_back();
    return std::move(*tags);
}

}  // namespace io_test
