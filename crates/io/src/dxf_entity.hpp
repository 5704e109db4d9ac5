#pragma once
// The entry point of the DXF entity reader: one entity record (its type name
// and its groups) to one document entity's common properties and kind
// record, or to nothing.
//
// This is the single place where a DXF record's type name decides the
// document kind it becomes. Names are compared byte for byte, so only
// upper-case names are recognised. A record of a type the reader has no kind
// reader for is never dropped: it becomes an `unknown` record holding its
// type name as received and every tag in file order, so it can be written
// back unchanged.
//
// Kinds read here: LINE, POINT, CIRCLE, ARC, ELLIPSE, RAY, XLINE, SOLID,
// TRACE, 3DFACE, WIPEOUT, LWPOLYLINE (also the program's regions), SPLINE,
// TEXT, MTEXT, ATTDEF, DIMENSION, LEADER, TOLERANCE, INSERT, MLEADER and
// MULTILEADER, ACAD_TABLE, VIEWPORT, HELIX, HATCH, IMAGE and MLINE.

#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "plinwark_doc/entity/common.hpp"
#include "plinwark_doc/entity/kind.hpp"
#include "plinwark_dxf/tag.hpp"

namespace plinwark_io::dxf_entity {

using plinwark_dxf::Tag;

// An entity read from one record: its common properties and its kind.
using ReadEntity = std::pair<plinwark_doc::entity::Common, plinwark_doc::entity::EntityKind>;

// Reads one entity record. `type_name` is the text of the record's group-0
// tag, `tags` the record's other groups in file order. Gives nothing for
// the overall paper viewport the program writes (a VIEWPORT whose first
// PLINWARK 1000 value reads "paperview"), for a lightweight polyline that is
// a further piece of a region, and whenever a kind reader gives nothing.
// Never fails.
[[nodiscard]] std::optional<ReadEntity> entity(std::string_view type_name, std::span<const Tag> tags);

}  // namespace plinwark_io::dxf_entity
