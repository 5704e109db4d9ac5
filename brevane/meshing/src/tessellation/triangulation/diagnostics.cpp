#include "brevane_meshing/tessellation/triangulation/diagnostics.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

#include "brevane_meshing/tessellation/triangulation/boundary/periodic.hpp"
#include "plinwark_support/log.hpp"

namespace brevane_meshing::tessellation::triangulation::diagnostics {

namespace {

// The full name of the kernel surface type, as the reports give it.
constexpr std::string_view SURFACE_TYPE_NAME = "brevane_modeling::geometry::surface::Surface";

}  // namespace

bool switch_set(const char* name) { return std::getenv(name) != nullptr; }

std::string_view to_string(FaceDropReason reason) {
    switch (reason) {
        case FaceDropReason::UnboundedDomain:
            return "unbounded-domain";
        case FaceDropReason::BoundaryProjectionFailed:
            return "boundary-projection-failed";
        case FaceDropReason::EmptyTessellation:
            return "empty-tessellation";
    }
    return "";
}

void observe_face_drop(const brevane_modeling::geometry::Surface& surface, std::optional<std::size_t> face_index,
                       const brevane_mesh::PolygonMesh* mesh, bool empty_boundary, std::size_t loops,
                       std::size_t edges) {
    if (mesh != nullptr && mesh->faces.len() > 0) return;
    const FaceDropReason reason = mesh != nullptr  ? FaceDropReason::EmptyTessellation
                                  : empty_boundary ? FaceDropReason::UnboundedDomain
                                                   : FaceDropReason::BoundaryProjectionFailed;
    const long long face = face_index ? static_cast<long long>(*face_index) : -1;
    const bool periodic_u = boundary::periodic::surface_axis_range(surface, 0).periodic;
    const bool periodic_v = boundary::periodic::surface_axis_range(surface, 1).periodic;
    namespace log = plinwark_support::log;
    if (log::level_enabled(log::Level::Warn)) {
        log::log(log::Level::Warn, LOG_TARGET,
                 fmt::format("tessellation dropped face {} ({}): surface={} loops={} edges={} periodic_u={} "
                             "periodic_v={} -- the meshed shell is missing this face and its volume is understated",
                             face, to_string(reason), SURFACE_TYPE_NAME, loops, edges, periodic_u, periodic_v));
    }
    if (switch_set("BV_FACE_DROP") || switch_set("BV_MESH_TRACE")) {
        // One formatted write: lines of concurrent faces never interleave.
        fmt::print(stderr, "FACE_DROP face={} reason={} surface={} loops={} edges={} periodic_u={} periodic_v={}\n",
                   face, to_string(reason), SURFACE_TYPE_NAME, loops, edges, periodic_u, periodic_v);
    }
}

void log_mesh_trace(std::size_t face_index, std::string_view stage, std::string_view detail,
                    std::chrono::steady_clock::time_point start) {
    if (!switch_set("BV_MESH_TRACE")) return;
    const auto now = std::chrono::steady_clock::now();
    double elapsed_ms = 0.0;
    if (start <= now) {
        const auto d = std::chrono::duration_cast<std::chrono::nanoseconds>(now - start).count();
        elapsed_ms = (static_cast<double>(d / 1000000000) + static_cast<double>(d % 1000000000) / 1e9) * 1000.0;
    }
    fmt::print(stderr, "mesh_trace face={} stage={} elapsed_ms={:.3f} {}\n", face_index, stage, elapsed_ms, detail);
}

}  // namespace brevane_meshing::tessellation::triangulation::diagnostics
