#pragma once
// Cell styles of table styles: how the text and the frame of a table cell
// look (text style, height and colour, fill, alignment, margins, six
// borders, the display format of computed numbers, a merge flag).
//
// Records are plain values compared member by member. Their JSON forms
// (cellstyle_json.hpp): every member is written, and every member may be
// left out when reading, taking the value of the default record.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plinwark_color/color.hpp"
#include "plinwark_doc/entity/common.hpp"

namespace plinwark_doc::tables::cellstyle {

using plinwark_color::Color;
using plinwark_doc::entity::Lineweight;

// The longest cell style name kept, in characters (Unicode scalar values).
inline constexpr std::size_t MAX_NAME_CHARS = 255;
// Text heights and margins are limited to this size.
inline constexpr double MAX_LENGTH = 1e9;
// Digits after the decimal point that numbers are formatted with at most.
inline constexpr std::uint8_t MAX_PRECISION = 8;
// The text shown in a cell for a number that is not finite.
inline constexpr std::string_view NOT_A_NUMBER_TEXT = "#NUM";

// One border line of a cell.
struct CellBorder {
    bool visible = true;
    Color color = Color::by_block();
    Lineweight lineweight = Lineweight::by_block();

    friend bool operator==(const CellBorder&, const CellBorder&) = default;
};

// The six borders of a cell style.
struct CellBorders {
    CellBorder top;
    // The horizontal lines between rows inside a block of cells.
    CellBorder insideH;
    CellBorder bottom;
    CellBorder left;
    // The vertical lines between columns inside a block of cells.
    CellBorder insideV;
    CellBorder right;

    friend bool operator==(const CellBorders&, const CellBorders&) = default;
};

// How computed numbers are shown.
enum class CellFormat : std::uint8_t { General = 0, Decimal = 1, Percent = 2, Text = 3 };

struct CellStyle {
    std::string name = "Data";
    // Name of the text style of the cell text.
    std::string textStyle = "Standard";
    double textHeight = 0.18;
    Color textColor = Color::by_block();
    // Background fill; none means no fill.
    std::optional<Color> fill;
    // Text position on a 3 by 3 grid, numbered as the DXF cell alignment:
    // 1 top left ... 5 middle centre ... 9 bottom right.
    std::uint8_t align = 4;
    double marginH = 0.06;
    double marginV = 0.06;
    CellBorders borders;
    CellFormat format = CellFormat::General;
    // Digits after the decimal point for computed numbers (0 to 8 are used).
    std::uint8_t precision = 2;
    // The style asks for merged cells.
    bool merge = false;

    friend bool operator==(const CellStyle&, const CellStyle&) = default;

    // True for "Data", "Title" and "Header", ASCII case ignored; nothing
    // else (a name with blanks around it included) is built in.
    [[nodiscard]] static bool is_builtin(std::string_view name) noexcept;

    // The style with every member brought into range: a text height that is
    // not positive and finite becomes 0.18, margins that are not zero or
    // positive and finite become 0, heights and margins are limited to 1e9,
    // an alignment outside 1-9 becomes 4, a precision above 8 becomes 8, the
    // name is trimmed and cut to 255 characters, and a blank text style
    // becomes "Standard".
    [[nodiscard]] CellStyle sanitized() const&;
    [[nodiscard]] CellStyle sanitized() &&;

    // The text of a number in a cell of this style: "#NUM" when it is not
    // finite; else the number with min(precision, 8) decimals, rounded to
    // nearest from its exact binary value (ties to even), never with an
    // exponent; "percent" shows 100 times the number followed by "%";
    // "general" and "text" drop trailing zeros after the point (and then a
    // bare point) and show "-0" as "0".
    [[nodiscard]] std::string format_number(double x) const;
};

}  // namespace plinwark_doc::tables::cellstyle
