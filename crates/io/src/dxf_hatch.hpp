#pragma once
// The HATCH record of DXF, reading side: boundary paths (polyline paths and
// edge paths of lines, circular and elliptic arcs and splines) as closed
// bulged loops, pattern lines brought back to their pattern-definition
// form, gradients, and the program's origin and background colour.

#include <cstddef>
#include <optional>
#include <span>

#include "plinwark_doc/entity/annotation.hpp"
#include "plinwark_dxf/tag.hpp"

namespace plinwark_io::dxf_hatch {

using plinwark_dxf::Tag;

// Limits on what one record gives.
inline constexpr std::int64_t MAX_PATHS = 100'000;
inline constexpr std::int64_t MAX_PATH_ITEMS = 1'000'000;
inline constexpr std::int64_t MAX_SPLINE_ITEMS = 100'000;
inline constexpr std::int64_t MAX_SOURCES = 4'096;
inline constexpr std::size_t MAX_PATTERN_LINES = 1'024;
inline constexpr std::size_t MAX_DASHES = 256;

// The hatch of a HATCH record's tags, before any mirroring for the
// extrusion; none when the record has no group 91 or its boundary paths
// cannot be followed.
[[nodiscard]] std::optional<plinwark_doc::entity::Hatch> hatch(std::span<const Tag> tags);

// A hatch read with an extrusion pointing down, mirrored into the world XY
// plane: x and the bulge of every vertex negated, the pattern angle
// a becoming pi - a.
void mirror(plinwark_doc::entity::Hatch& h);

}  // namespace plinwark_io::dxf_hatch
