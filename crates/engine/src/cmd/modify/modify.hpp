#pragma once
// The modify commands: their command table and the operations behind it
// (erase, move, copy, rotate, scale, mirror, stretch, offset, fillet,
// chamfer, break, join, explode). Trim and extend live in cmd/trimextend.
//
// Every JSON run function takes the session and the parameter object and
// answers a JSON object or an EngineError; handles in replies are upper-case
// hexadecimal texts. A refusal leaves the drawing as it was: every check
// runs before the first change.

#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/entity.hpp"
#include "plinwark_doc/stretch_preview.hpp"
#include "plinwark_engine/cmd/spec.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/snap/select.hpp"
#include "plinwark_geom/curve.hpp"
#include "plinwark_geom/mat.hpp"
#include "plinwark_geom/vec.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine {
class Session;
}

namespace plinwark_engine::cmd::modify {

using plinwark_doc::Handle;
using plinwark_doc::entity::EntityKind;
using plinwark_geom::Mat3;
using plinwark_geom::PolyVertex;
using plinwark_geom::Segment;
using plinwark_geom::Vec2;
using Json = plinwark_support::json::Value;
using Ran = std::expected<Json, EngineError>;

// The sixteen rows of the modify command table, in table order.
[[nodiscard]] std::vector<CommandSpec> specs();

// ---- transforms

[[nodiscard]] Mat3 translation(Vec2 d);
[[nodiscard]] Mat3 rotation(Vec2 base, double angle);
[[nodiscard]] Mat3 uniform_scale(Vec2 base, double factor);
// The reflection in the line through p1 with unit direction u; with u zero
// the identity's linear part (a point reflection is never made).
[[nodiscard]] Mat3 reflection(Vec2 p1, Vec2 u);

// Moves the entities in place (copy false; entities on locked layers are
// skipped) or adds transformed copies with new handles in the spaces of
// their sources (copy true). Unknown handles are skipped. Answers the
// handles moved or created, in input order.
std::expected<std::vector<Handle>, EngineError> transform_entities(Session& session, std::span<const Handle> handles,
                                                                   const Mat3& m, bool copy);

Ran run_move(Session& session, const Json& params);
Ran run_copy(Session& session, const Json& params);
Ran run_rotate(Session& session, const Json& params);
Ran run_scale(Session& session, const Json& params);
Ran run_mirror(Session& session, const Json& params);

// ---- erase

// Removes the entities not on locked layers and answers how many were
// removed; the selection is cleared.
std::expected<std::uint64_t, EngineError> erase(Session& session, std::span<const Handle> handles);
Ran run_erase(Session& session, const Json& params);

// ---- select-then-run actions

struct SelectThen {
    enum class Action : std::uint8_t { Erase, Move, Copy, Rotate, Scale, Mirror, Explode, Join };
    Action action = Action::Erase;
    std::vector<Handle> handles;
    bool copy = false;

    // Erase, explode and join act at once and answer true; the other
    // actions answer false (the machine goes on prompting).
    std::expected<bool, EngineError> apply(Session& session) const;
    // Scales the selection by the factor about the base point.
    std::expected<bool, EngineError> scale_by(Session& session, Vec2 base, double factor) const;
};

// ---- stretch

// A stretch region: a window (edges included) or a polygon (even-odd; fewer
// than three points hold nothing).
struct StretchRegion {
    struct Window {
        Vec2 min;
        Vec2 max;
    };
    struct Polygon {
        std::vector<Vec2> points;
    };
    std::variant<Window, Polygon> form;

    [[nodiscard]] bool contains(Vec2 p) const;
};

[[nodiscard]] bool inside_any(std::span<const StretchRegion> regions, Vec2 p);
// Moves by d the defining points of the record that lie inside the regions.
void stretch_entity(EntityKind& kind, std::span<const StretchRegion> regions, Vec2 d);
// What the stretch machine collects before the displacement: the selection
// (first added first, no repeats), the objects moved whole, the regions and
// whether picks remove objects instead of adding them.
struct StretchSelection {
    std::vector<Handle> selection;
    std::vector<Handle> whole;
    std::vector<StretchRegion> regions;
    bool removing = false;

    // Runs a completed selection mode over the current space, records its
    // region (windows and polygons; none while removing) and adds the
    // handles, as whole objects when the mode has no region (fence).
    std::expected<void, EngineError> finish_mode(Session& session, const snap::select::SelectMode& mode);
    // Adds (or, while removing, takes out) the handles, echoes the counts
    // and makes the selection the drawing's selection.
    void add(Session& session, std::span<const Handle> handles, bool whole_objects);
};

// stretch_entity over one window, in the form the stretch preview takes.
[[nodiscard]] plinwark_doc::StretchRoutine stretch_routine();
Ran run_stretch(Session& session, const Json& params);

// ---- offset

[[nodiscard]] std::optional<EntityKind> offset_kind(const EntityKind& kind, double d, Vec2 side);
[[nodiscard]] std::vector<Vec2> offset_points(std::span<const Vec2> points, bool closed, double s);
std::expected<Handle, EngineError> add_offset(Session& session, const plinwark_doc::Entity& source, EntityKind kind,
                                              bool current_layer, bool erase_source);
// (erase the source, place on the current layer) from OFFSETERASE and
// OFFSETLAYER.
[[nodiscard]] std::pair<bool, bool> offset_options(const Session& session);
// Stores a positive finite distance as OFFSETDIST; answers the distance.
std::expected<double, EngineError> set_offset_distance(Session& session, double x);
Ran run_offset(Session& session, const Json& params);

// ---- fillet and chamfer

struct ChamferCut {
    struct Distances {
        double first = 0.0;
        double second = 0.0;
    };
    struct LengthAngle {
        double length = 0.0;
        double angle = 0.0;
    };
    std::variant<Distances, LengthAngle> form;

    // The two cut-back distances at a corner whose edges leave it along the
    // unit directions u1 (first object) and u2 (second object).
    [[nodiscard]] std::expected<std::pair<double, double>, EngineError> distances(Vec2 u1, Vec2 u2) const;
};

[[nodiscard]] std::expected<ChamferCut, EngineError> chamfer_cut(const Session& session);
[[nodiscard]] bool trim_mode(const Session& session);
std::expected<std::optional<Handle>, EngineError> fillet_corner(Session& session, Handle h1, Handle h2,
                                                                const std::optional<ChamferCut>& cut, bool trim,
                                                                Vec2 p1, Vec2 p2, double radius);
std::expected<std::size_t, EngineError> chamfer_polyline(Session& session, Handle handle, const ChamferCut& cut);
Ran run_fillet(Session& session, const Json& params);
Ran run_chamfer(Session& session, const Json& params);

// ---- break

[[nodiscard]] double param_on(const Segment& segment, Vec2 p);
[[nodiscard]] std::vector<PolyVertex> sub_polyline(std::span<const Segment> segments, double from, double to);
// Length of a segment: a chord, or radius times the sweep (a full turn for
// a sweep of at most 1e-9).
[[nodiscard]] double segment_length(const Segment& segment);
// The arc-length position of the point of the chain nearest p.
[[nodiscard]] double nearest_position(std::span<const Segment> segments, Vec2 p);
std::expected<std::vector<Handle>, EngineError> break_entity(Session& session, Handle handle, Vec2 p1, Vec2 p2);
Ran run_break(Session& session, const Json& params);
Ran run_breakat(Session& session, const Json& params);

// ---- join

std::expected<std::optional<Handle>, EngineError> join(Session& session, std::span<const Handle> handles);
Ran run_join(Session& session, const Json& params);

// ---- explode

[[nodiscard]] std::optional<std::vector<plinwark_doc::Entity>> explode_kind(const plinwark_doc::Drawing& drawing,
                                                                            const plinwark_doc::Entity& entity);
std::expected<std::vector<Handle>, EngineError> explode(Session& session, std::span<const Handle> handles);
Ran run_explode(Session& session, const Json& params);

}  // namespace plinwark_engine::cmd::modify
