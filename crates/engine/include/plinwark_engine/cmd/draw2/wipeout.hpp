#pragma once
// Wipeouts: polygonal areas that mask what lies behind them, from picked
// points or a closed straight polyline, and the drawing-wide frame mode.

#include <cstddef>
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

// Most boundary points of a wipeout.
inline constexpr std::size_t MAX_WIPEOUT_POINTS = 20000;

// A wipeout over a closed polyline of straight segments, the polyline
// removed when `erase`. All or nothing.
std::expected<plinwark_doc::Handle, EngineError> wipeout_from_polyline(Session& session, plinwark_doc::Handle handle,
                                                                       bool erase);

// Stores the frame mode read from the text ("on"/"1", "off"/"0",
// "display"/"d"/"2"...) and answers it.
std::expected<std::int64_t, EngineError> set_frames(Session& session, std::string_view mode);

class WipeoutM final : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "WIPEOUT"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    [[nodiscard]] std::vector<plinwark_doc::EntityKind> preview(Session& session, Vec2 cursor) const override;

    [[nodiscard]] int stage() const { return stage_; }

private:
    std::optional<plinwark_doc::Handle> polyline_;
    std::vector<Vec2> points_;
    int stage_ = 0;
};

}  // namespace plinwark_engine::cmd::draw2
