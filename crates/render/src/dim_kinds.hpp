#pragma once
// The geometry of each dimension kind, run by dimension_geometry_with after
// its entry steps.

#include "plinwark_render/dim.hpp"

namespace plinwark_render::dim::detail {

using plinwark_doc::entity::Dimension;
using plinwark_doc::tables::DimStyle;

void linear_aligned(DimGeometry& g, const Dimension& dm, const DimStyle& st, const DimSizes& z);
void radial(DimGeometry& g, const Dimension& dm, const DimStyle& st, const DimSizes& z, bool diameter);
void jogged_radius(DimGeometry& g, const Dimension& dm, const DimStyle& st, const DimSizes& z);
void ordinate(DimGeometry& g, const Dimension& dm, const DimStyle& st, const DimSizes& z);

}  // namespace plinwark_render::dim::detail
