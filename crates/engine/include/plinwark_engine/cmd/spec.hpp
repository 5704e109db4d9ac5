#pragma once
// One command of the command table: its name, title, menu path, aliases and
// parameter help, how it runs (an interactive machine, a JSON run function or
// both) and the flags the session consults when it starts, runs and
// finishes the command. Also the listing record built from it for the
// interface and the control channel, and the shared availability
// predicates.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine {
class Session;
}

namespace plinwark_engine::cmd {

// ---- availability predicates
//
// Each answers the reason the command cannot run now, or nothing when it
// can. Command modules define further predicates of the same shape.

// Always available.
[[nodiscard]] std::optional<std::string> always(const Session& session);
// An active drawing is open; else "no drawing open".
[[nodiscard]] std::optional<std::string> has_doc(const Session& session);
// An active drawing with a non-empty current selection; else "no drawing
// open" or "nothing selected".
[[nodiscard]] std::optional<std::string> has_selection(const Session& session);

// The listing record of one command, with its availability for one
// session. Its JSON object has the keys id, label, menu, shortcut, aliases,
// params, interactive, enabled and disabledReason in this order;
// disabledReason is left out when the command is enabled.
struct CommandInfo {
    std::string id;
    std::string label;
    std::vector<std::string> menu;
    std::optional<std::string> shortcut;
    std::vector<std::string> aliases;
    std::string params;
    bool interactive = false;
    bool enabled = false;
    std::optional<std::string> disabled_reason;

    friend bool operator==(const CommandInfo&, const CommandInfo&) = default;
};

// One command. Every member is fixed when the record is written (static
// texts, references to functions); records are copied into the table and
// never change afterwards.
struct CommandSpec {
    // Builds a new machine in its starting state. Factories never fail in
    // practice; the error is there for the wrapper that catches a failure.
    using Factory = std::expected<std::unique_ptr<Interactive>, EngineError> (*)(const Session&);
    // Answers the reason the command cannot run now, or nothing when it can.
    using Available = std::optional<std::string> (*)(const Session&);
    // Runs the command at once with JSON parameters and answers its result.
    using Run = std::expected<plinwark_support::json::Value, EngineError> (*)(Session&,
                                                                              const plinwark_support::json::Value&);

    // Keyboard chord shown in menus and listings ("Cmd+N", "F8"); absent for
    // most commands.
    std::optional<std::string_view> shortcut{};
    // Lower case; sub-commands joined with a dot ("circle.ttr").
    std::string_view name{};
    // The human title, also the label of the command's undo step.
    std::string_view title{};
    // Menu labels from the menu bar to the entry; empty outside the menu bar.
    std::vector<std::string_view> menu{};
    // Alternative typed names, lower case.
    std::vector<std::string_view> aliases{};
    // One-line help of the JSON parameters and result.
    std::string_view params{};
    // Absent for commands that only have a JSON form.
    Factory interactive = nullptr;
    // When the command may run.
    Available available = &always;
    // The JSON form of the command. Every command of the table has one; a
    // record without it (only tables installed by tests have such records)
    // answers null and changes nothing.
    Run run = nullptr;
    // A successful run changes the drawing: only then the session records an
    // undo step and raises the revision.
    bool modifies = false;
    // The command may start inside another running command ("'zoom").
    bool transparent = false;

    // The predicate's answer; nothing when the command may run.
    [[nodiscard]] std::optional<std::string> unavailable(const Session& session) const {
        return available != nullptr ? available(session) : std::nullopt;
    }

    // The listing record, with the predicate evaluated for the session.
    [[nodiscard]] CommandInfo info(const Session& session) const;
};

// The record of a command that needs an open drawing, modifies it, runs at
// once with JSON parameters and has a machine, with no shortcut: what most
// drawing and modify commands are.
[[nodiscard]] CommandSpec drawing_command(std::string_view name, std::string_view title,
                                          std::vector<std::string_view> menu, std::vector<std::string_view> aliases,
                                          std::string_view params, CommandSpec::Factory factory, CommandSpec::Run run);

}  // namespace plinwark_engine::cmd
