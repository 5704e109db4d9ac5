// Queries over the planar graph of a set of chains: face walks, the face
// around a point, outlines, picked boundaries with their islands, and a
// point inside a loop.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "plinwark_geom/bounds.hpp"
#include "plinwark_geom/region.hpp"

namespace plinwark_geom::region {

namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr double PI = 3.141592653589793;

// Key that orders doubles by the IEEE total order when compared as signed
// integers.
std::int64_t trace_total_key(double v) {
    auto b = std::bit_cast<std::int64_t>(v);
    return b ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(b >> 63) >> 1);
}

bool trace_total_less(double a, double b) { return trace_total_key(a) < trace_total_key(b); }

std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t s = a + b;
    return s < a ? std::numeric_limits<std::uint64_t>::max() : s;
}

// An angle brought into [0, 2*pi); a non-finite angle, and one that comes
// out at 2*pi or more, count as 0.
double wrap_angle(double a) {
    if (!std::isfinite(a)) return 0.0;
    double r = std::fmod(a, TWO_PI);
    if (r < 0.0) r += TWO_PI;
    if (!(r < TWO_PI)) return 0.0;
    return r;
}

// Direction angle of a vector, in [0, 2*pi).
double direction(Vec2 v) { return wrap_angle(std::atan2(v.y, v.x)); }

// Signed area of a closed loop; positive when counter-clockwise.
double signed_area(const Loop& loop) {
    if (loop.size() < 3) return 0.0;
    const Vec2 p0 = loop[0];
    double sum = 0.0;
    for (std::size_t k = 2; k < loop.size(); ++k) sum += (loop[k - 1] - p0).cross(loop[k] - p0);
    return 0.5 * sum;
}

// Even-odd test of a point against a closed loop, counting the edges that
// cross the horizontal ray to the right of the point.
bool inside(const Loop& loop, Vec2 p) {
    const std::size_t n = loop.size();
    bool in = false;
    for (std::size_t k = 0; k < n; ++k) {
        const Vec2 a = loop[k];
        const Vec2 b = loop[k == 0 ? n - 1 : k - 1];
        if ((a.y > p.y) != (b.y > p.y) && (p.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x > p.x) in = !in;
    }
    return in;
}

// Number of nodes that have an adjacency list.
std::size_t node_count(const Graph& g) { return std::min(g.nodes.size(), g.adjacency.size()); }

// The points of a node loop; none when an id is not a node.
std::optional<Loop> points_of(const Graph& g, const NodeLoop& ids) {
    Loop out;
    out.reserve(ids.size());
    for (const NodeId id : ids) {
        if (id >= g.nodes.size()) return std::nullopt;
        out.push_back(g.nodes[id]);
    }
    return out;
}

Bounds2 bounds_of(const Loop& loop) { return Bounds2::from_points(loop); }

}  // namespace

std::optional<NodeLoop> trace(const Graph& graph, NodeId a, NodeId b, std::uint64_t limit) {
    const std::size_t n = node_count(graph);
    NodeLoop path{a};
    NodeId prev = a;
    NodeId cur = b;
    std::uint64_t steps = 0;
    for (;;) {
        if (steps == limit) return std::nullopt;
        path.push_back(cur);
        if (cur >= n || prev >= n) return std::nullopt;
        const Vec2 here = graph.nodes[cur];
        const double back = direction(graph.nodes[prev] - here);
        ++steps;

        const auto& around = graph.adjacency[cur];
        // The clockwise angle from the way back to each candidate: the
        // smallest is the sharpest left turn. Going straight back comes last,
        // and is taken only at a dead end.
        std::optional<NodeId> next;
        double best = 0.0;
        for (const NodeId k : around) {
            if (k == prev && around.size() != 1) continue;
            if (k >= n) return std::nullopt;
            double delta = wrap_angle(back - direction(graph.nodes[k] - here));
            if (delta < 1e-12) delta = TWO_PI;
            if (!next || delta < best) {
                next = k;
                best = delta;
            }
        }
        if (!next) return std::nullopt;
        if (cur == a && *next == b) {
            path.pop_back();
            return path;
        }
        prev = cur;
        cur = *next;
    }
}

std::optional<NodeLoop> outer_face(const Graph& graph, Vec2 p) {
    const std::size_t n = node_count(graph);
    struct Crossing {
        double x;
        NodeId i;
        NodeId j;
    };
    std::vector<Crossing> crossings;
    for (NodeId i = 0; i < n; ++i) {
        const Vec2 pi = graph.nodes[i];
        for (const NodeId j : graph.adjacency[i]) {
            if (j <= i || j >= n) continue;
            const Vec2 pj = graph.nodes[j];
            if ((pi.y > p.y) == (pj.y > p.y)) continue;
            const double x = (p.y - pi.y) * (pj.x - pi.x) / (pj.y - pi.y) + pi.x;
            if (x > p.x) crossings.push_back({x, i, j});
        }
    }
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](const Crossing& a, const Crossing& b) { return trace_total_less(a.x, b.x); });

    const std::uint64_t twice = add_saturating(graph.nodes.size(), graph.nodes.size());
    const std::uint64_t limit = twice < 17 ? 16 : twice;
    const std::size_t tries = std::min(crossings.size(), MAX_FACE_TRIES);
    for (std::size_t t = 0; t < tries; ++t) {
        const auto [x, i, j] = crossings[t];
        const Vec2 d = graph.nodes[j] - graph.nodes[i];
        const Vec2 m = p - graph.nodes[i];
        // Walk the face on p's side of the crossed edge.
        const auto face = d.cross(m) > 0.0 ? trace(graph, i, j, limit) : trace(graph, j, i, limit);
        if (!face || face->size() <= 2) continue;
        const auto loop = points_of(graph, *face);
        if (!loop || !(signed_area(*loop) > 0.0) || !inside(*loop, p)) continue;
        return face;
    }
    return std::nullopt;
}

std::optional<Loop> outside(const Graph& graph, NodeId start, std::uint64_t limit) {
    const std::size_t n = node_count(graph);
    if (start >= n) return std::nullopt;
    const auto& around = graph.adjacency[start];

    std::optional<std::size_t> first_valid;
    for (std::size_t i = 0; i < around.size(); ++i) {
        if (around[i] < n) {
            first_valid = i;
            break;
        }
    }
    if (!first_valid) return std::nullopt;

    NodeId pick = around[*first_valid];
    if (*first_valid + 1 != around.size()) {
        // The most counter-clockwise edge, angles taken in (-pi, pi]; on
        // equal angles the later neighbour.
        std::optional<double> best;
        for (const NodeId k : around) {
            if (k >= n) continue;
            double angle = direction(graph.nodes[k] - graph.nodes[start]);
            if (angle > PI) angle -= TWO_PI;
            if (!best || !trace_total_less(angle, *best)) {
                best = angle;
                pick = k;
            }
        }
    }

    const auto face = trace(graph, start, pick, limit);
    if (!face) return std::nullopt;
    auto loop = points_of(graph, *face);
    if (!loop) return std::nullopt;
    std::reverse(loop->begin(), loop->end());
    return loop;
}

std::optional<Loop> outline(std::span<const Chain> chains, double tol, double gap) {
    const auto graph = build_gap(chains, tol, gap);
    if (!graph) return std::nullopt;
    const Graph pruned = prune(*graph);
    const auto labels = components(pruned);

    std::optional<std::uint64_t> piece;
    std::optional<NodeId> pick;
    std::uint64_t degree_sum = 0;
    for (NodeId i = 0; i < pruned.nodes.size(); ++i) {
        const auto& around = pruned.adjacency[i];
        if (around.empty()) continue;
        if (piece && labels[i] != *piece) return std::nullopt;
        piece = labels[i];
        degree_sum = add_saturating(degree_sum, around.size());
        const Vec2 q = pruned.nodes[i];
        if (!pick) {
            pick = i;
        } else {
            const Vec2 best = pruned.nodes[*pick];
            if (q.x < best.x || (q.x == best.x && q.y < best.y)) pick = i;
        }
    }
    if (!pick) return std::nullopt;

    auto loop = outside(pruned, *pick, add_saturating(degree_sum, 4));
    if (!loop || loop->size() <= 2 || !(signed_area(*loop) > 0.0)) return std::nullopt;
    return loop;
}

std::optional<Loop> enclosing_loop_gap(std::span<const Chain> chains, Vec2 p, double tol, double gap) {
    const auto graph = build_gap(chains, tol, gap);
    if (!graph) return std::nullopt;
    const auto face = outer_face(*graph, p);
    if (!face) return std::nullopt;
    return points_of(*graph, *face);
}

std::optional<GapBoundary> boundary_at_gap(std::span<const Chain> chains, Vec2 p, double tol, double gap) {
    const auto graph = build_gap(chains, tol, gap);
    if (!graph) return std::nullopt;
    const auto face = outer_face(*graph, p);
    if (!face) return std::nullopt;
    auto outer = points_of(*graph, *face);
    if (!outer) return std::nullopt;

    const std::size_t n = graph->nodes.size();
    const auto labels = components(*graph);
    std::vector<bool> touched(n, false);
    for (const NodeId id : *face) touched[labels[id]] = true;
    const Bounds2 box = bounds_of(*outer);

    const Graph pruned = prune(*graph);

    // Per untouched component that keeps a cycle: its degree sum in the
    // pruned graph and its leftmost (then lowest) node.
    std::vector<std::uint64_t> degree_sum(n, 0);
    std::vector<std::optional<NodeId>> leftmost(n);
    for (NodeId i = 0; i < n; ++i) {
        const std::size_t degree = pruned.adjacency[i].size();
        if (degree == 0) continue;
        const std::uint64_t c = labels[i];
        if (touched[c]) continue;
        degree_sum[c] = add_saturating(degree_sum[c], degree);
        const Vec2 q = graph->nodes[i];
        if (!leftmost[c]) {
            leftmost[c] = i;
        } else {
            const Vec2 best = graph->nodes[*leftmost[c]];
            if (q.x < best.x || (q.x == best.x && q.y < best.y)) leftmost[c] = i;
        }
    }

    // The chains of each such component, dangling parts included.
    std::vector<std::vector<ChainIndex>> chains_of(n);
    for (const SegmentStart& s : graph->segment_starts) {
        if (s.node < n && leftmost[labels[s.node]]) chains_of[labels[s.node]].push_back(s.chain);
    }

    GapBoundary out;
    for (std::uint64_t c = 0; c < n; ++c) {
        if (!leftmost[c]) continue;
        if (out.islands.size() >= MAX_ISLANDS) break;
        const Vec2 r = graph->nodes[*leftmost[c]];
        // Cheap box test before the point-in-loop test and the walk.
        if (!(box.min.x <= r.x && r.x <= box.max.x && box.min.y <= r.y && r.y <= box.max.y)) continue;
        if (!inside(*outer, r)) continue;
        auto loop = outside(pruned, *leftmost[c], add_saturating(degree_sum[c], 4));
        if (!loop || loop->size() < 3) continue;
        const double area = signed_area(*loop);
        if (!std::isfinite(area) || !(area > 0.0)) continue;
        if (!box.contains_box(bounds_of(*loop))) continue;
        if (inside(*loop, p)) continue;

        std::vector<ChainIndex> sources = std::move(chains_of[c]);
        std::sort(sources.begin(), sources.end());
        sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
        out.islands.push_back({std::move(*loop), std::move(sources)});
    }

    const std::size_t len = face->size();
    for (std::size_t k = 0; k < len; ++k) {
        const NodeId a = (*face)[k];
        const NodeId b = (*face)[(k + 1) % len];
        const auto it = graph->edge_sources.find({std::min(a, b), std::max(a, b)});
        if (it != graph->edge_sources.end()) out.sources.push_back(it->second);
    }
    std::sort(out.sources.begin(), out.sources.end());
    out.sources.erase(std::unique(out.sources.begin(), out.sources.end()), out.sources.end());
    out.outer = std::move(*outer);
    return out;
}

std::optional<Vec2> interior_point(std::span<const Vec2> points) {
    const std::size_t n = points.size();
    if (n < 3) return std::nullopt;
    const Bounds2 box = Bounds2::from_points(points);
    if (box.max.x < box.min.x || box.max.y < box.min.y) return std::nullopt;
    const double height = box.max.y - box.min.y;
    if (!(height > 0.0)) return std::nullopt;

    std::optional<Vec2> chosen;
    double best = 0.0;
    std::vector<double> xs;
    for (const double f : {0.5, 0.381966, 0.618034, 0.25, 0.75}) {
        const double y = box.min.y + f * height;
        xs.clear();
        for (std::size_t k = 0; k < n; ++k) {
            const Vec2 a = points[k];
            const Vec2 b = points[(k + 1) % n];
            if ((y < b.y) != (y < a.y)) xs.push_back((y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x);
        }
        std::sort(xs.begin(), xs.end(), trace_total_less);
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            const double width = xs[i + 1] - xs[i];
            if (!std::isfinite(width)) continue;
            if (!chosen || width > best) {
                chosen = Vec2{(xs[i] + xs[i + 1]) * 0.5, y};
                best = width;
            }
        }
    }
    if (chosen && best > 0.0) return chosen;
    return std::nullopt;
}

}  // namespace plinwark_geom::region
