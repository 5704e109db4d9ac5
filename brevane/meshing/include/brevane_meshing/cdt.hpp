#pragma once
// The constrained Delaunay triangulation the face meshers work in: 2D
// points with double coordinates, 32-bit vertex handles given in insertion
// order from 0, constraint edges that no later insertion or flip removes,
// and faces numbered with 0 as the outer face and 1 onward the inner
// triangles, each given counter-clockwise.
//
// Every decision is taken on the exact orientation and in-circle
// predicates, so the result depends only on the input, never on rounding
// paths; the same calls in the same order give the same faces in the same
// order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "brevane_core/fault.hpp"
#include "brevane_core/vec.hpp"

namespace brevane_meshing::cdt {

using brevane_core::Point2;
using VertexHandle = std::uint32_t;

// A triangulation holds at most this many vertices (32-bit handles).
inline constexpr std::uint64_t MAX_VERTICES = std::uint64_t{1} << 32;

class Triangulation {
public:
    // Inserts a point and returns its handle. A point at the position of an
    // existing vertex gives that vertex's handle and adds nothing. Each
    // coordinate passes through brevane_core::predicates::admit_coordinate:
    // NaN, infinities and magnitudes above its limit are refused with a
    // fault; magnitudes below its floor are stored as 0. A point lying on a
    // constraint edge splits that constraint in two.
    brevane_core::Result<VertexHandle> insert(Point2 point);

    std::size_t num_vertices() const { return points_.size(); }
    // The stored position (after the coordinate admission above).
    const Point2& vertex(VertexHandle handle) const { return points_[handle]; }

    // Whether the segment from a to b, split at every vertex lying on it,
    // crosses no existing constraint edge. Touching a constraint at a vertex
    // is not a crossing.
    bool can_add_constraint(VertexHandle a, VertexHandle b) const;
    // Adds the constraint from a to b as the chain of edges between the
    // vertices lying on it, in order from a; a piece that would cross an
    // existing constraint is left out. Returns the edges made constraints
    // by this call (already constrained pieces are not repeated). While all
    // vertices are still collinear the constraint is kept and laid in once
    // the first triangle exists; the call then returns (a, b) alone.
    std::vector<std::array<VertexHandle, 2>> add_constraint(VertexHandle a, VertexHandle b);
    bool is_constraint_edge(VertexHandle a, VertexHandle b) const;
    std::size_t num_constraints() const { return constraint_count_; }

    // The number of faces, the outer face included.
    std::size_t num_faces() const { return inner_count_ + 1; }
    // The corners of every inner face in face order (face k + 1 is entry
    // k), counter-clockwise.
    std::vector<std::array<VertexHandle, 3>> inner_faces() const;

private:
    static constexpr VertexHandle GHOST = 0xffffffffu;
    static constexpr std::uint32_t NONE = 0xffffffffu;

    // Corner i faces the edge (v[i + 1], v[i + 2]); n[i] is the triangle
    // across that edge and c[i] whether it is a constraint. Inner triangles
    // run counter-clockwise; the ghost triangle (a, b, GHOST) stands outside
    // the hull edge from a to b, the ghost always in slot 2.
    struct Tri {
        std::array<VertexHandle, 3> v{};
        std::array<std::uint32_t, 3> n{NONE, NONE, NONE};
        std::array<bool, 3> c{};
        bool alive = false;
        std::uint32_t stamp = 0;
        bool ghost() const { return v[2] == GHOST; }
    };
    struct Crossing {
        VertexHandle left = 0, right = 0;
    };
    // The path of a segment from one vertex: the vertex where it next meets
    // a vertex on its line and the edges it crosses to get there.
    struct Trace {
        VertexHandle reached = 0;
        std::vector<Crossing> crossed;
        bool blocked = false;
    };

    void build_first_triangle(VertexHandle a, VertexHandle b, VertexHandle c);
    void insert_vertex(VertexHandle h, std::uint32_t start);
    void kill(std::uint32_t t);
    // The vertex at p, or a triangle whose closure holds p (a ghost when p
    // lies strictly outside the hull).
    struct Location {
        bool at_vertex = false;
        std::uint32_t index = 0;
    };
    Location locate(const Point2& p) const;
    bool in_conflict(std::uint32_t t, const Point2& p) const;
    bool on_open_segment(VertexHandle a, VertexHandle b, const Point2& p) const;
    std::uint32_t new_tri(VertexHandle a, VertexHandle b, VertexHandle c);
    void link(std::uint32_t t, int i, std::uint32_t u, int j);
    void relink(std::uint32_t x, std::uint32_t from, std::uint32_t to);
    // The triangle with the directed edge a -> b and the index of the corner
    // facing it.
    std::optional<std::pair<std::uint32_t, int>> find_edge(VertexHandle a, VertexHandle b) const;
    Trace trace(VertexHandle from, VertexHandle to) const;
    bool flip(std::uint32_t t, int i);
    std::vector<std::array<VertexHandle, 2>> add_piece(VertexHandle a, VertexHandle b,
                                                       const std::vector<Crossing>& crossed);
    bool mark_constraint(VertexHandle a, VertexHandle b);
    void restore_delaunay(std::vector<std::array<VertexHandle, 2>> edges);

    std::vector<Point2> points_;
    std::vector<Tri> tris_;
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t> vertex_tri_;
    std::vector<std::array<VertexHandle, 2>> pending_constraints_;
    mutable std::uint32_t last_ = NONE;
    mutable std::uint32_t walk_seed_ = 0x9e3779b9u;
    std::uint32_t epoch_ = 0;
    std::size_t inner_count_ = 0;
    std::size_t constraint_count_ = 0;
};

}  // namespace brevane_meshing::cdt
