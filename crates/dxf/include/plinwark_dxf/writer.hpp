#pragma once
// The DXF tag writer: a list of tags to the bytes of an ASCII or binary DXF
// file.
//
// The writer writes exactly the tags it is given, in order; the caller
// supplies every tag from the first "SECTION" to the closing "EOF". The flag
// `utf8` says how non-ASCII text is carried: as UTF-8 (files of 2007 and
// later), or as "\U+XXXX" escapes in plain ASCII (older files). Line breaks
// inside text values become blanks either way.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "plinwark_dxf/tag.hpp"

namespace plinwark_dxf {

// ASCII DXF: each group as its code right-aligned in three places and its
// value, every line ending in CR LF.
[[nodiscard]] std::string write_ascii_as(std::span<const Tag> tags, bool utf8);

// Binary DXF: the sentinel, then each group with the width its code calls
// for. Tags whose code does not fit in 16 bits are left out.
[[nodiscard]] std::string write_binary(std::span<const Tag> tags, bool utf8);

// One group appended to `out`, exactly as write_ascii_as and write_binary
// write that tag. The typed forms serve writers that keep their groups in
// their own form: a real, an integer or a text of the text kind given
// apart from a `Tag`. The binary typed forms need a code of the value kind
// they write (real, integer or text kind, respectively); for any other code
// use the `Tag` form.
void append_ascii(std::string& out, const Tag& tag, bool utf8);
void append_ascii_real(std::string& out, std::int32_t code, double value);
void append_ascii_int(std::string& out, std::int32_t code, std::int64_t value);
void append_ascii_text(std::string& out, std::int32_t code, std::string_view text, bool utf8);
void append_binary(std::string& out, const Tag& tag, bool utf8);
void append_binary_real(std::string& out, std::int32_t code, double value);
void append_binary_int(std::string& out, std::int32_t code, std::int64_t value);
void append_binary_text(std::string& out, std::int32_t code, std::string_view text, bool utf8);

// Appends `text` to `out` in plain ASCII: CR and LF become blanks, every
// other character from U+0080 up becomes "\U+XXXX" escapes of its UTF-16
// code units.
void escape_unicode(std::string_view text, std::string& out);

}  // namespace plinwark_dxf
