#pragma once
// The arc and circle variants: one sequence machine collects the points
// and values of a construction (start, centre, end, included angle, chord,
// tangent direction, radius, diameter) and builds the arc or circle they
// define. Also the continued arc, which leaves the end of the last line or
// arc tangentially.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_engine::cmd::draw2 {

using plinwark_geom::Vec2;

// The construction a sequence machine follows; forms 0 to 10 build arcs,
// 11 to 13 circles.
enum class ArcV : std::uint8_t {
    ThreePoint = 0,
    StartEndCenter = 1,
    StartCenterEnd = 2,
    StartCenterAngle = 3,
    StartCenterLength = 4,
    StartEndAngle = 5,
    StartEndDirection = 6,
    StartEndRadius = 7,
    CenterStartEnd = 8,
    CenterStartAngle = 9,
    CenterStartLength = 10,
    CenterDiameter = 11,
    TwoPoint = 12,
    CircleThreePoint = 13,
};

[[nodiscard]] constexpr bool is_circle_form(ArcV form) { return static_cast<std::uint8_t>(form) >= 11; }

// What one step of a form asks for. The references are 1-based indices
// into the values already collected (0 when unused).
enum class SlotKind : std::uint8_t {
    // A point.
    Point,
    // The angle of a direction measured from value r.
    Direction,
    // The angle swept about value c from value s.
    IncludedAngle,
    // A length measured from value r.
    Distance,
};

struct Slot {
    std::string_view text;
    SlotKind kind = SlotKind::Point;
    std::uint8_t r = 0;
    std::uint8_t s = 0;
};

// A collected value: a point or a number.
using SlotValue = std::variant<Vec2, double>;

// The slots of a form, in order (two or three).
[[nodiscard]] std::span<const Slot> slots(ArcV form);

// The arc or circle record the values define, or none.
[[nodiscard]] std::optional<plinwark_doc::EntityKind> build(ArcV form, std::span<const SlotValue> values);

// The machine of the twelve variant commands and of the basic arc command.
class SeqM final : public Interactive {
public:
    explicit SeqM(ArcV form) : form_(form) {}

    [[nodiscard]] std::string_view name() const override { return is_circle_form(form_) ? "CIRCLE" : "ARC"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    [[nodiscard]] std::vector<plinwark_doc::EntityKind> preview(Session& session, Vec2 cursor) const override;

    // The value a pick gives the slot, or none when a value it refers to is
    // missing or is a number.
    [[nodiscard]] static std::optional<SlotValue> value_from_point(std::span<const SlotValue> values, const Slot& slot,
                                                                   Vec2 p);

    [[nodiscard]] ArcV form() const { return form_; }
    [[nodiscard]] const std::vector<SlotValue>& values() const { return values_; }
    [[nodiscard]] const std::optional<std::pair<Vec2, Vec2>>& continuation() const { return continuation_; }

private:
    // The rubber-band start of the current slot.
    [[nodiscard]] std::optional<Vec2> base() const;

    std::optional<std::pair<Vec2, Vec2>> continuation_;
    std::vector<SlotValue> values_;
    ArcV form_;
};

// The continued arc: from the end of the last line, arc or open polyline,
// leaving it along its end direction, to a picked end point.
class ArcContinueM final : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "ARC"; }
    std::expected<Step, EngineError> begin(Session& session) override;
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    [[nodiscard]] std::vector<plinwark_doc::EntityKind> preview(Session& session, Vec2 cursor) const override;

    [[nodiscard]] const std::optional<std::pair<Vec2, Vec2>>& continuation() const { return continuation_; }

private:
    std::optional<std::pair<Vec2, Vec2>> continuation_;
};

}  // namespace plinwark_engine::cmd::draw2
