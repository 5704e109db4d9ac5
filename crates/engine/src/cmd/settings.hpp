#pragma once
// The system variable commands: getvar reads one variable, setvar sets one
// (at once with JSON parameters, or through SetvarM at the command line).
// The variables themselves, their rules and homes are the sysvars module's.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::settings {

using Json = plinwark_support::json::Value;

// A value as the user sees it: a string's text without quotes, an array's
// elements joined by "," (so [0.5, 0.5] shows as 0.5,0.5), anything else in
// compact JSON.
[[nodiscard]] std::string show_value(const Json& value);

// {name} → {name, value}, the name upper-cased.
std::expected<Json, EngineError> run_getvar(Session& session, const Json& params);
// {name, value} → {name, value}, the value as stored.
std::expected<Json, EngineError> run_setvar(Session& session, const Json& params);

// Object snap modes. {osmode?: n | modes?: [code, ...] | on?: bool}: a bit
// set of running modes (bit 14 switches snapping off with the modes kept).
// Answers {on, osmode, modes (display names), message "<Osnap on|off>"}.
std::expected<Json, EngineError> run_osnap(Session& session, const Json& params);

// Drafting settings: {snapunit?, gridunit?, polarang? (degrees), gridmajor?};
// unusable members are skipped. Answers the drafting settings.
std::expected<Json, EngineError> run_dsettings(Session& session, const Json& params);

// Asks for a variable's name ("?" lists them all), then for its new value;
// a refused value asks again.
class SetvarM : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "SETVAR"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;

    // The accepted variable name, upper case, once given.
    [[nodiscard]] const std::optional<std::string>& variable() const { return variable_; }

private:
    std::optional<std::string> variable_;
};

[[nodiscard]] std::expected<std::unique_ptr<Interactive>, EngineError> make_setvar(const Session& session);

namespace iso {

// Isometric drafting: {on?, plane?: left|top|right|orthographic}; a plane
// switches it on in that plane, orthographic switches it off, neither sets
// `on` or toggles. Answers {on, plane, snapstyl, snapisopair, message}.
std::expected<Json, EngineError> run_isodraft(Session& session, const Json& params);
// The isometric plane: {plane?: left|top|right}, else the next plane.
std::expected<Json, EngineError> run_isoplane(Session& session, const Json& params);

[[nodiscard]] std::expected<std::unique_ptr<Interactive>, EngineError> make_isodraft(const Session& session);
[[nodiscard]] std::expected<std::unique_ptr<Interactive>, EngineError> make_isoplane(const Session& session);

}  // namespace iso

}  // namespace plinwark_engine::cmd::settings
