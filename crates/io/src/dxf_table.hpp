#pragma once
// Table styles and tables in DXF, both ways: the groups of one cell-type
// section of a TABLESTYLE object and the table style read back from such an
// object, and the program's JSON records in the PLINWARK extension data:
// CELLSTYLES (a table style's own cell styles) and TABLEX (a table's row
// styles, cell styles and formulas, breaks and data link).
//
// A record is a run of groups 1000: its marker, then the pieces of its JSON
// text. Nothing here fails: a record that is missing, unreadable or of
// another version is ignored as a whole.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/entity/annotation.hpp"
#include "plinwark_doc/tables/table_style.hpp"
#include "plinwark_dxf/tag.hpp"

namespace plinwark_io::dxf_table {

// Most bytes of UTF-8 in one piece of a record's JSON text.
inline constexpr std::size_t PIECE_BYTES = 250;
// Most bytes of a record's joined text; a longer one is not read.
inline constexpr std::size_t MAX_PAYLOAD_BYTES = 8'388'608;
// Limits of what a TABLEX record brings back.
inline constexpr std::size_t MAX_TABLE_TEXT_CHARS = 255;
inline constexpr std::size_t MAX_FORMULA_CHARS = 1'024;
inline constexpr std::size_t MAX_BREAK_ENTRIES = 1'000;
inline constexpr std::size_t MAX_LINK_PATH_BYTES = 4'096;

// The 24 groups of one cell-type section: 7 the given text style name, 140,
// 170, 62, 63, 283, 274-279, 284-289, 64-69.
[[nodiscard]] std::vector<plinwark_dxf::Tag> cell_type_tags(const plinwark_doc::tables::CellStyle& style,
                                                            std::string_view text_style);

// The text cut into pieces of at most PIECE_BYTES bytes, never inside a
// character. An empty text gives no piece.
[[nodiscard]] std::vector<std::string> chunks(std::string_view text);

// "CELLSTYLES" followed by the pieces of {"v":1,"styles":[...]}; empty when
// the style has no cell styles of its own.
[[nodiscard]] std::vector<std::string> cell_styles_xdata(const plinwark_doc::tables::TableStyle& style);

// "TABLEX" followed by the pieces of the table's record; empty when the
// table has no row styles, no cell style or formula, no breaks and no data
// link.
[[nodiscard]] std::vector<std::string> table_xdata(const plinwark_doc::entity::Table& table);

// The joined text of the record with this marker in the PLINWARK extension
// data of a record's groups: every group 1000 after the first one whose
// trimmed text equals the marker exactly. None without the marker or when
// the text would exceed MAX_PAYLOAD_BYTES.
[[nodiscard]] std::optional<std::string> payload(std::span<const plinwark_dxf::Tag> tags, std::string_view marker);

// The table style of that name read from the groups of a TABLESTYLE object:
// the header before the first group 7, the Data, Header and Title sections
// that start at the first three groups 7, then a CELLSTYLES record that
// replaces the cell styles of the sections. Missing or bad values take the
// defaults.
[[nodiscard]] plinwark_doc::tables::TableStyle read_table_style(std::string_view name,
                                                                std::span<const plinwark_dxf::Tag> tags);

// Most rows and columns a table read from DXF has.
inline constexpr std::int64_t MAX_TABLE_ROWS = 10'000;

// A table from the groups of an ACAD_TABLE record: its grid and cells from
// the AcDbTable groups, its title and header flags, text height and style
// from the program's "TABLE" extension data (or from the grid when the
// record is another program's), then the TABLEX record applied.
[[nodiscard]] plinwark_doc::entity::Table read_entity(std::span<const plinwark_dxf::Tag> tags);

// Applies the TABLEX record of an ACAD_TABLE record's groups to the table
// read from them; the table is left alone without a usable record.
void read_table_xdata(std::span<const plinwark_dxf::Tag> tags, plinwark_doc::entity::Table& table);

}  // namespace plinwark_io::dxf_table
