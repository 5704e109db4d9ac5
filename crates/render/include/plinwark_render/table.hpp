#pragma once
// Tables: the layout of a table entity into cell fills, border segments and
// anchored cell texts, the joining of a broken table's parts, and drawing.
//
// The insertion point is the top-left corner of the grid: columns run to the
// right, rows downward.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/tables/table_style.hpp"
#include "plinwark_geom/vec.hpp"
#include "plinwark_render/builder.hpp"
#include "plinwark_render/context.hpp"

namespace plinwark_render::table {

using plinwark_color::Color;
using plinwark_doc::entity::Lineweight;
using plinwark_geom::Vec2;

// Columns and rows taken at most, and the most grid positions laid out cell
// by cell; a larger grid draws as its outline only.
inline constexpr std::size_t MAX_ROWS_OR_COLUMNS = 10'000;
inline constexpr std::size_t MAX_GRID_POSITIONS = 1'000'000;

// A cell background: lower-left, lower-right, upper-right, upper-left.
struct TableFill {
    std::array<Vec2, 4> corners{};
    Color color;

    friend bool operator==(const TableFill&, const TableFill&) = default;
};

// One border segment, or several collinear ones joined; colour and
// lineweight as the cell style gives them (ByLayer and ByBlock kept).
struct TableLine {
    Vec2 from;
    Vec2 to;
    Color color;
    Lineweight lineweight;

    friend bool operator==(const TableLine&, const TableLine&) = default;
};

// One cell's text at its anchor point.
struct TableText {
    std::string text_style;
    std::string text;
    std::size_t row = 0;
    std::size_t col = 0;
    Vec2 position;
    double height = 0.0;
    Color color;
    // 1 top-left ... 5 middle-centre ... 9 bottom-right.
    std::uint8_t align = 1;

    friend bool operator==(const TableText&, const TableText&) = default;
};

struct TableGeom {
    std::vector<TableFill> fills;
    std::vector<TableLine> lines;
    std::vector<TableText> texts;

    friend bool operator==(const TableGeom&, const TableGeom&) = default;
};

// The running sums of the first `count` sizes, starting with 0; a size that
// is not finite adds nothing.
[[nodiscard]] std::vector<double> edges(std::span<const double> sizes, std::size_t count);

// The table style the table names (ASCII case ignored), else a "Standard"
// style with text height 0.18, margin 0.06, title and header on.
[[nodiscard]] plinwark_doc::tables::TableStyle table_style_of(const plinwark_doc::Drawing& d,
                                                              const plinwark_doc::entity::Table& t);

// [row][column]: true where another cell's merge covers the position. A
// grid over the position limit gives its rows, each empty.
[[nodiscard]] std::vector<std::vector<bool>> table_covered(const plinwark_doc::entity::Table& t);

// The layout of the table as one unbroken grid at its insertion point.
[[nodiscard]] TableGeom layout(const plinwark_doc::Drawing& d, const plinwark_doc::entity::Table& t);

// The geometry of the whole table: every part of a broken table laid out at
// its own origin, texts reporting the table's own row indexes.
[[nodiscard]] TableGeom table_geometry(const plinwark_doc::Drawing& d, const plinwark_doc::entity::Table& t);

// Draws fills (with the fill option), borders, and texts (with the text
// option) of a table entity.
void draw(Builder& b, const Ctx& ctx, const plinwark_doc::entity::Table& t, const Ink& ink, float lineweight);

}  // namespace plinwark_render::table
