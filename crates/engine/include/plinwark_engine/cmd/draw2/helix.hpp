#pragma once
// Helices: a spiral about a vertical axis through a base centre, with base
// and top radii, a height, a number of turns, a start angle and a twist
// direction; always stored as constrained by its height.

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_engine::cmd::draw2 {

using plinwark_geom::Vec2;

// The largest radius or height a helix may have.
inline constexpr double HELIX_SIZE_LIMIT = 1e12;

class HelixM final : public Interactive {
public:
    // The option prompt that is open, if any.
    enum class Pending : std::uint8_t { None, Turns, Twist, TurnHeight };

    [[nodiscard]] std::string_view name() const override { return "HELIX"; }
    std::expected<Step, EngineError> begin(Session& session) override;
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    [[nodiscard]] std::vector<plinwark_doc::EntityKind> preview(Session& session, Vec2 cursor) const override;

    [[nodiscard]] double turns() const { return turns_.value_or(3.0); }
    [[nodiscard]] bool clockwise() const { return clockwise_; }
    [[nodiscard]] Pending pending() const { return pending_; }

private:
    // The helix of the values held with the given height and top radius.
    [[nodiscard]] plinwark_doc::EntityKind record(double height, std::optional<double> top) const;
    // Adds the helix of that height; "Requires a distance." for a height
    // that is not finite or too large.
    std::expected<Step, EngineError> create(Session& session, double height);
    // The value halved in diameter mode, which then ends.
    double halved(double v);

    std::optional<Vec2> center_;
    std::optional<double> base_;
    std::optional<double> top_;
    std::optional<double> turns_;
    std::optional<double> start_angle_;
    bool clockwise_ = false;
    bool diameter_ = false;
    Pending pending_ = Pending::None;
};

}  // namespace plinwark_engine::cmd::draw2
