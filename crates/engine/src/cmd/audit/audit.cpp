#include "cmd/audit/audit.hpp"

#include <memory>
#include <string>
#include <string_view>

#include "plinwark_engine/audit.hpp"
#include "plinwark_engine/session.hpp"

namespace plinwark_engine::cmd::audit {

namespace json = plinwark_support::json;
namespace repair = plinwark_engine::audit;

namespace {

std::expected<std::unique_ptr<Interactive>, EngineError> make_audit(const Session&) {
    return std::make_unique<Audit>();
}

}  // namespace

// The module's records: audit, then recover (the Recover machine, always
// available) and drawingrecovery, which enter the list with their targets.
std::vector<CommandSpec> specs() {
    return {
        {.name = "audit",
         .title = "Audit",
         .menu = {"File", "Drawing Utilities", "Audit"},
         .params = "{fix?: bool} \u2192 {errors, fixed, issues: [{kind, location, handle?, message, fix}], message}",
         .interactive = &make_audit,
         .available = &has_doc,
         .run = &run_audit,
         .modifies = true},
    };
}

Ran run_audit(Session& session, const Json& params) {
    const json::Value* fix_param = params.is_object() ? params.find("fix") : nullptr;
    const bool fix = fix_param != nullptr && fix_param->is_bool() && fix_param->as_bool();
    const DocState* doc = session.active_doc();
    if (doc == nullptr) return std::unexpected(EngineError::no_document());

    plinwark_doc::Drawing copy = *doc->drawing;
    repair::Report report{repair::repair(copy), fix};
    if (fix && !report.issues.empty()) {
        auto state = session.state_mut();
        if (!state) return std::unexpected(std::move(state).error());
        (*state)->drawing = plinwark_support::make_shared_value<plinwark_doc::Drawing>(std::move(copy));
    }
    return report.to_json();
}

void echo_result(Session& session, const Json& result) {
    const json::Value* message = result.is_object() ? result.find("message") : nullptr;
    if (message == nullptr || !message->is_string()) return;
    std::string_view text = message->as_string();
    while (true) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        session.echo(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

Prompt Audit::prompt(Session&) const {
    Accept accept;
    accept.enter = true;
    return Prompt::make("Fix any errors detected?", accept).kw({"Yes", "No"}).with_default("N");
}

std::expected<Step, EngineError> Audit::input(Session& session, Input input) {
    bool fix = false;
    if (input.is<Input::Cancel>()) return Step::Cancel;
    if (const auto* kw = input.get<Input::Keyword>()) {
        auto answer = prompt(session).match_keyword(kw->text);
        if (!answer) return std::unexpected(EngineError::invalid_params("audit", "answer Yes or No"));
        fix = *answer == "Yes";
    } else if (const auto* text = input.get<Input::Text>()) {
        auto answer = prompt(session).match_keyword(text->text);
        if (!answer) return std::unexpected(EngineError::invalid_params("audit", "answer Yes or No"));
        fix = *answer == "Yes";
    } else if (!input.is<Input::Enter>()) {
        return Step::Continue;
    }
    json::Value params = json::Value::object();
    params.set("fix", fix);
    auto result = run_audit(session, params);
    if (!result) return std::unexpected(std::move(result).error());
    echo_result(session, *result);
    return Step::Done;
}

}  // namespace plinwark_engine::cmd::audit
