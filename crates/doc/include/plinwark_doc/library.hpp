#pragma once
// The built-in libraries of linetypes and hatch patterns.
//
// Both are defined in code in inches and handed to a metric drawing (header
// variable MEASUREMENT 1) multiplied by 25.4. Every call builds fresh
// values; nothing is cached.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/entity/table_parts.hpp"
#include "plinwark_doc/tables.hpp"

namespace plinwark_doc::library {

using entity::PatternLine;
using tables::DashElement;
using tables::Linetype;

// Inches to millimetres.
inline constexpr double MM_PER_INCH = 25.4;

// A hatch pattern of the library: its line families; none for a solid
// fill.
struct HatchPattern {
    std::string name;
    std::string description;
    std::vector<PatternLine> lines;

    friend bool operator==(const HatchPattern&, const HatchPattern&) = default;
};

// The nineteen library linetypes, in library order, in inches.
[[nodiscard]] std::vector<Linetype> standard_linetypes();

// The library linetypes for a drawing's measurement system: in millimetres
// when `metric`, else in inches. Lengths and offsets are scaled, and the
// scale of text and shape elements; nothing else.
[[nodiscard]] std::vector<Linetype> standard_linetypes_for(bool metric);

// The 23 library hatch patterns, in library order, in inches.
[[nodiscard]] std::vector<HatchPattern> standard_patterns();

// The library pattern of that name (ASCII case ignored, no trimming), in
// inches; none when the library has no such pattern.
[[nodiscard]] std::optional<HatchPattern> pattern(std::string_view name);

// The same pattern for a drawing's measurement system: origins, steps and
// dashes in millimetres when `metric`; angles never change.
[[nodiscard]] std::optional<HatchPattern> pattern_for(bool metric, std::string_view name);

}  // namespace plinwark_doc::library
