#pragma once
// The geometry of the built-in dimension arrowheads, drawn with the tip at
// the origin, pointing along +x, at size 1: what the writer fills the
// arrowhead blocks of a file with.

#include "plinwark_doc/arrowhead.hpp"

namespace plinwark_io::dxf_write {

using plinwark_doc::ArrowGeom;

[[nodiscard]] inline ArrowGeom unit_arrowhead(plinwark_doc::Arrowhead kind) {
    return plinwark_doc::arrowhead(kind, {0.0, 0.0}, {1.0, 0.0}, 1.0);
}

}  // namespace plinwark_io::dxf_write
