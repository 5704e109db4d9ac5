#pragma once
// The entity writer: one drawing entity to its DXF record or records (a 3D
// polyline with its VERTEX and SEQEND records, a block reference with its
// ATTRIB and SEQEND records, a region as one closed LWPOLYLINE per loop).

#include <string_view>

#include "emit.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_io/dxf_write.hpp"

namespace plinwark_io::dxf_write {

// Appends the records of the entity, owned by `owner`; `paper` marks an
// entity of a layout's paper space written in the ENTITIES section. Kinds the
// writer does not write append nothing.
void entity(W& w, const plinwark_doc::Drawing& drawing, const plinwark_doc::entity::Entity& e, std::string_view owner,
            bool paper, const Ctx& ctx);

// The installed dimension geometry source, or null.
[[nodiscard]] DimGeometrySource dim_geometry_source();

// The installed table geometry source, or null.
[[nodiscard]] TableGeometrySource table_geometry_source();

}  // namespace plinwark_io::dxf_write
