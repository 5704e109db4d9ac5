#pragma once
// The modeling package's elementary constructions: placed circular arcs,
// circles as closed wires, the plane that carries a set of loops, planar
// faces on wires, and the modeling errors with their texts.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "brevane_geometry/decorators/conversions.hpp"
#include "brevane_modeling/sweep.hpp"
#include "brevane_topology/errors.hpp"

namespace brevane_modeling {

namespace errors {

struct Error {
    enum class Kind : std::uint8_t {
        TopologyError,
        NonPlanarWire,
        EdgeCountMismatch,
        OpenProfileWire,
        AmbiguousNesting,
        NoOuterLoop,
        DegenerateArcTangent,
        ArcTangentParallelToChord,
    };
    Kind kind = Kind::TopologyError;
    brevane_topology::Error topology = brevane_topology::Error::SameVertex;

    static Error from(brevane_topology::Error e) { return {Kind::TopologyError, e}; }
    static Error of(Kind k) { return {k}; }
    // The topology kinds keep their numbers 0 to 8; the others follow.
    std::uint8_t number() const {
        return kind == Kind::TopologyError ? static_cast<std::uint8_t>(topology)
                                           : static_cast<std::uint8_t>(8 + static_cast<std::uint8_t>(kind));
    }
    std::string message() const;
    friend bool operator==(const Error&, const Error&) = default;
};

}  // namespace errors

namespace geom_impls {

using brevane_core::Point3;
using brevane_core::Vector3;
using brevane_geometry::decorators::CircleArc;

// The arc p describes turning by the angle about the line through origin
// along the unit axis; its centre is the foot of p on that line.
CircleArc circle_arc(const Point3& p, const Point3& origin, const Vector3& axis, double angle);
// The arc from start through transit to end, turning counter-clockwise
// about its normal. Collinear points give non-finite values.
CircleArc circle_arc_by_three_points(const Point3& start, const Point3& end, const Point3& transit);
// The plane of closed point loops, its normal along their vector area and
// its unit square over their bounding rectangle; none for degenerate or
// non-planar loops.
std::optional<brevane_geometry::specifieds::Plane> attach_plane(std::vector<std::vector<Point3>> loops);

}  // namespace geom_impls

namespace topo_impls {
// Whether every boundary edge of the face starts and ends at its vertices
// and lies on the face's surface, each within the tolerance per
// coordinate.
bool is_geometric_consistent(const sweep::Face& face);
}  // namespace topo_impls

namespace primitive {
// A closed wire of n equal arcs starting at p; a division below 2 is
// refused.
brevane_core::Result<sweep::Wire> circle(const brevane_core::Point3& p, const brevane_core::Point3& origin,
                                         const brevane_core::Vector3& axis, std::size_t division);
}  // namespace primitive

namespace builder {

// A partial turn by a signed angle, or a closed full turn.
struct RevolveAngle {
    bool full = false;
    double angle = 0.0;
    static RevolveAngle partial(double a) { return {false, a}; }
    static RevolveAngle full_turn() { return {true, 0.0}; }
};

// Turns the element about the line through origin along the unit axis in
// `division` steps: a vertex into a wire of arcs, an edge or a wire into a
// shell, a face into a solid. A full turn closes on the element itself and
// needs two steps at least; a partial one needs one.
brevane_core::Result<sweep::Wire> revolve(const sweep::Vertex& v, const brevane_core::Point3& origin,
                                          const brevane_core::Vector3& axis, RevolveAngle angle, std::size_t division);
brevane_core::Result<sweep::Shell> revolve(const sweep::Edge& e, const brevane_core::Point3& origin,
                                           const brevane_core::Vector3& axis, RevolveAngle angle, std::size_t division);
brevane_core::Result<sweep::Shell> revolve(const sweep::Wire& w, const brevane_core::Point3& origin,
                                           const brevane_core::Vector3& axis, RevolveAngle angle, std::size_t division);
brevane_core::Result<sweep::Solid> revolve(const sweep::Face& f, const brevane_core::Point3& origin,
                                           const brevane_core::Vector3& axis, RevolveAngle angle, std::size_t division);

// The wire case with its ends on the axis repaired: the faces about each
// pole become triangles meeting in the one pole vertex.
brevane_core::Result<sweep::Shell> revolve_wire(const sweep::Wire& w, const brevane_core::Point3& origin,
                                                const brevane_core::Vector3& axis, RevolveAngle angle,
                                                std::size_t division);

// A straight edge from the front vertex to the back one. Vertices are
// shared, never copied; one vertex twice is a fault, equal points on two
// vertices give a zero-length edge.
brevane_core::Result<sweep::Edge> line(const sweep::Vertex& front, const sweep::Vertex& back);
// The circular arc edge from front through the transit point to back, in
// its exact rational form. Collinear points give non-finite geometry.
brevane_core::Result<sweep::Edge> try_circle_arc(const sweep::Vertex& front, const sweep::Vertex& back,
                                                 const brevane_core::Point3& transit);
// The Bézier edge whose control points are the front point, the given
// points in order and the back point; its degree is one more than the
// number of given points.
brevane_core::Result<sweep::Edge> bezier(const sweep::Vertex& front, const sweep::Vertex& back,
                                         const std::vector<brevane_core::Point3>& inter);
// The ruled shell between two wires of as many edges: for each edge pair
// one face bounded by the first edge, the line between the backs, the
// second edge turned over and the line between the fronts turned over,
// on the ruled surface of the two curves. Lines joining one pair of
// vertices are made once, so neighbouring faces share them. Wires of
// different lengths are EdgeCountMismatch; a curve without a rational
// form is a fault.
brevane_core::Result<std::expected<sweep::Shell, errors::Error>> try_wire_homotopy(const sweep::Wire& w0,
                                                                                   const sweep::Wire& w1);

// The planar face bounded by the wires; NonPlanarWire when no plane
// carries them, the boundary errors of the face constructor otherwise.
std::expected<sweep::Face, errors::Error> try_attach_plane(const std::vector<sweep::Wire>& wires);
}  // namespace builder

}  // namespace brevane_modeling
