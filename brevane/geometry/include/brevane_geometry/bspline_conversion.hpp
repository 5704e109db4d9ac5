#pragma once
// Exact rational B-spline forms of the unit circle, spheres, tori and
// surfaces of revolution.

#include <concepts>
#include <optional>

#include "brevane_core/vec.hpp"
#include "brevane_geometry/nurbs/bspline_curve.hpp"
#include "brevane_geometry/nurbs/bspline_surface.hpp"
#include "brevane_geometry/specifieds.hpp"

namespace brevane_geometry::bspline_conversion {

// The full unit circle in z = 0, counter-clockwise from (1, 0, 0), degree 2
// over nine homogeneous control points.
nurbs::BsplineCurve<4> full_unit_circle_curve();

std::optional<nurbs::BsplineSurface<4>> try_into_homogeneous_bspline_surface(const specifieds::Sphere& s);
std::optional<nurbs::BsplineSurface<4>> try_into_homogeneous_bspline_surface(const specifieds::Torus& t);

// What the sweep reads of a surface of revolution: its origin and its axis
// (normalised here).
struct RevolutionAxis {
    brevane_core::Point3 origin;
    brevane_core::Vector3 axis;
};

// The row one profile control point sweeps about the unit axis direction a
// through the circle's control points; none when its weight is within the
// tolerance of zero.
std::optional<std::vector<brevane_core::Vector4>> revolve_row(const brevane_core::Vector4& p,
                                                              const brevane_core::Point3& origin,
                                                              const brevane_core::Vector3& a,
                                                              const std::vector<brevane_core::Vector4>& circle);

// Sweeps a rational profile once about the axis; none when a control
// point has a weight within the tolerance of zero.
std::optional<nurbs::BsplineSurface<4>> revolve_profile(const RevolutionAxis& axis,
                                                        const nurbs::BsplineCurve<4>& profile);

// A surface of revolution as the conversion reads it: `origin()`, `axis()`
// and `homogeneous_profile()`, the exact rational form of its profile curve
// or none when the profile has none.
template <class Revolution>
concept RevolutionLike = requires(const Revolution& r) {
    { r.origin() } -> std::convertible_to<brevane_core::Point3>;
    { r.axis() } -> std::convertible_to<brevane_core::Vector3>;
    { r.homogeneous_profile() } -> std::convertible_to<std::optional<nurbs::BsplineCurve<4>>>;
};

template <RevolutionLike Revolution>
std::optional<nurbs::BsplineSurface<4>> try_into_homogeneous_bspline_surface(const Revolution& r) {
    const std::optional<nurbs::BsplineCurve<4>> profile = r.homogeneous_profile();
    if (!profile) return std::nullopt;
    return revolve_profile(RevolutionAxis{r.origin(), r.axis()}, *profile);
}

}  // namespace brevane_geometry::bspline_conversion
