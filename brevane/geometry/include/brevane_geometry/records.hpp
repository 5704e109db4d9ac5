#pragma once
// JSON record forms of the kernel's curves and surfaces, and their reading
// with the geometric checks. Objects are written with their members in key
// order; on reading an object record may also be given as an array of its
// member values in declaration order.

#include <initializer_list>
#include <string_view>
#include <vector>

#include <plinwark_support/json/value.hpp>

#include "brevane_core/fault.hpp"
#include "brevane_geometry/nurbs/bspline_curve.hpp"
#include "brevane_geometry/nurbs/bspline_surface.hpp"
#include "brevane_geometry/specifieds.hpp"

namespace brevane_geometry::records {

using Json = plinwark_support::json::Value;
using brevane_core::Result;

// The helpers every record reader of the kernel shares, so that the texts
// are the same everywhere.
//
// A finite number, or null for a non-finite one.
Json number(double v);
// "invalid type: {what was met}, expected {expected}".
brevane_core::Fault invalid_type(const Json& v, std::string_view expected);
// A number, refusing null and every other kind.
Result<double> read_number(const Json& v);
// The members of an object record, or the elements of its array form, in
// declaration order: unknown members are skipped, a repeated one refused, a
// missing one refused unless it is among the last `optional_tail` names
// (then its entry is null).
Result<std::vector<const Json*>> members(const Json& v, std::initializer_list<const char*> names, const char* record,
                                         std::size_t optional_tail = 0);
// The elements of an array.
Result<std::vector<const Json*>> array_of(const Json& v);

template <std::size_t N>
Json to_json(const brevane_core::Vec<N>& v);
template <std::size_t N>
Json to_json(const brevane_core::Mat<N>& m);
template <std::size_t N>
Result<brevane_core::Mat<N>> mat_from_json(const Json& v);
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
