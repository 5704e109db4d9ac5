#pragma once
// The planar affine transform of entity kind records: the one geometric
// editing primitive of the entity model. Moving, rotating, scaling,
// mirroring, pasting, grip edits and block insertion all change geometry
// through it.
//
// A point is mapped by the whole matrix ("moved"), a direction, offset or
// axis by its linear part only ("turned"). From the matrix come three
// quantities used by every kind:
//   - it mirrors when its determinant D is negative (D = 0 does not mirror);
//   - stored lengths (radii, heights, widths, spacings, scale factors) are
//     multiplied by s = sqrt(|D|), so a non-uniform scale changes them by
//     the geometric mean of its axis factors and a circle stays a circle;
//   - the turn angle r is the direction of the image of the x axis.
// Every angle the transform writes is normalised into [0, 2*pi), a
// non-finite one becoming 0, so even the identity normalises them. Points
// stored with a z keep it. No record changes its kind or gains or loses
// members; only the kind record changes, never the entity's handle or
// common properties.
//
// Nothing here fails: degenerate or non-finite input gives degenerate
// output (a singular matrix makes every length 0 and mirrors nothing).

#include <span>

#include "plinwark_doc/entity/kind.hpp"
#include "plinwark_doc/entity/text.hpp"
#include "plinwark_geom/mat.hpp"

namespace plinwark_doc::entity {

using plinwark_geom::Mat3;

// Applies `m` to the geometry of the kind record in place.
void transform(EntityKind& kind, const Mat3& m);

// The matrix that carries the block coordinates of a block reference into
// drawing coordinates, given the base point of its block: a block point q
// lands at insert + R(rotation) * diag(scale.x, scale.y) * (q - base). The
// z of the scale is not used.
[[nodiscard]] Mat3 insert_transform(const Insert& insert, Vec2 base);

// A copy of the multiline attribute with its text transformed as a
// multiline-text entity would be; `readAs` is copied unchanged.
[[nodiscard]] MultilineAttrib transformed(const MultilineAttrib& attrib, const Mat3& m);

// Replaces the attribute's multiline form, when it has one, by its
// transformed copy; the rest of the attribute is left as it is.
void transform_multiline(Attrib& attrib, const Mat3& m);

// Rebuilds the attributes of a block reference from the attribute
// definitions of its block, in their order; any other kind is left alone.
// Each definition is placed with the reference's block-to-drawing matrix
// (`base` is the block's base point) and keeps the value of the reference's
// first old attribute with the same tag (ASCII case ignored), else its own.
// The new attributes have no prompt, no property overrides, and of the flags
// only `invisible` and the position lock of their definition.
void sync_attribs(EntityKind& kind, std::span<const Attrib> definitions, Vec2 base);

}  // namespace plinwark_doc::entity
