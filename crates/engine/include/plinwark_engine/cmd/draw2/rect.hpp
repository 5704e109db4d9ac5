#pragma once
// Rectangles: one closed lightweight polyline from two corners, from a
// length and width, or from an area and one side; optionally turned, with
// rounded or cut corners, a line width, an elevation and a thickness.

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_engine::cmd::draw2 {

using plinwark_geom::Vec2;

// The rectangle from (0, 0) to (x, y) in the frame whose origin is `corner`
// and whose x axis points along `rotation` (radians): eight vertices with
// quarter-circle bulges when the fillet fits, eight cut corners when both
// chamfers fit, else the four corners; closed, with the width (when above
// 0) as constant width and the elevation. No thickness.
[[nodiscard]] plinwark_doc::EntityKind rect_kind(Vec2 corner, double x, double y, double rotation, double fillet,
                                                 double chamfer1, double chamfer2, double width, double elevation);

// True when the drawing holds an identified 2D association record (a
// dictionary entry whose upper-cased name begins with
// "TARKO_IDENTIFIED_2D_"): the drawing is web-linked.
[[nodiscard]] bool claims(const plinwark_doc::Drawing& drawing);

class RectM2 final : public Interactive {
public:
    enum class Ask : std::uint8_t {
        Corner,
        Chamfer1,
        Chamfer2,
        Fillet,
        Width,
        Elevation,
        Thickness,
        Area,
        AreaBasis,
        AreaLength,
        AreaWidth,
        DimLength,
        DimWidth,
        Rotation,
        RotationFirst,
        RotationSecond,
    };

    [[nodiscard]] std::string_view name() const override { return "RECTANG"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    [[nodiscard]] std::vector<plinwark_doc::EntityKind> preview(Session& session, Vec2 cursor) const override;

    // Builds and adds the rectangle of local extents x and y from the first
    // corner and the options; the command ends.
    std::expected<Step, EngineError> make(Session& session, double x, double y);

    [[nodiscard]] Ask ask() const { return ask_; }
    [[nodiscard]] double fillet() const { return fillet_; }
    [[nodiscard]] double rotation() const { return rotation_; }
    [[nodiscard]] const std::optional<std::pair<double, double>>& dimensions() const { return dims_; }

private:
    // The local extents a pick at p gives (dimensions applied).
    [[nodiscard]] std::pair<double, double> extents(Vec2 p) const;
    [[nodiscard]] plinwark_doc::EntityKind shape(double x, double y) const;

    std::optional<Vec2> corner_;
    std::optional<std::pair<double, double>> dims_;
    Ask ask_ = Ask::Corner;
    Vec2 rot_pick_;
    double fillet_ = 0.0;
    double chamfer1_ = 0.0;
    double chamfer2_ = 0.0;
    double width_ = 0.0;
    double elevation_ = 0.0;
    double thickness_ = 0.0;
    double rotation_ = 0.0;
    double area_ = 0.0;
};

}  // namespace plinwark_engine::cmd::draw2
