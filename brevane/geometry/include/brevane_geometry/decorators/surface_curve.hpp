#pragma once
// Surface curves: an intersection curve that also carries its traces in
// the parameter spaces of its two surfaces. Evaluation is that of the
// intersection curve of the two surfaces and the leader; the traces travel
// with it for those who need the curve in (u, v).

#include <cstddef>
#include <optional>
#include <utility>

#include "brevane_geometry/decorators/intersection_curve.hpp"

namespace brevane_geometry::decorators {

template <class C, class S0, class S1, class T0, class T1>
struct SurfaceCurve {
    S0 surface0;
    S1 surface1;
    C leader;
    std::optional<T0> boundary0;
    std::optional<T1> boundary1;

    const auto& s0() const { return brevane_core::unbox(surface0); }
    const auto& s1() const { return brevane_core::unbox(surface1); }
    const auto& lead() const { return brevane_core::unbox(leader); }

    Point3 evaluate(double t) const { return intersection_curve::evaluate(s0(), s1(), lead(), t); }
    Vector3 derivative(double t) const { return intersection_curve::derivative(s0(), s1(), lead(), t); }
    Result<brevane_core::derivatives::CurveDerivatives<Vector3>> derivatives(std::size_t n, double t) const {
        return intersection_curve::derivatives(s0(), s1(), lead(), n, t);
    }
    Vector3 derivative_2(double t) const {
        auto d = derivatives(2, t);
        return d ? (*d)[2] : nan_vec<3>();
    }
    Result<Vector3> derivative_n(std::size_t n, double t) const {
        if (n == 0) return evaluate(t);
        if (n == 1) return derivative(t);
        auto d = derivatives(n, t);
        if (!d) return std::unexpected(d.error());
        return (*d)[n];
    }
    ParameterRange parameter_range() const { return lead().parameter_range(); }

    // Surfaces, leader, then the surfaces of the present traces.
    void transform_by(const Matrix4& m) {
        brevane_core::unbox(surface0).transform_by(m);
        brevane_core::unbox(surface1).transform_by(m);
        brevane_core::unbox(leader).transform_by(m);
        if (boundary0) boundary0->transform_by(m);
        if (boundary1) boundary1->transform_by(m);
    }

    // The refined point nearest p first, then the leader's own search for
    // it with the caller's hint.
    template <class LeaderSearch>
    std::optional<double> search_nearest_parameter(const Point3& p, std::optional<double> hint, std::size_t trials,
                                                   LeaderSearch&& leader_search) const {
        const auto r = intersection_curve::search_nearest_point(s0(), s1(), p, UvHint{}, UvHint{}, trials);
        if (!r) return std::nullopt;
        return leader_search(lead(), r->point, hint, trials);
    }

    friend bool operator==(const SurfaceCurve&, const SurfaceCurve&) = default;
};

}  // namespace brevane_geometry::decorators
