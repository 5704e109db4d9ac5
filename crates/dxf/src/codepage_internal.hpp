#pragma once
// Pieces of the code-page module that the reader uses as well.

#include <optional>
#include <string>
#include <string_view>

#include "plinwark_dxf/codepage.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_dxf::codepage::detail {

// Decodes `bytes` in a standard encoding, strictly: none when any byte
// sequence is malformed or unmapped.
[[nodiscard]] std::optional<std::string> decode_strict(std::string_view bytes, Encoding encoding);

// Appends the UTF-8 form of a Unicode scalar value.
using plinwark_support::unicode::append_utf8;

}  // namespace plinwark_dxf::codepage::detail
