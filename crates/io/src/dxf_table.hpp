#pragma once
// Table styles in DXF, writing side: the groups of one cell-type section of
// a TABLESTYLE object, and the program's CELLSTYLES record that carries a
// table style's own cell styles as JSON in its extension data.

#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/tables/table_style.hpp"
#include "plinwark_dxf/tag.hpp"

namespace plinwark_io::dxf_table {

// Most bytes of UTF-8 in one piece of a record's JSON text.
inline constexpr std::size_t PIECE_BYTES = 250;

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

}  // namespace plinwark_io::dxf_table
