#pragma once
// The built-in arrowheads of dimensions and leaders, as the renderer names
// them: the kinds and their shapes live with the drawing records, where the
// DXF writer uses them too.

#include "plinwark_doc/arrowhead.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_render::dim {

using plinwark_geom::Vec2;

using plinwark_doc::ArrowGeom;
using plinwark_doc::Arrowhead;
using plinwark_doc::arrowhead;
using plinwark_doc::disc;

}  // namespace plinwark_render::dim
