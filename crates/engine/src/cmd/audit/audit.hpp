#pragma once
// The audit command: checks the active drawing and, when asked, keeps the
// repairs. Its JSON run function, the echo of a result's message, and the
// machine of a typed AUDIT (one Yes/No question).

#include <expected>
#include <vector>

#include "plinwark_engine/cmd/spec.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::audit {

using Json = plinwark_support::json::Value;
using Ran = std::expected<Json, EngineError>;

// The audit row.
[[nodiscard]] std::vector<CommandSpec> specs();

// {fix?: bool}: repairs a copy of the active drawing; the copy becomes the
// drawing only with fix true and at least one issue found.
Ran run_audit(Session& session, const Json& params);

// Echoes each line of the result's `message`, when it has one.
void echo_result(Session& session, const Json& result);

// The machine of a typed AUDIT: "Fix any errors detected? [Yes/No] <N>".
class Audit final : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "AUDIT"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
};

}  // namespace plinwark_engine::cmd::audit
