#pragma once
// The circle command (centre and radius or diameter, three points, two
// points) as a JSON operation and an interactive machine, and the JSON form
// of the arc command.

#include <cstdint>
#include <expected>
#include <memory>
#include <string_view>
#include <vector>

#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_geom/vec.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::draw {

using plinwark_geom::Vec2;

// `circle`: {center, radius} | {center, diameter} | {p1, p2} | {p1, p2, p3}.
// Adds the circle as a closed sketch shape and answers {"handle": ...}.
std::expected<plinwark_support::json::Value, EngineError> run_circle(Session& session,
                                                                     const plinwark_support::json::Value& params);
// `arc`: {p1, p2, p3} | {start, center, end} | {center, radius, start, end
// (degrees)}.
std::expected<plinwark_support::json::Value, EngineError> run_arc(Session& session,
                                                                  const plinwark_support::json::Value& params);

// Adds the circle as a closed sketch shape and remembers its radius in
// CIRCLERAD.
std::expected<void, EngineError> finish_circle(Session& session, Vec2 center, double radius);

class CircleM final : public Interactive {
public:
    enum class Mode : std::uint8_t { Center, ThreePoint, TwoPoint, Tangent };

    [[nodiscard]] std::string_view name() const override { return "CIRCLE"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    [[nodiscard]] std::vector<plinwark_doc::entity::EntityKind> preview(Session& session, Vec2 cursor) const override;

    [[nodiscard]] Mode mode() const { return mode_; }
    [[nodiscard]] const std::vector<Vec2>& points() const { return points_; }
    [[nodiscard]] bool diameter() const { return diameter_; }

private:
    std::vector<Vec2> points_;
    bool diameter_ = false;
    Mode mode_ = Mode::Center;
    // The tangent-circle machine the Ttr keyword hands the rest of the
    // command to.
    std::unique_ptr<Interactive> nested_;
};

std::expected<std::unique_ptr<Interactive>, EngineError> make_circle(const Session& session);
// The interactive arc: the arc sequence machine in its three-point form.
std::expected<std::unique_ptr<Interactive>, EngineError> make_arc(const Session& session);

}  // namespace plinwark_engine::cmd::draw
