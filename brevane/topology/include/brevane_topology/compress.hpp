#pragma once
// Compressed solids: a solid's shared-handle graph as a plain tree in which
// each distinct vertex and edge of a shell is stored once and referred to
// by position, with the stable ids carried along, and its rebuilding with
// the sharing restored. Numbering follows the first use in the walk (face
// order, wire order, edge order, front before back), so the same solid
// always compresses to the same tree.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "brevane_core/id.hpp"
#include "brevane_topology/topology.hpp"

namespace brevane_topology::compress {

struct CompressedEdgeIndex {
    std::size_t index = 0;
    bool orientation = true;
    friend bool operator==(const CompressedEdgeIndex&, const CompressedEdgeIndex&) = default;
};

template <class C>
struct CompressedEdge {
    std::pair<std::size_t, std::size_t> vertices;
    C curve;
};

template <class S>
struct CompressedFace {
    std::vector<std::vector<CompressedEdgeIndex>> boundaries;
    bool orientation = true;
    S surface;
};

template <class P, class C, class S>
struct CompressedShell {
    std::vector<P> vertices;
    std::vector<CompressedEdge<C>> edges;
    std::vector<CompressedFace<S>> faces;
    // All three present or none (every id zero).
    std::optional<std::vector<StableId>> vertex_stable_ids, edge_stable_ids, face_stable_ids;
};

// A solid: its shells, the next stable id to hand out, and its attribute
// table, which is carried through storage as written.
template <class P, class C, class S, class A>
struct StoredSolid {
    std::vector<Shell<P, C, S>> boundaries;
    brevane_core::id::StableIdAllocator id_allocator{1};
    std::optional<A> attributes;
};

template <class P, class C, class S, class A>
struct CompressedSolid {
    std::vector<CompressedShell<P, C, S>> boundaries;
    std::optional<brevane_core::id::StableIdAllocator> id_allocator;
    std::optional<A> attributes;
};

template <class P, class C, class S>
CompressedShell<P, C, S> compress(const Shell<P, C, S>& shell) {
    CompressedShell<P, C, S> out;
    std::unordered_map<Id, std::size_t> vindex, eindex;
    std::vector<StableId> vids, eids, fids;
    auto vertex = [&](const Vertex<P>& v) {
        auto [it, fresh] = vindex.try_emplace(v.id(), out.vertices.size());
        if (fresh) {
            out.vertices.push_back(v.point());
            vids.push_back(v.stable_id().value_or(0));
        }
        return it->second;
    };
    for (const auto& f : shell) {
        fids.push_back(f.stable_id().value_or(0));
        CompressedFace<S> cf;
        for (const auto& w : f.absolute_boundaries()) {
            std::vector<CompressedEdgeIndex> uses;
            for (const auto& e : w) {
                auto it = eindex.find(e.id());
                if (it == eindex.end()) {
                    const std::size_t a = vertex(e.absolute_front());
                    const std::size_t b = vertex(e.absolute_back());
                    it = eindex.emplace(e.id(), out.edges.size()).first;
                    out.edges.push_back({{a, b}, e.curve()});
                    eids.push_back(e.stable_id().value_or(0));
                }
                uses.push_back({it->second, e.orientation()});
            }
            cf.boundaries.push_back(std::move(uses));
        }
        cf.orientation = f.orientation();
        cf.surface = f.surface();
        out.faces.push_back(std::move(cf));
    }
    auto any = [](const std::vector<StableId>& v) {
        for (auto x : v)
            if (x != 0) return true;
        return false;
    };
    if (any(vids) || any(eids) || any(fids)) {
        out.vertex_stable_ids = std::move(vids);
        out.edge_stable_ids = std::move(eids);
        out.face_stable_ids = std::move(fids);
    }
    return out;
}

namespace detail {
inline std::optional<StableId> nonzero(StableId s) { return s == 0 ? std::nullopt : std::optional<StableId>(s); }
}  // namespace detail

// Rebuilds a shell; every index is checked before use (an index outside
// its list is refused with the fault of the record, never read).
template <class P, class C, class S>
brevane_core::Result<std::expected<Shell<P, C, S>, Error>> extract(CompressedShell<P, C, S> c) {
    std::vector<Vertex<P>> vs;
    vs.reserve(c.vertices.size());
    for (auto& p : c.vertices) vs.emplace_back(std::move(p));
    if (c.vertex_stable_ids)
        for (std::size_t i = 0; i < vs.size() && i < c.vertex_stable_ids->size(); ++i)
            vs[i].set_stable_id(detail::nonzero((*c.vertex_stable_ids)[i]));
    std::vector<Edge<P, C>> es;
    for (auto& e : c.edges) {
        if (e.vertices.first >= vs.size() || e.vertices.second >= vs.size())
            return brevane_core::fault("vertex index out of range in a compressed edge");
        auto edge = Edge<P, C>::try_new(vs[e.vertices.first], vs[e.vertices.second], std::move(e.curve));
        if (!edge) return std::expected<Shell<P, C, S>, Error>(std::unexpected(edge.error()));
        es.push_back(std::move(*edge));
    }
    if (c.edge_stable_ids)
        for (std::size_t i = 0; i < es.size() && i < c.edge_stable_ids->size(); ++i)
            es[i].set_stable_id(detail::nonzero((*c.edge_stable_ids)[i]));
    Shell<P, C, S> shell;
    for (auto& cf : c.faces) {
        std::vector<Wire<P, C>> wires;
        for (const auto& uses : cf.boundaries) {
            Wire<P, C> w;
            for (const auto& u : uses) {
                if (u.index >= es.size()) return brevane_core::fault("edge index out of range in a compressed face");
                w.push_back(u.orientation ? es[u.index] : es[u.index].inverse());
            }
            wires.push_back(std::move(w));
        }
        auto face = Face<P, C, S>::try_new(std::move(wires), std::move(cf.surface));
        if (!face) return std::expected<Shell<P, C, S>, Error>(std::unexpected(face.error()));
        shell.push_back(cf.orientation ? std::move(*face) : face->inverse());
    }
    if (c.face_stable_ids)
        for (std::size_t i = 0; i < shell.size() && i < c.face_stable_ids->size(); ++i)
            shell[i].set_stable_id(detail::nonzero((*c.face_stable_ids)[i]));
    return std::expected<Shell<P, C, S>, Error>(std::move(shell));
}

template <class P, class C, class S, class A>
CompressedSolid<P, C, S, A> compress(const StoredSolid<P, C, S, A>& solid) {
    CompressedSolid<P, C, S, A> out;
    for (const auto& s : solid.boundaries) out.boundaries.push_back(compress(s));
    out.id_allocator = solid.id_allocator;
    // Written only when some element kind names an attribute.
    if (solid.attributes && solid.attributes->any()) out.attributes = solid.attributes;
    return out;
}

// Rebuilds every shell, then checks each as a solid boundary; the first
// failure is the result and nothing of the solid is kept.
template <class P, class C, class S, class A>
brevane_core::Result<std::expected<StoredSolid<P, C, S, A>, Error>> extract(CompressedSolid<P, C, S, A> c) {
    using R = std::expected<StoredSolid<P, C, S, A>, Error>;
    StoredSolid<P, C, S, A> solid;
    for (auto& cs : c.boundaries) {
        auto s = extract(std::move(cs));
        if (!s) return std::unexpected(s.error());
        if (!*s) return R(std::unexpected(s->error()));
        solid.boundaries.push_back(std::move(**s));
    }
    for (const auto& s : solid.boundaries)
        if (auto r = check_solid_boundary(s); !r) return R(std::unexpected(r.error()));
    solid.id_allocator = c.id_allocator.value_or(brevane_core::id::StableIdAllocator{1});
    solid.attributes = std::move(c.attributes);
    return R(std::move(solid));
}

}  // namespace brevane_topology::compress
