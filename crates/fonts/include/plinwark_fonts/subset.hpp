#pragma once

// TrueType subsets for PDF embedding: a reduced font program holding only
// the glyphs a document uses (glyph identifiers unchanged), the numbers of
// the font descriptor and glyph advances.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "plinwark_fonts/shaped.hpp"

namespace plinwark_fonts::subset {

inline constexpr std::size_t MAX_BYTES = 33'554'432;  // 32 MiB, for glyf and for the file

// Embedding permission codes.
inline constexpr std::uint8_t EMBED_ALLOWED = 0;
inline constexpr std::uint8_t EMBED_RESTRICTED = 1;
inline constexpr std::uint8_t EMBED_NO_SUBSETTING = 2;
inline constexpr std::uint8_t EMBED_BITMAP_ONLY = 3;
inline constexpr std::uint8_t EMBED_NOT_TRUETYPE = 4;

struct SubsetError {
    enum class Kind : std::uint8_t { Embedding, MissingTable, TooLarge };
    Kind kind = Kind::TooLarge;
    std::uint8_t permission = 0;  // Embedding
    std::string table;            // MissingTable: "head", "maxp", "glyf", "loca" or "hhea/hmtx"

    [[nodiscard]] std::string message() const;
    friend bool operator==(const SubsetError&, const SubsetError&) = default;
};

struct FontInfo {
    std::string name;              // PostScript name: ASCII letters, digits, '-'; at most 63
    std::array<double, 4> bbox{};  // x min, y min, x max, y max
    double ascent = 0.0;
    double descent = 0.0;
    double cap_height = 0.0;
    double italic_angle = 0.0;  // degrees
};

// The font's own embedding permission: 0 allowed, 1 restricted licence,
// 2 no subsetting, 3 bitmap only, 4 not a TrueType outline font.
[[nodiscard]] std::uint8_t embedding(const TextFont& font);

// The subset font file for the glyphs used (glyph 0 and every component of a
// composite glyph are always kept).
[[nodiscard]] std::expected<std::vector<std::uint8_t>, SubsetError> subset(const TextFont& font,
                                                                           const std::set<std::uint16_t>& glyphs);

// Descriptor values in thousandths of an em; none when the face cannot be read.
[[nodiscard]] std::optional<FontInfo> info(const TextFont& font);

// A glyph's advance in thousandths of an em; 0 when unknown.
[[nodiscard]] double advance(const TextFont& font, std::uint16_t glyph);

// The n + 1 glyph offsets of a `loca` table, each limited to the `glyf`
// length; none when the table is too short.
[[nodiscard]] std::optional<std::vector<std::uint32_t>> loca_offsets(std::span<const std::uint8_t> loca,
                                                                     bool long_format, std::size_t glyph_count,
                                                                     std::size_t glyf_length);

// A font file of the given tables, in the given order, with table checksums
// and the file checksum adjustment in `head`.
[[nodiscard]] std::vector<std::uint8_t> sfnt(
    const std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>& tables);

}  // namespace plinwark_fonts::subset
