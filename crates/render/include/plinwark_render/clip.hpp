#pragma once
// Clipping against an axis-aligned rectangle (segments, infinite lines,
// polylines, polygons, triangle lists), the clean-up every clip polygon goes
// through, and clip regions bounded by any simple or self-touching polygon,
// answered with the even-odd rule.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "plinwark_doc/entity/kind.hpp"
#include "plinwark_geom/bounds.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_render::clip {

using plinwark_geom::Bounds2;
using plinwark_geom::Vec2;

// Polygon clean-up looks at no more points than this.
inline constexpr std::size_t MAX_CLEAN_POINTS = 4096;
// Horizontal bands of a clip region's edge index.
inline constexpr std::size_t CLIP_BANDS = 64;
// A region's triangle clip stops once its output passes this many points.
inline constexpr std::size_t MAX_REGION_CLIP_POINTS = 6'000'000;

// The part of p + t·d for t in [t0, t1] inside the rectangle (edges
// included), as a parameter interval; none when it misses.
[[nodiscard]] std::optional<std::pair<double, double>> clip_params(const Bounds2& rect, Vec2 p, Vec2 d, double t0,
                                                                   double t1);

// The visible segment of a ray (one way from origin) or of a construction
// line (both ways), start point first.
[[nodiscard]] std::optional<std::pair<Vec2, Vec2>> clip_infinite(const Bounds2& rect, Vec2 origin, Vec2 direction,
                                                                 bool ray);

// The pieces of a polyline inside the rectangle, in path order, each of two
// or more points.
[[nodiscard]] std::vector<std::vector<Vec2>> clip_polyline(const std::vector<Vec2>& points, const Bounds2& rect);

// A closed ring clipped to the rectangle (an open ring, possibly empty).
[[nodiscard]] std::vector<Vec2> clip_polygon(const std::vector<Vec2>& points, const Bounds2& rect);

// A flat triangle list clipped to the rectangle, still a flat triangle list.
[[nodiscard]] std::vector<Vec2> clip_triangles(const std::vector<Vec2>& points, const Bounds2& rect);

// A raw point ring made usable: thinned to at most 4096 points looked at,
// non-finite and repeated points dropped, the closing repeat removed; none
// for fewer than three points, a flat box or no area.
[[nodiscard]] std::optional<std::vector<Vec2>> clean_polygon(std::vector<Vec2> points);

// The clip polygon of a boundary object (closed polyline, circle, full
// ellipse, closed 3D polyline, closed spline), already cleaned; none for any
// other object.
[[nodiscard]] std::optional<std::vector<Vec2>> boundary_polygon(const plinwark_doc::entity::EntityKind& entity);

// A clip region over a cleaned polygon, with its edges indexed in horizontal
// bands and its even-odd triangulation. Never changed once made.
struct PolyClip {
    struct Triangle {
        std::array<Vec2, 3> points;
        Bounds2 bounds;
    };

    std::vector<Vec2> points;
    std::array<std::vector<std::uint32_t>, CLIP_BANDS> bands;
    std::vector<Triangle> triangles;
    Bounds2 bounds;
    double band_height = 0.0;

    // None when the polygon does not survive clean-up.
    [[nodiscard]] static std::optional<PolyClip> make(std::vector<Vec2> points);

    // Whether p lies inside, by the even-odd rule.
    [[nodiscard]] bool contains(Vec2 p) const;
    // The parameters at which segment a → b crosses the boundary, ascending,
    // near-equal values once.
    [[nodiscard]] std::vector<double> crossings(Vec2 a, Vec2 b) const;
    // The pieces of a polyline inside the region, each of two or more points.
    [[nodiscard]] std::vector<std::vector<Vec2>> clip_polyline(const std::vector<Vec2>& points) const;
    // A flat triangle list cut to the region.
    [[nodiscard]] std::vector<Vec2> clip_triangles(const std::vector<Vec2>& points) const;

    [[nodiscard]] std::size_t band_of(double y) const;
};

}  // namespace plinwark_render::clip

#include <variant>

#include "plinwark_render/display_list.hpp"

namespace plinwark_render {

// Where appended content is kept: a rectangle of the output, or a region.
using Clip = std::variant<Bounds2, const clip::PolyClip*>;

// Adds other's items after self's, clipped: polylines cut into pieces,
// triangles cut, rays and construction lines brought to segments, dots kept
// when inside. Texts, layer ids, pen codes and the entity count are left to
// the caller.
void append_clipped(DisplayList& self, const DisplayList& other, const Clip& clip);

}  // namespace plinwark_render
