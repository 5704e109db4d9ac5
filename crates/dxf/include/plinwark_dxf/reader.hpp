#pragma once
// The DXF tag reader: the bytes of a DXF file, ASCII or binary, to its flat
// list of tags.
//
// The reader knows nothing of sections, tables or entities. It reads group
// codes, chooses each value's type from the code (kind_of), undoes the DXF
// character escapes and stops at the code-0 "EOF" tag. Every read is bounded
// by the caller's maximum number of tags; malformed values that are present
// never fail (they read as 0, 0.0, false or the text as written), only
// missing data, bad group codes and too many tags do.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_dxf/error.hpp"
#include "plinwark_dxf/tag.hpp"

namespace plinwark_dxf {

// The 22 bytes that open a binary DXF file.
inline constexpr std::string_view BINARY_SENTINEL{"AutoCAD Binary DXF\r\n\x1a\0", 22};

// Reads a whole DXF file, binary (recognised by its sentinel) or ASCII. An
// ASCII file whose estimated tag count (half its line feeds, rounded up)
// exceeds the limit is refused before it is decoded.
[[nodiscard]] std::expected<std::vector<Tag>, DxfError> parse_with_limit(std::string_view bytes,
                                                                         std::uint64_t max_tags);

// Reads ASCII DXF text that is already decoded.
[[nodiscard]] std::expected<std::vector<Tag>, DxfError> parse_ascii_with_limit(std::string_view text,
                                                                               std::uint64_t max_tags);

// Reads the bytes of a binary DXF file that follow its sentinel.
[[nodiscard]] std::expected<std::vector<Tag>, DxfError> parse_binary_with_limit(std::string_view bytes,
                                                                                std::uint64_t max_tags);

// Replaces the DXF character escapes in a text value: "\U+XXXX" (UTF-16 code
// units, surrogate pairs combined) and "\M+NXXXX" (a two-byte character of an
// East Asian character set). Escapes that do not decode stay as written.
[[nodiscard]] std::string unescape_unicode(std::string_view text);

// The 16-bit number of the "\U+XXXX" escape at byte `index` of `text`, or
// none when there is no complete escape there.
[[nodiscard]] std::optional<std::uint16_t> escape_at(std::string_view text, std::size_t index) noexcept;

}  // namespace plinwark_dxf
