#pragma once
// The arc and length questions of the polyline command: which one is
// pending with the values gathered so far, its prompt, and the segment a
// point makes once it is answered.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "plinwark_engine/error.hpp"
#include "plinwark_geom/curve.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_engine::cmd::pline_opts {

using plinwark_geom::Arc;
using plinwark_geom::Vec2;

// One pending question of the polyline machine.
struct PlineAsk {
    struct AngleFirst {};
    struct AngleEnd {
        double angle = 0.0;
    };
    struct AngleCenter {
        double angle = 0.0;
    };
    struct AngleRadius {
        double angle = 0.0;
    };
    struct ChordDirection {
        double angle = 0.0;
        double radius = 0.0;
    };
    struct Center {};
    struct CenterEnd {
        Vec2 center;
    };
    struct CenterAngle {
        Vec2 center;
    };
    struct CenterChord {
        Vec2 center;
    };
    struct Direction {};
    struct DirectionEnd {
        Vec2 direction;
    };
    struct Radius {};
    struct RadiusEnd {
        double radius = 0.0;
    };
    struct RadiusAngle {
        double radius = 0.0;
    };
    struct SecondPoint {};
    struct ThirdPoint {
        Vec2 second;
    };
    struct LineLength {};

    std::variant<AngleFirst, AngleEnd, AngleCenter, AngleRadius, ChordDirection, Center, CenterEnd, CenterAngle,
                 CenterChord, Direction, DirectionEnd, Radius, RadiusEnd, RadiusAngle, SecondPoint, ThirdPoint,
                 LineLength>
        q;

    // The question's text and its keywords.
    [[nodiscard]] std::string message() const;
    [[nodiscard]] std::vector<std::string_view> keywords() const;
    // The included-angle questions take a number only; a few take a point
    // or a number; the rest a point.
    [[nodiscard]] bool angle_only() const;
    [[nodiscard]] bool point_or_number() const;

    // The segment (end point and bulge) from the last vertex `start`, whose
    // polyline leaves along `tangent`, to the point p; none when the values
    // make no arc or the question takes no point.
    [[nodiscard]] std::optional<std::pair<Vec2, double>> segment_at(Vec2 start, Vec2 tangent, Vec2 p) const;
};

// The arc as a polyline segment from S: its far end and bulge, negative
// when the arc runs clockwise from S; none when neither end of the arc is
// at S or the arc is a full turn.
[[nodiscard]] std::optional<std::pair<Vec2, double>> arc_segment(const Arc& arc, Vec2 start);

// The plain-message error with the text.
[[nodiscard]] EngineError other(std::string text);

}  // namespace plinwark_engine::cmd::pline_opts
