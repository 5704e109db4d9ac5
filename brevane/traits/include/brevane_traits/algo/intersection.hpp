#pragma once
// Newton systems on the four parameters (u0, v0, u1, v1) of two surfaces
// that meet: S0 = S1 plus one equation that picks a point of their
// intersection.

#include "brevane_core/newton.hpp"
#include "brevane_core/vec.hpp"
#include "brevane_traits/algo/surface.hpp"

namespace brevane_traits::algo::intersection {

using brevane_core::Matrix4;
using brevane_core::Point3;
using brevane_core::Vector3;
using brevane_core::Vector4;
using surface::SurfaceJet;

// The midpoint of the two surface points lies on the plane (p, n).
inline brevane_core::newton::NewtonEval<Vector4> double_projection(const SurfaceJet& a, const SurfaceJet& b,
                                                                   const Point3& p, const Vector3& n) {
    using brevane_core::dot;
    using brevane_core::extend;
    const Point3 m = (a.s + b.s) * 0.5;
    Matrix4 j;
    j.cols[0] = extend(a.su, dot(n, a.su) / 2);
    j.cols[1] = extend(a.sv, dot(n, a.sv) / 2);
    j.cols[2] = extend(-b.su, dot(n, b.su) / 2);
    j.cols[3] = extend(-b.sv, dot(n, b.sv) / 2);
    return {extend(a.s - b.s, dot(n, m - p)), j};
}

// The offset of the midpoint from q is orthogonal to the tangent
// T = N0 × N1 of the intersection curve.
inline brevane_core::newton::NewtonEval<Vector4> nearest_point(const SurfaceJet& a, const SurfaceJet& b,
                                                               const Point3& q) {
    using brevane_core::cross;
    using brevane_core::dot;
    using brevane_core::extend;
    const Vector3 n0 = cross(a.su, a.sv), n1 = cross(b.su, b.sv);
    const Vector3 t = cross(n0, n1);
    const Vector3 m = (a.s + b.s) * 0.5 - q;
    const Vector3 n0u = cross(a.suu, a.sv) + cross(a.su, a.suv);
    const Vector3 n0v = cross(a.suv, a.sv) + cross(a.su, a.svv);
    const Vector3 n1u = cross(b.suu, b.sv) + cross(b.su, b.suv);
    const Vector3 n1v = cross(b.suv, b.sv) + cross(b.su, b.svv);
    Matrix4 j;
    j.cols[0] = extend(a.su, dot(a.su, t) / 2 + dot(m, cross(n0u, n1)));
    j.cols[1] = extend(a.sv, dot(a.sv, t) / 2 + dot(m, cross(n0v, n1)));
    j.cols[2] = extend(-b.su, dot(b.su, t) / 2 + dot(m, cross(n0, n1u)));
    j.cols[3] = extend(-b.sv, dot(b.sv, t) / 2 + dot(m, cross(n0, n1v)));
    return {extend(a.s - b.s, dot(t, m)), j};
}

}  // namespace brevane_traits::algo::intersection
