#include "brevane_meshing/tessellation/triangulation.hpp"

#include <limits>

#include "brevane_meshing/tessellation/triangulation/boundary/loops.hpp"
#include "brevane_meshing/tessellation/triangulation/boundary/projection_debug.hpp"
#include "brevane_meshing/tessellation/triangulation/diagnostics.hpp"

namespace brevane_meshing::tessellation::triangulation {

namespace detail {

brevane_core::Fault tolerance_fault() { return brevane_traits::algo::curve::tolerance_fault(); }

brevane_core::Fault missing_entry_fault(const char* what) {
    return brevane_core::Fault{std::string("shell tessellation: ") + what +
                               " of a face has no entry in the working maps; the shell's wires are not closed"};
}

}  // namespace detail

OutFace shell_create_polygon(const Surface& surface, std::vector<OutWire> wires, bool orientation,
                             const SearchFunction& search, const MeshingOptions& options, double tolerance,
                             std::size_t face_index) {
    using brevane_traits::traits::curve::BoundKind;
    std::size_t edges = 0;
    for (const auto& w : wires) edges += w.size();
    const bool empty_boundary = edges == 0;
    std::optional<PolygonMesh> mesh;
    if (empty_boundary) {
        const auto r = surface.parameter_range();
        const bool bounded = r.u.start.kind != BoundKind::Unbounded && r.u.end.kind != BoundKind::Unbounded &&
                             r.v.start.kind != BoundKind::Unbounded && r.v.end.kind != BoundKind::Unbounded;
        if (bounded) {
            mesh = mesh::untrimmed_tessellation(surface,
                                                {{r.u.start.value, r.u.end.value}, {r.v.start.value, r.v.end.value}},
                                                options.primitive_mode, tolerance);
        }
    } else {
        if (boundary::projection_debug::projection_debug_enabled()) {
            boundary::projection_debug::set_projection_debug_face(face_index);
        }
        std::vector<boundary::projection::PolyBoundaryPiece> pieces;
        bool projected = true;
        for (const auto& w : wires) {
            auto piece = boundary::projection::PolyBoundaryPiece::try_new(surface, w, search, tolerance);
            if (!piece) {
                projected = false;
                break;
            }
            pieces.push_back(std::move(*piece));
        }
        if (projected) {
            const auto poly = boundary::PolyBoundary::make(std::move(pieces), surface, tolerance);
            mesh =
                mesh::trimming_tessellation(surface, poly, options, std::numeric_limits<std::size_t>::max(), tolerance);
        }
    }
    diagnostics::observe_face_drop(surface, face_index, mesh ? &*mesh : nullptr, empty_boundary, wires.size(), edges);
    return OutFace::from_parts(std::move(wires), brevane_topology::Handle<std::optional<PolygonMesh>>(std::move(mesh)),
                               orientation);
}

}  // namespace brevane_meshing::tessellation::triangulation
