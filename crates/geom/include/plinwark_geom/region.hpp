#pragma once
// Closed boundaries in loose drawing geometry.
//
// The module works on chains: a chain is a sequence of points joined in order
// by straight segments, its last point not joined back to the first (a closed
// curve arrives with its first point repeated at the end). Callers flatten
// their curves into chains first. A chain's position in the input list is its
// chain index, and results name the chains they run along by that index.
//
// `build_gap` turns the chains into a planar graph whose edges meet only at
// nodes: every crossing becomes a node, end points falling into the same
// lattice cell of the node tolerance share a node, and, with a gap tolerance,
// open ends lying close together are joined by bridge edges. The queries walk
// the faces of that graph: the outline of a set of chains, the loop around a
// picked point with the holes (islands) inside it, and a point strictly
// inside a loop.
//
// Every function is pure and keeps no state; all work is bounded by fixed
// limits, and input beyond a limit gives none rather than a long run.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "plinwark_geom/vec.hpp"

namespace plinwark_geom::region {

using vec::Vec2;

// A node's position in `Graph::nodes`.
using NodeId = std::uint64_t;
// A chain's position in the input list.
using ChainIndex = std::uint64_t;
// Points joined in order by straight segments.
using Chain = std::vector<Vec2>;
// An undirected edge, keyed (smaller node id, larger node id).
using EdgeKey = std::pair<NodeId, NodeId>;

struct EdgeKeyHash {
    std::size_t operator()(const EdgeKey& k) const noexcept {
        std::uint64_t h = k.first * 0x9E3779B97F4A7C15ULL ^ (k.second + 0x632BE59BD9B4E019ULL);
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93ULL;
        h ^= h >> 32;
        return static_cast<std::size_t>(h);
    }
};

// Most segments a build accepts.
inline constexpr std::size_t MAX_SEGMENTS = 60'000;
// Most columns (and rows) of the crossing search grid.
inline constexpr std::size_t MAX_GRID_SIZE = 512;
// Most cells a segment is registered in before the thinned lattice is used.
inline constexpr std::size_t MAX_CELLS_PER_SEGMENT = 4'096;
// Most distinct segment pairs a build intersects.
inline constexpr std::uint64_t MAX_TESTED_PAIRS = 20'000'000;
// Most open ends taking part in gap bridging.
inline constexpr std::size_t MAX_BRIDGE_ENDS = 50'000;
// Candidate examinations of one bridging pass.
inline constexpr std::uint64_t BRIDGE_BUDGET = 5'000'000;
// Most faces `outer_face` walks.
inline constexpr std::size_t MAX_FACE_TRIES = 64;
// Most islands `boundary_at_gap` returns.
inline constexpr std::size_t MAX_ISLANDS = 4'096;

// Where an input segment starts in the graph, and which chain it came from.
struct SegmentStart {
    NodeId node = 0;
    ChainIndex chain = 0;

    friend bool operator==(const SegmentStart&, const SegmentStart&) = default;
};

struct Graph {
    // A node's id is its position; a node keeps the coordinates of the first
    // point that created it.
    std::vector<Vec2> nodes;
    // Neighbour ids per node, as long as `nodes`, in the order the edges were
    // added. Symmetric, without repeats and without self-loops.
    std::vector<std::vector<NodeId>> adjacency;
    // One entry per kept input segment, in segment order.
    std::vector<SegmentStart> segment_starts;
    // The chain that first produced each edge; a bridge edge carries the
    // chain of the edge it extends.
    std::unordered_map<EdgeKey, ChainIndex, EdgeKeyHash> edge_sources;
};

// The planar graph of the chains, without bridges. `tol` is the node
// tolerance (raised to at least 1e-12; NaN counts as 1e-12): segments not
// longer than it and segments with a non-finite coordinate are dropped, and
// points share a node when they fall into the same lattice cell of that side,
// centred on a lattice point anchored at the lower-left corner of all segment
// ends. None when no segment survives, when more than MAX_SEGMENTS are
// collected, or when more than MAX_TESTED_PAIRS segment pairs would be
// intersected. Collinear overlapping segments are not split at each other's
// ends.
[[nodiscard]] std::optional<Graph> build(std::span<const Chain> chains, double tol);

// `build`, then, when `gap` is finite and greater than `tol`, joins open ends
// (nodes of degree 1) to the nearest other unused open end at most `gap`
// away by a bridge edge; every end is bridged at most once.
[[nodiscard]] std::optional<Graph> build_gap(std::span<const Chain> chains, double tol, double gap);

// The graph without dangling edges: trees hanging off cycles, and whole
// trees, are removed edge by edge from their leaves; their nodes stay, as
// isolated nodes. Segment starts and edge sources are not carried over.
[[nodiscard]] Graph prune(const Graph& graph);

// A component number per node, in node order; numbers count up from 0 in
// order of each component's smallest node id. Isolated nodes get numbers of
// their own.
[[nodiscard]] std::vector<std::uint64_t> components(const Graph& graph);

// A list of node ids in walking order; the last is joined back to the first.
using NodeLoop = std::vector<NodeId>;
// A list of points, closed the same way.
using Loop = std::vector<Vec2>;

// Walks the face to the left of the directed edge a -> b, always taking the
// sharpest left turn (a dead end is walked out and back). The node loop
// starts a, b. None when `limit` steps pass without closing, when a node id
// is invalid, or when a node has no way on.
[[nodiscard]] std::optional<NodeLoop> trace(const Graph& graph, NodeId a, NodeId b, std::uint64_t limit);

// The node loop of the smallest counter-clockwise face around `p`: the
// edges crossing the horizontal ray to the right of `p` are tried nearest
// first, at most MAX_FACE_TRIES of them.
[[nodiscard]] std::optional<NodeLoop> outer_face(const Graph& graph, Vec2 p);

// The counter-clockwise outer boundary of the connected piece of `start`,
// when `start` is the leftmost node of its piece. None for a node without
// neighbours or when the walk fails.
[[nodiscard]] std::optional<Loop> outside(const Graph& graph, NodeId start, std::uint64_t limit);

// The counter-clockwise outline of the chains, which must form one connected
// piece once dangling edges are gone.
[[nodiscard]] std::optional<Loop> outline(std::span<const Chain> chains, double tol, double gap);

// The loop of the face around `p`. Dangling edges sticking into the face
// appear as out-and-back excursions; holes are not part of it.
[[nodiscard]] std::optional<Loop> enclosing_loop_gap(std::span<const Chain> chains, Vec2 p, double tol, double gap);

// A hole inside a picked boundary.
struct Island {
    // The hole's outer boundary, counter-clockwise.
    Loop points;
    // Ascending distinct chain indices of the chains of the hole's connected
    // piece, dangling parts included.
    std::vector<ChainIndex> sources;
};

struct GapBoundary {
    // The counter-clockwise loop around the picked point.
    Loop outer;
    // The holes inside it, at most MAX_ISLANDS.
    std::vector<Island> islands;
    // Ascending distinct chain indices of the edges along `outer`, bridge
    // edges included.
    std::vector<ChainIndex> sources;
};

// The loop around `p` with the islands inside it: connected pieces that the
// loop does not touch, that keep a cycle after pruning, whose leftmost node
// lies inside the loop, whose outline stays within the loop's box and does
// not contain `p`.
[[nodiscard]] std::optional<GapBoundary> boundary_at_gap(std::span<const Chain> chains, Vec2 p, double tol, double gap);

// A point strictly inside the loop: the middle of the widest span cut from
// the loop by a few horizontal scan lines. None for fewer than three points
// or a loop without interior width.
[[nodiscard]] std::optional<Vec2> interior_point(std::span<const Vec2> points);

}  // namespace plinwark_geom::region
