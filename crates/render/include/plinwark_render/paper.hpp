#pragma once
// The named paper sizes the program offers and stores, and the sheet a
// layout is drawn on.

#include <array>
#include <optional>
#include <string_view>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_render/display_list.hpp"

namespace plinwark_render::paper {

struct PaperSize {
    std::string_view name;
    // Short names that also select the size; unused slots are empty.
    std::array<std::string_view, 4> aliases;
    // Portrait measures; the inch sizes are their inches times 25.4.
    double width_mm = 0.0;
    double height_mm = 0.0;
};

inline constexpr double INCH = 25.4;

// Every named size, in the order lists of papers show them.
inline constexpr std::array<PaperSize, 25> PAPER_SIZES{{
    {"ISO A0 (841.00 x 1189.00 MM)", {"A0", "ISO A0"}, 841, 1189},
    {"ISO A1 (594.00 x 841.00 MM)", {"A1", "ISO A1"}, 594, 841},
    {"ISO A2 (420.00 x 594.00 MM)", {"A2", "ISO A2"}, 420, 594},
    {"ISO A3 (297.00 x 420.00 MM)", {"A3", "ISO A3"}, 297, 420},
    {"ISO A4 (210.00 x 297.00 MM)", {"A4", "ISO A4"}, 210, 297},
    {"ISO A5 (148.00 x 210.00 MM)", {"A5", "ISO A5"}, 148, 210},
    {"ISO A6 (105.00 x 148.00 MM)", {"A6", "ISO A6"}, 105, 148},
    {"ISO B0 (1000.00 x 1414.00 MM)", {"B0", "ISO B0"}, 1000, 1414},
    {"ISO B1 (707.00 x 1000.00 MM)", {"B1", "ISO B1"}, 707, 1000},
    {"ISO B2 (500.00 x 707.00 MM)", {"B2", "ISO B2"}, 500, 707},
    {"ISO B3 (353.00 x 500.00 MM)", {"B3", "ISO B3"}, 353, 500},
    {"ISO B4 (250.00 x 353.00 MM)", {"B4", "ISO B4"}, 250, 353},
    {"ISO B5 (176.00 x 250.00 MM)", {"B5", "ISO B5"}, 176, 250},
    {"ANSI A (8.50 x 11.00 Inches)", {"ANSI A", "Letter", "A-size"}, 8.5 * INCH, 11 * INCH},
    {"Legal (8.50 x 14.00 Inches)", {"Legal"}, 8.5 * INCH, 14 * INCH},
    {"ANSI B (11.00 x 17.00 Inches)", {"ANSI B", "Tabloid", "Ledger", "B-size"}, 11 * INCH, 17 * INCH},
    {"ANSI C (17.00 x 22.00 Inches)", {"ANSI C", "C-size"}, 17 * INCH, 22 * INCH},
    {"ANSI D (22.00 x 34.00 Inches)", {"ANSI D", "D-size"}, 22 * INCH, 34 * INCH},
    {"ANSI E (34.00 x 44.00 Inches)", {"ANSI E", "E-size"}, 34 * INCH, 44 * INCH},
    {"ARCH A (9.00 x 12.00 Inches)", {"ARCH A"}, 9 * INCH, 12 * INCH},
    {"ARCH B (12.00 x 18.00 Inches)", {"ARCH B"}, 12 * INCH, 18 * INCH},
    {"ARCH C (18.00 x 24.00 Inches)", {"ARCH C"}, 18 * INCH, 24 * INCH},
    {"ARCH D (24.00 x 36.00 Inches)", {"ARCH D"}, 24 * INCH, 36 * INCH},
    {"ARCH E1 (30.00 x 42.00 Inches)", {"ARCH E1"}, 30 * INCH, 42 * INCH},
    {"ARCH E (36.00 x 48.00 Inches)", {"ARCH E"}, 36 * INCH, 48 * INCH},
}};

// The size whose name or alias matches, ignoring white space, "-", "_" and
// ASCII letter case; none for no match or an empty key.
[[nodiscard]] const PaperSize* paper_size(std::string_view name);

// Millimetres per paper unit: 1 when MEASUREMENT reads 1, else 25.4.
[[nodiscard]] double paper_unit_mm(const plinwark_doc::Drawing& d);

// The sheet of the named layout (exact name first, then ignoring ASCII
// case); none when there is no such layout.
[[nodiscard]] std::optional<Sheet> sheet(const plinwark_doc::Drawing& d, std::string_view layout);

}  // namespace plinwark_render::paper
