#pragma once
// The kernel's road from exact shells to triangles. Every distinct edge is
// divided once into a polyline that the faces on both sides share, so
// neighbouring meshes meet on identical points; then every face is meshed
// on the thread pool: a face without boundary edges as a grid over its
// surface's range, any other by projecting its wires into the parameter
// plane and triangulating inside them. A face that cannot be meshed keeps
// its place without a mesh and is reported (see diagnostics.hpp).
//
// The result has one face per input face, in input order, with the same
// orientation and wires; it is the same, byte for byte, whatever the
// number of threads.

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "brevane_core/fault.hpp"
#include "brevane_mesh/polygon_mesh.hpp"
#include "brevane_mesh/polyline_curve.hpp"
#include "brevane_meshing/parallel.hpp"
#include "brevane_meshing/polygon.hpp"
#include "brevane_meshing/tessellation/triangulation/boundary/projection.hpp"
#include "brevane_meshing/tessellation/triangulation/mesh.hpp"
#include "brevane_modeling/geometry/surface.hpp"
#include "brevane_topology/topology.hpp"
#include "brevane_traits/algo/curve.hpp"

namespace brevane_meshing::tessellation::triangulation {

using boundary::projection::search_nearest_parameter_sp;
using boundary::projection::search_parameter_sp;
using boundary::projection::SearchFunction;
using brevane_core::Point3;
using brevane_mesh::PolygonMesh;
using brevane_modeling::geometry::Surface;
using mesh::MeshingOptions;

using PolylineCurve3 = brevane_mesh::PolylineCurve<Point3>;
using OutVertex = brevane_topology::Vertex<Point3>;
using OutEdge = brevane_topology::Edge<Point3, PolylineCurve3>;
using OutWire = brevane_topology::Wire<Point3, PolylineCurve3>;
using OutFace = brevane_topology::Face<Point3, PolylineCurve3, std::optional<PolygonMesh>>;

// The per-face step: meshes one face over its output wires, reports it to
// observe_face_drop, and returns the output face (the wires, the
// orientation, the mesh or nothing). Never fails.
OutFace shell_create_polygon(const Surface& surface, std::vector<OutWire> wires, bool orientation,
                             const SearchFunction& search, const MeshingOptions& options, double tolerance,
                             std::size_t face_index);

namespace detail {
brevane_core::Fault tolerance_fault();
brevane_core::Fault missing_entry_fault(const char* what);
}  // namespace detail

// Meshes every face of the shell at the chord tolerance. Refused: a
// tolerance below 1e-6 or NaN, negative quad-merge tolerances, an edge curve whose range is unbounded, a
// shell whose wires break the closedness the maps rely on. A fault raised
// while meshing is returned for the lowest index; never a partial shell.
template <class C>
brevane_core::Result<tessellation::MeshedShell> shell_tessellation(
    const brevane_topology::Shell<Point3, C, Surface>& shell, double tolerance, const SearchFunction& search,
    const MeshingOptions& options) {
    using InEdge = brevane_topology::Edge<Point3, C>;
    using brevane_topology::Id;
    if (!(tolerance >= 1e-6)) return std::unexpected(detail::tolerance_fault());
    if (options.quality[0] < 0.0 || options.quality[1] < 0.0) {
        return std::unexpected(brevane_core::Fault{"tolerance must be no less than 0e0"});
    }

    // Vertices and edges, gathered per face in parallel and merged in face
    // order: an element met by several faces keeps one entry.
    using InVertex = brevane_topology::Vertex<Point3>;
    auto vertices = parallel::flat_map_into_hash_map<Id, InVertex>(shell.size(), [&](std::size_t f) {
        std::vector<std::pair<Id, InVertex>> found;
        for (const auto& wire : shell[f].boundaries()) {
            for (const auto& edge : wire) found.emplace_back(edge.front().id(), edge.front());
        }
        return found;
    });
    auto edges = parallel::flat_map_into_hash_map<Id, InEdge>(shell.size(), [&](std::size_t f) {
        std::vector<std::pair<Id, InEdge>> found;
        for (const auto& wire : shell[f].boundaries()) {
            for (const auto& edge : wire) found.emplace_back(edge.id(), edge);
        }
        return found;
    });
    std::unordered_map<Id, OutVertex> vertex_map;
    for (const Id id : vertices.order) {
        const InVertex& v = vertices.map.at(id);
        OutVertex out(v.point());
        out.set_stable_id(v.stable_id());
        vertex_map.emplace(id, std::move(out));
    }
    std::unordered_map<Id, std::size_t> edge_index;
    std::vector<InEdge> edge_list;
    edge_list.reserve(edges.order.size());
    for (const Id id : edges.order) {
        edge_index.emplace(id, edge_list.size());
        edge_list.push_back(edges.map.at(id));
    }

    // Each distinct edge divided once, in the curve's own direction.
    auto divided = parallel::indexed_map(edge_list.size(), [&](std::size_t k) -> brevane_core::Result<OutEdge> {
        const InEdge& e = edge_list[k];
        const auto front = vertex_map.find(e.absolute_front().id());
        const auto back = vertex_map.find(e.absolute_back().id());
        if (front == vertex_map.end() || back == vertex_map.end()) {
            return std::unexpected(detail::missing_entry_fault("a vertex"));
        }
        const C curve = e.curve();
        const auto range = brevane_traits::traits::curve::try_range_tuple(curve.parameter_range());
        if (!range) return std::unexpected(range.error());
        auto division = curve.parameter_division(*range, tolerance);
        if (!division) return std::unexpected(division.error());
        return OutEdge::from_parts(
            front->second, back->second,
            brevane_topology::Handle<PolylineCurve3>(PolylineCurve3(std::move(division->points))), true);
    });
    std::vector<OutEdge> edge_map;
    edge_map.reserve(divided.size());
    for (auto& d : divided) {
        if (!d) return std::unexpected(d.error());
        edge_map.push_back(std::move(*d));
    }
    vertex_map.clear();

    auto faces = parallel::indexed_map(shell.size(), [&](std::size_t f) -> brevane_core::Result<OutFace> {
        const auto& face = shell[f];
        std::vector<OutWire> wires;
        for (const auto& wire : face.absolute_boundaries()) {
            OutWire out;
            for (const auto& edge : wire) {
                const auto at = edge_index.find(edge.id());
                if (at == edge_index.end()) return std::unexpected(detail::missing_entry_fault("an edge"));
                const OutEdge& polyline = edge_map[at->second];
                out.push_back(edge.orientation() ? polyline : polyline.inverse());
            }
            wires.push_back(std::move(out));
        }
        const Surface surface = face.surface();
        return shell_create_polygon(surface, std::move(wires), face.orientation(), search, options, tolerance, f);
    });
    tessellation::MeshedShell out;
    out.reserve(faces.size());
    for (auto& f : faces) {
        if (!f) return std::unexpected(f.error());
        out.push_back(std::move(*f));
    }
    return out;
}

}  // namespace brevane_meshing::tessellation::triangulation
