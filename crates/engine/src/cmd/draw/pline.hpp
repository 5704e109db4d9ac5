#pragma once
// The polyline command: straight and arc segments, widths, undo and close,
// as a JSON operation and an interactive machine. The same machine in pen
// mode is the `sketch.pen` tool, whose points stay in the machine until the
// stroke is finished.
//
// In an ordinary drawing the polyline of `pline` is live: from its second
// vertex on it is in the drawing and follows every change. In pen mode and
// in web-linked drawings nothing is written until the stroke is finished;
// the polyline is then added in one piece as a sketch shape.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cmd/pline_opts.hpp"
#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_geom/curve.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::draw {

using plinwark_geom::PolyVertex;
using plinwark_geom::Vec2;

// A web-linked pen stroke holds at most this many vertices.
inline constexpr std::size_t MAX_LINKED_PEN_POINTS = 64;

// `pline` and `sketch.pen`: {vertices | points: [[x,y] | {p, bulge,
// startWidth, endWidth}], closed?, width?}; answers {"handle": ...}.
std::expected<plinwark_support::json::Value, EngineError> run_pline(Session& session,
                                                                    const plinwark_support::json::Value& params);

// The polyline record of the vertices: when every vertex that starts a
// segment has the same start and end width, that width is the constant
// width and the vertices keep none.
[[nodiscard]] plinwark_doc::EntityKind pline_record(std::vector<PolyVertex> vertices, bool closed);

class PlineM final : public Interactive {
public:
    enum class WidthStep : std::uint8_t { None, Starting, Ending };

    explicit PlineM(bool pen = false) : pen_(pen) {}

    [[nodiscard]] std::string_view name() const override { return "PLINE"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    [[nodiscard]] std::vector<plinwark_doc::entity::EntityKind> preview(Session& session, Vec2 cursor) const override;

    // The bulge of the arc that leaves the last vertex along the polyline's
    // end tangent and ends at p.
    [[nodiscard]] static double tangent_bulge(std::span<const PolyVertex> vertices, Vec2 p);
    // The direction in which the polyline leaves its last vertex.
    [[nodiscard]] static Vec2 end_tangent(std::span<const PolyVertex> vertices);

    // Brings the drawing up to date with the vertices (live polyline), or
    // checks the web-linked pen limit.
    std::expected<void, EngineError> sync(Session& session, bool closed);
    // Finishes the polyline.
    std::expected<void, EngineError> complete(Session& session, bool closed);

    [[nodiscard]] const std::vector<PolyVertex>& vertices() const { return vertices_; }
    [[nodiscard]] const std::optional<plinwark_doc::Handle>& entity() const { return entity_; }
    [[nodiscard]] bool arc_mode() const { return arc_; }

private:
    // Ordinary mode in a drawing that is not web-linked.
    [[nodiscard]] bool live(const Session& session) const;
    std::expected<Step, EngineError> answer(Session& session, const Input& in);
    std::expected<Step, EngineError> add_segment(Session& session, Vec2 end, double bulge);
    // The segment the pending question makes at p, or "Invalid arc for
    // these values.".
    std::expected<Step, EngineError> segment(Session& session, Vec2 p);
    void take_widths();

    std::optional<plinwark_doc::Handle> entity_;
    std::optional<pline_opts::PlineAsk> ask_;
    std::vector<PolyVertex> vertices_;
    double start_width_ = 0.0;
    double end_width_ = 0.0;
    bool pen_ = false;
    bool arc_ = false;
    bool half_ = false;
    WidthStep width_step_ = WidthStep::None;
};

std::expected<std::unique_ptr<Interactive>, EngineError> make_pline(const Session& session);
std::expected<std::unique_ptr<Interactive>, EngineError> make_pen(const Session& session);

}  // namespace plinwark_engine::cmd::draw
