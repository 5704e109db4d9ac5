#pragma once
// What the decorators share: the surface jet read through the surface
// operations every kernel surface has, derivative reads that may come back
// as a result, and the search hint of a surface.

#include <cstddef>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "brevane_core/boxed.hpp"
#include "brevane_core/derivatives.hpp"
#include "brevane_core/fault.hpp"
#include "brevane_core/vec.hpp"
#include "brevane_traits/algo/surface.hpp"
#include "brevane_traits/traits/curve.hpp"

namespace brevane_geometry::decorators {

using brevane_core::Matrix3;
using brevane_core::Matrix4;
using brevane_core::Point2;
using brevane_core::Point3;
using brevane_core::Result;
using brevane_core::Vector2;
using brevane_core::Vector3;
using brevane_core::Vector4;
using brevane_traits::algo::surface::SurfaceJet;
using brevane_traits::traits::curve::Bound;
using brevane_traits::traits::curve::BoundKind;
using brevane_traits::traits::curve::ParameterRange;
using brevane_traits::traits::curve::SurfaceRange;
using Uv = std::pair<double, double>;
using UvHint = std::optional<Uv>;

template <class T>
struct IsResult : std::false_type {};
template <class T>
struct IsResult<std::expected<T, brevane_core::Fault>> : std::true_type {};

// A vector whose every component is NaN: what a derivative reads as when it
// cannot be computed, so that the failure shows without stopping anyone.
template <std::size_t N>
brevane_core::Vec<N> nan_vec() {
    brevane_core::Vec<N> v;
    for (auto& c : v.c) c = std::numeric_limits<double>::quiet_NaN();
    return v;
}

// The k-th derivative of a curve, whichever form its derivative_n answers
// in.
template <class C>
auto curve_derivative_n(const C& c, std::size_t k, double t) {
    using V = decltype(c.evaluate(t));
    if (k == 0) return V(c.evaluate(t));
    if (k == 1) return V(c.derivative(t));
    if (k == 2) return V(c.derivative_2(t));
    auto r = c.derivative_n(k, t);
    if constexpr (IsResult<decltype(r)>::value)
        return r ? V(*r) : nan_vec<V::DIM>();
    else
        return V(r);
}

template <class S>
SurfaceJet surface_jet(const S& s, double u, double v) {
    return {s.evaluate(u, v),      s.derivative_u(u, v),  s.derivative_v(u, v),
            s.derivative_uu(u, v), s.derivative_uv(u, v), s.derivative_vv(u, v)};
}

// Where a surface search starts: a parameter pair, a box of parameters to
// presearch, or nothing (the surface finds its own start).
struct SurfaceHint {
    struct Parameter {
        Uv uv;
    };
    struct Range {
        Uv lower, upper;
    };
    struct None {};
    std::variant<Parameter, Range, None> kind = None{};

    static SurfaceHint parameter(Uv uv) { return {Parameter{uv}}; }
    static SurfaceHint range(Uv lower, Uv upper) { return {Range{lower, upper}}; }
    static SurfaceHint none() { return {}; }
    static SurfaceHint from(UvHint h) { return h ? parameter(*h) : none(); }
    const Uv* start() const {
        const auto* p = std::get_if<Parameter>(&kind);
        return p ? &p->uv : nullptr;
    }
};

inline ParameterRange closed_range(double a, double b) { return {Bound::included(a), Bound::included(b)}; }

// A point and a direction under a 3×3 transform of 2D geometry (no division
// by the last component) or a 4×4 transform of 3D geometry (points divided
// by it, directions never).
inline Point2 map_point(const Matrix3& m, const Point2& p) {
    return brevane_core::truncate(m * brevane_core::extend(p, 1.0));
}
inline Vector2 map_vector(const Matrix3& m, const Vector2& v) {
    return brevane_core::truncate(m * brevane_core::extend(v, 0.0));
}
inline Point3 map_point(const Matrix4& m, const Point3& p) { return brevane_core::transform_point(m, p); }
inline Vector3 map_vector(const Matrix4& m, const Vector3& v) { return brevane_core::transform_vector(m, v); }

}  // namespace brevane_geometry::decorators
