#include "cmd/edit/undo.hpp"

#include <charconv>

#include <fmt/format.h>

#include "plinwark_engine/session.hpp"
#include "plinwark_engine/undoctl.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::edit {

namespace unicode = plinwark_support::unicode;

namespace {

enum class UndoMode : std::uint8_t { Count, Mark, Back, Begin, End, Auto, Control };

std::string_view mode_name(UndoMode m) {
    switch (m) {
        case UndoMode::Count:
            return "Count";
        case UndoMode::Mark:
            return "Mark";
        case UndoMode::Back:
            return "Back";
        case UndoMode::Begin:
            return "Begin";
        case UndoMode::End:
            return "End";
        case UndoMode::Auto:
            return "Auto";
        case UndoMode::Control:
            return "Control";
    }
    return "Count";
}

// `count`: a non-negative integer, 0 counting as 1 and at most 1000;
// anything else 1.
std::uint64_t count_param(const Json& params) {
    const Json* n = params.is_object() ? params.find("count") : nullptr;
    if (n == nullptr || n->type() != Json::Type::UInt) return 1;
    return std::clamp<std::uint64_t>(n->as_uint(), 1, MAX_STEPS);
}

std::string joined(const std::vector<std::string>& labels) {
    std::string out;
    for (const std::string& l : labels) {
        if (!out.empty()) out += ", ";
        out += l;
    }
    return out;
}

Json labels_json(const std::vector<std::string>& labels) {
    Json out = Json::array();
    for (const std::string& l : labels) out.push(Json(l));
    return out;
}

std::string lowered(std::string_view text) { return unicode::ascii_lower(unicode::trim(text)); }

// An unsigned decimal with an optional leading '+'; none for 0, a lone sign,
// any other character and overflow.
std::optional<std::uint64_t> positive_integer(std::string_view text) {
    std::string_view t = unicode::trim(text);
    if (t.starts_with('+')) t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || v == 0) return std::nullopt;
    return v;
}

Json object_of(std::initializer_list<std::pair<std::string, Json>> members) {
    Json out = Json::object();
    for (const auto& [k, v] : members) out.set(k, v);
    return out;
}

// The keyword the input names at this prompt: a picked keyword, typed text
// that matches one, or the prompt's default for Enter.
std::optional<std::string> matched(const Prompt& prompt, const Input& input) {
    if (const auto* k = input.get<Input::Keyword>()) return prompt.match_keyword(k->text);
    if (const auto* t = input.get<Input::Text>()) return prompt.match_keyword(t->text);
    if (input.is<Input::Enter>() && prompt.default_text) return prompt.match_keyword(*prompt.default_text);
    return std::nullopt;
}

}  // namespace

EngineError undo_off() {
    return EngineError::message("Undo is turned off (UNDO Control None); UNDO Control All turns it on.");
}

std::optional<bool> on_param(const Json& params, std::string_view key) {
    const Json* v = params.is_object() ? params.find(key) : nullptr;
    if (v == nullptr) return std::nullopt;
    if (v->is_bool()) return v->as_bool();
    if (v->type() == Json::Type::UInt) return v->as_uint() != 0;
    if (v->type() == Json::Type::Int) return v->as_int() != 0;
    if (v->is_string()) {
        const std::string w = lowered(v->as_string());
        if (w == "1" || w == "y" || w == "on" || w == "yes" || w == "true") return true;
        if (w == "0" || w == "n" || w == "no" || w == "off" || w == "false") return false;
    }
    return std::nullopt;
}

Ran undo_state(const Session& session, std::string_view message) {
    const DocState* doc = session.active_doc();
    if (doc == nullptr) return std::unexpected(EngineError::no_document());
    Json out = Json::object();
    out.set("message", Json(message));
    out.set("undoctl", Json(static_cast<std::uint64_t>(undoctl_value(doc->undo_ctl))));
    out.set("marks", Json(static_cast<std::uint64_t>(undomarks(*doc))));
    return out;
}

Ran run_u(Session& session, const Json&) { return run_undo(session, Json::object()); }

Ran run_undo(Session& session, const Json& params) {
    if (session.running() != nullptr) session.cancel();
    UndoMode mode = UndoMode::Count;
    if (const Json* m = params.is_object() ? params.find("mode") : nullptr) {
        std::string word = m->is_null() ? std::string("count") : m->is_string() ? lowered(m->as_string()) : "";
        if (word == "count") {
            mode = UndoMode::Count;
        } else if (word == "mark") {
            mode = UndoMode::Mark;
        } else if (word == "back") {
            mode = UndoMode::Back;
        } else if (word == "begin" || word == "group") {
            mode = UndoMode::Begin;
        } else if (word == "end") {
            mode = UndoMode::End;
        } else if (word == "auto") {
            mode = UndoMode::Auto;
        } else if (word == "control") {
            mode = UndoMode::Control;
        } else {
            return std::unexpected(
                EngineError::invalid_params("undo", "mode: count, mark, back, begin, end, auto or control"));
        }
    }
    auto state = session.state_mut();
    if (!state) return std::unexpected(state.error());
    DocState& doc = **state;
    const UndoControl control = doc.undo_ctl.mode;
    const bool structural =
        mode == UndoMode::Mark || mode == UndoMode::Back || mode == UndoMode::Begin || mode == UndoMode::End;
    if (control != UndoControl::All && structural) {
        return std::unexpected(EngineError::message(fmt::format("UNDO {} needs UNDO Control All.", mode_name(mode))));
    }

    switch (mode) {
        case UndoMode::Count: {
            if (control == UndoControl::None) return std::unexpected(undo_off());
            const std::uint64_t count = count_param(params);
            end_undo_group(doc);
            std::vector<std::string> labels;
            for (std::uint64_t i = 0; i < count; ++i) {
                auto step = session.undo();
                if (!step) return std::unexpected(step.error());
                if (!*step) break;
                labels.push_back(std::move(**step));
            }
            if (labels.empty()) return object_of({{"message", Json("Everything has been undone")}});
            return object_of({{"undone", labels_json(labels)}, {"message", Json(joined(labels))}});
        }
        case UndoMode::Mark:
            undo_mark(doc);
            return undo_state(session, "Mark set");
        case UndoMode::Begin: {
            const bool was_open = end_undo_group(doc);
            begin_undo_group(doc);
            return undo_state(session, was_open ? "Group ended; new group begun" : "Group begun");
        }
        case UndoMode::End:
            return undo_state(session, end_undo_group(doc) ? "Group ended" : "No group to end");
        case UndoMode::Back: {
            const bool confirm = on_param(params, "confirm").value_or(true);
            end_undo_group(doc);
            const std::size_t len = doc.undo.size();
            std::erase_if(doc.undo_ctl.marks, [len](std::size_t m) { return m > len; });
            std::size_t target = 0;
            if (!doc.undo_ctl.marks.empty()) {
                target = doc.undo_ctl.marks.back();
                doc.undo_ctl.marks.pop_back();
            } else if (!confirm) {
                return undo_state(session, "Nothing undone");
            }
            std::vector<std::string> labels;
            for (;;) {
                const DocState* now = session.active_doc();
                if (now == nullptr || now->undo.size() <= target) break;
                auto step = session.undo();
                if (!step) return std::unexpected(step.error());
                if (!*step) break;
                labels.push_back(std::move(**step));
            }
            std::string message = joined(labels);
            if (labels.empty()) message = target > 0 ? "Back at the mark" : "Everything has been undone";
            auto out = undo_state(session, message);
            if (!out) return out;
            out->set("undone", labels_json(labels));
            return out;
        }
        case UndoMode::Auto: {
            const std::optional<bool> on = on_param(params, "on");
            if (!on)
                return std::unexpected(
                    EngineError::invalid_params("undo", "`on` (true/false) is required for mode auto"));
            doc.undo_ctl.auto_ = *on;
            return undo_state(session, *on ? "UNDO Auto ON" : "UNDO Auto OFF");
        }
        case UndoMode::Control: {
            const Json* c = params.is_object() ? params.find("control") : nullptr;
            const std::string option = c != nullptr && c->is_string() ? lowered(c->as_string()) : std::string("all");
            if (option == "all") {
                doc.undo_ctl.mode = UndoControl::All;
                return undo_state(session, "UNDO Control All");
            }
            if (option == "none") {
                set_undo_control(doc, UndoControl::None);
                return undo_state(session, "UNDO Control None: undo is off");
            }
            if (option == "one") {
                set_undo_control(doc, UndoControl::One);
                return undo_state(session, "UNDO Control One: only the last step can be undone");
            }
            if (option == "combine") {
                doc.undo_ctl.combine = on_param(params, "on").value_or(true);
                return undo_state(session, "UNDO Control Combine set");
            }
            if (option == "layer") {
                doc.undo_ctl.layer = on_param(params, "on").value_or(true);
                return undo_state(session, "UNDO Control Layer set");
            }
            return std::unexpected(EngineError::invalid_params("undo", "control: all, none, one, combine or layer"));
        }
    }
    return std::unexpected(EngineError::no_document());
}

Ran redo_steps(Session& session, std::uint64_t count) {
    if (session.running() != nullptr) session.cancel();
    std::vector<std::string> labels;
    for (std::uint64_t i = 0; i < count; ++i) {
        auto step = session.redo();
        if (!step) return std::unexpected(step.error());
        if (!*step) break;
        labels.push_back(std::move(**step));
    }
    return object_of({{"redone", labels_json(labels)},
                      {"message", Json(labels.empty() ? std::string("Nothing to redo") : joined(labels))}});
}

Ran run_redo(Session& session, const Json& params) { return redo_steps(session, count_param(params)); }

Ran run_mredo(Session& session, const Json& params) {
    const Json* all = params.is_object() ? params.find("all") : nullptr;
    if (all != nullptr && all->is_bool() && all->as_bool()) {
        const DocState* doc = session.active_doc();
        if (doc == nullptr) return std::unexpected(EngineError::no_document());
        return redo_steps(session, std::max<std::uint64_t>(doc->redo.size(), 1));
    }
    return redo_steps(session, count_param(params));
}

// ---- UndoM

Prompt UndoM::prompt(Session& session) const {
    const DocState* doc = session.active_doc();
    const UndoCtl ctl = doc != nullptr ? doc->undo_ctl : UndoCtl{};
    int phase = phase_;
    if (phase == 0 && ctl.mode == UndoControl::None) phase = 2;
    switch (phase) {
        case 1:
            return Prompt::make("Enter UNDO Auto mode", {.text = true, .enter = true})
                .kw({"ON", "OFF"})
                .with_default(ctl.auto_ ? "ON" : "OFF");
        case 2:
            return Prompt::make("Enter an UNDO control option", {.text = true, .enter = true})
                .kw({"All", "None", "One", "Combine", "Layer"})
                .with_default("All");
        case 3:
            return Prompt::make("Combine zooms and pans into one undo step?", {.text = true, .enter = true})
                .kw({"Yes", "No"})
                .with_default(ctl.combine ? "Yes" : "No");
        case 4:
            return Prompt::make("Combine layer property changes into one undo step?", {.text = true, .enter = true})
                .kw({"Yes", "No"})
                .with_default(ctl.layer ? "Yes" : "No");
        case 5:
            return Prompt::make("No mark: undo everything?", {.text = true, .enter = true})
                .kw({"Yes", "No"})
                .with_default("Yes");
        default: {
            Prompt p = Prompt::make("Enter the number of operations to undo", {.number = true, .enter = true});
            if (ctl.mode == UndoControl::One) {
                p.kw({"Control"});
            } else {
                p.kw({"Auto", "Control", "BEgin", "End", "Mark", "Back"});
            }
            return std::move(p).with_default("1");
        }
    }
}

Step UndoM::finish(Session& session, const Ran& result) {
    if (!result) {
        session.echo(result.error().message());
    } else if (const Json* m = result->find("message"); m != nullptr && m->is_string()) {
        session.echo(m->as_string());
    }
    return Step::Done;
}

std::expected<Step, EngineError> UndoM::input(Session& session, Input input) {
    const DocState* doc = session.active_doc();
    if (doc == nullptr) return std::unexpected(EngineError::no_document());
    if (phase_ == 0 && doc->undo_ctl.mode == UndoControl::None) phase_ = 2;
    if (input.is<Input::Cancel>()) return Step::Cancel;
    const Prompt asked = prompt(session);
    const std::optional<std::string> keyword = matched(asked, input);
    const auto* text = input.get<Input::Text>();
    const bool answered = keyword || text != nullptr || input.is<Input::Enter>();
    if (!answered) return Step::Continue;

    auto run = [&](Json params) { return finish(session, run_undo(session, params)); };
    switch (phase_) {
        case 0: {
            if (input.is<Input::Enter>()) return run(object_of({{"count", Json(1)}}));
            if (keyword == "Auto") {
                phase_ = 1;
                return Step::Continue;
            }
            if (keyword == "Control") {
                phase_ = 2;
                return Step::Continue;
            }
            if (keyword == "Back") {
                const std::size_t len = doc->undo.size();
                const bool has_mark =
                    std::ranges::any_of(doc->undo_ctl.marks, [len](std::size_t m) { return m <= len; });
                if (has_mark) return run(object_of({{"mode", Json("back")}}));
                phase_ = 5;
                return Step::Continue;
            }
            if (keyword) return run(object_of({{"mode", Json(unicode::ascii_lower(*keyword))}}));
            const auto n = positive_integer(text != nullptr ? std::string_view(text->text) : std::string_view());
            if (!n) return std::unexpected(EngineError::message("Requires a positive integer."));
            return run(object_of({{"count", Json(*n)}}));
        }
        case 1:
            if (keyword == "ON" || keyword == "OFF") {
                return run(object_of({{"mode", Json("auto")}, {"on", Json(keyword == "ON")}}));
            }
            return std::unexpected(EngineError::message("Enter ON or OFF."));
        case 2:
            if (keyword == "Combine") {
                phase_ = 3;
                return Step::Continue;
            }
            if (keyword == "Layer") {
                phase_ = 4;
                return Step::Continue;
            }
            if (keyword == "All" || keyword == "None" || keyword == "One") {
                return run(object_of({{"mode", Json("control")}, {"control", Json(unicode::ascii_lower(*keyword))}}));
            }
            return std::unexpected(EngineError::message("Enter All, None, One, Combine or Layer."));
        case 3:
        case 4:
            if (keyword == "Yes" || keyword == "No") {
                return run(object_of({{"mode", Json("control")},
                                      {"control", Json(phase_ == 3 ? "combine" : "layer")},
                                      {"on", Json(keyword == "Yes")}}));
            }
            return std::unexpected(EngineError::message("Answer Yes or No."));
        default:
            if (keyword == "Yes" || keyword == "No") {
                return run(object_of({{"mode", Json("back")}, {"confirm", Json(keyword == "Yes")}}));
            }
            return std::unexpected(EngineError::message("Answer Yes or No."));
    }
}

// ---- MredoM

Prompt MredoM::prompt(Session&) const {
    return Prompt::make("Enter number of actions", {.number = true, .enter = true}).kw({"All", "Last"});
}

std::expected<Step, EngineError> MredoM::input(Session& session, Input input) {
    if (input.is<Input::Cancel>()) return Step::Cancel;
    if (input.is<Input::Enter>()) return Step::Done;
    const Prompt asked = prompt(session);
    const std::optional<std::string> keyword = matched(asked, input);
    const auto* text = input.get<Input::Text>();
    Json params;
    if (keyword == "All") {
        params = object_of({{"all", Json(true)}});
    } else if (keyword == "Last") {
        params = object_of({{"count", Json(1)}});
    } else if (text != nullptr) {
        const auto n = positive_integer(text->text);
        if (!n) return std::unexpected(EngineError::message("Requires a positive integer."));
        params = object_of({{"count", Json(*n)}});
    } else {
        return Step::Continue;
    }
    auto result = run_mredo(session, params);
    if (!result) return std::unexpected(result.error());
    if (const Json* m = result->find("message"); m != nullptr && m->is_string()) session.echo(m->as_string());
    return Step::Done;
}

// ---- table

namespace {

std::expected<std::unique_ptr<Interactive>, EngineError> make_undo(const Session&) { return std::make_unique<UndoM>(); }
std::expected<std::unique_ptr<Interactive>, EngineError> make_mredo(const Session&) {
    return std::make_unique<MredoM>();
}

}  // namespace

std::vector<CommandSpec> undo_specs() {
    return {
        {.shortcut = "Cmd+Z",
         .name = "u",
         .title = "Undo",
         .menu = {"Edit", "Undo"},
         .params = "{}",
         .available = &has_doc,
         .run = &run_u},
        {.name = "undo",
         .title = "Undo",
         .params = "{count?: n} | {mode: mark|begin|end} | {mode: back, confirm?: bool (no mark: undo everything; "
                   "default true)} | {mode: auto, on: bool} | {mode: control, control: all|none|one|combine|layer, "
                   "on?: bool (combine/layer)}",
         .interactive = &make_undo,
         .available = &has_doc,
         .run = &run_undo},
        {.shortcut = "Cmd+Shift+Z",
         .name = "redo",
         .title = "Redo",
         .menu = {"Edit", "Redo"},
         .params = "{count?: n}",
         .available = &has_doc,
         .run = &run_redo},
        {.name = "mredo",
         .title = "Redo",
         .params = "{count?: n} | {all: true}",
         .interactive = &make_mredo,
         .available = &has_doc,
         .run = &run_mredo},
    };
}

}  // namespace plinwark_engine::cmd::edit
