#pragma once
// Breaking a table entity into parts.
//
// When a table's break settings are enabled, its rows are dealt out over
// parts no higher than a given height, placed side by side or one below the
// other with a gap between them; the title and header rows may start every
// part and the last row may close every part. The parts are computed from
// the table record on every query (drawing, extents, grips, picking a
// cell) and never stored.
//
// Geometry: the insertion point is the top-left corner of the table and of
// its first part; columns run to the right, rows downward. Every part shows
// all columns. A width, height or spacing that is not a positive finite
// number counts as 0.
//
// The break settings, their direction and the data link are the table
// entity's own records (entity/table_parts.hpp); their JSON forms come with
// the entity's.

#include <cstddef>
#include <optional>
#include <vector>

#include "plinwark_doc/entity/annotation.hpp"
#include "plinwark_doc/entity/table_parts.hpp"
#include "plinwark_geom/bounds.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_doc::tables::tablebreak {

using entity::BreakDirection;
using entity::DataLink;
using entity::Table;
using entity::TableBreak;
using plinwark_geom::Bounds2;
using plinwark_geom::Vec2;

// Only the first rows of a table take part in the division; rows from
// this index on belong to no part.
inline constexpr std::size_t MAX_DIVIDED_ROWS = 10'000;
// The most parts a table is broken into; rows left over go to the last.
inline constexpr std::size_t MAX_PARTS = 1'000;
// Slack allowed when rows are fitted under a part's height limit.
inline constexpr double FIT_TOLERANCE = 1e-9;

// One part of a table.
struct TablePart {
    // Indices of the table rows shown, top to bottom.
    std::vector<std::size_t> rows;
    // Top-left corner of the part.
    Vec2 origin;

    friend bool operator==(const TablePart&, const TablePart&) = default;
};

// A cell of a table: the index of its row in the table (not its position
// inside a part) and of its column.
struct CellIndex {
    std::size_t row = 0;
    std::size_t column = 0;

    friend bool operator==(const CellIndex&, const CellIndex&) = default;
};

// Whether the table is broken into parts: settings present and enabled,
// with a positive finite height or at least one positive finite entry of
// the per-part heights.
[[nodiscard]] bool breaking_active(const Table& table);

// The parts of a table, never empty. Without active breaking, one part
// with every divided row at the insertion point.
[[nodiscard]] std::vector<TablePart> parts(const Table& table);

// The box over every part (each from its origin across the table's width
// and down its rows' height); finite corners only.
[[nodiscard]] Bounds2 bounds(const Table& table);

// The cell under a point, trying the parts in order. A point on the line
// between two rows or two columns belongs to the upper row or the left
// column; a repeated header row gives its own row index.
[[nodiscard]] std::optional<CellIndex> cell_at_point(const Table& table, Vec2 p);

// The insertion point, followed (when breaking is active) by the origins
// of all parts after the first.
[[nodiscard]] std::vector<Vec2> grip_points(const Table& table);

}  // namespace plinwark_doc::tables::tablebreak
