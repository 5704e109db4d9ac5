#pragma once
// Multilines: drawing them (MLINE), managing their styles (MLSTYLE) and
// editing them (MLEDIT), and the pieces those commands share: the current
// multiline settings, fetching and storing a multiline by handle, and
// exploding one into lines and arcs.
//
// The current settings live in the drawing's header: CMLSTYLE names the
// current style, CMLSCALE holds the scale and CMLJUST the justification
// (0 top, 1 zero, 2 bottom).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/cmd/spec.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_geom/vec.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::draw2::mline {

using plinwark_doc::Handle;
using plinwark_doc::entity::MLine;
using plinwark_doc::entity::MLineCaps;
using plinwark_doc::entity::MLineCut;
using plinwark_doc::entity::MLineJust;
using plinwark_doc::entity::MLineStyle;
using plinwark_doc::entity::MLineVertex;
using plinwark_geom::Vec2;
using Json = plinwark_support::json::Value;
using Ran = std::expected<Json, EngineError>;

// Most vertices a multiline gets from the drawing and editing commands.
inline constexpr std::size_t MAX_MLINE_POINTS = 20000;
// A vertex holding this many cuts takes no more from the editing tools.
inline constexpr std::size_t MAX_VERTEX_CUTS = 1000;

// The records of mline, mlstyle and mledit, in this order.
[[nodiscard]] std::vector<CommandSpec> specs();

// ---- shared

// The current justification (CMLJUST) and scale (CMLSCALE; 20 in a metric
// drawing when unset, else 1); top and 1 without a drawing.
[[nodiscard]] std::pair<MLineJust, double> mline_defaults(const Session& session);

// "t"/"top", "z"/"zero", "b"/"bottom" after trimming, any ASCII case.
[[nodiscard]] std::optional<MLineJust> just_of(std::string_view text);

// A copy of the multiline record with that handle; "Select a multiline."
// for an entity of another kind.
[[nodiscard]] std::expected<MLine, EngineError> mline_of(const Session& session, Handle handle);

// Replaces the record of the multiline with that handle, after the
// capture-delivery gate.
std::expected<void, EngineError> store(Session& session, Handle handle, const MLine& ml);

// The lines and arcs that replace a multiline: one line per drawn element
// piece (taking an explicit element colour and linetype), then the caps and
// joints with the multiline's own properties. The fill is not exploded.
[[nodiscard]] std::vector<plinwark_doc::Entity> explode(const plinwark_doc::Common& common, const MLine& ml);

// The drawing's style of that name (trimmed, ASCII case ignored), or
// "Cannot find multiline style ...".
[[nodiscard]] std::expected<MLineStyle, EngineError> style_named(const Session& session, std::string_view name);

// ---- styles

// {"current": CMLSTYLE, "styles": [every style in stored order]}.
[[nodiscard]] Json styles_value(const plinwark_doc::Drawing& drawing);

// Whether a multiline of model space, a paper space or a block definition
// is drawn with the style.
[[nodiscard]] bool mline_in_use(const plinwark_doc::Drawing& drawing, std::string_view name);

// The caps with the members of params[key] applied (angle in degrees).
[[nodiscard]] std::expected<MLineCaps, EngineError> caps_param(const Json& params, std::string_view key,
                                                               MLineCaps caps);

// A colour from JSON: colour text, or an integer index 1 to 255.
[[nodiscard]] std::optional<plinwark_doc::entity::Color> color_value(const Json& value);

// ---- editing

enum class Tool : std::uint8_t { CC, OC, MC, CT, OT, MT, CJ, AV, DV, CS, CA, WA };

// The tool a code names (surrounding blanks and ASCII case ignored).
[[nodiscard]] std::optional<Tool> tool_of(std::string_view text);

// The two-multiline tools (crossings, tees, corner joint).
std::expected<void, EngineError> mledit_pair(Session& session, Tool tool, Handle first, Vec2 p1, Handle second,
                                             Vec2 p2);
// Adding (AV) or deleting (DV) a vertex near the point.
std::expected<void, EngineError> mledit_vertex(Session& session, Tool tool, Handle handle, Vec2 point);
// Cutting one (CS) or every element (CA), or welding (WA), between p1 and p2.
std::expected<void, EngineError> mledit_cut(Session& session, Tool tool, Handle handle, Vec2 p1, Vec2 p2);

// Cuts the listed elements of A on segment `sa` where they pass between
// the outer lines of B on segment `sb`.
void cut_across(MLine& a, std::size_t sa, const std::vector<std::size_t>& elements, const MLine& b, std::size_t sb);

// The multiline cut (or extended) at distance d along the vertex line of
// segment i, keeping the part before the point or after it; a closed one
// opens there. None when fewer than two vertices would be left.
[[nodiscard]] std::optional<MLine> trim_at(const MLine& ml, std::size_t i, bool keep_start, double d);

// Adds the cut between the two distances to the element of the vertex,
// unless the vertex is full or the range is empty.
void add_cut(std::vector<MLineVertex>& vertices, std::size_t vertex, std::size_t element, double d1, double d2);

// ---- JSON run functions
Ran run_mline(Session& session, const Json& params);
Ran run_mlstyle(Session& session, const Json& params);
Ran run_mledit(Session& session, const Json& params);

// ---- machines

class MlineM final : public Interactive {
public:
    explicit MlineM(const Session& session);

    [[nodiscard]] std::string_view name() const override { return "mline"; }
    std::expected<Step, EngineError> begin(Session& session) override;
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    [[nodiscard]] std::vector<plinwark_doc::EntityKind> preview(Session& session, Vec2 cursor) const override;

    enum class Mode : std::uint8_t { Points, Justification, Scale, Style };
    [[nodiscard]] Mode mode() const { return mode_; }
    [[nodiscard]] const std::vector<Vec2>& points() const { return points_; }

private:
    std::expected<Step, EngineError> finish(Session& session, bool closed);
    void settings_line(Session& session) const;

    std::vector<Vec2> points_;
    MLineStyle style_;
    double scale_ = 1.0;
    MLineJust just_ = MLineJust::Top;
    Mode mode_ = Mode::Points;
};

class MleditM final : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "MLEDIT"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;

private:
    std::optional<Tool> tool_;
    std::optional<std::pair<Handle, Vec2>> first_;
};

}  // namespace plinwark_engine::cmd::draw2::mline
