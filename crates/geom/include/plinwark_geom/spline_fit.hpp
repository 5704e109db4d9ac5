#pragma once
// Fitting splines through points: the fit options a spline carries (knot
// parametrisation, optional end tangents, tolerance), the parametrisation of
// fit points, the knot vectors of interpolating, periodic and least-squares
// fits, and the fits themselves, which Spline::fit_with puts together.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "plinwark_geom/mat.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_geom::spline {
struct Spline;
}  // namespace plinwark_geom::spline

namespace plinwark_geom::spline_fit {

// How far the curve parameter advances from one fit point to the next.
// One byte; the stored values are fixed.
enum class KnotParam : std::uint8_t {
    Chord = 0,      // by the chord length
    SqrtChord = 1,  // by the square root of the chord length (centripetal)
    Uniform = 2,    // by one per fit point
};

// "Chord", "SqrtChord" or "Uniform".
[[nodiscard]] std::string_view name(KnotParam k) noexcept;

// Reads a parametrisation from user text. The text is trimmed of Unicode
// white space and ASCII letters are folded to lower case; then
//   "0", "c", "chord"                                            -> Chord
//   "1", "s", "sqrt", "squareroot", "square root", "centripetal" -> SqrtChord
//   "2", "u", "uniform"                                          -> Uniform
// Anything else, the empty text included, gives none. Inner white space must
// match exactly ("square root" with one blank).
[[nodiscard]] std::optional<KnotParam> parse_knot_param(std::string_view text);

struct FitOptions {
    KnotParam knots = KnotParam::Chord;
    // Direction of the curve at its first fit point; only the direction
    // matters. Closed fits ignore both tangents.
    std::optional<Vec2> start_tangent;
    // Direction of the curve at its last fit point.
    std::optional<Vec2> end_tangent;
    // 0: the curve passes through every fit point; a positive value lets the
    // fit deviate from the fit points by at most this distance.
    double tolerance = 0.0;

    // Cleaned options:
    // - a tangent stays only when both coordinates are finite and its length
    //   exceeds 1e-12; it becomes its unit vector, or (0, 0) when its length
    //   is at most 1e-9;
    // - the tolerance becomes max(tolerance, 0) when finite and 0 otherwise
    //   (-0 becomes 0);
    // - the parametrisation is unchanged.
    [[nodiscard]] FitOptions sanitized() const;

    // Member-wise: the tolerance as a floating-point number (NaN is never
    // equal, 0 equals -0), tangents absent on both sides or present on both
    // with equal coordinates.
    friend bool operator==(const FitOptions& a, const FitOptions& b) noexcept;
};

// ---------------------------------------------------------------------------
// Parametrisation and knot vectors.

// One parameter per fit point, plus one for the closing point of a closed
// curve (the chord from the last point back to the first), advancing by the
// increment of `kind` and scaled so that the list runs from 0 to 1. An empty
// point list gives an empty list, a single point [0].
[[nodiscard]] std::vector<double> params(std::span<const Vec2> points, KnotParam kind, bool closed);

// Degree and clamped knot vector of an interpolating fit.
struct InterpKnots {
    std::size_t degree = 1;
    std::vector<double> knots;
};

// The knots for interpolating the given parameters, with one extra control
// point for each end derivative that is given. The degree is the control
// count minus one, limited to 1 ... 3; the inner knots average p consecutive
// parameters (the first or last written twice when that end has a
// derivative).
[[nodiscard]] InterpKnots interp_knots(std::span<const double> params, bool start_derivative, bool end_derivative);

// The n + 2p + 1 knots of a periodic spline of degree p over n distinct
// points with the parameters params[0] ... params[n - 1] and period 1:
// knots[i] = floor((i - p) / n) + params[(i - p) mod n]. The domain is
// [knots[p], knots[n + p]] = [0, 1].
[[nodiscard]] std::vector<double> periodic_knots(std::span<const double> params, std::size_t n, std::size_t p);

// The clamped knots of a least-squares fit with c control points of degree p
// over the given parameters, each inner knot interpolated between two
// parameters so that every span holds about the same number of them.
[[nodiscard]] std::vector<double> lsq_knots(std::span<const double> params, std::size_t c, std::size_t p);

// ---------------------------------------------------------------------------
// The fits behind Spline::fit_with.

// Largest number of points an interpolating fit solves for; beyond it an
// open curve takes its fit points as control points.
inline constexpr std::size_t MAX_INTERP_POINTS = 4096;
// Point counts for which a positive tolerance gives an approximating fit.
inline constexpr std::size_t MIN_TOLERANCE_POINTS = 5;
inline constexpr std::size_t MAX_TOLERANCE_POINTS = 300;
// Largest number of fit points searched for kinks.
inline constexpr std::size_t MAX_KINK_POINTS = 20000;

// Fit points with consecutive duplicates removed, and one mark per kept
// point, set when that point was given twice or more in a row.
struct Kinks {
    std::vector<Vec2> points;
    std::vector<bool> marks;
};

// Drops every point within 1e-12 of the last kept point and marks the kept
// one. For a closed curve with at least 4 kept points whose last lies within
// 1e-12 of the first, the last is dropped too and its mark joins the
// first's.
[[nodiscard]] Kinks kinks(std::span<const Vec2> points, bool closed);

// An open curve through (or, with a tolerance, near) the points: a clamped
// spline of degree at most 3, honouring the options' end tangents. Falls
// back to the points as control points when there are more than 4096 or the
// interpolation has no finite solution.
[[nodiscard]] spline::Spline open_fit(std::span<const Vec2> points, const FitOptions& options);

// A closed periodic cubic through (or near) the points. With fewer than 3
// or more than 4096 distinct points, or without a finite solution, the
// points and the first point again are fitted as an open curve that is
// marked closed.
[[nodiscard]] spline::Spline closed_fit(std::span<const Vec2> points, KnotParam kind, double tolerance);

// One cubic with a corner at each doubled fit point, made by fitting the
// stretches between corners on their own and joining them. None when there
// is no corner or the pieces cannot be joined.
[[nodiscard]] std::optional<spline::Spline> kinked_fit(std::span<const Vec2> points, bool closed,
                                                       const FitOptions& options);

}  // namespace plinwark_geom::spline_fit
