#include "brevane_meshing/cdt.hpp"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "brevane_core/predicates.hpp"

namespace brevane_meshing::cdt {

using brevane_core::predicates::incircle;
using brevane_core::predicates::orient2d;

namespace {

int next(int i) { return (i + 1) % 3; }
int prev(int i) { return (i + 2) % 3; }

int sign(double v) { return (v > 0.0) - (v < 0.0); }

// Triangle slots are 32-bit; a few are kept free of the largest value,
// which marks "no triangle".
constexpr std::uint64_t MAX_TRIANGLE_SLOTS = (std::uint64_t{1} << 32) - 64;

}  // namespace

brevane_core::Result<VertexHandle> Triangulation::insert(Point2 point) {
    const auto x = brevane_core::predicates::admit_coordinate(point[0]);
    const auto y = brevane_core::predicates::admit_coordinate(point[1]);
    if (!x || !y) {
        return brevane_core::fault("triangulation refuses a coordinate that is not finite or above 2^201 in magnitude");
    }
    const Point2 p{{*x, *y}};
    if (tris_.empty()) {
        // Until three vertices span a triangle the vertices are only kept.
        for (std::size_t h = 0; h < points_.size(); ++h) {
            if (points_[h] == p) return static_cast<VertexHandle>(h);
        }
        if (points_.size() >= MAX_VERTICES) return brevane_core::fault("triangulation holds at most 2^32 vertices");
        const auto h = static_cast<VertexHandle>(points_.size());
        points_.push_back(p);
        vertex_tri_.push_back(NONE);
        if (h >= 2 && orient2d(points_[0], points_[1], p) != 0.0) {
            build_first_triangle(0, 1, h);
            for (VertexHandle k = 2; k < h; ++k) insert_vertex(k, locate(points_[k]).index);
            auto pending = std::move(pending_constraints_);
            pending_constraints_.clear();
            for (const auto& [a, b] : pending) add_constraint(a, b);
        }
        return h;
    }
    const Location location = locate(p);
    if (location.at_vertex) return location.index;
    if (points_.size() >= MAX_VERTICES) return brevane_core::fault("triangulation holds at most 2^32 vertices");
    if (tris_.size() + 4 >= MAX_TRIANGLE_SLOTS) return brevane_core::fault("triangulation holds at most 2^32 faces");
    const auto h = static_cast<VertexHandle>(points_.size());
    points_.push_back(p);
    vertex_tri_.push_back(NONE);
    insert_vertex(h, location.index);
    return h;
}

std::uint32_t Triangulation::new_tri(VertexHandle a, VertexHandle b, VertexHandle c) {
    // Keep the cyclic order and bring the ghost, if any, to slot 2.
    if (a == GHOST) {
        a = b;
        b = c;
        c = GHOST;
    } else if (b == GHOST) {
        b = a;
        a = c;
        c = GHOST;
    }
    std::uint32_t t = 0;
    if (!free_.empty()) {
        t = free_.back();
        free_.pop_back();
    } else {
        t = static_cast<std::uint32_t>(tris_.size());
        tris_.emplace_back();
    }
    Tri& tri = tris_[t];
    tri = Tri{};
    tri.v = {a, b, c};
    tri.alive = true;
    if (!tri.ghost()) ++inner_count_;
    for (const VertexHandle v : tri.v) {
        if (v != GHOST) vertex_tri_[v] = t;
    }
    last_ = t;
    return t;
}

void Triangulation::kill(std::uint32_t t) {
    Tri& tri = tris_[t];
    if (!tri.ghost()) --inner_count_;
    tri.alive = false;
    free_.push_back(t);
}

void Triangulation::link(std::uint32_t t, int i, std::uint32_t u, int j) {
    tris_[t].n[i] = u;
    tris_[u].n[j] = t;
}

void Triangulation::relink(std::uint32_t x, std::uint32_t from, std::uint32_t to) {
    for (auto& n : tris_[x].n) {
        if (n == from) {
            n = to;
            return;
        }
    }
}

void Triangulation::build_first_triangle(VertexHandle a, VertexHandle b, VertexHandle c) {
    if (orient2d(points_[a], points_[b], points_[c]) < 0.0) std::swap(b, c);
    const std::uint32_t t = new_tri(a, b, c);
    const std::uint32_t gab = new_tri(b, a, GHOST);
    const std::uint32_t gbc = new_tri(c, b, GHOST);
    const std::uint32_t gca = new_tri(a, c, GHOST);
    link(t, 2, gab, 2);
    link(t, 0, gbc, 2);
    link(t, 1, gca, 2);
    link(gab, 0, gca, 1);
    link(gab, 1, gbc, 0);
    link(gbc, 1, gca, 0);
    last_ = t;
}

bool Triangulation::on_open_segment(VertexHandle a, VertexHandle b, const Point2& p) const {
    // p is known to lie on the line through a and b; compare along the
    // coordinate in which a and b differ.
    const Point2& pa = points_[a];
    const Point2& pb = points_[b];
    const int axis = pa[0] != pb[0] ? 0 : 1;
    const double lo = std::min(pa[axis], pb[axis]), hi = std::max(pa[axis], pb[axis]);
    return lo < p[axis] && p[axis] < hi;
}

bool Triangulation::in_conflict(std::uint32_t t, const Point2& p) const {
    const Tri& tri = tris_[t];
    if (tri.ghost()) {
        const double o = orient2d(points_[tri.v[0]], points_[tri.v[1]], p);
        return o > 0.0 || (o == 0.0 && on_open_segment(tri.v[0], tri.v[1], p));
    }
    return incircle(points_[tri.v[0]], points_[tri.v[1]], points_[tri.v[2]], p) > 0.0;
}

Triangulation::Location Triangulation::locate(const Point2& p) const {
    std::uint32_t t = last_;
    if (t == NONE || t >= tris_.size() || !tris_[t].alive) {
        t = 0;
        while (!tris_[t].alive) ++t;
    }
    if (tris_[t].ghost()) t = tris_[t].n[2];
    // A walk that picks its first edge pseudo-randomly: it ends in a
    // constrained triangulation too, where a fixed order may cycle.
    const std::size_t limit = 4 * tris_.size() + 64;
    for (std::size_t steps = 0; steps < limit; ++steps) {
        const Tri& tri = tris_[t];
        if (tri.ghost()) return {false, t};
        walk_seed_ = walk_seed_ * 1664525u + 1013904223u;
        const int r = static_cast<int>((walk_seed_ >> 16) % 3);
        bool moved = false;
        for (int k = 0; k < 3 && !moved; ++k) {
            const int i = (r + k) % 3;
            if (orient2d(points_[tri.v[next(i)]], points_[tri.v[prev(i)]], p) < 0.0) {
                t = tri.n[i];
                moved = true;
            }
        }
        if (!moved) {
            for (const VertexHandle v : tri.v) {
                if (points_[v] == p) return {true, v};
            }
            return {false, t};
        }
    }
    // The walk did not settle: look at every triangle.
    for (std::uint32_t u = 0; u < tris_.size(); ++u) {
        const Tri& tri = tris_[u];
        if (!tri.alive || tri.ghost()) continue;
        bool inside = true;
        for (int i = 0; i < 3 && inside; ++i) {
            inside = orient2d(points_[tri.v[next(i)]], points_[tri.v[prev(i)]], p) >= 0.0;
        }
        if (!inside) continue;
        for (const VertexHandle v : tri.v) {
            if (points_[v] == p) return {true, v};
        }
        return {false, u};
    }
    for (std::uint32_t u = 0; u < tris_.size(); ++u) {
        const Tri& tri = tris_[u];
        if (tri.alive && tri.ghost() && orient2d(points_[tri.v[0]], points_[tri.v[1]], p) > 0.0) return {false, u};
    }
    return {false, last_};
}

void Triangulation::insert_vertex(VertexHandle h, std::uint32_t start) {
    const Point2 p = points_[h];
    // The cavity: every triangle in conflict with p that p sees without
    // crossing a constraint, grown from the triangle holding p. A
    // constraint through p is crossed and split.
    ++epoch_;
    std::vector<std::uint32_t> cavity{start};
    tris_[start].stamp = epoch_;
    std::vector<std::array<VertexHandle, 2>> split;
    for (std::size_t k = 0; k < cavity.size(); ++k) {
        const Tri tri = tris_[cavity[k]];
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t u = tri.n[i];
            if (tris_[u].stamp == epoch_) continue;
            const VertexHandle a = tri.v[next(i)], b = tri.v[prev(i)];
            bool crossable = !tri.c[i];
            if (tri.c[i] && a != GHOST && b != GHOST && orient2d(points_[a], points_[b], p) == 0.0 &&
                on_open_segment(a, b, p)) {
                crossable = true;
                split.push_back({a, b});
            }
            if (crossable && in_conflict(u, p)) {
                tris_[u].stamp = epoch_;
                cavity.push_back(u);
            }
        }
    }
    struct Border {
        VertexHandle a, b;
        std::uint32_t outside;
        bool constraint;
    };
    std::vector<Border> border;
    for (const std::uint32_t t : cavity) {
        const Tri& tri = tris_[t];
        for (int i = 0; i < 3; ++i) {
            if (tris_[tri.n[i]].stamp == epoch_) continue;
            border.push_back({tri.v[next(i)], tri.v[prev(i)], tri.n[i], tri.c[i]});
        }
    }
    for (const std::uint32_t t : cavity) kill(t);
    std::unordered_map<std::uint64_t, std::pair<std::uint32_t, int>> open_edges;
    auto key = [](VertexHandle x, VertexHandle y) { return (std::uint64_t{x} << 32) | y; };
    std::uint32_t last_real = NONE;
    for (const Border& e : border) {
        // The outside neighbour's slot for this edge is found by its
        // vertices: the cavity triangle it named may already be reused.
        const std::uint32_t t = new_tri(e.a, e.b, h);
        Tri& tri = tris_[t];
        const int hi = static_cast<int>(std::find(tri.v.begin(), tri.v.end(), h) - tri.v.begin());
        tri.n[hi] = e.outside;
        tri.c[hi] = e.constraint;
        Tri& out = tris_[e.outside];
        for (int j = 0; j < 3; ++j) {
            if (out.v[next(j)] == e.b && out.v[prev(j)] == e.a) out.n[j] = t;
        }
        if (!tri.ghost()) last_real = t;
        for (int i = 0; i < 3; ++i) {
            if (i == hi) continue;
            const VertexHandle x = tri.v[next(i)], y = tri.v[prev(i)];
            const auto found = open_edges.find(key(y, x));
            if (found != open_edges.end()) {
                link(t, i, found->second.first, found->second.second);
                open_edges.erase(found);
            } else {
                open_edges.emplace(key(x, y), std::pair{t, i});
            }
        }
    }
    if (last_real != NONE) last_ = last_real;
    for (const auto& [a, b] : split) {
        --constraint_count_;
        mark_constraint(a, h);
        mark_constraint(h, b);
    }
}

std::optional<std::pair<std::uint32_t, int>> Triangulation::find_edge(VertexHandle a, VertexHandle b) const {
    if (a >= vertex_tri_.size() || vertex_tri_[a] == NONE) return std::nullopt;
    const std::uint32_t first = vertex_tri_[a];
    std::uint32_t t = first;
    for (std::size_t guard = 0; guard <= tris_.size(); ++guard) {
        const Tri& tri = tris_[t];
        const int k = static_cast<int>(std::find(tri.v.begin(), tri.v.end(), a) - tri.v.begin());
        if (tri.v[next(k)] == b) return std::pair{t, prev(k)};
        t = tri.n[prev(k)];
        if (t == first) break;
    }
    return std::nullopt;
}

bool Triangulation::mark_constraint(VertexHandle a, VertexHandle b) {
    const auto edge = find_edge(a, b);
    if (!edge) return false;
    Tri& tri = tris_[edge->first];
    if (tri.c[edge->second]) return false;
    tri.c[edge->second] = true;
    Tri& across = tris_[tri.n[edge->second]];
    for (int j = 0; j < 3; ++j) {
        if (across.v[next(j)] == b && across.v[prev(j)] == a) across.c[j] = true;
    }
    ++constraint_count_;
    return true;
}

bool Triangulation::is_constraint_edge(VertexHandle a, VertexHandle b) const {
    const auto edge = find_edge(a, b);
    return edge && tris_[edge->first].c[edge->second];
}

Triangulation::Trace Triangulation::trace(VertexHandle from, VertexHandle to) const {
    Trace result;
    const Point2& pf = points_[from];
    const Point2& pt = points_[to];
    const std::uint32_t first = vertex_tri_[from];
    std::uint32_t t = first;
    std::uint32_t cross_tri = NONE;
    int cross_index = 0;
    for (std::size_t guard = 0; guard <= tris_.size(); ++guard) {
        const Tri& tri = tris_[t];
        const int k = static_cast<int>(std::find(tri.v.begin(), tri.v.end(), from) - tri.v.begin());
        const VertexHandle x = tri.v[next(k)], y = tri.v[prev(k)];
        for (const VertexHandle w : {x, y}) {
            if (w == GHOST) continue;
            if (w == to || (orient2d(pf, pt, points_[w]) == 0.0 && on_open_segment(from, to, points_[w]))) {
                result.reached = w;
                return result;
            }
        }
        if (!tri.ghost() && orient2d(pf, points_[x], pt) > 0.0 && orient2d(pf, points_[y], pt) < 0.0) {
            cross_tri = t;
            cross_index = k;
            break;
        }
        t = tri.n[prev(k)];
        if (t == first) break;
    }
    if (cross_tri == NONE) {
        result.blocked = true;
        result.reached = to;
        return result;
    }
    // Walk across the edges the segment passes through until it meets a
    // vertex on its line.
    VertexHandle left = tris_[cross_tri].v[prev(cross_index)];
    VertexHandle right = tris_[cross_tri].v[next(cross_index)];
    for (std::size_t guard = 0; guard <= tris_.size(); ++guard) {
        const Tri& tri = tris_[cross_tri];
        result.crossed.push_back({left, right});
        if (tri.c[cross_index]) result.blocked = true;
        const std::uint32_t u = tri.n[cross_index];
        const Tri& across = tris_[u];
        if (across.ghost()) break;
        int zi = 0;
        while (across.v[zi] == left || across.v[zi] == right) ++zi;
        const VertexHandle z = across.v[zi];
        const double o = z == to ? 0.0 : orient2d(pf, pt, points_[z]);
        if (o == 0.0) {
            result.reached = z;
            return result;
        }
        // The next edge crossed is the one of u that keeps the segment's
        // two sides apart; it faces the vertex replaced by z.
        const VertexHandle dropped = o > 0.0 ? left : right;
        if (o > 0.0) {
            left = z;
        } else {
            right = z;
        }
        cross_tri = u;
        cross_index = static_cast<int>(std::find(across.v.begin(), across.v.end(), dropped) - across.v.begin());
    }
    result.blocked = true;
    result.reached = to;
    return result;
}

bool Triangulation::can_add_constraint(VertexHandle a, VertexHandle b) const {
    if (a >= points_.size() || b >= points_.size()) return false;
    if (a == b || tris_.empty()) return true;
    for (VertexHandle current = a; current != b;) {
        const Trace piece = trace(current, b);
        if (piece.blocked) return false;
        current = piece.reached;
    }
    return true;
}

std::vector<std::array<VertexHandle, 2>> Triangulation::add_constraint(VertexHandle a, VertexHandle b) {
    std::vector<std::array<VertexHandle, 2>> added;
    if (a >= points_.size() || b >= points_.size() || a == b) return added;
    if (tris_.empty()) {
        pending_constraints_.push_back({a, b});
        added.push_back({a, b});
        return added;
    }
    for (VertexHandle current = a; current != b;) {
        const Trace piece = trace(current, b);
        if (!piece.blocked) {
            std::vector<std::array<VertexHandle, 2>> made;
            if (!piece.crossed.empty()) made = add_piece(current, piece.reached, piece.crossed);
            if (mark_constraint(current, piece.reached)) added.push_back({current, piece.reached});
            restore_delaunay(std::move(made));
        }
        current = piece.reached;
    }
    return added;
}

bool Triangulation::flip(std::uint32_t t, int i) {
    const std::uint32_t u = tris_[t].n[i];
    if (tris_[t].ghost() || tris_[u].ghost() || tris_[t].c[i]) return false;
    const Tri told = tris_[t];
    const Tri uold = tris_[u];
    const VertexHandle p0 = told.v[i], p1 = told.v[next(i)], p2 = told.v[prev(i)];
    int j = 0;
    while (uold.n[j] != t) ++j;
    const VertexHandle q = uold.v[j];
    if (orient2d(points_[p0], points_[p1], points_[q]) <= 0.0 ||
        orient2d(points_[q], points_[p2], points_[p0]) <= 0.0) {
        return false;
    }
    const std::uint32_t a = told.n[next(i)], b = told.n[prev(i)];
    const bool ca = told.c[next(i)], cb = told.c[prev(i)];
    const std::uint32_t c = uold.n[next(j)], d = uold.n[prev(j)];
    const bool cc = uold.c[next(j)], cd = uold.c[prev(j)];
    Tri& nt = tris_[t];
    nt.v = {p0, p1, q};
    nt.n = {c, u, b};
    nt.c = {cc, false, cb};
    Tri& nu = tris_[u];
    nu.v = {q, p2, p0};
    nu.n = {a, t, d};
    nu.c = {ca, false, cd};
    relink(c, u, t);
    relink(a, t, u);
    vertex_tri_[p0] = t;
    vertex_tri_[p1] = t;
    vertex_tri_[q] = t;
    vertex_tri_[p2] = u;
    last_ = t;
    return true;
}

std::vector<std::array<VertexHandle, 2>> Triangulation::add_piece(VertexHandle a, VertexHandle b,
                                                                  const std::vector<Crossing>& crossed) {
    // Crossed edges are flipped away one by one; an edge whose quadrilateral
    // is not convex waits at the back of the queue until its neighbours
    // have moved. The edges made on the way are returned, to be made
    // Delaunay again once a-b is a constraint.
    const Point2& pa = points_[a];
    const Point2& pb = points_[b];
    auto crosses = [&](VertexHandle w, VertexHandle q) {
        if (w == a || w == b || q == a || q == b) return false;
        return sign(orient2d(pa, pb, points_[w])) * sign(orient2d(pa, pb, points_[q])) < 0 &&
               sign(orient2d(points_[w], points_[q], pa)) * sign(orient2d(points_[w], points_[q], pb)) < 0;
    };
    std::deque<std::array<VertexHandle, 2>> queue;
    for (const Crossing& c : crossed) queue.push_back({c.left, c.right});
    std::vector<std::array<VertexHandle, 2>> made;
    const std::size_t limit = 16 * (crossed.size() + 1) * (crossed.size() + 1);
    for (std::size_t steps = 0; !queue.empty() && steps < limit; ++steps) {
        const auto e = queue.front();
        queue.pop_front();
        const auto edge = find_edge(e[0], e[1]);
        if (!edge) continue;
        const VertexHandle w = tris_[edge->first].v[edge->second];
        const std::uint32_t u = tris_[edge->first].n[edge->second];
        int j = 0;
        while (tris_[u].n[j] != edge->first) ++j;
        const VertexHandle q = tris_[u].v[j];
        if (!flip(edge->first, edge->second)) {
            queue.push_back(e);
            continue;
        }
        if (crosses(w, q)) {
            queue.push_back({w, q});
        } else {
            made.push_back({w, q});
        }
    }
    return made;
}

void Triangulation::restore_delaunay(std::vector<std::array<VertexHandle, 2>> edges) {
    bool changed = true;
    for (std::size_t round = 0; changed && round < 64 + edges.size(); ++round) {
        changed = false;
        for (auto& e : edges) {
            const auto edge = find_edge(e[0], e[1]);
            if (!edge) continue;
            const Tri& tri = tris_[edge->first];
            if (tri.ghost() || tri.c[edge->second]) continue;
            const Tri& across = tris_[tri.n[edge->second]];
            if (across.ghost()) continue;
            int j = 0;
            while (across.n[j] != edge->first) ++j;
            const VertexHandle q = across.v[j];
            const VertexHandle w = tri.v[edge->second];
            if (incircle(points_[tri.v[0]], points_[tri.v[1]], points_[tri.v[2]], points_[q]) > 0.0 &&
                flip(edge->first, edge->second)) {
                e = {w, q};
                changed = true;
            }
        }
    }
}

std::vector<std::array<VertexHandle, 3>> Triangulation::inner_faces() const {
    std::vector<std::array<VertexHandle, 3>> faces;
    faces.reserve(inner_count_);
    for (const Tri& tri : tris_) {
        if (tri.alive && !tri.ghost()) faces.push_back(tri.v);
    }
    return faces;
}

}  // namespace brevane_meshing::cdt
