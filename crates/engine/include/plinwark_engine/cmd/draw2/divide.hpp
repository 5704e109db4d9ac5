#pragma once
// Markers along a curve: DIVIDE cuts it into parts of equal length, MEASURE
// marks a position every given length. A marker is a point, or a reference
// to a named block that may be turned to follow the curve.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_engine::cmd::curves {
struct Chain;
}

namespace plinwark_engine::cmd::draw2 {

using plinwark_geom::Vec2;

// Most parts of a division, and most markers of a measure.
inline constexpr std::uint32_t MAX_DIVIDE_SEGMENTS = 32767;
inline constexpr std::size_t MAX_MEASURE_MARKERS = 20000;

// A marker's place: the point and the unit tangent of the walked direction.
struct MarkerSample {
    Vec2 at;
    Vec2 dir;
};

// The chain of the object with that handle; "no such object", or "Cannot
// divide/measure that object." for an object without one.
[[nodiscard]] std::expected<curves::Chain, EngineError> chain_of(const Session& session, plinwark_doc::Handle handle);

// Succeeds without a name or when the active drawing has the block.
[[nodiscard]] std::expected<void, EngineError> check_block(const Session& session,
                                                           const std::optional<std::string>& block);

// The cut positions of n equal parts: n - 1 inside an open chain, n on a
// closed one starting at its start.
[[nodiscard]] std::vector<MarkerSample> divide_points(const curves::Chain& chain, std::uint32_t n);

// Every step along the chain, never at its start nor exactly at its end,
// at most MAX_MEASURE_MARKERS.
[[nodiscard]] std::vector<MarkerSample> measure_points(const curves::Chain& chain, double step);

// The chain walked the other way; always open.
[[nodiscard]] curves::Chain reversed(const curves::Chain& chain);

// Adds the markers, all or none: points without a block, block references
// turned to the tangent when `align`. Answers the new handles as text.
std::expected<std::vector<std::string>, EngineError> place_markers(Session& session,
                                                                   const std::vector<MarkerSample>& samples,
                                                                   const std::optional<std::string>& block, bool align);

// Both commands' machine: object, count or length, then optionally the
// block and whether to align it.
class DivideM final : public Interactive {
public:
    explicit DivideM(bool measure) : measure_(measure) {}

    [[nodiscard]] std::string_view name() const override { return measure_ ? "MEASURE" : "DIVIDE"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;

    [[nodiscard]] int stage() const { return stage_; }
    [[nodiscard]] bool align() const { return align_; }

private:
    std::expected<Step, EngineError> run_with(Session& session, double value);

    std::optional<std::pair<plinwark_doc::Handle, Vec2>> picked_;
    std::optional<std::string> block_;
    bool measure_ = false;
    bool align_ = true;
    int stage_ = 0;
};

}  // namespace plinwark_engine::cmd::draw2
