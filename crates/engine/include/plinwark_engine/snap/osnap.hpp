#pragma once
// Object snap: the exact points of existing geometry near the cursor.
//
// A query gathers the visible entities near the cursor (through the space's
// spatial index for large spaces), collects the candidate points of the
// enabled kinds (end, mid, centre, quadrant, node, insertion, geometric
// centre) together with the display primitives they came from, adds the
// points that depend on pairs of primitives or on the previous point
// (intersections, perpendicular and tangent points), and chooses the nearest
// one with a preference for end points and intersections. When nothing
// counts, a tangent or perpendicular pick may be deferred until the other
// end of a line is known, and the nearest point of the geometry is the last
// resort. In a paper-space layout the model space is searched as well
// through the viewports under the cursor.
//
// Nothing here reports an error: degenerate or non-finite input gives no
// snap.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/entity/prim.hpp"
#include "plinwark_engine/snap_pick.hpp"
#include "plinwark_engine/spatial.hpp"
#include "plinwark_geom/bounds.hpp"
#include "plinwark_geom/curve.hpp"

namespace plinwark_engine::snap {

using plinwark_doc::Drawing;
using plinwark_doc::Entity;
using plinwark_doc::Handle;
using plinwark_doc::Space;
using plinwark_doc::entity::Prim;
using plinwark_geom::Bounds2;

// Mode bits beside the kind bits (the kind bits are those of OSMODE, see
// pointmod.hpp): no object snap at all, and hatches taking part.
inline constexpr std::uint32_t SNAPS_OFF = 16384;
inline constexpr std::uint32_t HATCH_SNAP = 65536;

// Limits of one gathering.
inline constexpr std::size_t MAX_GATHERED = 2000;
inline constexpr std::size_t BLOCK_VISIT_BUDGET = 20000;
inline constexpr std::uint64_t MAX_BLOCK_DEPTH = 15;
inline constexpr std::size_t MAX_INTERSECTION_PRIMS = 200;
inline constexpr std::uint32_t MAX_ARRAY_CELLS = 10000;

struct SnapCandidate {
    std::uint32_t kind = 0;
    Vec2 point;

    friend bool operator==(const SnapCandidate&, const SnapCandidate&) = default;
};

// A planar affine map: p goes to p.x * x + p.y * y + t.
struct Xform {
    Vec2 x{1, 0};
    Vec2 y{0, 1};
    Vec2 t{0, 0};

    [[nodiscard]] Vec2 apply(Vec2 p) const { return x * p.x + y * p.y + t; }
    [[nodiscard]] Vec2 linear(Vec2 v) const { return x * v.x + y * v.y; }
    // This map after `inner`: p goes to this(inner(p)).
    [[nodiscard]] Xform after(const Xform& inner) const { return {linear(inner.x), linear(inner.y), apply(inner.t)}; }
};

// What a gathering found: the candidates in visiting order and the
// primitives that survived its filters.
struct Gathered {
    std::vector<SnapCandidate> candidates;
    std::vector<Prim> prims;
};

// Gathers the candidates of the enabled kinds of `mode` near the cursor,
// ignoring entities on the excluded layers (ASCII case ignored). None when
// the space does not exist.
[[nodiscard]] std::optional<Gathered> gather_in(const Drawing& drawing, const Space& space,
                                                const spatial::IndexRef& index, std::uint32_t mode,
                                                const std::vector<std::string>& excluded, Vec2 cursor, double aperture);

// A primitive as line and arc pieces (curves tessellated, infinite lines as
// long segments).
[[nodiscard]] std::vector<plinwark_geom::Segment> prim_segments(const Prim& prim);

// The elliptical arc mapped by the transform.
[[nodiscard]] plinwark_geom::Ellipse xform_ellipse(const plinwark_geom::Ellipse& e, const Xform& m);

namespace curves {
// The arc-length midpoint of an elliptical arc that is not full.
[[nodiscard]] std::optional<Vec2> ellipse_mid(const plinwark_geom::Ellipse& e);
// The arc-length midpoint of an open spline with a valid domain.
[[nodiscard]] std::optional<Vec2> spline_mid(const plinwark_geom::spline::Spline& s);
// Points of the arc where a tangent passes through q.
[[nodiscard]] std::vector<Vec2> ellipse_tangents(const plinwark_geom::Ellipse& e, Vec2 q);
// Feet of the perpendiculars from q on the arc.
[[nodiscard]] std::vector<Vec2> ellipse_perpendiculars(const plinwark_geom::Ellipse& e, Vec2 q);
[[nodiscard]] std::vector<Vec2> spline_tangents(const plinwark_geom::spline::Spline& s, Vec2 q);
[[nodiscard]] std::vector<Vec2> spline_perpendiculars(const plinwark_geom::spline::Spline& s, Vec2 q);
}  // namespace curves

// A snap made in model space and seen through a paper-space viewport.
struct ViaViewport {
    Vec2 model_point;
    Handle viewport;
    // Paper units per model unit.
    double scale = 1.0;

    friend bool operator==(const ViaViewport&, const ViaViewport&) = default;
};

// The result of one object-snap query.
struct Snap {
    std::optional<ViaViewport> via;
    std::optional<DeferredSnap> deferred;
    // The kind's display name, "Deferred Tangent" or "Deferred
    // Perpendicular".
    std::string name;
    Vec2 point;
    std::uint32_t kind = 0;
};

// The display name of a snap kind; "Snap" for a value that is not one known
// kind bit.
[[nodiscard]] std::string snap_display_name(std::uint32_t kind);

// The object snap at the cursor, in the space's own coordinates. `last` is
// the base point of the prompt (perpendicular and tangent points are taken
// from it); `allow_deferred` lets a tangent or perpendicular pick wait for
// the other end of a line.
[[nodiscard]] std::optional<Snap> osnap(const Drawing& drawing, const Space& space, std::uint32_t mode,
                                        std::optional<Vec2> last, bool allow_deferred, Vec2 cursor, double aperture);

// osnap with the primitives gathered in the space itself (for tracking).
[[nodiscard]] std::pair<std::optional<Snap>, std::vector<Prim>> osnap_with_neighborhood(
    const Drawing& drawing, const Space& space, const spatial::IndexRef& index, std::uint32_t mode,
    std::optional<Vec2> last, Vec2 cursor, double aperture, bool allow_deferred);

// The search in one space: none when gathering gave nothing, else the snap
// (if any) and the gathered primitives. Candidates outside `clip` do not
// count.
[[nodiscard]] std::optional<std::pair<std::optional<Snap>, std::vector<Prim>>> osnap_in_with_prims(
    const Drawing& drawing, const Space& space, const spatial::IndexRef& index, std::uint32_t mode,
    std::optional<Vec2> last, Vec2 cursor, double aperture, bool allow_deferred,
    const std::vector<std::string>& excluded, const std::optional<Bounds2>& clip);

// Whether a piece's bounds, slightly grown, meet the probe box (always with
// no box).
[[nodiscard]] bool segment_may_intersect_probe(const plinwark_geom::Segment& s, const std::optional<Bounds2>& probe);

namespace viewport {

// How one paper-space viewport maps model space onto paper.
struct Projection {
    Handle handle;
    Vec2 center;
    Vec2 view_center;
    double scale = 1.0;
    Vec2 model_min, model_max;
    Vec2 paper_min, paper_max;
    std::vector<std::string> frozen_layers;

    // None for the layout's own viewport (id 1) and for a viewport whose
    // sizes or centres do not give a finite mapping.
    [[nodiscard]] static std::optional<Projection> make(const plinwark_doc::entity::Viewport& vp, Handle handle);
    // A model-space snap carried to paper; none outside the viewport.
    [[nodiscard]] std::optional<Snap> hit(const Snap& model) const;
    [[nodiscard]] Vec2 to_model(Vec2 paper) const { return view_center + (paper - center) / scale; }
    [[nodiscard]] Vec2 to_paper(Vec2 model) const { return (model - view_center) * scale + center; }
};

// The visible viewports of a paper space (at most 256 looked at) whose
// rectangle meets the square of `radius` around the point. Empty for model
// space and unknown layouts.
[[nodiscard]] std::vector<Projection> near(const Drawing& drawing, const Space& space, Vec2 p, double radius);

}  // namespace viewport

}  // namespace plinwark_engine::snap
