#pragma once
// Wide polylines drawn through a linetype: the band cut into dashes.

#include <optional>
#include <vector>

#include "plinwark_doc/entity/curves.hpp"
#include "plinwark_doc/tables.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_render::wide {

using plinwark_geom::Vec2;

struct WideSample {
    Vec2 point;
    Vec2 dir;
    double half_width = 0.0;
    double dist = 0.0;
};

struct DashedBand {
    std::vector<Vec2> tris;
    // One point: a dot; two points: a cross stroke over the band.
    std::vector<std::vector<Vec2>> marks;
};

[[nodiscard]] DashedBand dashed(const plinwark_doc::entity::LwPolyline& pl, const plinwark_doc::tables::Linetype& lt,
                                double tol, double scale, double min_period);

// The band of each segment of a wide polyline, sampled along its tessellation
// (arcs by `tol`): the point, the direction there, half the width growing
// linearly from the segment's start width to its end width (the constant
// width when the polyline has one), and the distance along the segment.
// Segments without length or with fewer than two points give no run.
[[nodiscard]] std::vector<std::vector<WideSample>> segment_runs(const plinwark_doc::entity::LwPolyline& pl, double tol);

// Appends the two triangles of the band between samples u and v.
void quad(std::vector<Vec2>& out, const WideSample& u, const WideSample& v);

// The band sampled at distance x along a run; none only for an empty run.
[[nodiscard]] std::optional<WideSample> at(const std::vector<WideSample>& run, double x);

}  // namespace plinwark_render::wide
