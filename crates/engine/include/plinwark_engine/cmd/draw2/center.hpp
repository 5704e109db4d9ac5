#pragma once
// Center marks on circles and arcs, and center lines between two lines:
// plain lines on the CENTER linetype reaching CENTEREXE past the geometry.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_engine::cmd::draw2 {

using plinwark_geom::Vec2;

// How far center lines reach past the geometry: CENTEREXE, else 3.5 in a
// metric drawing and 0.12 otherwise.
[[nodiscard]] double center_extension(const Session& session);

// One line on the CENTER linetype, loaded from the library when missing.
std::expected<plinwark_doc::Handle, EngineError> add_center_line(Session& session, Vec2 start, Vec2 end);

// The two lines of a circle's or arc's center mark, horizontal first.
std::expected<std::vector<std::string>, EngineError> center_mark(Session& session, plinwark_doc::Handle handle);

// The center line between two lines.
std::expected<plinwark_doc::Handle, EngineError> center_line(Session& session, plinwark_doc::Handle a,
                                                             plinwark_doc::Handle b);

class CenterM final : public Interactive {
public:
    explicit CenterM(bool mark) : mark_(mark) {}

    [[nodiscard]] std::string_view name() const override { return mark_ ? "centermark" : "centerline"; }
    std::expected<Step, EngineError> begin(Session& session) override;
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;

private:
    std::optional<plinwark_doc::Handle> first_;
    bool mark_ = true;
};

}  // namespace plinwark_engine::cmd::draw2
