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

// The band sampled at distance x along a run; none only for an empty run.
[[nodiscard]] std::optional<WideSample> at(const std::vector<WideSample>& run, double x);

}  // namespace plinwark_render::wide
