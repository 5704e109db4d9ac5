#pragma once
// The undo and redo commands over the session's history: u, undo (counted
// undo, marks, groups and the undo control), redo and mredo, with the
// machines that a typed undo and mredo start.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_engine/cmd/spec.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::edit {

using Json = plinwark_support::json::Value;
using Ran = std::expected<Json, EngineError>;

// At most this many steps are undone or redone by one count.
inline constexpr std::uint64_t MAX_STEPS = 1000;

// The rows u, undo, redo and mredo, in that order.
[[nodiscard]] std::vector<CommandSpec> undo_specs();

Ran run_u(Session& session, const Json& params);
Ran run_undo(Session& session, const Json& params);
Ran run_redo(Session& session, const Json& params);
Ran run_mredo(Session& session, const Json& params);
Ran redo_steps(Session& session, std::uint64_t count);
// {"message", "undoctl", "marks"} of the active drawing.
Ran undo_state(const Session& session, std::string_view message);
[[nodiscard]] EngineError undo_off();
// A parameter read as a switch: booleans, integers and the usual words.
[[nodiscard]] std::optional<bool> on_param(const Json& params, std::string_view key);

// The machine of a typed UNDO.
class UndoM final : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "UNDO"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;

    [[nodiscard]] int phase() const { return phase_; }

private:
    Step finish(Session& session, const Ran& result);
    int phase_ = 0;
};

// The machine of a typed MREDO.
class MredoM final : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "MREDO"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
};

}  // namespace plinwark_engine::cmd::edit
