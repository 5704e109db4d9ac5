#pragma once
// 3D polylines: straight segments through 3D points, open or closed. The
// interactive machine keeps a live entity in the drawing that mirrors its
// points from the second point on.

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

// Most points of a 3D polyline.
inline constexpr std::size_t MAX_POLY3D_POINTS = 20000;

class Poly3dM final : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "3DPOLY"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    [[nodiscard]] std::vector<plinwark_doc::EntityKind> preview(Session& session, Vec2 cursor) const override;

    // Brings the live entity in line with the points: added from two
    // points, rewritten in place, removed below two.
    std::expected<void, EngineError> sync(Session& session, bool closed);

    [[nodiscard]] const std::optional<plinwark_doc::Handle>& live() const { return live_; }
    [[nodiscard]] const std::vector<Vec2>& points() const { return points_; }

private:
    std::optional<plinwark_doc::Handle> live_;
    std::vector<Vec2> points_;
};

}  // namespace plinwark_engine::cmd::draw2
