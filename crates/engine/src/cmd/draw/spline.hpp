#pragma once
// The spline command: splines through fit points or from control points,
// and polylines converted into fitted splines.

#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "cmd/spline_opts.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::draw {

using plinwark_geom::Vec2;

// Most control points of a JSON control spline.
inline constexpr std::size_t MAX_CONTROL_POINTS = 20000;

// `spline`: {fit, closed?, knots?, startTangent?, endTangent?, tolerance?}
// | {control, degree?} | {object: handle | true, handles?}.
std::expected<plinwark_support::json::Value, EngineError> run_spline(Session& session,
                                                                     const plinwark_support::json::Value& params);

class SplineM final : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "SPLINE"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    std::expected<Step, EngineError> begin(Session& session) override;
    [[nodiscard]] std::vector<plinwark_doc::entity::EntityKind> preview(Session& session, Vec2 cursor) const override;

    [[nodiscard]] const spline_opts::FitOptions& options() const { return options_; }
    [[nodiscard]] const std::vector<Vec2>& points() const { return points_; }

private:
    // Adds the spline through the points (none with fewer than two when
    // open) and ends the command.
    std::expected<Step, EngineError> finish(Session& session, bool closed);

    spline_opts::FitOptions options_;
    std::vector<Vec2> points_;
    std::optional<spline_opts::SplineAsk> ask_;
    std::unique_ptr<Interactive> delegate_;
    bool method_ = false;
};

std::expected<std::unique_ptr<Interactive>, EngineError> make_spline(const Session& session);

}  // namespace plinwark_engine::cmd::draw
