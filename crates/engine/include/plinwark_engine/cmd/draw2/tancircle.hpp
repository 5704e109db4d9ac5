#pragma once
// Circles tangent to picked objects: to two with a given radius, or to
// three. Lines, circles, arcs (as their whole circle) and single polyline
// segments take part; of several solutions the one touching nearest the
// picks is drawn.

#include <expected>
#include <memory>
#include <string_view>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_engine::cmd::draw2 {

using plinwark_geom::Vec2;

// One picked object as a tangent object, with the point that picked it.
struct TanPick;

class TanCircleM final : public Interactive {
public:
    // `radius_mode`: two picks and then a radius; else three picks.
    explicit TanCircleM(bool radius_mode);
    ~TanCircleM() override;
    TanCircleM(const TanCircleM&) = delete;
    TanCircleM& operator=(const TanCircleM&) = delete;

    [[nodiscard]] std::string_view name() const override { return "CIRCLE"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;

    [[nodiscard]] std::size_t picks() const;
    [[nodiscard]] bool radius_mode() const { return radius_mode_; }

private:
    std::vector<TanPick> picks_;
    bool radius_mode_ = false;
};

}  // namespace plinwark_engine::cmd::draw2
