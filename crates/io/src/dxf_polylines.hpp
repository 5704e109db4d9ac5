#pragma once
// Reader of old-style polylines: a POLYLINE record with its run of VERTEX
// records and the closing SEQEND. The run becomes a 2D polyline
// (LwPolyline), a 3D polyline (Polyline3d), or the faces (Face3d) of a
// polyface or polygon mesh, one per mesh face.
//
// The reader never fails on content: values that cannot be read count as 0,
// unusable face records are dropped, and a mesh that gives no face at all is
// dropped and counted as a skipped record.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "plinwark_doc/entity/common.hpp"
#include "plinwark_doc/entity/curves.hpp"
#include "plinwark_doc/entity/kind.hpp"
#include "plinwark_dxf/tag.hpp"

namespace plinwark_io::dxf_polylines {

using plinwark_dxf::Section;
using plinwark_dxf::SectionView;
using plinwark_dxf::Tag;

// Vertices, and separately face records, one run may contribute. VERTEX
// records beyond this are still consumed but not used.
inline constexpr std::size_t MAX_RUN_ENTRIES = 1'000'000;

// What a run gives: the POLYLINE's own entity kind and, for meshes, the
// faces after the first, in order. Each becomes an entity of its own with a
// copy of the POLYLINE's common properties.
struct PolylineRun {
    plinwark_doc::entity::EntityKind kind;
    std::vector<plinwark_doc::entity::Face3d> further_faces;

    friend bool operator==(const PolylineRun&, const PolylineRun&) = default;
};

// Reads the run that follows a POLYLINE record. `tags` are the POLYLINE
// record's groups, `cursor` indexes `records` at the record after it and is
// moved past every VERTEX read and past a closing SEQEND; any other record
// ends the run without being consumed. `common` is the POLYLINE's common
// properties (its extrusion decides the mirroring of 2D polylines).
// Gives nothing, and adds one (saturating) to `skipped`, for a polyface mesh
// without a usable face and for a polygon mesh without a usable size.
[[nodiscard]] std::optional<PolylineRun> polyline(std::span<const Tag> tags, std::span<const SectionView> records,
                                                  std::size_t& cursor, const plinwark_doc::entity::Common& common,
                                                  std::uint64_t& skipped);

}  // namespace plinwark_io::dxf_polylines
