#pragma once
// Exact rational forms of processed curves: the entity converted, every
// homogeneous control point carried by the matrix as a full 4-vector (so
// weights are mapped too), then the curve reversed when the processor is.

#include <utility>
#include <vector>

#include "brevane_geometry/decorators/processor.hpp"
#include "brevane_geometry/nurbs/bspline_curve.hpp"
#include "brevane_geometry/specifieds.hpp"

namespace brevane_geometry::decorators {

// A trimmed unit circle in the plane z = 0 of its own frame, as the arc
// builders place it.
struct UnitCircle3 {
    Point3 evaluate(double t) const {
        const auto p = specifieds::UnitCircle::evaluate(t);
        return brevane_core::vec3(p[0], p[1], 0.0);
    }
    Vector3 derivative_n(std::size_t k, double t) const {
        const auto d = specifieds::UnitCircle::derivative_n(k, t);
        return brevane_core::vec3(d[0], d[1], 0.0);
    }
    friend bool operator==(const UnitCircle3&, const UnitCircle3&) = default;
};

using CircleArc = Processor<TrimmedCurve<UnitCircle3>, Matrix4>;

inline nurbs::NurbsCurve<4> to_same_geometry(const CircleArc& arc) {
    const auto [t0, t1] = arc.entity.range;
    const auto unit = specifieds::UnitCircle::trimmed_to_nurbs_3d(t0, t1);
    std::vector<Vector4> pts;
    pts.reserve(unit.control_points().size());
    for (const auto& p : unit.control_points()) pts.push_back(arc.transform * p);
    auto c = nurbs::BsplineCurve<4>::new_unchecked(unit.knot_vec(), std::move(pts));
    if (!arc.orientation) c.invert();
    return nurbs::NurbsCurve<4>(std::move(c));
}

}  // namespace brevane_geometry::decorators
