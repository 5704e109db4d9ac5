#pragma once
// The wrapper between the session and a running interactive command.
//
// Guarded forwards every operation of the Interactive interface to the
// machine it owns and turns an exception thrown inside the machine into an
// orderly end of the command, so that the drawing is kept as it was:
//
// - thrown from the factory, `input` or `begin`: the call answers the
//   internal error at once;
// - thrown from `prompt`, `preview`, `drag` or `editing_mtext`: the wrapper
//   remembers the failure, stops asking the machine anything but its name and
//   first step, shows a fixed prompt, and ends the command with the internal
//   error at the next input.
//
// This is the one place where failures inside a command are caught broadly.

#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"

namespace plinwark_engine {

namespace guard {

// The text a caught failure carries: the message of a std::exception, or a
// thrown C string or std::string; "panic" for anything else (and for a null
// pointer).
[[nodiscard]] std::string message(const std::exception_ptr& failure);

}  // namespace guard

class Guarded final : public Interactive {
public:
    // Builds a command's machine in its starting state. A function pointer
    // taking the session by const reference converts to it as well.
    using Factory = std::function<std::expected<std::unique_ptr<Interactive>, EngineError>(Session&)>;

    // The fixed prompt shown once the machine has failed.
    static constexpr std::string_view FAILED_PROMPT = "Internal error; press Enter to end the command";

    // Takes ownership of `inner`, which must not be null.
    explicit Guarded(std::unique_ptr<Interactive> inner);

    // Calls `factory` with the session and wraps the machine it builds. An
    // error the factory returns passes through unchanged; an exception thrown
    // inside it (or a null machine) becomes the internal error of `command`,
    // named exactly as given.
    [[nodiscard]] static std::expected<std::unique_ptr<Interactive>, EngineError> create(std::string_view command,
                                                                                         const Factory& factory,
                                                                                         Session& session);

    // The internal error for a failure inside `machine`: the machine's name in
    // ASCII lower case and the failure's text (guard::message).
    [[nodiscard]] static EngineError internal(const Interactive& machine, const std::exception_ptr& failure);

    [[nodiscard]] std::string_view name() const override;
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    std::expected<Step, EngineError> begin(Session& session) override;
    [[nodiscard]] std::vector<plinwark_doc::entity::EntityKind> preview(Session& session, Vec2 cursor) const override;
    [[nodiscard]] std::optional<Drag> drag(Session& session, Vec2 cursor) const override;
    [[nodiscard]] std::optional<MTextEditState> editing_mtext(Session& session) const override;

    // Why the machine may no longer be asked anything: "panic in prompt" or
    // "panic in preview"; empty while it has not failed. Set at most once.
    [[nodiscard]] std::optional<std::string_view> failed() const { return failed_; }

private:
    std::unique_ptr<Interactive> inner_;
    // The query operations are const in the Interactive interface, yet a
    // failure inside one of them must be remembered.
    mutable std::optional<std::string_view> failed_;
};

}  // namespace plinwark_engine
