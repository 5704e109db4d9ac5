#pragma once
// The geometry of the built-in dimension arrowheads, drawn with the tip at
// the origin, pointing along +x, at size 1: what the writer fills the
// arrowhead blocks of a file with.

#include <vector>

#include "../dxf_dimvars.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_io::dxf_write {

struct ArrowGeom {
    // Polylines to be stroked.
    std::vector<std::vector<plinwark_geom::Vec2>> lines;
    // Filled triangles, three points each.
    std::vector<plinwark_geom::Vec2> tris;
};

[[nodiscard]] ArrowGeom unit_arrowhead(dxf_dimvars::Arrowhead kind);

}  // namespace plinwark_io::dxf_write
