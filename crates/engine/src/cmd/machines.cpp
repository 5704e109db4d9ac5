#include "cmd/machines.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "plinwark_engine/cmd/registry.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::machines {

namespace {

namespace json = plinwark_support::json;
namespace unicode = plinwark_support::unicode;

bool contains(const std::vector<Handle>& list, Handle h) {
    return std::find(list.begin(), list.end(), h) != list.end();
}

// Removes every handle of `gone` from `list`, keeping the order of the rest.
void remove_all(std::vector<Handle>& list, const std::vector<Handle>& gone) {
    std::erase_if(list, [&](Handle h) { return contains(gone, h); });
}

// The prompt of a selection step: points (picks and window corners),
// selections and Enter; never numbers or text.
Prompt selection_prompt(std::string message) {
    return Prompt::make(std::move(message), Accept{.point = true, .select = true, .enter = true});
}

}  // namespace

// ---- SelectPhase

SelectPhase SelectPhase::begin(Session& session) {
    SelectPhase phase;
    std::vector<Handle> current = session.selection();
    if (session.settings().pickfirst && !current.empty()) {
        session.remember_selection(current);
        phase.handles = std::move(current);
        phase.finished = true;
    }
    return phase;
}

Prompt SelectPhase::prompt() const {
    if (removing) return selection_prompt("Remove objects");
    return selection_prompt(single ? "Select object" : "Select objects");
}

void SelectPhase::push_step(SelectStep step) {
    if (history.size() >= MAX_HISTORY) history.pop_front();
    history.push_back(std::move(step));
}

SelectOutcome SelectPhase::feed(Session& session, const Input& input) {
    const std::string* typed = nullptr;
    if (const auto* k = input.get<Input::Keyword>()) typed = &k->text;
    if (const auto* t = input.get<Input::Text>()) typed = &t->text;
    if (typed != nullptr) {
        const std::string word = unicode::ascii_lower(unicode::trim(*typed));
        if (word == "a" || word == "add") {
            removing = false;
        } else if (word == "r" || word == "remove") {
            removing = true;
        } else if (word == "u" || word == "undo") {
            if (history.empty()) {
                session.echo("Nothing to undo.");
            } else {
                SelectStep step = std::move(history.back());
                history.pop_back();
                if (step.removed) {
                    handles.insert(handles.end(), step.handles.begin(), step.handles.end());
                } else {
                    remove_all(handles, step.handles);
                }
            }
            session.echo(fmt::format("{} total", handles.size()));
            session.set_selection(handles);
        } else {
            session.echo("*Invalid selection*");
        }
        return SelectOutcome::pending();
    }

    if (const auto* picked = input.get<Input::Selection>()) {
        SelectStep step{.handles = {}, .removed = removing};
        if (!removing) {
            for (Handle h : picked->handles) {
                if (contains(handles, h)) continue;
                handles.push_back(h);
                step.handles.push_back(h);
            }
        } else {
            for (Handle h : handles) {
                if (contains(picked->handles, h)) step.handles.push_back(h);
            }
            remove_all(handles, step.handles);
        }
        if (!step.handles.empty()) push_step(std::move(step));
        if (picked->handles.empty()) {
            session.echo("0 found");
        } else {
            session.echo(fmt::format("{} found, {} total", picked->handles.size(), handles.size()));
        }
        session.set_selection(handles);
        if (single && !handles.empty()) {
            finished = true;
            session.remember_selection(handles);
            return SelectOutcome::selected(handles);
        }
        return SelectOutcome::pending();
    }

    if (input.is<Input::Enter>()) {
        finished = true;
        if (handles.empty()) return SelectOutcome::empty();
        session.remember_selection(handles);
        return SelectOutcome::selected(handles);
    }

    return SelectOutcome::pending();
}

// ---- SelectRun

SelectRun::SelectRun(std::string command, std::string title, std::optional<std::string> custom_prompt)
    : command_(std::move(command)), title_(std::move(title)), custom_prompt_(std::move(custom_prompt)) {}

Prompt SelectRun::prompt(Session& /*session*/) const {
    if (phase_.removing) return selection_prompt("Remove objects");
    if (custom_prompt_) return selection_prompt(*custom_prompt_);
    return selection_prompt("Select objects");
}

std::expected<Step, EngineError> SelectRun::begin(Session& session) {
    std::vector<Handle> current = session.selection();
    if (!current.empty() && session.settings().pickfirst) {
        session.remember_selection(current);
        phase_ = SelectPhase{};
        phase_.handles = current;
        phase_.finished = true;
        return run(command_, session, current);
    }
    phase_ = SelectPhase{};
    phase_.single = custom_prompt_.has_value();
    return Step::Continue;
}

std::expected<Step, EngineError> SelectRun::input(Session& session, Input input) {
    SelectOutcome outcome = phase_.feed(session, input);
    switch (outcome.kind) {
        case SelectOutcome::Kind::Pending:
            return Step::Continue;
        case SelectOutcome::Kind::Empty:
            return Step::Done;
        case SelectOutcome::Kind::Selected:
            break;
    }
    auto ran = run(command_, session, outcome.handles);
    if (ran) session.set_selection({});
    return ran;
}

std::expected<Step, EngineError> SelectRun::run(std::string_view command, Session& session,
                                                const std::vector<Handle>& handles) {
    const CommandSpec* spec = session.commands().find_command(command);
    if (spec == nullptr) return std::unexpected(EngineError::unknown_command(std::string(command)));

    json::Value list = json::Value::array();
    for (Handle h : handles) list.push(json::Value(h.hex()));
    json::Value params = json::Value::object();
    params.set("handles", std::move(list));

    // A record without a run function answers null and changes nothing.
    if (spec->run == nullptr) return Step::Done;
    auto result = spec->run(session, params);
    if (!result) return std::unexpected(std::move(result).error());
    if (result->is_object()) {
        if (const json::Value* message = result->find("message"); message != nullptr && message->is_string()) {
            session.echo(message->as_string());
        }
    }
    return Step::Done;
}

std::expected<std::unique_ptr<Interactive>, EngineError> select_run(std::string_view command, std::string_view title,
                                                                    std::optional<std::string_view> custom_prompt) {
    std::optional<std::string> own_prompt;
    if (custom_prompt) own_prompt = std::string(*custom_prompt);
    return std::make_unique<SelectRun>(std::string(command), std::string(title), std::move(own_prompt));
}

}  // namespace plinwark_engine::cmd::machines
