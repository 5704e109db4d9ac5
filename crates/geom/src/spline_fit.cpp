#include "plinwark_geom/spline_fit.hpp"

#include <cmath>
#include <string>

#include "plinwark_support/unicode.hpp"

namespace plinwark_geom::spline_fit {

std::string_view name(KnotParam k) noexcept {
    switch (k) {
        case KnotParam::Chord: return "Chord";
        case KnotParam::SqrtChord: return "SqrtChord";
        case KnotParam::Uniform: return "Uniform";
    }
    return "Chord";
}

std::optional<KnotParam> parse_knot_param(std::string_view text) {
    const std::string t = plinwark_support::unicode::ascii_lower(plinwark_support::unicode::trim(text));
    if (t == "0" || t == "c" || t == "chord") return KnotParam::Chord;
    if (t == "1" || t == "s" || t == "sqrt" || t == "squareroot" || t == "square root" ||
        t == "centripetal")
        return KnotParam::SqrtChord;
    if (t == "2" || t == "u" || t == "uniform") return KnotParam::Uniform;
    return std::nullopt;
}

namespace {

// A usable tangent direction: kept only when finite and longer than 1e-12,
// then scaled to unit length. Lengths in (1e-12, 1e-9] give the zero vector,
// the same way every other unit-vector computation treats them.
std::optional<Vec2> clean_tangent(const std::optional<Vec2>& t) {
    if (!t) return std::nullopt;
    if (!std::isfinite(t->x) || !std::isfinite(t->y)) return std::nullopt;
    const double len = std::hypot(t->x, t->y);
    if (!(len > 1e-12)) return std::nullopt;
    if (len > 1e-9) return Vec2{t->x / len, t->y / len};
    return Vec2{};
}

}  // namespace

FitOptions FitOptions::sanitized() const {
    FitOptions out = *this;
    out.start_tangent = clean_tangent(start_tangent);
    out.end_tangent = clean_tangent(end_tangent);
    // Written as a comparison rather than std::max so that -0 also becomes +0.
    out.tolerance = std::isfinite(tolerance) && tolerance > 0.0 ? tolerance : 0.0;
    return out;
}

namespace {

bool same_tangent(const std::optional<Vec2>& a, const std::optional<Vec2>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->x == b->x && a->y == b->y);
}

}  // namespace

bool operator==(const FitOptions& a, const FitOptions& b) noexcept {
    return a.knots == b.knots && same_tangent(a.start_tangent, b.start_tangent) &&
           same_tangent(a.end_tangent, b.end_tangent) && a.tolerance == b.tolerance;
}

}  // namespace plinwark_geom::spline_fit
