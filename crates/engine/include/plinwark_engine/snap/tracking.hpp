#pragma once
// Polar and object-snap tracking.
//
// While a point is asked, the cursor can be drawn onto tracking paths: polar
// rays from the prompt's base point, rays through points acquired on
// objects, extensions of curves beyond their ends, parallels to a line, and
// the crossings of such paths with each other or with drawing objects.
//
// A point is acquired by resting the cursor on it for DWELL_SECONDS (or by
// Shift in Shift mode); resting on it again toggles it off. At most
// MAX_ACQUIRED points are held, oldest first. The cursor pipeline builds a
// TrackConfig from the drafting settings for every query, asks for the
// acquisition candidate under the cursor, feeds it to Tracker::hover and
// then searches the paths with Tracker::track.
//
// Nothing here reports an error: non-finite input, degenerate shapes and
// empty searches give no candidate, no path and no track.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/entity/prim.hpp"
#include "plinwark_engine/settings.hpp"
#include "plinwark_engine/snap/osnap.hpp"
#include "plinwark_geom/curve.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_engine::snap::tracking {

using plinwark_geom::Vec2;

// At most this many points are acquired; a dwell this long acquires one.
inline constexpr std::size_t MAX_ACQUIRED = 7;
inline constexpr double DWELL_SECONDS = 0.4;
// At most this many polar angles, and this many paths near the cursor.
inline constexpr std::size_t MAX_POLAR_ANGLES = 360;
inline constexpr std::size_t MAX_NEAR_PATHS = 64;

// `osmode` bits that tracking acts on.
inline constexpr std::uint32_t TRACK_INTERSECTION = 32;
inline constexpr std::uint32_t TRACK_NEAREST = 512;
inline constexpr std::uint32_t TRACK_APPARENT = 2048;
inline constexpr std::uint32_t TRACK_EXTENSION = 4096;
inline constexpr std::uint32_t TRACK_PARALLEL = 8192;
inline constexpr std::uint32_t TRACK_SNAPS_OFF = 16384;

// An angle reduced into [0, 2*pi); a non-finite angle, and one that rounds
// to 2*pi, give 0.
[[nodiscard]] double normalise(double angle);

// The polar angles from `base`: the multiples of `increment` around the
// circle (just `base` when the increment is not a finite value above 1e-6),
// then the finite additional angles turned by `base`; an angle within 1e-9
// of one already listed is left out, and at most MAX_POLAR_ANGLES are kept.
[[nodiscard]] std::vector<double> polar_angles(const std::vector<double>& additional, double increment, double base);

// What tracking does for one cursor query, from the drafting settings.
struct TrackConfig {
    // Polar rays from the base point; empty when polar tracking is off or
    // ortho is on.
    std::vector<double> polar;
    // Directions of the rays through acquired points.
    std::vector<double> track_angles;
    std::uint32_t osmode = 0;
    bool otrack = false;
    // Points are acquired only while Shift is held.
    bool shift_acquire = false;

    friend bool operator==(const TrackConfig&, const TrackConfig&) = default;

    // `has_last_segment` tells whether the prompt's base point ends the last
    // drawn segment, whose direction is `last_direction`; `angbase` is the
    // drawing's ANGBASE in radians.
    [[nodiscard]] static TrackConfig relative_to(const Settings& settings, bool has_last_segment, double angbase,
                                                 double last_direction);
};

// The geometry of a tracking path.
struct PathShape {
    // The rest of an ellipse outside the excluded span of eccentric
    // anomalies; the whole ellipse without one.
    struct Ellipse {
        Vec2 center;
        // The major semi-axis vector.
        Vec2 major;
        // Minor over major length.
        double ratio = 1.0;
        std::optional<std::pair<double, double>> excluded;

        friend bool operator==(const Ellipse&, const Ellipse&) = default;
    };
    // The half-line from the origin along the unit direction.
    struct Ray {
        Vec2 origin;
        Vec2 dir;

        friend bool operator==(const Ray&, const Ray&) = default;
    };
    // The whole line through the origin.
    struct Line {
        Vec2 origin;
        Vec2 dir;

        friend bool operator==(const Line&, const Line&) = default;
    };
    // The rest of a circle outside the excluded (counter-clockwise) span of
    // angles; the whole circle without one.
    struct Circle {
        std::optional<std::pair<double, double>> excluded;
        Vec2 center;
        double radius = 0.0;

        friend bool operator==(const Circle&, const Circle&) = default;
    };

    std::variant<Ellipse, Ray, Line, Circle> geometry;

    friend bool operator==(const PathShape&, const PathShape&) = default;

    // The point of the path nearest p, when it exists and the path contains
    // it (a ray's origin itself is not a foot).
    [[nodiscard]] std::optional<Vec2> foot(Vec2 p) const;
    // Whether the path covers p, which lies on its carrier curve.
    [[nodiscard]] bool contains(Vec2 p) const;
    // Pieces of the carrier curve for intersections, which treat them as
    // whole lines and circles: a line piece of unit length for rays and
    // lines, a half circle for circles, and the tessellated ellipse.
    [[nodiscard]] std::vector<plinwark_geom::Segment> segments() const;
    // Finite, with a usable direction or size.
    [[nodiscard]] bool is_finite() const;
};

enum class PathKind : std::uint8_t { Polar, TrackRay, Extension, Parallel, ApparentIntersection };

// One tracking path: its shape, the label shown with it and the point it
// belongs to (the base point, an acquired point, an extended end).
struct TrackPath {
    PathShape shape;
    std::string label;
    Vec2 anchor;
    PathKind kind = PathKind::Polar;

    friend bool operator==(const TrackPath&, const TrackPath&) = default;
};

// One acquired tracking point.
struct Acquired {
    // An end of a curve that can be extended, with its extension path.
    struct Extendable {
        PathShape shape;
        std::string label;
        Vec2 at;

        friend bool operator==(const Extendable&, const Extendable&) = default;
    };
    // An object-snap point without extension.
    struct Point {
        std::string label;
        Vec2 at;

        friend bool operator==(const Point&, const Point&) = default;
    };
    // The point of a straight object nearest the cursor and the object's
    // unit direction.
    struct Parallel {
        Vec2 at;
        Vec2 dir;

        friend bool operator==(const Parallel&, const Parallel&) = default;
    };
    // A point of an object whose carrier (a line or a whole circle) takes
    // part in apparent intersections.
    struct Apparent {
        PathShape shape;
        Vec2 at;

        friend bool operator==(const Apparent&, const Apparent&) = default;
    };
    // A temporary track point ("tt").
    struct Temporary {
        Vec2 at;

        friend bool operator==(const Temporary&, const Temporary&) = default;
    };

    std::variant<Extendable, Point, Parallel, Apparent, Temporary> value;

    friend bool operator==(const Acquired&, const Acquired&) = default;

    [[nodiscard]] Vec2 at() const;
    [[nodiscard]] bool temporary() const { return std::holds_alternative<Temporary>(value); }

    // Whether two acquired points stand for the same thing: points within
    // (max(|a|, |b|) + 1) * 1e-9 (an extendable end and a plain point count
    // as one variant), parallels on one line, apparent carriers that
    // coincide.
    [[nodiscard]] static bool same(const Acquired& a, const Acquired& b);
};

// The result of tracking: one path, or the two paths that cross, the
// tracked point, and "Intersection" or "Apparent Intersection" for a
// crossing with an object or of two apparent-intersection paths.
struct Track {
    std::vector<TrackPath> paths;
    Vec2 point;
    std::optional<std::string> label;

    friend bool operator==(const Track&, const Track&) = default;

    // For a single straight path without label: its anchor and the unit
    // direction from it to the tracked point (typed distances go along it).
    [[nodiscard]] std::optional<std::pair<Vec2, Vec2>> along() const;
};

// The track moved to a whole number of steps from the path's anchor (at
// least one on a ray); none for crossings, labelled tracks, curved and
// apparent paths, and steps that are not finite values above 1e-9.
[[nodiscard]] std::optional<Track> polar_snap(const Track& track, double step);

// The acquisition candidate under the cursor, from the primitives gathered
// around it and the object snap found there (ignored when deferred, Nearest
// or not finite): an extendable curve end, a parallel or apparent carrier,
// or the snap point itself when object-snap tracking is on.
[[nodiscard]] std::optional<Acquired> candidate_from_prims(const std::optional<Snap>& snap, std::uint32_t osmode,
                                                           bool otrack, bool has_base,
                                                           const std::vector<plinwark_doc::entity::Prim>& prims,
                                                           Vec2 cursor, double aperture);

// The same after gathering the primitives of the space around the cursor.
[[nodiscard]] std::optional<Acquired> candidate(const plinwark_doc::Drawing& drawing, const plinwark_doc::Space& space,
                                                const std::optional<Snap>& snap, const TrackConfig& config,
                                                std::optional<Vec2> base, Vec2 cursor, double aperture);

// The session's tracking state.
struct Tracker {
    // The candidate whose dwell is running, and since when (seconds).
    std::optional<Acquired> pending;
    double pending_since = 0.0;
    // The candidate toggled last: not toggled again while the cursor stays.
    std::optional<Acquired> last_toggled;
    // The acquired points, oldest first.
    std::vector<Acquired> points;
    // The most recent tracking result.
    std::optional<Track> last;

    friend bool operator==(const Tracker&, const Tracker&) = default;

    [[nodiscard]] bool empty() const { return points.empty(); }
    // Forgets everything (the canvas does this while no point is asked).
    void reset() { *this = Tracker{}; }
    // Removes the temporary track points.
    void clear_temporary() {
        std::erase_if(points, [](const Acquired& p) { return p.temporary(); });
    }
    // Adds a finite temporary tracking point unless the same one is held
    // already, keeping at most MAX_ACQUIRED points.
    void acquire_temporary(Vec2 p);
    // The candidate under the cursor at `time`: a dwell of DWELL_SECONDS on
    // it (or, in Shift mode, Shift held) toggles it. True while a dwell is
    // running, so that the caller asks for a repaint.
    bool hover(const std::optional<Acquired>& candidate, bool shift_acquire, bool shift, double time);
    // Removes the candidate when held, else appends it (the oldest going
    // when more than MAX_ACQUIRED would be held).
    void toggle(const Acquired& candidate);
    // The paths of the polar angles and of the acquired points, in that
    // order; those that are not finite are left out.
    [[nodiscard]] std::vector<TrackPath> paths(const TrackConfig& config, std::optional<Vec2> base) const;
    // The tracked point near the cursor: the nearest crossing of two paths
    // within the aperture, else the nearest crossing of a path with an
    // object, else the nearest path within the tolerance. Stored in `last`.
    std::optional<Track> track(const plinwark_doc::Drawing& drawing, const plinwark_doc::Space& space,
                               const TrackConfig& config, std::optional<Vec2> base, Vec2 cursor, double aperture,
                               double tolerance);
};

}  // namespace plinwark_engine::snap::tracking
