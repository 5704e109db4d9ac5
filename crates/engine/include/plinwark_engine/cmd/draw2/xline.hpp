#pragma once
// Construction lines: unbounded both ways, stored as a base point and a
// unit direction. Through two points, at a fixed direction, as the
// bisector of an angle, or as the offset of a straight object.

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_engine::cmd::draw2 {

using plinwark_geom::Vec2;

// Adds a construction line through `base` along `dir` (normalised); the
// plain-message error "Invalid direction." for a non-finite base or a
// direction of length 1e-9 or less.
std::expected<plinwark_doc::Handle, EngineError> add_xline(Session& session, Vec2 base, Vec2 dir);

// The direction halving the angle at `vertex` from `start` to `end`; none
// when either arm has no direction. Opposite arms give the perpendicular to
// the first arm.
[[nodiscard]] std::optional<Vec2> bisect_dir(Vec2 vertex, Vec2 start, Vec2 end);

// A straight object as a base point and unit direction: a line, a ray or
// construction line, or the polyline segment nearest the pick (the first
// without a pick). "Select a line object." for arcs and other kinds.
std::expected<std::pair<Vec2, Vec2>, EngineError> linear_of(const Session& session, plinwark_doc::Handle handle,
                                                            std::optional<Vec2> pick);

class XlineM2 final : public Interactive {
public:
    // The prompts, in the order of their numbers.
    enum class State : std::uint8_t {
        Points = 0,
        Fixed = 1,
        Angle = 2,
        Reference = 3,
        FromReference = 4,
        Bisect = 5,
        OffsetDistance = 6,
        OffsetLine = 7,
        OffsetSide = 8,
    };

    [[nodiscard]] std::string_view name() const override { return "XLINE"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    [[nodiscard]] std::vector<plinwark_doc::EntityKind> preview(Session& session, Vec2 cursor) const override;

    [[nodiscard]] State state() const { return state_; }
    [[nodiscard]] double angle() const { return angle_; }
    [[nodiscard]] const std::optional<double>& offset() const { return offset_; }

private:
    // The line a pick at p adds in the offset-side state.
    [[nodiscard]] std::optional<std::pair<Vec2, Vec2>> offset_line(Vec2 p) const;

    std::optional<Vec2> base_;
    std::optional<double> offset_;
    std::optional<std::pair<Vec2, Vec2>> reference_;
    State state_ = State::Points;
    double angle_ = 0.0;
    std::vector<Vec2> bisect_;
};

}  // namespace plinwark_engine::cmd::draw2
