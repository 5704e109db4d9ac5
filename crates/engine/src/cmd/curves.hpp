#pragma once
// Geometric and lookup helpers that drawing and editing commands share.
//
// Chain: any open or closed curve entity flattened to its line and arc
// pieces in travel order. TanObj: a picked line or circle taking part in a
// tangency, with the tangent-circle solvers ttr and ttt. The arc solvers
// turn the classic arc inputs (start, centre, end, included angle, chord,
// start direction, radius) into an Arc. And the object access many
// commands use: copying an entity by handle, picking under the cursor, the
// lock test and reading handles from JSON parameters.
//
// Everything works in the XY plane of drawing units with angles in radians.
// Angles are normalised into [0, 2*pi); an arc sweep of at most 1e-9 stands
// for a full turn wherever a length, bulge or vertex is derived from it.
// Nothing here changes the drawing: an unusable input gives none, an empty
// list, 0 or +infinity, and only `entity` reports an error.

#include <array>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_geom/curve.hpp"
#include "plinwark_geom/spline.hpp"
#include "plinwark_geom/vec.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine {
class Session;
}

namespace plinwark_engine::cmd::curves {

using plinwark_doc::Handle;
using plinwark_geom::Arc;
using plinwark_geom::Circle;
using plinwark_geom::PolyVertex;
using plinwark_geom::Segment;
using plinwark_geom::Vec2;

// The angle brought into [0, 2*pi); a non-finite angle gives 0.
[[nodiscard]] double norm_angle(double angle);
// norm_angle(end - start), 2*pi when that is at most 1e-9.
[[nodiscard]] double full_sweep(double start, double end);
// (a + b) / 2, or a/2 + b/2 when a coordinate is too large for the sum.
[[nodiscard]] Vec2 midpoint(Vec2 a, Vec2 b);

// ---- chains

struct Chain {
    // The pieces in travel order, never empty.
    std::vector<Segment> segments;
    bool closed = false;

    // The chain of a curve entity: line, circle (two half arcs), arc,
    // ellipse and spline (tessellated), lightweight and 3D polylines. None
    // for any other kind or a curve without pieces.
    [[nodiscard]] static std::optional<Chain> of(const plinwark_doc::EntityKind& kind);

    // The travelled start of the first piece and the travelled end of the
    // last; none for an empty chain.
    [[nodiscard]] std::optional<Vec2> start() const;
    [[nodiscard]] std::optional<Vec2> end() const;
    // One vertex per piece at its travelled start, with the piece's bulge;
    // an open chain also gets its end point.
    [[nodiscard]] std::vector<PolyVertex> vertices() const;
    // The point and unit tangent at a distance along the chain; beyond the
    // end, the end with the last piece's tangent there.
    [[nodiscard]] std::optional<std::pair<Vec2, Vec2>> at_length(double s) const;
};

// The smallest distance from p to the kind's display primitives;
// +infinity when the kind has none.
[[nodiscard]] double kind_distance(const plinwark_doc::EntityKind& kind, Vec2 p);

// Where the newest open curve of the current space ends and the direction
// it leaves there: lines longer than 1e-9, open polylines and arcs answer,
// everything else is passed over.
[[nodiscard]] std::optional<std::pair<Vec2, Vec2>> last_curve_end(const Session& session);

// The parameter of the spline's point nearest p: a coarse scan of 401
// samples, then a ternary search about the best.
[[nodiscard]] double spline_param_of(const plinwark_geom::spline::Spline& spline, Vec2 p);

// The same shape travelled the other way: bulges negated and widths swapped
// with the segments they belong to.
[[nodiscard]] std::vector<PolyVertex> reverse_vertices(std::span<const PolyVertex> vertices, bool closed);

// The bulge of the arc from start through `through` to end; 0 when the
// points are collinear.
[[nodiscard]] double bulge_through(Vec2 start, Vec2 through, Vec2 end);

// ---- object access

// A copy of the entity (model space first, then each layout's paper
// space); NoDocument, or "no such object".
[[nodiscard]] std::expected<plinwark_doc::Entity, EngineError> entity(const Session& session, Handle handle);
// The object under p in the current space, within the pick aperture.
[[nodiscard]] std::optional<Handle> pick_at(const Session& session, Vec2 p);
// Whether the object's layer is locked, or a reference edit is open and the
// object is outside its working set.
[[nodiscard]] bool is_locked(const Session& session, Handle handle);
// A handle given as hexadecimal text or a non-negative integer.
[[nodiscard]] std::optional<Handle> handle_value(const plinwark_support::json::Value& value);
[[nodiscard]] std::optional<Handle> handle_param(const plinwark_support::json::Value& params, std::string_view key);

// ---- tangent objects

// A picked object as it takes part in a tangency: the unbounded line
// through two points, or a whole circle.
struct TanObj {
    struct Line {
        Vec2 p1;
        Vec2 p2;
        friend bool operator==(const Line&, const Line&) = default;
    };
    struct Round {
        Vec2 center;
        double radius = 0.0;
        friend bool operator==(const Round&, const Round&) = default;
    };
    std::variant<Line, Round> form;

    friend bool operator==(const TanObj&, const TanObj&) = default;

    // Lines, rays and construction lines give their line; circles and arcs
    // their whole circle; a polyline the piece nearest the pick.
    [[nodiscard]] static std::optional<TanObj> from_kind(const plinwark_doc::EntityKind& kind, Vec2 pick);
    // Where a circle of centre `center` and radius `radius` touches the
    // object.
    [[nodiscard]] Vec2 touch(Vec2 center, double radius) const;
    // The objects at distance r: a line's two parallels (left first), a
    // circle's outer and (when distinct) inner concentric circle.
    [[nodiscard]] std::vector<TanObj> offsets(double r) const;
};

// One tangency condition on the centre c and radius rho of the wanted
// circle, as a residual with its derivatives.
struct TanEq {
    enum class Form : std::uint8_t { LineLeft, LineRight, Outside, Inside, Around };
    Form form = Form::LineLeft;
    // Line: unit left normal and offset term -n.p1. Circle: centre, radius.
    Vec2 normal;
    double offset = 0.0;
    Vec2 center;
    double radius = 0.0;

    [[nodiscard]] double residual(Vec2 c, double rho) const;
    // d residual / d (c.x, c.y, rho).
    [[nodiscard]] std::array<double, 3> gradient(Vec2 c, double rho) const;
};

// A line's two equations (left, right) or a circle's three (outside,
// inside, around).
[[nodiscard]] std::vector<TanEq> eq_variants(const TanObj& obj);

// The circle of radius r tangent to both objects whose touch points lie
// nearest the picks.
[[nodiscard]] std::optional<Circle> ttr(const TanObj& a, Vec2 qa, const TanObj& b, Vec2 qb, double r);
// The circle tangent to three objects nearest their picks (Newton's method
// from two starting guesses over every combination of equations).
[[nodiscard]] std::optional<Circle> ttt(const std::array<std::pair<TanObj, Vec2>, 3>& objects);

// ---- arc solvers; each arc runs counter-clockwise from start to end angle

// Start, centre and included angle (negative: clockwise from the start).
[[nodiscard]] std::optional<Arc> arc_sca(Vec2 start, Vec2 center, double angle);
// Start, centre and chord length (negative: the major arc).
[[nodiscard]] std::optional<Arc> arc_scl(Vec2 start, Vec2 center, double chord);
// Start, end and included angle (negative: clockwise from the start).
[[nodiscard]] std::optional<Arc> arc_sea(Vec2 start, Vec2 end, double angle);
// Start, end and the direction in which the arc leaves the start.
[[nodiscard]] std::optional<Arc> arc_sed(Vec2 start, Vec2 end, Vec2 direction);
// Start, end and radius (negative: the major arc).
[[nodiscard]] std::optional<Arc> arc_ser(Vec2 start, Vec2 end, double radius);

}  // namespace plinwark_engine::cmd::curves
