#pragma once
// The shape of the boundary representation: vertices, edges, wires, faces,
// shells and solids over a point type P, a curve type C and a surface type
// S. Vertices, edges and faces are handles to shared cells, each holding one
// geometry value behind its own lock; two handles name the same element
// exactly when they share the cell. Copying a handle shares the cell and
// copies no geometry.
//
// Whatever keys maps by cell identity keeps its outputs in first-seen
// order, so that no address decides the order of a result.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <expected>
#include <mutex>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <plinwark_support/shared.hpp>

#include "brevane_core/fault.hpp"
#include "brevane_topology/errors.hpp"

namespace brevane_topology {

using errors::Error;
using StableId = std::uint64_t;

// One geometry value behind its own lock. The cell is reached through a
// shared handle, which gives const access only; the lock and the value are
// mutable so that the holders can read and replace the value under the
// lock.
template <class T>
struct Cell {
    explicit Cell(T v) : value(std::move(v)) {}
    mutable std::mutex mutex;
    mutable T value;
};

template <class T>
class Handle {
public:
    explicit Handle(T v) : cell_(plinwark_support::make_shared_value<Cell<T>>(std::move(v))) {}

    // A copy of the value, read under the lock.
    T get() const {
        std::lock_guard lock(cell_->mutex);
        return cell_->value;
    }
    void set(T v) const {
        std::lock_guard lock(cell_->mutex);
        cell_->value = std::move(v);
    }
    // Runs f on the value under the lock.
    template <class F>
    decltype(auto) with(F&& f) const {
        std::lock_guard lock(cell_->mutex);
        return f(cell_->value);
    }
    // The cell's address: the identity of the element.
    const void* id() const { return cell_.get(); }
    std::size_t use_count() const { return cell_.use_count(); }

private:
    plinwark_support::Shared<Cell<T>> cell_;
};

using Id = const void*;

template <class P>
class Vertex {
public:
    explicit Vertex(P p) : point_(std::move(p)) {}
    P point() const { return point_.get(); }
    void set_point(P p) const { point_.set(std::move(p)); }
    Id id() const { return point_.id(); }
    std::optional<StableId> stable_id() const { return stable_id_; }
    void set_stable_id(std::optional<StableId> s) { stable_id_ = s; }
    const Handle<P>& handle() const { return point_; }

private:
    Handle<P> point_;
    std::optional<StableId> stable_id_;
};

template <class P, class C>
class Edge {
public:
    // Refused with SameVertex when both ends are one vertex.
    static std::expected<Edge, Error> try_new(const Vertex<P>& front, const Vertex<P>& back, C curve) {
        if (front.id() == back.id()) return std::unexpected(Error::SameVertex);
        return Edge(front, back, Handle<C>(std::move(curve)), true);
    }
    // For callers that guarantee distinct ends; a broken guarantee comes
    // back as a fault rather than a bad edge.
    static brevane_core::Result<Edge> make(const Vertex<P>& front, const Vertex<P>& back, C curve) {
        if (front.id() == back.id()) return brevane_core::fault("Edge::new: front and back vertices must differ");
        return Edge(front, back, Handle<C>(std::move(curve)), true);
    }
    // From parts as they are, without checks (sweeps, the stored-solid
    // reader).
    static Edge from_parts(const Vertex<P>& first, const Vertex<P>& second, Handle<C> curve, bool orientation) {
        return Edge(first, second, std::move(curve), orientation);
    }

    const Vertex<P>& absolute_front() const { return vertices_.first; }
    const Vertex<P>& absolute_back() const { return vertices_.second; }
    const Vertex<P>& front() const { return orientation_ ? vertices_.first : vertices_.second; }
    const Vertex<P>& back() const { return orientation_ ? vertices_.second : vertices_.first; }
    bool orientation() const { return orientation_; }
    Edge inverse() const { return oriented(!orientation_); }
    // The same edge (cell, vertices and stable id) with the given direction.
    Edge oriented(bool orientation) const {
        Edge e = *this;
        e.orientation_ = orientation;
        return e;
    }
    Id id() const { return curve_.id(); }
    C curve() const { return curve_.get(); }
    void set_curve(C c) const { curve_.set(std::move(c)); }
    const Handle<C>& curve_handle() const { return curve_; }
    std::optional<StableId> stable_id() const { return stable_id_; }
    void set_stable_id(std::optional<StableId> s) { stable_id_ = s; }

private:
    Edge(Vertex<P> a, Vertex<P> b, Handle<C> curve, bool orientation)
        : vertices_(std::move(a), std::move(b)), curve_(std::move(curve)), orientation_(orientation) {}

    std::pair<Vertex<P>, Vertex<P>> vertices_;
    Handle<C> curve_;
    std::optional<StableId> stable_id_;
    bool orientation_ = true;
};

template <class P, class C>
class Wire {
public:
    Wire() = default;
    explicit Wire(std::deque<Edge<P, C>> edges) : edges_(std::move(edges)) {}
    Wire(std::initializer_list<Edge<P, C>> edges) : edges_(edges) {}

    std::size_t size() const { return edges_.size(); }
    bool empty() const { return edges_.empty(); }
    const Edge<P, C>& operator[](std::size_t i) const { return edges_[i]; }
    const Edge<P, C>& front_edge() const { return edges_.front(); }
    const Edge<P, C>& back_edge() const { return edges_.back(); }
    void push_back(Edge<P, C> e) { edges_.push_back(std::move(e)); }
    void push_front(Edge<P, C> e) { edges_.push_front(std::move(e)); }
    auto begin() const { return edges_.begin(); }
    auto end() const { return edges_.end(); }
    const std::deque<Edge<P, C>>& edges() const { return edges_; }

    const Vertex<P>* front_vertex() const { return edges_.empty() ? nullptr : &edges_.front().front(); }
    const Vertex<P>* back_vertex() const { return edges_.empty() ? nullptr : &edges_.back().back(); }
    // Front and back are one vertex; the empty wire counts as cyclic.
    bool is_cyclic() const { return edges_.empty() || front_vertex()->id() == back_vertex()->id(); }

    // Each edge's front vertex; at a break, also the back vertex before it;
    // and the last back vertex when the wire is not cyclic.
    std::vector<Vertex<P>> vertex_iter() const {
        std::vector<Vertex<P>> out;
        const bool cyclic = is_cyclic();
        for (std::size_t i = 0; i < edges_.size(); ++i) {
            out.push_back(edges_[i].front());
            if (i + 1 < edges_.size()) {
                if (edges_[i].back().id() != edges_[i + 1].front().id()) out.push_back(edges_[i].back());
            } else if (!cyclic) {
                out.push_back(edges_[i].back());
            }
        }
        return out;
    }
    bool is_continuous() const {
        for (std::size_t i = 0; i + 1 < edges_.size(); ++i)
            if (edges_[i].back().id() != edges_[i + 1].front().id()) return false;
        return true;
    }
    bool is_closed() const { return !edges_.empty() && is_continuous() && is_cyclic(); }
    bool is_simple() const {
        std::unordered_set<Id> seen;
        for (const auto& v : vertex_iter())
            if (!seen.insert(v.id()).second) return false;
        return true;
    }
    Wire inverse() const {
        Wire w;
        for (const auto& e : edges_) w.edges_.push_front(e.inverse());
        return w;
    }

    // Replaces the edge at the index by the chain when the chain runs
    // between the same two vertices; refused past the end.
    brevane_core::Result<bool> swap_edge_into_wire(std::size_t index, Wire chain) {
        if (chain.empty()) return false;
        if (index >= edges_.size()) return brevane_core::fault("Out of bounds access");
        const auto& e = edges_[index];
        if (e.front().id() != chain.front_vertex()->id() || e.back().id() != chain.back_vertex()->id()) return false;
        std::deque<Edge<P, C>> out(edges_.begin(), edges_.begin() + static_cast<std::ptrdiff_t>(index));
        for (auto& c : chain.edges_) out.push_back(std::move(c));
        out.insert(out.end(), edges_.begin() + static_cast<std::ptrdiff_t>(index + 1), edges_.end());
        edges_ = std::move(out);
        return true;
    }

private:
    std::deque<Edge<P, C>> edges_;
};

// Splits an edge at a curve parameter into two edges meeting at v, in the
// edge's direction of travel; nothing when v is not at the curve's point
// there (per coordinate, within the tolerance) or t is not inside the
// parameter range by the tolerance at both ends. The edge is unchanged.
template <class P, class C>
std::optional<std::pair<Edge<P, C>, Edge<P, C>>> cut_with_parameter(const Edge<P, C>& e, const Vertex<P>& v, double t) {
    constexpr double TOL = 1.0e-6;
    C front = e.curve();
    const P at = front.evaluate(t);
    const P p = v.point();
    for (std::size_t i = 0; i < P::DIM; ++i)
        if (!(std::abs(at[i] - p[i]) <= TOL)) return std::nullopt;
    const auto range = front.parameter_range();
    if (t < range.start.value + TOL || t > range.end.value - TOL) return std::nullopt;
    C back = front.cut(t);
    Edge<P, C> e0 = Edge<P, C>::from_parts(e.absolute_front(), v, Handle<C>(std::move(front)), e.orientation());
    Edge<P, C> e1 = Edge<P, C>::from_parts(v, e.absolute_back(), Handle<C>(std::move(back)), e.orientation());
    if (e.orientation()) return std::pair{std::move(e0), std::move(e1)};
    return std::pair{std::move(e1), std::move(e0)};
}

// No vertex of one wire is a vertex of another.
template <class P, class C>
bool disjoint_wires(const std::vector<Wire<P, C>>& wires) {
    std::unordered_set<Id> all;
    for (const auto& w : wires) {
        const auto vs = w.vertex_iter();
        for (const auto& v : vs)
            if (all.contains(v.id())) return false;
        for (const auto& v : vs) all.insert(v.id());
    }
    return true;
}

template <class P, class C, class S>
class Face {
public:
    // Each boundary non-empty, closed and simple, and no vertex shared
    // between boundaries (reported as NotSimpleWire).
    static std::expected<Face, Error> try_new(std::vector<Wire<P, C>> boundaries, S surface) {
        for (const auto& w : boundaries) {
            if (w.empty()) return std::unexpected(Error::EmptyWire);
            if (!w.is_continuous() || !w.is_cyclic()) return std::unexpected(Error::NotClosedWire);
            if (!w.is_simple()) return std::unexpected(Error::NotSimpleWire);
        }
        if (!disjoint_wires(boundaries)) return std::unexpected(Error::NotSimpleWire);
        return Face(std::move(boundaries), Handle<S>(std::move(surface)), true);
    }
    static Face from_parts(std::vector<Wire<P, C>> boundaries, Handle<S> surface, bool orientation) {
        return Face(std::move(boundaries), std::move(surface), orientation);
    }

    // The boundaries as stored.
    const std::vector<Wire<P, C>>& absolute_boundaries() const { return boundaries_; }
    // The boundaries as the face runs them: each read backwards and
    // inverted when the face is reversed.
    std::vector<Wire<P, C>> boundaries() const {
        if (orientation_) return boundaries_;
        std::vector<Wire<P, C>> out;
        for (const auto& w : boundaries_) out.push_back(w.inverse());
        return out;
    }
    // The edges of every boundary as the face runs them, in order.
    std::vector<Edge<P, C>> edge_iter() const {
        std::vector<Edge<P, C>> out;
        for (const auto& w : boundaries())
            for (const auto& e : w) out.push_back(e);
        return out;
    }
    bool orientation() const { return orientation_; }
    Face inverse() const {
        Face f = *this;
        f.orientation_ = !orientation_;
        return f;
    }
    Id id() const { return surface_.id(); }
    S surface() const { return surface_.get(); }
    const Handle<S>& surface_handle() const { return surface_; }
    std::optional<StableId> stable_id() const { return stable_id_; }
    void set_stable_id(std::optional<StableId> s) { stable_id_ = s; }

private:
    Face(std::vector<Wire<P, C>> b, Handle<S> s, bool o)
        : boundaries_(std::move(b)), surface_(std::move(s)), orientation_(o) {}

    std::vector<Wire<P, C>> boundaries_;
    Handle<S> surface_;
    std::optional<StableId> stable_id_;
    bool orientation_ = true;
};

template <class P, class C, class S>
using Shell = std::vector<Face<P, C, S>>;

// How often and which way a shell's edges are used.
struct Boundaries {
    enum class Condition : std::uint8_t { Branched, Unoriented, Oriented, Closed };
    Condition condition = Condition::Oriented;
    std::unordered_set<Id> seen;
    // The edges seen once so far, with the orientation they were seen in.
    std::unordered_map<Id, bool> boundary;

    bool closed() const {
        return condition == Condition::Closed || (condition == Condition::Oriented && boundary.empty());
    }
};

template <class P, class C, class S>
Boundaries edge_use(const Shell<P, C, S>& shell) {
    using Cond = Boundaries::Condition;
    Boundaries b;
    auto cap = [&](Cond c) {
        if (b.condition > c) b.condition = c;
    };
    for (const auto& f : shell)
        for (const auto& e : f.edge_iter()) {
            const bool again = !b.seen.insert(e.id()).second;
            const bool o = e.orientation();
            if (auto it = b.boundary.find(e.id()); it != b.boundary.end()) {
                if (o == it->second) {
                    if (b.condition > Cond::Branched) b.condition = Cond::Unoriented;
                } else {
                    cap(Cond::Oriented);
                }
                b.boundary.erase(it);
            } else if (again) {
                b.condition = Cond::Branched;
            } else {
                b.boundary.emplace(e.id(), o);
                cap(Cond::Oriented);
            }
        }
    return b;
}

namespace detail {

// An undirected graph on identities, its nodes kept in first-seen order.
struct Graph {
    std::vector<Id> order;
    std::unordered_map<Id, std::vector<Id>> links;
    void link(Id a, Id b) {
        for (Id x : {a, b})
            if (links.emplace(x, std::vector<Id>{}).second) order.push_back(x);
        links[a].push_back(b);
        links[b].push_back(a);
    }
    // Whether a search from the first node reaches every node.
    bool connected() const {
        if (order.empty()) return true;
        std::unordered_set<Id> reached{order[0]};
        std::vector<Id> stack{order[0]};
        while (!stack.empty()) {
            const Id x = stack.back();
            stack.pop_back();
            for (Id y : links.at(x))
                if (reached.insert(y).second) stack.push_back(y);
        }
        return reached.size() == order.size();
    }
};

}  // namespace detail

// Empty, connected, oriented and closed, manifold: the first stage that
// fails names the error.
template <class P, class C, class S>
std::expected<void, Error> check_solid_boundary(const Shell<P, C, S>& shell) {
    if (shell.empty()) return std::unexpected(Error::EmptyShell);
    detail::Graph g;
    std::unordered_set<Id> edges;
    for (const auto& f : shell) {
        for (const auto& w : f.absolute_boundaries())
            for (const auto& e : w)
                if (edges.insert(e.id()).second) g.link(e.absolute_front().id(), e.absolute_back().id());
        const auto& bs = f.absolute_boundaries();
        for (std::size_t i = 0; i + 1 < bs.size(); ++i)
            g.link(bs[i].front_edge().front().id(), bs[i + 1].front_edge().front().id());
    }
    if (!g.connected()) return std::unexpected(Error::NotConnected);
    if (!edge_use(shell).closed()) return std::unexpected(Error::NotClosedShell);
    std::vector<Id> vertex_order;
    std::unordered_map<Id, detail::Graph> around;
    for (const auto& f : shell)
        for (const auto& w : f.absolute_boundaries())
            for (std::size_t i = 0; i < w.size(); ++i) {
                const auto& e = w[i];
                const auto& next = w[(i + 1) % w.size()];
                const Id v = e.back().id();
                auto [it, fresh] = around.try_emplace(v);
                if (fresh) vertex_order.push_back(v);
                it->second.link(e.id(), next.id());
            }
    for (Id v : vertex_order)
        if (!around.at(v).connected()) return std::unexpected(Error::NotManifold);
    return {};
}

// The open boundary of a shell as wires running the way the faces use
// their edges. Every boundary edge lands in exactly one wire: where loops
// touch at a vertex, the edges leaving it are taken in traversal order.
template <class P, class C, class S>
std::vector<Wire<P, C>> extract_boundaries(const Shell<P, C, S>& shell) {
    const Boundaries b = edge_use(shell);
    std::vector<Edge<P, C>> occurrences;
    for (const auto& f : shell)
        for (const auto& e : f.edge_iter())
            if (b.boundary.contains(e.id())) occurrences.push_back(e);
    // Per start vertex, the indices of the boundary occurrences leaving it.
    std::unordered_map<Id, std::deque<std::size_t>> starts;
    for (std::size_t i = 0; i < occurrences.size(); ++i) starts[occurrences[i].front().id()].push_back(i);
    std::vector<bool> used(occurrences.size(), false);
    auto take = [&](Id v) -> std::optional<std::size_t> {
        auto it = starts.find(v);
        if (it == starts.end()) return std::nullopt;
        while (!it->second.empty()) {
            const std::size_t i = it->second.front();
            it->second.pop_front();
            if (!used[i]) {
                used[i] = true;
                return i;
            }
        }
        return std::nullopt;
    };
    std::vector<Wire<P, C>> out;
    for (std::size_t first = 0; first < occurrences.size(); ++first) {
        if (used[first]) continue;
        // Remove the first occurrence from its start list.
        auto& list = starts[occurrences[first].front().id()];
        std::erase(list, first);
        used[first] = true;
        Wire<P, C> w;
        w.push_back(occurrences[first]);
        const Id start = occurrences[first].front().id();
        while (w.back_vertex()->id() != start) {
            const auto next = take(w.back_vertex()->id());
            if (!next) break;
            w.push_back(occurrences[*next]);
        }
        out.push_back(std::move(w));
    }
    return out;
}

// The edge-connected pieces of a shell, in the order their first faces
// appear.
template <class P, class C, class S>
std::vector<Shell<P, C, S>> connected_components(const Shell<P, C, S>& shell) {
    std::unordered_map<Id, std::vector<std::size_t>> users;
    std::vector<Id> edge_order;
    for (std::size_t i = 0; i < shell.size(); ++i)
        for (const auto& e : shell[i].edge_iter()) {
            auto [it, fresh] = users.try_emplace(e.id());
            if (fresh) edge_order.push_back(e.id());
            it->second.push_back(i);
        }
    std::vector<std::vector<std::size_t>> neighbours(shell.size());
    for (Id e : edge_order) {
        const auto& fs = users.at(e);
        for (std::size_t a : fs)
            for (std::size_t b : fs)
                if (a != b && std::find(neighbours[a].begin(), neighbours[a].end(), b) == neighbours[a].end())
                    neighbours[a].push_back(b);
    }
    std::vector<bool> done(shell.size(), false);
    std::vector<Shell<P, C, S>> out;
    for (std::size_t i = 0; i < shell.size(); ++i) {
        if (done[i]) continue;
        Shell<P, C, S> component;
        std::vector<std::size_t> stack{i};
        while (!stack.empty()) {
            const std::size_t f = stack.back();
            stack.pop_back();
            if (done[f]) continue;
            done[f] = true;
            component.push_back(shell[f]);
            for (std::size_t g : neighbours[f]) stack.push_back(g);
        }
        out.push_back(std::move(component));
    }
    return out;
}

template <class P, class C, class S>
struct Solid {
    std::vector<Shell<P, C, S>> boundaries;

    // Every shell must pass the closed-shell check; the first failure is
    // returned.
    static std::expected<Solid, Error> try_new(std::vector<Shell<P, C, S>> shells) {
        for (const auto& s : shells)
            if (auto r = check_solid_boundary(s); !r) return std::unexpected(r.error());
        return Solid{std::move(shells)};
    }
};

// The copy of `mapped` and `try_mapped` into the given element types.
template <class P2, class C2, class S2, class P, class C, class S, class PF, class CF, class SF>
std::optional<Shell<P2, C2, S2>> try_mapped_as(const Shell<P, C, S>& shell, PF&& point_map, CF&& curve_map,
                                               SF&& surface_map) {
    std::unordered_map<Id, std::optional<Vertex<P2>>> vmap;
    std::unordered_map<Id, std::optional<Edge<P2, C2>>> emap;
    auto vertex = [&](const Vertex<P>& v) -> const std::optional<Vertex<P2>>& {
        auto it = vmap.find(v.id());
        if (it != vmap.end()) return it->second;
        std::optional<Vertex<P2>> nv;
        if (auto p = point_map(v.point())) {
            nv.emplace(std::move(*p));
            nv->set_stable_id(v.stable_id());
        }
        return vmap.emplace(v.id(), std::move(nv)).first->second;
    };
    auto edge = [&](const Edge<P, C>& e) -> const std::optional<Edge<P2, C2>>& {
        auto it = emap.find(e.id());
        if (it != emap.end()) return it->second;
        std::optional<Edge<P2, C2>> ne;
        // A failed front vertex skips the back one and the curve; a failed
        // back vertex skips the curve.
        if (const auto& a = vertex(e.absolute_front()))
            if (const auto& b = vertex(e.absolute_back()))
                if (auto c = curve_map(e.curve()))
                    ne = Edge<P2, C2>::from_parts(*a, *b, Handle<C2>(std::move(*c)), true);
        return emap.emplace(e.id(), std::move(ne)).first->second;
    };
    Shell<P2, C2, S2> out;
    for (const auto& f : shell) {
        std::vector<Wire<P2, C2>> bs;
        for (const auto& w : f.absolute_boundaries()) {
            Wire<P2, C2> nw;
            for (const auto& e : w) {
                const auto& image = edge(e);
                if (!image) return std::nullopt;
                nw.push_back(e.orientation() ? *image : image->inverse());
            }
            bs.push_back(std::move(nw));
        }
        auto s = surface_map(f.surface());
        if (!s) return std::nullopt;
        out.push_back(Face<P2, C2, S2>::from_parts(std::move(bs), Handle<S2>(std::move(*s)), f.orientation()));
    }
    return out;
}

// Maps the geometry of a shell into new elements; an element shared within
// the shell is converted once and stays shared. Vertices keep their stable
// ids; edges and faces get none. The copy's point, curve and surface types
// are those the mappings return, so a shell can move into another curve
// type (the boolean operations' own, for one).
template <class P, class C, class S, class PF, class CF, class SF>
auto mapped(const Shell<P, C, S>& shell, PF&& point_map, CF&& curve_map, SF&& surface_map) {
    using P2 = std::decay_t<std::invoke_result_t<PF&, P>>;
    using C2 = std::decay_t<std::invoke_result_t<CF&, C>>;
    using S2 = std::decay_t<std::invoke_result_t<SF&, S>>;
    auto total = [](auto&& f) { return [&f](auto&& x) { return std::optional(f(std::forward<decltype(x)>(x))); }; };
    return *try_mapped_as<P2, C2, S2>(shell, total(point_map), total(curve_map), total(surface_map));
}

// As `mapped` with mappings that may fail (return no value). A failed
// vertex or curve is remembered like a converted one; the first face whose
// boundary or surface fails ends the copy with none, later faces unread.
template <class P, class C, class S, class PF, class CF, class SF>
auto try_mapped(const Shell<P, C, S>& shell, PF&& point_map, CF&& curve_map, SF&& surface_map) {
    using P2 = typename std::decay_t<std::invoke_result_t<PF&, P>>::value_type;
    using C2 = typename std::decay_t<std::invoke_result_t<CF&, C>>::value_type;
    using S2 = typename std::decay_t<std::invoke_result_t<SF&, S>>::value_type;
    return try_mapped_as<P2, C2, S2>(shell, point_map, curve_map, surface_map);
}

}  // namespace brevane_topology
