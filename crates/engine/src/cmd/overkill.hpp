#pragma once
// Overkill ("Delete Duplicate Objects"): removes exact duplicates of any
// kind, merges collinear overlapping lines, merges arcs on one circle
// (dropping arcs a circle covers) and takes zero-length and collinear
// vertices out of 2D polylines, in the current space, as one change.
//
// Comparisons are hash- and sort-based: duplicates through one map of keys
// (property class and the quantised JSON form of the kind record), lines
// inside direction and offset groups after two sorts, arcs by an integer
// key of centre and radius.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "cmd/machines.hpp"
#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/cmd/spec.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::overkill {

using plinwark_doc::Handle;
using Json = plinwark_support::json::Value;

// The largest tolerance accepted.
inline constexpr double MAX_TOLERANCE = 1000000.0;

// The properties that can be left out of the comparison, in this order.
inline constexpr std::array<std::string_view, 8> PROPERTIES{"color",      "layer",     "linetype",     "ltscale",
                                                            "lineweight", "thickness", "transparency", "plotStyle"};

struct OverkillOptions {
    std::array<bool, 8> ignore{};
    double tolerance = 1e-6;
    bool plines = true;
    bool partialOverlap = true;
    bool endToEnd = false;
    bool associativity = true;

    friend bool operator==(const OverkillOptions&, const OverkillOptions&) = default;
};

struct OverkillStats {
    std::uint64_t duplicates = 0;
    std::uint64_t overlapping = 0;
    std::uint64_t segments = 0;

    friend bool operator==(const OverkillStats&, const OverkillStats&) = default;
};

// The row of the central command table.
[[nodiscard]] CommandSpec spec();
// The same row as the one-row list the table collects.
[[nodiscard]] std::vector<CommandSpec> specs();

// Cleans the current space (only the targets when given).
std::expected<OverkillStats, EngineError> overkill(Session& session, const std::optional<std::vector<Handle>>& targets,
                                                   const OverkillOptions& options);
std::expected<Json, EngineError> run_overkill(Session& session, const Json& params);

// Replaces every number inside the value by round(number / step) (halves
// away from zero), null when that is not finite.
void quantize(Json& value, double step);
// "{} duplicate(s) deleted\n{} overlapping object(s) or segment(s) deleted"
// with " ({} polyline segment(s))" when segments were removed.
[[nodiscard]] std::string report_message(const OverkillStats& stats);

// The typed OVERKILL: objects, then an option dialogue.
class OverkillM final : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "OVERKILL"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    std::expected<Step, EngineError> begin(Session& session) override;

private:
    std::expected<Step, EngineError> run(Session& session);

    machines::SelectPhase phase_;
    std::vector<Handle> chosen_;
    OverkillOptions options_;
    int state_ = 0;
};

}  // namespace plinwark_engine::cmd::overkill
