#pragma once
// Parameter curves: a plane curve c(t) = (u(t), v(t)) in a surface's
// parameter space, mapped onto the surface, C(t) = S(c(t)). Derivatives by
// the chain rule: closed forms up to order 3, Faà di Bruno beyond.

#include <cstddef>
#include <limits>
#include <optional>
#include <utility>

#include "brevane_core/boxed.hpp"
#include "brevane_geometry/decorators/common.hpp"
#include "brevane_traits/algo/curve.hpp"

namespace brevane_geometry::decorators {

template <class C2, class S>
struct ParameterCurve {
    C2 curve;
    S surface;

    const auto& surf() const { return brevane_core::unbox(surface); }

    Point3 evaluate(double t) const {
        const Point2 c = curve.evaluate(t);
        return surf().evaluate(c[0], c[1]);
    }

    Result<Vector3> derivative_n(std::size_t n, double t) const {
        if (n == 0) return Vector3(evaluate(t));
        if (n >= 4) {
            auto d = derivatives(n, t);
            if (!d) return std::unexpected(d.error());
            return (*d)[n];
        }
        auto cd = curve.derivatives(n, t);
        if (!cd) return std::unexpected(cd.error());
        const Point2 c = (*cd)[0];
        const double u = c[0], v = c[1];
        const auto& s = surf();
        auto sd = [&](std::size_t i, std::size_t j) -> Vector3 { return s.derivative_mn(i, j, u, v); };
        const double u1 = (*cd)[1][0], v1 = (*cd)[1][1];
        if (n == 1) return sd(1, 0) * u1 + sd(0, 1) * v1;
        const double u2 = (*cd)[2][0], v2 = (*cd)[2][1];
        if (n == 2)
            return sd(2, 0) * (u1 * u1) + sd(1, 1) * (2 * u1 * v1) + sd(0, 2) * (v1 * v1) + sd(1, 0) * u2 +
                   sd(0, 1) * v2;
        const double u3 = (*cd)[3][0], v3 = (*cd)[3][1];
        return sd(3, 0) * (u1 * u1 * u1) + sd(2, 1) * (3 * u1 * u1 * v1) + sd(1, 2) * (3 * u1 * v1 * v1) +
               sd(0, 3) * (v1 * v1 * v1) + sd(2, 0) * (3 * u1 * u2) + sd(1, 1) * (3 * (u1 * v2 + u2 * v1)) +
               sd(0, 2) * (3 * v1 * v2) + sd(1, 0) * u3 + sd(0, 1) * v3;
    }
    Vector3 derivative(double t) const {
        auto d = derivative_n(1, t);
        return d ? *d : nan_vec<3>();
    }
    Vector3 derivative_2(double t) const {
        auto d = derivative_n(2, t);
        return d ? *d : nan_vec<3>();
    }
    Result<brevane_core::derivatives::CurveDerivatives<Vector3>> derivatives(std::size_t n, double t) const {
        if (n >= brevane_core::derivatives::CAPACITY) return brevane_core::fault("too long iterator");
        auto cd = curve.derivatives(n, t);
        if (!cd) return std::unexpected(cd.error());
        const Point2 c = (*cd)[0];
        auto sd = surf().derivatives(n, c[0], c[1]);
        if (!sd) return std::unexpected(sd.error());
        brevane_core::derivatives::CurveDerivatives<Vector3> out;
        out.max_order = std::min(cd->max_order, sd->max_order);
        out[0] = sd->at(0, 0);
        for (std::size_t o = 1; o <= out.max_order; ++o) {
            auto e = brevane_core::derivatives::composite_derivative(*sd, *cd, o);
            if (!e) return std::unexpected(e.error());
            out[o] = *e;
        }
        return out;
    }
    ParameterRange parameter_range() const { return curve.parameter_range(); }

    // The 2D curve is cut; the surface is copied into the returned piece.
    ParameterCurve cut(double t) { return ParameterCurve{curve.cut(t), surface}; }

    void transform_by(const Matrix4& m) { brevane_core::unbox(surface).transform_by(m); }
    ParameterCurve transformed(const Matrix4& m) const {
        ParameterCurve c = *this;
        c.transform_by(m);
        return c;
    }

    // Newton on the composed curve from the hint, or from the nearest of 51
    // samples over the 2D curve's range.
    Result<std::optional<double>> search_nearest_parameter(const Point3& p, std::optional<double> hint,
                                                           std::size_t trials) const {
        double start;
        if (hint) {
            start = *hint;
        } else {
            auto r = brevane_traits::traits::curve::try_range_tuple(parameter_range());
            if (!r) return std::unexpected(r.error());
            start =
                brevane_traits::algo::curve::presearch(*this, p, *r, brevane_traits::algo::curve::PRESEARCH_DIVISION);
        }
        return brevane_traits::algo::curve::search_nearest_parameter(*this, p, start, trials);
    }

    friend bool operator==(const ParameterCurve&, const ParameterCurve&) = default;
};

}  // namespace brevane_geometry::decorators
