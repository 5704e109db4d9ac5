#pragma once
// The edge curve of the native builder's shells as the tessellation takes
// it: a kernel curve with the exact positions of its end vertices. Its
// division puts those positions where the curve's own evaluation at the
// range's ends could miss them by rounding, so the polylines of all edges
// at a vertex meet in one point. A stand-in until the native builder
// brings its own.

#include <utility>

#include "brevane_core/fault.hpp"
#include "brevane_modeling/geometry/curve.hpp"
#include "brevane_modeling/geometry/surface.hpp"
#include "brevane_topology/topology.hpp"

namespace brevane_meshing::tessellation {

struct BoundaryCurve {
    brevane_modeling::geometry::Curve curve;
    brevane_core::Point3 start, end;

    brevane_traits::traits::curve::ParameterRange parameter_range() const { return curve.parameter_range(); }
    brevane_core::Result<brevane_modeling::geometry::Division> parameter_division(std::pair<double, double> range,
                                                                                  double tolerance) const;
};

using BoundaryShell = brevane_topology::Shell<brevane_core::Point3, BoundaryCurve, brevane_modeling::geometry::Surface>;

// The shell with each edge curve carrying its vertices' positions; shared
// vertices and edges stay shared, surfaces are copied.
BoundaryShell to_boundary_shell(const brevane_topology::Shell<brevane_core::Point3, brevane_modeling::geometry::Curve,
                                                              brevane_modeling::geometry::Surface>& shell);

}  // namespace brevane_meshing::tessellation
