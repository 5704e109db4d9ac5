#pragma once
// Table styles: the default text height and cell margin of the tables that
// use them, whether such tables have a title and a header row, and their
// named cell styles.
//
// The cell styles "Data", "Title" and "Header" exist in every table style
// without being stored: each is derived on demand from the style's text
// height and margin. A table style stores only cell styles that differ from
// their built-in counterpart or that have other names, and looking a name
// up always yields a cell style ("Data" serves unknown names).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/tables/cellstyle.hpp"

namespace plinwark_doc::tables {

using cellstyle::CellStyle;

// The most cell styles set_cell_style stores in one table style.
inline constexpr std::size_t MAX_CELL_STYLES = 64;

struct TableStyle {
    std::string name = "Standard";
    // Text height of the built-in "Data" and "Header"; "Title" uses 1.4
    // times it.
    double textHeight = 0.18;
    // Horizontal and vertical margin of the built-in cell styles.
    double margin = 0.06;
    bool title = true;
    bool header = true;
    // The stored cell styles, in insertion order.
    std::vector<CellStyle> cellStyles;

    friend bool operator==(const TableStyle&, const TableStyle&) = default;

    // The built-in cell style of that name (ASCII case ignored), made from
    // this style's text height and margin; none for any other name.
    [[nodiscard]] std::optional<CellStyle> base_cell_style(std::string_view name) const;

    // The cell style a name denotes: a stored style of that name (ASCII case
    // ignored), else the built-in one, else a stored "Data", else the
    // built-in "Data".
    [[nodiscard]] CellStyle cell_style(std::string_view name) const;

    // Stores a cell style, sanitised, replacing every stored style of its
    // name (ASCII case ignored). A built-in name whose style equals the
    // built-in one (names aside) is not stored, so the name resolves to the
    // built-in style again; a new name is dropped once 64 styles are stored.
    void set_cell_style(CellStyle style);

    // "Title", "Header", "Data", then the stored names that are not built
    // in, in stored order.
    [[nodiscard]] std::vector<std::string> cell_style_names() const;
};

}  // namespace plinwark_doc::tables
