#pragma once
// Revision clouds: closed polylines of outward-bulging arcs around a
// rectangle, a polygon, a freehand path or an existing closed object (which
// the cloud then replaces).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_geom/curve.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_engine::cmd::draw2 {

using plinwark_geom::PolyVertex;
using plinwark_geom::Vec2;

// Most boundary points, and most arcs along one edge or one path.
inline constexpr std::size_t MAX_CLOUD_POINTS = 20000;

// The cloud's vertices around the boundary (taken as closed, run
// counter-clockwise): per edge, each edge cut into arcs of about the arc
// length with its corners kept; otherwise evenly spaced along the whole
// path. Bulge 0.5, or -0.5 reversed. None when the boundary has no area or
// the arc length is not positive.
[[nodiscard]] std::optional<std::vector<PolyVertex>> cloud_vertices(std::span<const Vec2> boundary, bool per_edge,
                                                                    bool reverse, double arc_length);

// The outline of a closed circle, ellipse, polyline or spline.
[[nodiscard]] std::expected<std::vector<Vec2>, EngineError> object_outline(const Session& session,
                                                                           plinwark_doc::Handle handle);

// The default arc length: REVCLOUDARCLEN, else 15 metric or 0.5 imperial;
// at least 1e-6.
[[nodiscard]] double cloud_arc_length(const Session& session);

class RevcloudM final : public Interactive {
public:
    // mode: 0 rectangular, 1 polygonal, 2 freehand.
    RevcloudM(const Session& session, std::uint8_t mode);

    [[nodiscard]] std::string_view name() const override { return "REVCLOUD"; }
    std::expected<Step, EngineError> begin(Session& session) override;
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    [[nodiscard]] std::vector<plinwark_doc::EntityKind> preview(Session& session, Vec2 cursor) const override;

    // Builds and adds the cloud from the collected points.
    std::expected<Step, EngineError> finish(Session& session);
    // The boundary of the collected points and the optional cursor point.
    [[nodiscard]] std::vector<Vec2> boundary(std::optional<Vec2> extra) const;

private:
    std::expected<Step, EngineError> from_object(Session& session, Vec2 pick);

    std::vector<Vec2> points_;
    double arc_length_ = 0.5;
    bool asking_length_ = false;
    bool object_mode_ = false;
    bool calligraphy_ = false;
    bool asking_style_ = false;
    std::uint8_t mode_ = 0;
};

}  // namespace plinwark_engine::cmd::draw2
