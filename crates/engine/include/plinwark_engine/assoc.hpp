#pragma once
// Associative dimensions: the characteristic points of entities that a
// dimension's definition points can be bound to, finding the binding for a
// point, evaluating a binding against a drawing, and moving the bound points
// after every command whose change touches the bound geometry.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_geom/vec.hpp"
#include "plinwark_support/shared.hpp"

namespace plinwark_engine {
class Session;
}

namespace plinwark_engine::assoc {

using plinwark_doc::Drawing;
using plinwark_doc::Handle;
using plinwark_doc::entity::AssocSnap;
using plinwark_doc::entity::DimAssoc;
using plinwark_doc::entity::Dimension;
using plinwark_doc::entity::EntityKind;
using plinwark_geom::Vec2;
using plinwark_geom::Vec3;

// Polyline vertices offered as candidates, from the first.
inline constexpr std::size_t MAX_VERTEX_CANDIDATES = 10'000;

// The characteristic points of an entity, in their fixed order.
[[nodiscard]] std::vector<std::pair<AssocSnap, Vec2>> candidates(const EntityKind& kind);

// The angle reduced into [0, 2*pi); a non-finite angle and a result that
// rounds to 2*pi give 0.
[[nodiscard]] double normalise(double angle);

// How close a point must lie to a characteristic point to bind to it:
// (max(|x|, |y|) + 1) * 1e-6.
[[nodiscard]] double tolerance(Vec2 p);

// Where the association's point is in the drawing now; none when its entity
// is gone or has no such point.
[[nodiscard]] std::optional<Vec2> snap_point(const Drawing& drawing, const DimAssoc& a);

// The best binding of a point among the entities of a space (none: model
// space; else the layout of exactly that name): the lowest-ranked candidate
// within the point's tolerance, the first met on a tie.
[[nodiscard]] std::optional<std::pair<Handle, AssocSnap>> find_snap(const Drawing& drawing,
                                                                    std::optional<std::string_view> layout, Vec2 p);

// find_snap through a sorted index, for commands that bind many points.
class SnapIndex {
public:
    SnapIndex(const Drawing& drawing, std::optional<std::string_view> layout);
    [[nodiscard]] std::optional<std::pair<Handle, AssocSnap>> find(Vec2 p) const;
    [[nodiscard]] std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        double x;
        double y;
        std::uint32_t rank;
        std::uint64_t seq;
        Handle handle;
        AssocSnap snap;
    };
    std::vector<Entry> entries_;
};

// The bindings of a dimension's points by its kind.
[[nodiscard]] std::vector<DimAssoc> reassociate(const Drawing& drawing, std::optional<std::string_view> layout,
                                                const Dimension& dim);

// The definition point of that name ("defpt", "p13" to "p16"); none for any
// other name, "text" included.
[[nodiscard]] Vec3* def_point_mut(Dimension& dim, std::string_view name);

// An arc's centre, absolute radius and normalised start and end angles.
struct ArcGeom {
    Vec2 center;
    double radius = 0.0;
    double start = 0.0;
    double end = 0.0;
};
[[nodiscard]] ArcGeom arc_geom(const plinwark_doc::entity::Arc& arc);

// The dimension with its associations evaluated against the current
// drawing: bound points moved to their snap points, the whole dimension
// following a common displacement, stale associations dropped, and the
// block cleared when anything changed.
[[nodiscard]] Dimension recompute(const Dimension& dim, const Dimension* previous, const Drawing& before,
                                  const Drawing& now);

// Recomputes every bound dimension of model and paper space whose bound
// entities changed since `before`; answers the number replaced. The
// drawing is made unique only when one is.
std::size_t update(plinwark_support::Shared<Drawing>& drawing, const Drawing& before);

// The hook the session runs after every completed command: with the drawing
// from before the command, and (when `only_same` is set) only when the active
// document is the one with `uid`.
void after_command(Session& session, const plinwark_support::Shared<Drawing>* before, bool only_same,
                   std::uint64_t uid);

}  // namespace plinwark_engine::assoc
