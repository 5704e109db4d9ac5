#pragma once
// The basic drawing commands line and ray: their JSON run functions, their
// interactive machines and the factories the command table uses.
//
// New entities go into the active drawing's current space through
// Session::add_entity, which gives them the handle and the current layer,
// colour, linetype and lineweight. Lines and rays are written with z = 0.

#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_engine/snap_pick.hpp"
#include "plinwark_geom/vec.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::draw {

using plinwark_doc::Handle;
using plinwark_geom::Vec2;

// The JSON result of a command that created one entity: {"handle": "1A2"},
// the handle in upper-case hexadecimal without prefix.
[[nodiscard]] plinwark_support::json::Value added(Handle handle);

// `line`: {points: [[x,y],...], closed?: bool}. Adds one line per
// consecutive pair of distinct points (and a closing line when asked) and
// answers {"handles": [...]}, in the order the lines were added.
std::expected<plinwark_support::json::Value, EngineError> run_line(Session& session,
                                                                   const plinwark_support::json::Value& params);

// `ray`: {base, through}. Adds a ray from base towards through and answers
// {"handle": "..."}.
std::expected<plinwark_support::json::Value, EngineError> run_ray(Session& session,
                                                                  const plinwark_support::json::Value& params);

// The interactive line: a chain of lines, one per point after the first,
// with Undo (walks the chain back line by line) and Close (from the third
// point on). It also takes deferred tangent and perpendicular picks, whose
// line is drawn once the other end is known.
class LineM final : public Interactive {
public:
    LineM() = default;

    [[nodiscard]] std::string_view name() const override { return "LINE"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    [[nodiscard]] std::vector<plinwark_doc::entity::EntityKind> preview(Session& session, Vec2 cursor) const override;

    // Completes the pending deferred pick with the input that supplies the
    // line's other end (a point or a second deferred pick).
    std::expected<Step, EngineError> resolve_first(Session& session, const snap::DeferredSnap& pending,
                                                   const Input& other);

    // The pending deferred pick, waiting for the line's other end.
    [[nodiscard]] const std::optional<snap::DeferredSnap>& first() const { return first_; }
    // The points of the current chain, in order.
    [[nodiscard]] const std::vector<Vec2>& points() const { return points_; }
    // The lines added by this run of the command, in order.
    [[nodiscard]] const std::vector<Handle>& handles() const { return handles_; }

private:
    // Adds a line from the last point of the chain to p (or ignores a point
    // within 1e-12 of it); the first point just starts the chain.
    std::expected<Step, EngineError> point(Session& session, Vec2 p);

    std::optional<snap::DeferredSnap> first_;
    std::vector<Vec2> points_;
    std::vector<Handle> handles_;
};

// The interactive ray: a base point, then any number of through points,
// each adding a ray from the same base; Enter ends it.
class RayM final : public Interactive {
public:
    RayM() = default;

    [[nodiscard]] std::string_view name() const override { return "RAY"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    [[nodiscard]] std::vector<plinwark_doc::entity::EntityKind> preview(Session& session, Vec2 cursor) const override;

    [[nodiscard]] const std::optional<Vec2>& base() const { return base_; }

private:
    std::optional<Vec2> base_;
};

// Factories of the command table: a new machine in its starting state.
std::expected<std::unique_ptr<Interactive>, EngineError> make_line(const Session& session);
std::expected<std::unique_ptr<Interactive>, EngineError> make_ray(const Session& session);

}  // namespace plinwark_engine::cmd::draw
