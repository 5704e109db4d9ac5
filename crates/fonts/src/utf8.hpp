#pragma once

// UTF-8 to scalar values and back. Bytes that do not form valid UTF-8 decode
// as U+FFFD so that positions stay well defined on any input.

#include <cstddef>
#include <string>
#include <string_view>

#include "plinwark_fonts/shaped.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_fonts::detail {

[[nodiscard]] std::u32string to_chars(std::string_view text);
using plinwark_support::unicode::append_utf8;
[[nodiscard]] std::string to_utf8(std::u32string_view chars);

using plinwark_fonts::is_white_space;

[[nodiscard]] std::u32string_view trim(std::u32string_view s) noexcept;

}  // namespace plinwark_fonts::detail
