#pragma once
// Trim and extend: the geometry of cutting one object at cutting edges or
// lengthening it to a boundary, and the command layer that reads the JSON
// parameters and turns a single pick, a fence or a crossing window into
// operations.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_geom/bounds.hpp"
#include "plinwark_geom/curve.hpp"
#include "plinwark_geom/vec.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/shared.hpp"

namespace plinwark_engine {
class Session;
}

namespace plinwark_engine::cmd::trimextend {

using plinwark_doc::Handle;
using plinwark_geom::Segment;
using plinwark_geom::Vec2;

// What cuts (trim) or bounds (extend): a list of edge handles (none: every
// visible object of the space but the edited one; an empty list: nothing)
// and whether edges count as if lengthened.
struct EdgeChoice {
    std::optional<std::vector<Handle>> handles;
    bool extend = false;
};

// One object and the points at which it is to be trimmed or extended.
struct PickEntry {
    Handle handle;
    std::vector<Vec2> points;
};

// The cutting edges for the object `self`.
std::expected<std::vector<Segment>, EngineError> edge_segments(const Session& session, const EdgeChoice& edges,
                                                               Handle self);
// The same, limited to the entities that meet the box `near` when edges are
// taken as drawn (none: every entity).
std::expected<std::vector<Segment>, EngineError> edges_near(const Session& session, const EdgeChoice& edges,
                                                            Handle self,
                                                            const std::optional<plinwark_geom::Bounds2>& near);
// Cuts the object at the pick; answers the handles of the remaining pieces.
std::expected<std::vector<Handle>, EngineError> trim(Session& session, Handle handle, const EdgeChoice& edges,
                                                     Vec2 pick);
// Lengthens the end of the object nearer the pick to the nearest edge.
std::expected<void, EngineError> extend(Session& session, Handle handle, const EdgeChoice& edges, Vec2 pick);
// The polylines left of a lightweight polyline cut at the edges.
std::expected<std::vector<plinwark_doc::entity::LwPolyline>, EngineError> trim_polyline(
    const plinwark_doc::entity::LwPolyline& pline, std::span<const Segment> edges, Vec2 pick);

// One trim (with the quick-mode erase) or one extend.
std::expected<std::vector<Handle>, EngineError> apply(Session& session, Handle handle, bool extend_mode,
                                                      const EdgeChoice& edges, bool quick, Vec2 pick);

// The outcome of a fence, a crossing or a pick list: how many operations
// succeeded and the refusals of the others, in order.
struct Outcome {
    std::size_t count = 0;
    std::vector<EngineError> failures;
};
std::expected<Outcome, EngineError> fence(Session& session, std::span<const Vec2> points, bool extend_mode,
                                          const EdgeChoice& edges, bool quick);
std::expected<Outcome, EngineError> crossing(Session& session, bool extend_mode, const EdgeChoice& edges, bool quick,
                                             Vec2 first, Vec2 second);
std::expected<Outcome, EngineError> run_picks(Session& session, const std::vector<PickEntry>& picks, bool extend_mode,
                                              const EdgeChoice& edges, bool quick, double tol);

// The typed TRIM and EXTEND: objects are cut or extended one pick at a
// time, with fences, crossing windows, chosen edges in standard mode, the
// mode, projection and edge options kept in the header (TRIMEXTENDMODE,
// PROJMODE, EDGEMODE), erasing (TRIM) and an Undo of the steps made inside
// the command.
class TrimM final : public Interactive {
public:
    explicit TrimM(bool extend_mode) : extend_(extend_mode) {}

    [[nodiscard]] std::string_view name() const override { return extend_ ? "EXTEND" : "TRIM"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    std::expected<Step, EngineError> begin(Session& session) override;
    [[nodiscard]] std::vector<plinwark_doc::entity::EntityKind> preview(Session& session, Vec2 cursor) const override;

    enum class Stage : std::uint8_t { Pick, Edges, Fence, Crossing, ModeOption, ProjectionOption, EdgeOption, Erase };
    [[nodiscard]] Stage stage() const { return stage_; }
    [[nodiscard]] const std::optional<std::vector<Handle>>& edges() const { return edges_; }

private:
    void select_edges(Session& session);
    [[nodiscard]] EdgeChoice choice(const Session& session) const;
    // Runs one operation; when it wrote to the drawing, the drawing from
    // before goes onto the history.
    template <class Op>
    auto step(Session& session, Op op) -> decltype(op());
    std::expected<Step, EngineError> pick(Session& session, Vec2 p);
    std::expected<Step, EngineError> option(Session& session, const Input& input);
    std::expected<Step, EngineError> erase(Session& session);
    std::expected<Step, EngineError> undo(Session& session);

    Stage stage_ = Stage::Pick;
    std::vector<plinwark_support::Shared<plinwark_doc::Drawing>> history_;
    std::optional<std::vector<Handle>> edges_;
    bool extend_ = false;
    // What the current stage holds: the handles chosen (Edges, Erase), the
    // fence points (Fence) or the first corner (Crossing).
    std::vector<Handle> chosen_;
    std::vector<Vec2> fence_;
    std::optional<Vec2> corner_;
};

std::expected<plinwark_support::json::Value, EngineError> run_trim(Session& session,
                                                                   const plinwark_support::json::Value& params);
std::expected<plinwark_support::json::Value, EngineError> run_extend(Session& session,
                                                                     const plinwark_support::json::Value& params);

}  // namespace plinwark_engine::cmd::trimextend
