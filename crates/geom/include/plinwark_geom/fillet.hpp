#pragma once
// Circles of a given radius that touch two curves at once.
//
// A circle of radius r touches two curves where their offset curves at
// distance r cross, so tangent_circles traces the offset curves of both
// curves for each choice of side, finds where the traced polylines cross and
// polishes each crossing with Newton's method. The work is bounded by fixed
// limits (samples per curve, coarse candidates per side choice, Newton steps,
// solutions); nothing reports an error, impossible cases give empty lists.

#include <cstddef>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "plinwark_geom/bounds.hpp"
#include "plinwark_geom/curve.hpp"
#include "plinwark_geom/spline.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_geom::fillet {

using bounds::Bounds2;
using curve::Circle;
using curve::Ellipse;
using curve::Line;
using spline::Spline;
using vec::Vec2;

// Most solutions tangent_circles returns.
inline constexpr std::size_t MAX_TAN_CIRCLES = 64;

// A parameter interval of a curve. `clamp` holds parameters within [lo, hi]
// during the search (splines only).
struct ParamRange {
    double lo = 0.0;
    double hi = 0.0;
    bool clamp = false;

    friend bool operator==(const ParamRange&, const ParamRange&) = default;
};

// A curve to be touched.
//
// A Line is infinite, a Circle stands for an arc too (its whole circle), an
// Ellipse is taken over the parameters 0 to 2*pi. The caller builds a Line
// only from two points more than 1e-12 apart and a Spline only when it is
// valid (degree at least 1 and below the control count, control count plus
// degree plus one knots, never decreasing); other input has no TanCurve.
struct TanCurve {
    std::variant<Line, Circle, Ellipse, Spline> shape;

    friend bool operator==(const TanCurve&, const TanCurve&) = default;

    // The curve point at parameter t: start + t*(end - start) on a line,
    // centre + r*(cos t, sin t) on a circle, the ellipse and spline points.
    Vec2 point(double t) const;

    // The point at distance d from the curve point at t along the left
    // normal of increasing parameter (inside a circle, left of a line's
    // direction); the curve point itself when d is 0. None where the
    // derivative vanishes (at most 1e-9 long) or the result is not finite.
    std::optional<Vec2> offset(double t, double d) const;

    // The parameters to search: 0 to 2*pi for a circle or ellipse, the knot
    // domain (clamped) for a spline, and for a line the span of the
    // projections of the corners of `box`. None for a degenerate curve.
    std::optional<ParamRange> range(const Bounds2& box) const;
};

// One sample of an offset curve.
struct Sample {
    double t = 0.0;
    Vec2 p;

    friend bool operator==(const Sample&, const Sample&) = default;
};

// Consecutive samples of an offset curve, parameters increasing.
using SampleRun = std::vector<Sample>;

// The offset curve at distance d sampled at equal parameter steps from lo to
// hi (1 step for a line, 720 for a circle or ellipse, 16 per control point
// held within 256 to 2048 for a spline). A parameter without an offset point
// ends the current run; runs of fewer than two samples are dropped.
std::vector<SampleRun> sample(const TanCurve& curve, double lo, double hi, double d);

// A circle touching both curves: the touch points, the centre, and the curve
// parameters of the touch points.
struct TanCircle {
    Vec2 p1;
    Vec2 p2;
    Vec2 center;
    double t1 = 0.0;
    double t2 = 0.0;

    friend bool operator==(const TanCircle&, const TanCircle&) = default;
};

// Every circle of `radius` touching both curves near the region spanned by
// the curves and the `hints` (the points the user picked), at most
// MAX_TAN_CIRCLES. Side choices are tried in the order (left, left),
// (left, right), (right, left), (right, right) of the two curves, and the
// solutions are listed in the order found. Radius 0 gives the crossings of
// the curves; a negative or non-finite radius gives nothing.
std::vector<TanCircle> tangent_circles(const TanCurve& c1, const TanCurve& c2, std::span<const Vec2> hints,
                                       double radius);

}  // namespace plinwark_geom::fillet
