#pragma once
// Object selection at the command line, and the shared machine of commands
// that only need to know which objects to work on.
//
// SelectPhase is the selection step itself: picks, windows and selection
// modes add objects (or remove them after "r"), "u" takes the last pick
// back, Enter ends it. Many machines embed one as their first step and feed
// it from their own input. SelectRun embeds one and, once the selection is
// complete, calls its command's JSON run function with {"handles": [...]},
// so the typed command, the JSON operation and the menu entry share one
// implementation.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"

namespace plinwark_engine::cmd::machines {

using plinwark_doc::Handle;

// One pick as the selection phase remembers it for "u": the handles it
// added, or removed when `removed` is set.
struct SelectStep {
    std::vector<Handle> handles;
    bool removed = false;

    friend bool operator==(const SelectStep&, const SelectStep&) = default;
};

// The result of feeding one input to a selection phase.
struct SelectOutcome {
    enum class Kind : std::uint8_t {
        // The phase goes on.
        Pending,
        // The phase ended with nothing selected.
        Empty,
        // The phase ended with `handles` selected.
        Selected,
    };
    Kind kind = Kind::Pending;
    std::vector<Handle> handles;

    [[nodiscard]] static SelectOutcome pending() { return {}; }
    [[nodiscard]] static SelectOutcome empty() { return {.kind = Kind::Empty, .handles = {}}; }
    [[nodiscard]] static SelectOutcome selected(std::vector<Handle> handles) {
        return {.kind = Kind::Selected, .handles = std::move(handles)};
    }

    friend bool operator==(const SelectOutcome&, const SelectOutcome&) = default;
};

// The object-selection phase embedded in a machine.
struct SelectPhase {
    // At most this many picks can be taken back with "u"; older ones are
    // forgotten.
    static constexpr std::size_t MAX_HISTORY = 1000;

    // The objects selected so far, in the order they were added; no handle
    // appears twice.
    std::vector<Handle> handles;
    // The picks, oldest first.
    std::deque<SelectStep> history;
    // Set when the phase has ended: Enter, a completed single-object pick, or
    // a pre-selection taken at begin.
    bool finished = false;
    // The phase ends as soon as a pick leaves something selected.
    bool single = false;
    // Picks remove objects instead of adding them.
    bool removing = false;

    // A new phase. With PICKFIRST on and objects already selected it is
    // finished at once with that selection, which also becomes the
    // document's previous selection; otherwise it is empty.
    [[nodiscard]] static SelectPhase begin(Session& session);

    // "Remove objects", "Select object" (single) or "Select objects"; takes
    // points, selections and Enter.
    [[nodiscard]] Prompt prompt() const;

    // Takes one input: typed words switch between adding and removing or
    // take the last pick back, picks change the selection (echoing
    // "n found, m total"), Enter ends the phase. Never fails.
    SelectOutcome feed(Session& session, const Input& input);

private:
    void push_step(SelectStep step);
};

// The machine of the commands that select objects and then run.
class SelectRun final : public Interactive {
public:
    // `command` is the command table name to run, `title` the name shown,
    // and a custom prompt makes it a single-object machine.
    SelectRun(std::string command, std::string title, std::optional<std::string> custom_prompt = std::nullopt);

    [[nodiscard]] std::string_view name() const override { return title_; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    std::expected<Step, EngineError> begin(Session& session) override;

    // Runs the named command's JSON run function with {"handles": [...]}
    // (upper-case hexadecimal texts, in selection order) and echoes the
    // string member "message" of its result; the command then ends.
    static std::expected<Step, EngineError> run(std::string_view command, Session& session,
                                                const std::vector<Handle>& handles);

    [[nodiscard]] const SelectPhase& phase() const { return phase_; }
    [[nodiscard]] const std::string& command() const { return command_; }
    [[nodiscard]] const std::optional<std::string>& custom_prompt() const { return custom_prompt_; }

private:
    SelectPhase phase_;
    std::string command_;
    std::string title_;
    std::optional<std::string> custom_prompt_;
};

// A new SelectRun as an owned machine, for the factories of the command
// table, for example
//   .interactive = [](const Session&) { return select_run("massprop", "MASSPROP"); }
[[nodiscard]] std::expected<std::unique_ptr<Interactive>, EngineError> select_run(
    std::string_view command, std::string_view title, std::optional<std::string_view> custom_prompt = std::nullopt);

}  // namespace plinwark_engine::cmd::machines
