#pragma once

// Raw access to the tables of an OpenType file: big-endian reads, the table
// directory of face i of a file or collection.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace plinwark_fonts::detail {

using Bytes = std::span<const std::uint8_t>;

[[nodiscard]] inline std::optional<std::uint16_t> be16(Bytes b, std::size_t at) {
    if (at + 2 > b.size() || at + 2 < at) return std::nullopt;
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}
[[nodiscard]] inline std::optional<std::uint32_t> be32(Bytes b, std::size_t at) {
    if (at + 4 > b.size() || at + 4 < at) return std::nullopt;
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           std::uint32_t{b[at + 3]};
}

[[nodiscard]] constexpr std::uint32_t tag(std::string_view t) {
    return (std::uint32_t(std::uint8_t(t[0])) << 24) | (std::uint32_t(std::uint8_t(t[1])) << 16) |
           (std::uint32_t(std::uint8_t(t[2])) << 8) | std::uint32_t(std::uint8_t(t[3]));
}

// True when `data` holds a table directory at `offset` whose records fit.
[[nodiscard]] bool valid_directory(Bytes data, std::size_t offset);

// Offset of the table directory of face `index`; none when out of range.
[[nodiscard]] std::optional<std::size_t> directory_offset(Bytes data, std::uint32_t index);

// The bytes of a table of face `index`, when it exists and lies inside the file.
[[nodiscard]] std::optional<Bytes> table(Bytes data, std::uint32_t index, std::uint32_t tag);

}  // namespace plinwark_fonts::detail
