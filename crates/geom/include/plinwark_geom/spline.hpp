#pragma once
// Planar NURBS curves.
//
// A Spline is a plain value: an optionally rational B-spline curve in the
// plane that also keeps the fit points and fit options it was made from.
// Evaluation and tessellation never fail: an invalid record evaluates to its
// first control point and tessellates to its control polygon.

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "plinwark_geom/spline_fit.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_geom::spline {

struct Spline {
    // Polynomial degree p.
    std::size_t degree = 0;
    // Knot vector U, non-decreasing; n + p + 1 entries for n control points.
    std::vector<double> knots;
    // Control points P0 ... P(n-1). The parameter domain is [U[p], U[n]].
    std::vector<Vec2> control;
    // Weight of each control point. Empty means non-rational; wherever a
    // weight is read, an entry missing from a shorter list counts as 1.
    std::vector<double> weights;
    // Fit points the curve was fitted through; kept for editing only.
    std::vector<Vec2> fit;
    // The curve was made as a closed curve; kept only, never evaluated.
    bool closed = false;
    spline_fit::FitOptions fit_opts;

    // A clamped, uniform, non-rational spline over the given control points.
    // The degree is 1 when 0 is requested and at most n - 1 otherwise; the
    // knots are p + 1 zeros, the interior knots i / (e + 1) for i = 1 ... e
    // with e = n - p - 1, and p + 1 ones. With fewer than two points the
    // result (degree 1, knots 0, 0, 1, 1) is not valid; callers check.
    [[nodiscard]] static Spline from_control(std::vector<Vec2> control, std::size_t degree);

    // degree >= 1, n > degree, n + degree + 1 knots, and each knot >= the one
    // before it (so a NaN knot makes the spline invalid). Nothing else.
    [[nodiscard]] bool is_valid() const;

    // The curve point at t, clamped into the domain. NaN stays NaN.
    [[nodiscard]] Vec2 eval(double t) const;

    // Points from the start to the end of the curve, uniform in the
    // parameter. The segment count grows with the square root of the control
    // polygon's length over the tolerance, times the degree, and is capped at
    // 4000 segments.
    [[nodiscard]] std::vector<Vec2> tessellate(double tol) const;

    // --- editing operations and arc length (defined in nurbs.cpp) ---
    //
    // Exact edits work on homogeneous control points so that rational curves
    // (exact arcs) stay exact. None of them changes the spline it is called
    // on; each answers none (or a stated fallback) instead of failing. Work
    // limits are the constants of plinwark_geom::nurbs.

    // A control point in homogeneous form: the point times its weight, and
    // the weight.
    using Homogeneous = std::pair<Vec2, double>;

    // First derivative C'(t). A finite t is clamped into the domain, a
    // non-finite one means the domain start. (0, 0) for an invalid spline,
    // a zero total weight or a non-finite result.
    [[nodiscard]] Vec2 derivative(double t) const;

    // Unit tangent at t: the normalised derivative, or, where the derivative
    // is at most 1e-9 long, the direction of a central difference over a
    // millionth of the domain; (0, 0) when that is at most 1e-9 long too.
    [[nodiscard]] Vec2 unit_tangent(double t) const;

    // Boehm's knot insertion of t (clamped into the domain): one more knot
    // and control point, the same curve. None for an invalid spline, a
    // non-finite t, or MAX_INSERT_CONTROL or more control points.
    [[nodiscard]] std::optional<Spline> insert_knot(double t) const;

    // Cuts the curve at t by raising the multiplicity of t to the degree:
    // the piece before t and the piece after it, which share the control
    // point at t. None when the cut cannot be made.
    [[nodiscard]] std::optional<std::pair<Spline, Spline>> split_raw(double t) const;

    // As split_raw, but only for t strictly inside the domain (by more than
    // 1e-12) and only when both pieces are valid.
    [[nodiscard]] std::optional<std::pair<Spline, Spline>> split_at(double t) const;

    // The piece between parameters a and b: cut at b first, then at a. A
    // bound within 1e-12 of its domain end (or beyond it) makes no cut; an
    // unchanged copy when neither cut applies.
    [[nodiscard]] std::optional<Spline> sub_between(double a, double b) const;

    // The same curve with clamped end knots: knots outside the domain and
    // their control points are dropped. Keeps `closed`.
    [[nodiscard]] std::optional<Spline> clamped() const;

    // The same curve raised to the given degree (at most nurbs::MAX_DEGREE),
    // left in Bezier form: every interior knot has multiplicity `degree`.
    // Keeps `closed`. The clamped spline when the degree is unchanged.
    [[nodiscard]] std::optional<Spline> elevated(std::size_t degree) const;

    // One spline running through this curve and then `other`, both raised to
    // the larger degree; the joint is the midpoint of the two touching ends
    // and the parameter range of `other` is scaled to this curve's speed.
    [[nodiscard]] std::optional<Spline> joined(const Spline& other) const;

    // The curve lengthened at its end (or start) by a straight piece of the
    // given length along the end tangent. None for a distance that is not a
    // positive finite number and for a closed spline.
    [[nodiscard]] std::optional<Spline> extended(bool at_end, double distance) const;

    // The same curve run backwards, fit points and end tangents included.
    [[nodiscard]] Spline reversed() const;

    // A spline from homogeneous control points: each point is divided by its
    // weight (unless the weight is 1e-300 or smaller in magnitude); the
    // weights are kept only when `rational`.
    [[nodiscard]] static Spline from_homogeneous(std::size_t degree, std::vector<double> knots,
                                                 std::span<const Homogeneous> points, bool rational);

    // A straight segment as a clamped Bezier spline of the given degree
    // (1 for 0, at most nurbs::MAX_DEGREE) whose parameter is arc length
    // (the range [0, 1] for a segment of no length).
    [[nodiscard]] static Spline from_line(std::size_t degree, Vec2 start, Vec2 end);

    // The exact rational quadratic spline of the arc
    // center + cos(a) * u + sin(a) * v for a from `start` to `start + sweep`,
    // in one to four pieces, parametrised by an approximation of arc length.
    // None for non-finite input, a sweep beyond a full turn (plus 1e-9) or
    // below 1e-12 in magnitude, or parallel axis vectors.
    [[nodiscard]] static std::optional<Spline> from_conic_arc(Vec2 center, Vec2 u, Vec2 v, double start, double sweep);

    // Arc length between two parameters, in either order (each clamped into
    // the domain); 0 for an invalid spline or a non-finite parameter or sum.
    [[nodiscard]] double length_between(double a, double b) const;

    // The parameter reached from t0 after the signed arc length `length`;
    // the domain end when the curve runs out first.
    [[nodiscard]] double param_at_length(double t0, double length) const;

    // The integration intervals of [a, b]: a, the knots strictly between,
    // and b (dropping values within 1e-15 of the previous one), each gap cut
    // into four equal intervals.
    [[nodiscard]] static std::vector<std::pair<double, double>> length_intervals(std::span<const double> knots,
                                                                                 double a, double b);

    // --- fitting (defined in spline_fit.cpp) ---

    // A non-rational spline of degree at most 3 through the points (or near
    // them, when the options carry a positive tolerance), open or closed. A
    // point given twice in a row is a corner. Never fails: empty or
    // degenerate input gives a simpler, defined curve. The result keeps the
    // points as passed and the cleaned options (without tangents when
    // closed).
    [[nodiscard]] static Spline fit_with(std::span<const Vec2> points, bool closed,
                                         const spline_fit::FitOptions& options);

    // The parametrisation whose knots this spline's knots match, for a
    // spline that arrives with fit points but no options. With fewer than 3
    // fit points, the stored options' parametrisation; Chord when nothing
    // matches.
    [[nodiscard]] spline_fit::KnotParam infer_knot_param() const;

    // Maps the control and fit points by m and the end tangents by its
    // linear part (kept as unit vectors; a tangent the transform collapses
    // is removed). Knots, weights, degree and tolerance are unchanged.
    void transform(const Mat3& m);

    // Member-wise on all seven members, numbers as floating-point values (a
    // NaN anywhere makes two splines unequal, 0 equals -0).
    friend bool operator==(const Spline&, const Spline&) = default;
};

// Index of the knot span holding t, for n control points of degree p, with
// t already clamped into [U[p], U[n]]. t >= U[n] gives n - 1.
[[nodiscard]] std::size_t find_span(std::size_t n, std::size_t p, std::span<const double> knots, double t);

// The p + 1 non-zero B-spline basis values at t on the given span; entry k
// belongs to control point span - p + k.
[[nodiscard]] std::vector<double> basis(std::size_t span, std::size_t p, std::span<const double> knots, double t);

// Solves A x = b by Gaussian elimination with partial pivoting. A has as
// many rows as b has entries, each at least that long. None when a pivot
// falls below 1e-14 (or when A has the wrong shape).
[[nodiscard]] std::optional<std::vector<double>> solve(std::vector<std::vector<double>> a, std::vector<double> b);

}  // namespace plinwark_geom::spline
