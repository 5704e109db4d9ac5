#pragma once
// Seams and poles of periodic surfaces in a face's parameter plane. A
// projected boundary breaks at the seam of a surface of revolution, a
// sphere or a torus: a loop crossing the seam jumps by a period, a circle
// around the surface spans the whole period, and a face may end at a pole
// where a whole parameter line collapses to one point. These operations
// make such polylines contiguous, open full-period loops from seam to seam,
// align two of them into a band, and close one through the singular line.
// None fails: where they cannot act they give nothing or leave the
// polyline as it is.

#include <optional>
#include <utility>

#include "brevane_meshing/tessellation/triangulation/boundary/surface_point.hpp"

namespace brevane_meshing::tessellation::triangulation::boundary::periodic {

struct SurfaceAxisRange {
    bool periodic = false;
    double period = PERIOD;
    bool bounded = false;
    double min = 0.0, max = 0.0;
};

// Axis 0 is u, 1 is v. Tori are periodic in both; surfaces of revolution
// and spheres in v when their orientation flag is set, in u when clear;
// every other kind in neither.
SurfaceAxisRange surface_axis_range(const Surface& surface, int axis);

using FullSpan = std::pair<int, double>;
// A closed polyline (at least 4 points, ends within 1e-6) whose other
// coordinate stays within 1e-6 and which spans at least three quarters of
// a turn along a periodic axis.
std::optional<FullSpan> periodic_axis_full_span(const Polyline& points, const Surface& surface);
// The same test for an open polyline of at least 2 points.
std::optional<FullSpan> periodic_open_axis_full_span(const Polyline& points, const Surface& surface);

// Makes a closed loop that crosses the seam contiguous, when a rotation of
// it fits within one period.
void compact_periodic_closed_loop(Polyline& loop, const Surface& surface);
// A closed full-period loop as an open piece from seam to seam.
Polyline open_periodic_closed_loop(Polyline loop, const Surface& surface, int axis, double period);
// Puts a full-period curve into the period window starting at `start`,
// running in `direction` (+1 or -1).
bool align_full_period_curve_to_axis(Polyline& curve, const Surface& surface, int axis, double period, double start,
                                     int direction);
// Aligns two full-period pieces over one window, the first forward and the
// second backward, so that they close into a band.
bool align_full_period_open_pair(Polyline& first, Polyline& second, const Surface& surface);
// The other-axis parameter of a singular line near the curve, found by one
// secant step on the norm of the derivative along the axis.
std::optional<double> singular_periodic_other_parameter(const Polyline& curve, const Surface& surface, int axis);
// The curve closed through the surface's singular line.
std::optional<Polyline> close_open_periodic_curve_to_singular(Polyline curve, const Surface& surface, int axis,
                                                              PointCache& cache, double tolerance);

}  // namespace brevane_meshing::tessellation::triangulation::boundary::periodic
