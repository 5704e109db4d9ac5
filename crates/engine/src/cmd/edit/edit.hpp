#pragma once
// The Edit menu of the engine: the edit command table (undo and redo, the
// clipboard commands, Clear and the selection commands) and the selection
// commands select, selectall and ai_deselect.

#include <expected>
#include <string_view>
#include <vector>

#include "cmd/edit/undo.hpp"
#include "cmd/machines.hpp"
#include "plinwark_engine/cmd/spec.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::edit {

// The edit command table, in menu order.
[[nodiscard]] std::vector<CommandSpec> specs();

// The rows selectall, ai_deselect and select, in that order.
[[nodiscard]] std::vector<CommandSpec> select_specs();

// Chooses objects by `handles`, `window` (with `crossing`), `at` (with
// `aperture`), `fence` or the targets, optionally added to the selection
// (`add`), or clears it (`clear`); answers {"selected", "handles"}.
Ran run_select(Session& session, const Json& params);
// Selects every visible object of the current space not on a locked layer.
Ran run_selectall(Session& session, const Json& params);
// Empties the selection.
Ran run_deselect(Session& session, const Json& params);

// The machine of a typed SELECT: a selection phase whose result stays
// selected.
class SelectM final : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "SELECT"; }
    [[nodiscard]] Prompt prompt(Session& /*session*/) const override { return phase_.prompt(); }
    std::expected<Step, EngineError> input(Session& session, Input input) override;

private:
    machines::SelectPhase phase_;
};

}  // namespace plinwark_engine::cmd::edit
