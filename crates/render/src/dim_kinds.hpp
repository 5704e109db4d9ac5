#pragma once
// The geometry of each dimension kind, run by dimension_geometry_with after
// its entry steps.

#include <cmath>
#include <string>
#include <string_view>

#include "plinwark_render/dim.hpp"

namespace plinwark_render::dim::detail {

using plinwark_doc::entity::Dimension;
using plinwark_doc::tables::DimStyle;

// Small vector steps the kinds share.
inline Vec2 add(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 sub(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 mul(Vec2 a, double k) { return {a.x * k, a.y * k}; }
inline double dist(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
inline Vec2 xy(plinwark_geom::Vec3 p) { return {p.x, p.y}; }

// Half extent along u of a w by h box turned by ta.
inline double half_extent(double w, double h, double ta, Vec2 u) {
    const double c = std::cos(ta);
    const double s = std::sin(ta);
    return (w * std::fabs(c * u.x + s * u.y) + h * std::fabs(c * u.y - s * u.x)) / 2.0;
}

void linear_aligned(DimGeometry& g, const Dimension& dm, const DimStyle& st, const DimSizes& z);
void radial(DimGeometry& g, const Dimension& dm, const DimStyle& st, const DimSizes& z, bool diameter);
void jogged_radius(DimGeometry& g, const Dimension& dm, const DimStyle& st, const DimSizes& z);
void angular(DimGeometry& g, const Dimension& dm, const DimStyle& st, const DimSizes& z);
void arc_length(DimGeometry& g, const Dimension& dm, const DimStyle& st, const DimSizes& z);

// Text rotation, breaks, inspection frame, plain text and text layout.
void finish(DimGeometry& g, const Dimension& dm, const DimSizes& z);

// The user's text applied to the composed text: empty keeps it, white space
// only hides it, otherwise every "<>" in the user's text is replaced by it.
[[nodiscard]] std::string user_text(std::string_view user, std::string_view composed);

void ordinate(DimGeometry& g, const Dimension& dm, const DimStyle& st, const DimSizes& z);

}  // namespace plinwark_render::dim::detail
