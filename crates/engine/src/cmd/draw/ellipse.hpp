#pragma once
// The ellipse command: full ellipses and elliptical arcs from axis end
// points or a centre, the second axis as a distance or a rotation, arc ends
// as angles or parameters.

#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_geom/vec.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::draw {

using plinwark_geom::Vec2;

// `ellipse`: {center, major: [dx,dy], ratio, start?, end? (degrees)}; a
// request with `isocircle` goes to run_isocircle.
std::expected<plinwark_support::json::Value, EngineError> run_ellipse(Session& session,
                                                                      const plinwark_support::json::Value& params);
// Isometric circles belong to the isometric drafting commands, which this
// build does not have: refused with "Isocircle: not available yet".
std::expected<plinwark_support::json::Value, EngineError> run_isocircle(Session& session,
                                                                        const plinwark_support::json::Value& params);

// An ellipse as the machine builds it: centre, major semi-axis vector,
// minor/major ratio and parameter range.
struct EllipseShape {
    Vec2 center;
    Vec2 major;
    double ratio = 1.0;
    double start = 0.0;
    double end = 0.0;

    friend bool operator==(const EllipseShape&, const EllipseShape&) = default;
};

class EllipseM final : public Interactive {
public:
    explicit EllipseM(bool arc = false) : arc_(arc) {}

    [[nodiscard]] std::string_view name() const override { return "ELLIPSE"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    [[nodiscard]] std::vector<plinwark_doc::entity::EntityKind> preview(Session& session, Vec2 cursor) const override;

    // Centre and major vector from the two points.
    [[nodiscard]] std::optional<std::pair<Vec2, Vec2>> axis() const;
    // The second axis through the point q (the axes swap when q lies
    // farther out than the picked axis).
    [[nodiscard]] std::optional<EllipseShape> build(Vec2 q) const;
    // The second axis from a rotation about the major axis.
    [[nodiscard]] std::optional<EllipseShape> rotated(double angle) const;
    // Adds the ellipse, or keeps it as the arc's base in arc mode.
    std::expected<Step, EngineError> place(Session& session, const EllipseShape& e);

    [[nodiscard]] const std::optional<EllipseShape>& base() const { return base_; }

private:
    [[nodiscard]] Vec2 center() const;
    // The parameter of an arc end given as a point or a typed angle.
    [[nodiscard]] double param_of_point(Vec2 p) const;

    std::optional<EllipseShape> base_;
    std::optional<double> start_;
    std::vector<Vec2> points_;
    bool center_form_ = false;
    bool arc_ = false;
    bool rotation_ = false;
    bool parameter_ = false;
};

std::expected<std::unique_ptr<Interactive>, EngineError> make_ellipse(const Session& session);

}  // namespace plinwark_engine::cmd::draw
