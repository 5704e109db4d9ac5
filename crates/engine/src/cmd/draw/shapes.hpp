#pragma once
// Regular polygons, point objects and donuts (filled rings), each as a JSON
// operation and an interactive machine.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_geom/curve.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::draw {

using plinwark_geom::PolyVertex;
using plinwark_geom::Vec2;

// `polygon`: {sides, center, radius, inscribed?, angle?} | {sides, edge}.
std::expected<plinwark_support::json::Value, EngineError> run_polygon(Session& session,
                                                                      const plinwark_support::json::Value& params);
// `point` and `point.multiple`: {at} | {points}; answers {"handles": [...]}.
std::expected<plinwark_support::json::Value, EngineError> run_point(Session& session,
                                                                    const plinwark_support::json::Value& params);
// `donut`: {center, inside?, outside?} (diameters).
std::expected<plinwark_support::json::Value, EngineError> run_donut(Session& session,
                                                                    const plinwark_support::json::Value& params);

// The donut's two half-circle vertices and its ring width.
[[nodiscard]] plinwark_doc::entity::EntityKind donut_kind(Vec2 center, double inside, double outside);

class PolygonM final : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "POLYGON"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    [[nodiscard]] std::vector<plinwark_doc::entity::EntityKind> preview(Session& session, Vec2 cursor) const override;

    [[nodiscard]] std::optional<std::uint64_t> sides() const { return sides_; }

private:
    std::optional<std::uint64_t> sides_;
    std::optional<Vec2> center_;
    std::vector<Vec2> edge_;
    bool edge_mode_ = false;
    // Not chosen yet, or inscribed in / circumscribed about the circle.
    std::optional<bool> inscribed_;
};

class PointM final : public Interactive {
public:
    explicit PointM(bool multiple) : multiple_(multiple) {}

    [[nodiscard]] std::string_view name() const override { return "POINT"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    std::expected<Step, EngineError> begin(Session& session) override;

private:
    bool multiple_ = false;
};

class DonutM final : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "DONUT"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    [[nodiscard]] std::vector<plinwark_doc::entity::EntityKind> preview(Session& session, Vec2 cursor) const override;

private:
    std::optional<double> inside_;
    std::optional<double> outside_;
};

std::expected<std::unique_ptr<Interactive>, EngineError> make_polygon(const Session& session);
std::expected<std::unique_ptr<Interactive>, EngineError> make_point(const Session& session);
std::expected<std::unique_ptr<Interactive>, EngineError> make_point_multiple(const Session& session);
std::expected<std::unique_ptr<Interactive>, EngineError> make_donut(const Session& session);

}  // namespace plinwark_engine::cmd::draw
