#pragma once
// The 2D curves that the boolean operations attach to the surface curves
// they make, as traces in a surface's parameter space: a line, a B-spline
// or a NURBS curve. The B-rep converts them into its own 2D curve type.

#include <variant>

#include "brevane_core/derivatives.hpp"
#include "brevane_core/fault.hpp"
#include "brevane_geometry/nurbs/bspline_curve.hpp"
#include "brevane_geometry/specifieds.hpp"

namespace brevane_geometry::parameter_boundary {

struct BoundaryCurve2D {
    std::variant<specifieds::Line<2>, nurbs::BsplineCurve<2>, nurbs::NurbsCurve<3>> v;

    brevane_core::Point2 evaluate(double t) const {
        return std::visit([&](const auto& c) { return brevane_core::Point2(c.evaluate(t)); }, v);
    }
    brevane_core::Result<brevane_core::derivatives::CurveDerivatives<brevane_core::Vector2>> derivatives(
        std::size_t n, double t) const {
        if (const auto* l = std::get_if<specifieds::Line<2>>(&v)) {
            if (n >= brevane_core::derivatives::CAPACITY) return brevane_core::fault("too long iterator");
            brevane_core::derivatives::CurveDerivatives<brevane_core::Vector2> d;
            d.max_order = n;
            d[0] = l->evaluate(t);
            if (n >= 1) d[1] = l->p1 - l->p0;
            return d;
        }
        return std::visit(
            [&](const auto& c)
                -> brevane_core::Result<brevane_core::derivatives::CurveDerivatives<brevane_core::Vector2>> {
                if constexpr (requires { c.derivatives(n, t); })
                    return c.derivatives(n, t);
                else
                    return brevane_core::fault("too long iterator");
            },
            v);
    }
    brevane_traits::traits::curve::ParameterRange parameter_range() const {
        if (std::holds_alternative<specifieds::Line<2>>(v)) {
            using brevane_traits::traits::curve::Bound;
            return {Bound::included(0.0), Bound::included(1.0)};
        }
        return std::visit(
            [](const auto& c) -> brevane_traits::traits::curve::ParameterRange {
                if constexpr (requires { c.parameter_range(); })
                    return c.parameter_range();
                else
                    return {};
            },
            v);
    }
    friend bool operator==(const BoundaryCurve2D&, const BoundaryCurve2D&) = default;
};

}  // namespace brevane_geometry::parameter_boundary
