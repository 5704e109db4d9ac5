#pragma once
// Pieces of the code-page module that the reader uses as well.

#include <optional>
#include <string>
#include <string_view>

#include "plinwark_dxf/codepage.hpp"

namespace plinwark_dxf::codepage::detail {

// Decodes `bytes` in a standard encoding, strictly: none when any byte
// sequence is malformed or unmapped.
[[nodiscard]] std::optional<std::string> decode_strict(std::string_view bytes, Encoding encoding);

// Appends the UTF-8 form of a Unicode scalar value.
void append_utf8(std::string& out, char32_t c);

}  // namespace plinwark_dxf::codepage::detail
