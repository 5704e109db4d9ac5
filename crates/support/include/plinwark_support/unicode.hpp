#pragma once

// Unicode helpers for UTF-8 text.
//
// All functions take and return UTF-8. Bytes that do not form valid UTF-8 are
// never treated as white space and are carried through unchanged where text is
// transformed. ICU does the character work; it stays out of this header.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plinwark_support::unicode {

// Removes characters with the Unicode White_Space property from both ends.
// The result is a view into `text`.
[[nodiscard]] std::string_view trim(std::string_view text) noexcept;

// Removes leading Unicode White_Space characters.
[[nodiscard]] std::string_view trim_start(std::string_view text) noexcept;

// Removes trailing Unicode White_Space characters.
[[nodiscard]] std::string_view trim_end(std::string_view text) noexcept;

// Full Unicode lower-case mapping (one character may become several), with
// the root locale's rules, so the result never depends on the process locale.
// Invalid UTF-8 bytes are copied unchanged.
[[nodiscard]] std::string to_lower(std::string_view text);

// Lower-cases ASCII letters A-Z only; every other byte is copied unchanged.
[[nodiscard]] std::string ascii_lower(std::string_view text);

// Upper-cases ASCII letters a-z only; every other byte is copied unchanged.
[[nodiscard]] std::string ascii_upper(std::string_view text);

// Byte-wise equality where ASCII letters compare without regard to case.
[[nodiscard]] bool eq_ignore_ascii_case(std::string_view a, std::string_view b) noexcept;

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF, no truncated sequences).
[[nodiscard]] bool is_valid_utf8(std::string_view text) noexcept;

// The first `max_chars` characters of `text`, as a view into it, cut on a
// character boundary (a byte that does not continue a sequence starts one).
[[nodiscard]] std::string_view prefix_chars(std::string_view text, std::size_t max_chars) noexcept;

// `text` itself when it has at most `max_chars` characters; otherwise its
// first `max_chars` characters followed by "…". For quoting outside input in
// messages, whose length must not follow the input's.
[[nodiscard]] std::string shorten(std::string_view text, std::size_t max_chars);

// The bytes decoded as UTF-8 with every ill-formed sequence (its maximal
// invalid prefix, as the Unicode standard recommends) replaced by U+FFFD.
// Well-formed text comes back unchanged.
[[nodiscard]] std::string from_utf8_lossy(std::string_view bytes);

// The code point starting at byte `i`, advancing `i` past it; an ill-formed
// sequence is consumed as its maximal invalid prefix and gives none.
[[nodiscard]] std::optional<char32_t> next_code_point(std::string_view text, std::size_t& i) noexcept;

// Character properties: Unicode White_Space; alphabetic or numeric (the
// Alphabetic property, or a decimal digit, letter number or other number).
[[nodiscard]] bool is_white_space(char32_t c) noexcept;
[[nodiscard]] bool is_alphanumeric(char32_t c) noexcept;

// Appends the UTF-8 form of one code point (the caller passes a valid
// scalar value).
void append_utf8(std::string& out, char32_t c);

}  // namespace plinwark_support::unicode
