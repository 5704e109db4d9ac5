#pragma once
// Fit options a spline carries: how the curve was fitted through its fit
// points (knot parametrisation, optional end tangents, tolerance).

#include <cstdint>
#include <optional>
#include <string_view>

#include "plinwark_geom/vec.hpp"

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

}  // namespace plinwark_geom::spline_fit
