#pragma once
// Readers of the annotation and reference records of DXF: DIMENSION, LEADER,
// TOLERANCE, INSERT, VIEWPORT and HELIX, and the completion of a dimension
// from its extension data (style overrides, the program's associations,
// arc-length point and marks, and the oblique angle of group 52).
//
// Every reader takes all tags of one record in file order, reads the first
// tag of each group code it uses and never fails.

#include <span>

#include "dxf_dimvars.hpp"
#include "plinwark_doc/entity/annotation.hpp"
#include "plinwark_doc/entity/curves.hpp"
#include "plinwark_doc/entity/text.hpp"
#include "plinwark_dxf/tag.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_io::dxf_annotation {

using plinwark_dxf::Tag;
using plinwark_geom::Vec3;

// Characters (Unicode scalar values) kept of a tolerance frame's text.
inline constexpr std::size_t MAX_TOLERANCE_CHARS = 4'096;
// Columns and rows of a block reference grid.
inline constexpr std::int64_t MAX_GRID = 10'000;

// DIMENSION: the kind from the low bits of group 70, the definition points
// as written, the text midpoint mirrored for a downward extrusion `e`, no
// overrides, associations or marks.
[[nodiscard]] plinwark_doc::entity::Dimension dimension(std::span<const Tag> tags, Vec3 e);

// LEADER: the vertices (10/20, z 0), the arrow and spline flags and the
// dimension style.
[[nodiscard]] plinwark_doc::entity::Leader leader(std::span<const Tag> tags);

// TOLERANCE: insertion point, direction (x axis when it has no length in
// the plane), dimension style and the first MAX_TOLERANCE_CHARS characters
// of the frame text.
[[nodiscard]] plinwark_doc::entity::Tolerance tolerance(std::span<const Tag> tags);

// INSERT: a block reference without attributes. A reference placed with an
// extrusion within a thousandth of -Z is mirrored into world coordinates.
[[nodiscard]] plinwark_doc::entity::Insert insert(std::span<const Tag> tags, Vec3 e);

// VIEWPORT: frame, view, number, status flags, clip boundary and the
// program's frozen-layer and layer-colour lists.
[[nodiscard]] plinwark_doc::entity::Viewport viewport(std::span<const Tag> tags);

// HELIX: the helix parameters, the end of its spline part giving the top
// radius and, without a turn height, the height.
[[nodiscard]] plinwark_doc::entity::Helix helix(std::span<const Tag> tags);

// Completes a dimension read by `dimension` from the record's extension
// data: the "ACAD" "DSTYLE" overrides (decoded with `maps`), the program's
// "ASSOC", "ARCLEN" and "MARKS" lists, then the oblique angle of group 52
// for linear and aligned dimensions.
void complete_dimension(std::span<const Tag> tags, plinwark_doc::entity::Dimension& dim,
                        const dxf_dimvars::NameMaps& maps);

// The parts of the completion that need no name maps (everything but the
// overrides), and the overrides alone, for a reader that learns the maps
// later.
void complete_dimension_own(std::span<const Tag> tags, plinwark_doc::entity::Dimension& dim);
void complete_dimension_overrides(std::span<const Tag> tags, plinwark_doc::entity::Dimension& dim,
                                  const dxf_dimvars::NameMaps& maps);

}  // namespace plinwark_io::dxf_annotation
