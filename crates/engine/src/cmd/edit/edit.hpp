#pragma once
// The Edit menu of the engine: the edit command table (undo and redo, the
// clipboard commands, Clear and the selection commands) and the selection
// commands select, selectall and ai_deselect.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cmd/edit/undo.hpp"
#include "cmd/machines.hpp"
#include "plinwark_engine/cmd/spec.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::edit {

using plinwark_doc::Handle;
using plinwark_geom::Vec2;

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

// ---- the clipboard commands

// The rows cutclip, copyclip, copybase, pasteclip, pasteblock, pasteorig
// and erase.selection, in that order.
[[nodiscard]] std::vector<CommandSpec> clip_specs();

// Copies the entities (model space first, then the layouts; unknown handles
// skipped) to the clipboard with the base, or the lower-left corner of
// their bounds; answers how many were copied.
std::expected<std::uint64_t, EngineError> copy_to_clip(Session& session, std::span<const Handle> handles,
                                                       std::optional<Vec2> base);
Ran run_cut(Session& session, const Json& params);
Ran run_copyclip(Session& session, const Json& params);
Ran run_copybase(Session& session, const Json& params);
Ran run_paste(Session& session, const Json& params);
Ran run_pasteblock(Session& session, const Json& params);
Ran run_pasteorig(Session& session, const Json& params);
Ran run_clear(Session& session, const Json& params);

// The typed pastes: PASTECLIP and PASTEBLOCK ask for the insertion point,
// PASTEORIG pastes at once.
class PasteM final : public Interactive {
public:
    enum class Mode : std::uint8_t { Paste, Block, Original };
    explicit PasteM(Mode mode) : mode_(mode) {}

    [[nodiscard]] std::string_view name() const override;
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    std::expected<Step, EngineError> begin(Session& session) override;
    [[nodiscard]] std::vector<plinwark_doc::entity::EntityKind> preview(Session& session, Vec2 cursor) const override;
    [[nodiscard]] std::optional<Drag> drag(Session& session, Vec2 cursor) const override;

private:
    Mode mode_;
};

// The typed COPYBASE: the base point, then the objects.
class CopyBaseM final : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "COPYBASE"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    std::expected<Step, EngineError> begin(Session& session) override;

private:
    std::optional<Vec2> base_;
    std::optional<std::vector<Handle>> preselected_;
    machines::SelectPhase phase_;
};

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
