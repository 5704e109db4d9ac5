#pragma once
// Splines from control vertices: clamped, non-rational, uniform knots,
// open or closed (the first vertex repeated at the end).

#include <cstddef>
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

// Most control vertices a spline of this command takes.
inline constexpr std::size_t MAX_CV = 20000;

// The spline record over the control points with the degree (lowered to
// fit the number of points); closed repeats the first point at the end.
[[nodiscard]] plinwark_doc::EntityKind cv_spline(std::vector<Vec2> control, std::size_t degree, bool closed);

class SplineCvM final : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "SPLINE"; }
    std::expected<Step, EngineError> begin(Session& session) override;
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    [[nodiscard]] std::vector<plinwark_doc::EntityKind> preview(Session& session, Vec2 cursor) const override;

    [[nodiscard]] std::size_t degree() const { return degree_.value_or(3); }
    [[nodiscard]] const std::vector<Vec2>& points() const { return points_; }
    [[nodiscard]] bool asking_degree() const { return asking_degree_; }

private:
    std::optional<std::size_t> degree_;
    std::vector<Vec2> points_;
    bool asking_degree_ = false;
};

}  // namespace plinwark_engine::cmd::draw2
