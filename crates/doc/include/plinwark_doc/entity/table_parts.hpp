#pragma once
// Values that hatch and table entities hold from the style tables: the line
// families of a hatch pattern, a table's break settings and its data link.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "plinwark_geom/vec.hpp"

namespace plinwark_doc::entity {

// One line family of a hatch pattern.
struct PatternLine {
    // Angle of the lines, in degrees.
    double angle = 0.0;
    // A point one line of the family passes through.
    std::array<double, 2> origin{};
    // Offset from one line of the family to the next.
    std::array<double, 2> delta{};
    std::vector<double> dashes;

    friend bool operator==(const PatternLine&, const PatternLine&) = default;
};

// Where each further part of a broken table is placed.
enum class BreakDirection : std::uint8_t { Right = 0, Left = 1, Down = 2 };

// How a table is broken into parts.
struct TableBreak {
    bool enabled = false;
    BreakDirection direction = BreakDirection::Right;
    // Title and header rows repeated in every further part.
    bool repeatTop = true;
    bool repeatBottom = false;
    // Height at which the table breaks; used when positive and finite.
    double height = 0.0;
    // Heights of the individual parts; a positive, finite entry replaces
    // `height` for its part.
    std::vector<double> heights;
    double spacing = 0.5;
    std::vector<plinwark_geom::Vec2> offsets;

    friend bool operator==(const TableBreak&, const TableBreak&) = default;
};

// A table's link to an outside data file.
struct DataLink {
    std::string path;
    std::uint64_t startRow = 0;

    friend bool operator==(const DataLink&, const DataLink&) = default;
};

}  // namespace plinwark_doc::entity
