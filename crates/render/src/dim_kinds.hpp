#pragma once
// The geometry of each dimension kind, run by dimension_geometry_with after
// its entry steps.

#include <string>
#include <string_view>

#include "plinwark_render/dim.hpp"

namespace plinwark_render::dim::detail {

using plinwark_doc::entity::Dimension;
using plinwark_doc::tables::DimStyle;

void linear_aligned(DimGeometry& g, const Dimension& dm, const DimStyle& st, const DimSizes& z);
void radial(DimGeometry& g, const Dimension& dm, const DimStyle& st, const DimSizes& z, bool diameter);
void jogged_radius(DimGeometry& g, const Dimension& dm, const DimStyle& st, const DimSizes& z);
void angular(DimGeometry& g, const Dimension& dm, const DimStyle& st, const DimSizes& z);
void arc_length(DimGeometry& g, const Dimension& dm, const DimStyle& st, const DimSizes& z);

// Text rotation, breaks, inspection frame, plain text and text layout.
void finish(DimGeometry& g, const Dimension& dm, const DimSizes& z);

// The user's text applied to the composed text: empty keeps it, white space
// only hides it, otherwise every "<>" in the user's text is replaced by it.
[[nodiscard]] std::string user_text(std::string_view user, std::string_view composed);

void ordinate(DimGeometry& g, const Dimension& dm, const DimStyle& st, const DimSizes& z);

}  // namespace plinwark_render::dim::detail
