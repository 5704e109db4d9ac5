#pragma once
// Small builders of DXF tags for the tests of this package.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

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

}  // namespace io_test
