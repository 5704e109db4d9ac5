#pragma once
// Trim and extend: the geometry of cutting one object at cutting edges or
// lengthening it to a boundary, and the command layer that reads the JSON
// parameters and turns a single pick, a fence or a crossing window into
// operations.

#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_geom/bounds.hpp"
#include "plinwark_geom/curve.hpp"
#include "plinwark_geom/vec.hpp"
#include "plinwark_support/json.hpp"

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

std::expected<plinwark_support::json::Value, EngineError> run_trim(Session& session,
                                                                   const plinwark_support::json::Value& params);
std::expected<plinwark_support::json::Value, EngineError> run_extend(Session& session,
                                                                     const plinwark_support::json::Value& params);

}  // namespace plinwark_engine::cmd::trimextend
