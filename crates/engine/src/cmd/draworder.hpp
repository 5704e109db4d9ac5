#pragma once
// Draw order: the order of a space's entity store is the order in which its
// entities are drawn, the last on top. These commands move objects to the
// front or back, directly above or under reference objects, annotations to
// the front and hatches to the back, always keeping the relative order of
// the objects moved.

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "cmd/machines.hpp"
#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/cmd/spec.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::draworder {

using plinwark_doc::Handle;
using Json = plinwark_support::json::Value;
using Ran = std::expected<Json, EngineError>;

enum class DrawOrder : std::uint8_t { Front = 0, Back = 1, Above = 2, Under = 3 };

// Which annotations texttofront brings forward.
enum class Annotations : std::uint8_t { Text = 0, Dimensions = 1, Leaders = 2, All = 3 };

// The eleven draw order rows.
[[nodiscard]] std::vector<CommandSpec> specs();

// Moves the objects of the current space (others are ignored) to the front,
// the back, or directly above the topmost or under the bottommost of the
// references; answers how many distinct objects were asked to move.
std::expected<std::uint64_t, EngineError> reorder(Session& session, std::span<const Handle> objects, DrawOrder order,
                                                  std::span<const Handle> references);
// The `reference` handles of a call of `command`.
std::expected<std::vector<Handle>, EngineError> reference(const Session& session, std::string_view command,
                                                          const Json& params);
// Brings the annotations the filter selects to the front: {moved, message}.
Ran annotations_to_front(Session& session, Annotations filter);

Ran run_draworder(Session& session, const Json& params);
Ran run_front(Session& session, const Json& params);
Ran run_back(Session& session, const Json& params);
Ran run_above(Session& session, const Json& params);
Ran run_under(Session& session, const Json& params);
Ran run_texttofront(Session& session, const Json& params);
Ran run_hatchtoback(Session& session, const Json& params);

// The typed DRAWORDER and its above and under forms.
class DrawOrderM final : public Interactive {
public:
    // No preset asks for the ordering option.
    explicit DrawOrderM(std::optional<DrawOrder> preset = std::nullopt) : preset_(preset) {}

    [[nodiscard]] std::string_view name() const override { return "DRAWORDER"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    std::expected<Step, EngineError> begin(Session& session) override;

private:
    Step selected(Session& session, std::vector<Handle> objects);
    Step finish(Session& session, std::vector<Handle> references);

    machines::SelectPhase phase_;
    std::vector<Handle> objects_;
    int state_ = 0;
    DrawOrder order_ = DrawOrder::Back;
    std::optional<DrawOrder> preset_;
};

// The typed TEXTTOFRONT: asks which annotations.
class TextToFrontM final : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "TEXTTOFRONT"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
};

}  // namespace plinwark_engine::cmd::draworder
