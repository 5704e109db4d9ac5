#pragma once
// Ellipse variants: a full ellipse from the end points of one axis and half
// the other, and an elliptical arc from a centre, major axis and ratio or
// from the same axis points, with start and end angles. Interactively both
// run the basic ellipse machine.

#include <expected>
#include <string_view>

#include "plinwark_engine/error.hpp"
#include "plinwark_geom/vec.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::draw2 {

using plinwark_geom::Vec2;

// Centre, major semi-axis vector and minor/major ratio.
struct AxisParams {
    Vec2 center;
    Vec2 major;
    double ratio = 1.0;

    friend bool operator==(const AxisParams&, const AxisParams&) = default;
};

// The ellipse of the axis end points `p1` and `p2` and the other half axis
// (`p3`'s distance from the axis line, else |`distance`|); the axes swap
// when the other one is longer. "degenerate ellipse" when either half axis
// is below 1e-12. Errors name `command`.
[[nodiscard]] std::expected<AxisParams, EngineError> axis_ellipse_params(std::string_view command,
                                                                         const plinwark_support::json::Value& params);

// The ellipse parameter of the point where the ray at `angle` (radians from
// the major axis) meets the ellipse, in [0, 2*pi).
[[nodiscard]] double ellipse_param(const AxisParams& e, double angle);

}  // namespace plinwark_engine::cmd::draw2
