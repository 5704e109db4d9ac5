#pragma once
// JSON record forms of the kernel's curves and surfaces, and their reading
// with the geometric checks. Objects are written with their members in key
// order; on reading an object record may also be given as an array of its
// member values in declaration order.

#include <plinwark_support/json/value.hpp>

#include "brevane_core/fault.hpp"
#include "brevane_geometry/nurbs/bspline_curve.hpp"
#include "brevane_geometry/nurbs/bspline_surface.hpp"
#include "brevane_geometry/specifieds.hpp"

namespace brevane_geometry::records {

using Json = plinwark_support::json::Value;
using brevane_core::Result;

template <std::size_t N>
Json to_json(const brevane_core::Vec<N>& v);
Json to_json(const nurbs::KnotVector& k);
template <std::size_t N>
Json to_json(const nurbs::BsplineCurve<N>& c);
template <std::size_t H>
Json to_json(const nurbs::NurbsCurve<H>& c) {
    return to_json(c.non_rationalized());
}
template <std::size_t N>
Json to_json(const nurbs::BsplineSurface<N>& s);
inline Json to_json(const nurbs::NurbsSurface& s) { return to_json(s.non_rationalized()); }
template <std::size_t N>
Json to_json(const specifieds::Line<N>& l);
Json to_json(const specifieds::Plane& p);
Json to_json(const specifieds::Sphere& s);
Json to_json(const specifieds::Torus& t);

template <std::size_t N>
Result<brevane_core::Vec<N>> vec_from_json(const Json& v);
Result<nurbs::KnotVector> knot_vector_from_json(const Json& v);
template <std::size_t N>
Result<nurbs::BsplineCurve<N>> bspline_curve_from_json(const Json& v);
template <std::size_t H>
Result<nurbs::NurbsCurve<H>> nurbs_curve_from_json(const Json& v) {
    auto c = bspline_curve_from_json<H>(v);
    if (!c) return std::unexpected(c.error());
    return nurbs::NurbsCurve<H>(std::move(*c));
}
template <std::size_t N>
Result<nurbs::BsplineSurface<N>> bspline_surface_from_json(const Json& v);
Result<nurbs::NurbsSurface> nurbs_surface_from_json(const Json& v);
template <std::size_t N>
Result<specifieds::Line<N>> line_from_json(const Json& v);
Result<specifieds::Plane> plane_from_json(const Json& v);
Result<specifieds::Sphere> sphere_from_json(const Json& v);
Result<specifieds::Torus> torus_from_json(const Json& v);

}  // namespace brevane_geometry::records
