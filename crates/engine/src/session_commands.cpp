// The command line, the life of commands and JSON operations: typed lines
// and scripts cut into tokens, command words started, interactive machines
// fed one input at a time and finished with one undo step, operations run
// by their JSON form, and the recently used commands.

#include <cmath>
#include <cstddef>
#include <exception>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "guard.hpp"
#include "plinwark_engine/assoc.hpp"
#include "plinwark_engine/cmd/registry.hpp"
#include "plinwark_engine/record_access.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/undoctl.hpp"
#include "plinwark_support/unicode.hpp"
#include "sysvars.hpp"

namespace plinwark_engine {

namespace {

namespace json = plinwark_support::json;
namespace unicode = plinwark_support::unicode;

using Outcome = std::expected<void, EngineError>;

constexpr std::string_view NESTED_SCRIPT = "a script is already running; nested scripts are not supported";
constexpr std::string_view TRANSPARENT_BUSY = "A transparent command is already in progress.";
constexpr std::string_view NO_LISP = "; error: LISP is not available in this build";

bool is_separator(char c) { return c == ' ' || c == '\t'; }

// A prompt that takes the typed line as text, never as a point or number.
bool wants_raw(const Prompt& p) { return p.accept.text && !p.accept.point && !p.accept.number; }

using plinwark_support::unicode::ascii_upper;

std::string_view trim_leading(std::string_view text, std::string_view chars) {
    const auto at = text.find_first_not_of(chars);
    return at == std::string_view::npos ? std::string_view{} : text.substr(at);
}

// One token cut off the front of a line: the token and what follows it.
// `rest` is absent when the token used the whole text; present (perhaps
// empty) when a separator followed, so a trailing blank yields one more,
// empty, token.
struct Cut {
    std::string_view token;
    std::optional<std::string_view> rest;
};

// A parenthesised expression (after any "!" marks) runs to the parenthesis
// that closes its first one, strings and their escapes skipped; any other
// token runs to the first blank or tab.
Cut cut_token(std::string_view text) {
    const std::string_view body = trim_leading(text, "!");
    if (!body.empty() && body.front() == '(') {
        int depth = 0;
        bool in_string = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (in_string) {
                if (c == '\\') {
                    ++i;
                } else if (c == '"') {
                    in_string = false;
                }
                continue;
            }
            if (c == '"') {
                in_string = true;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')') {
                if (--depth == 0) {
                    std::size_t next = i + 1;
                    if (next == text.size()) return {text, std::nullopt};
                    if (is_separator(text[next])) ++next;
                    return {text.substr(0, i + 1), text.substr(next)};
                }
            }
        }
        return {text, std::nullopt};
    }
    const auto sep = text.find_first_of(" \t");
    if (sep == std::string_view::npos) return {text, std::nullopt};
    return {text.substr(0, sep), text.substr(sep + 1)};
}

// The lines of a script: cut at line feeds, a carriage return before a line
// feed dropped, a last unterminated line kept only when it is not empty.
std::vector<std::string_view> script_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto lf = text.find('\n');
        if (lf == std::string_view::npos) {
            lines.push_back(text);
            break;
        }
        std::string_view line = text.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        text.remove_prefix(lf + 1);
    }
    return lines;
}

// How a typed command word names a command: an optional transparent mark
// ("'") and prefix characters ("-", ".", "_") in front of the name.
struct NameForms {
    bool transparent = false;
    // The word after the mark, prefixes and case kept.
    std::string_view body;
    // Without any leading "-", "." or "_", lower case.
    std::string short_name;
    // Without leading "." or "_" (a "-" stays), lower case.
    std::string dash_name;
    // The command name the word stands for.
    std::string resolved;
};

NameForms name_forms(const cmd::Registry& commands, std::string_view word) {
    NameForms f;
    std::string_view w = unicode::trim(word);
    if (!w.empty() && w.front() == '\'') {
        f.transparent = true;
        w.remove_prefix(1);
    }
    f.body = w;
    f.short_name = unicode::ascii_lower(trim_leading(w, "-._"));
    f.dash_name = unicode::ascii_lower(trim_leading(w, "._"));
    std::string dashed = commands.resolve_alias(f.dash_name);
    f.resolved = commands.find_command(dashed) != nullptr ? std::move(dashed) : commands.resolve_alias(f.short_name);
    return f;
}

}  // namespace

namespace {

// The names that may run while a captured scan is being added, as long as
// the document shows model space directly.
bool view_command_in_model(std::string_view name, const DocState* doc) {
    if (name != "zoom" && name != "zoom.extents" && name != "pan") return false;
    return doc != nullptr && doc->space.kind == plinwark_doc::Space::Kind::Model && !doc->active_vp && !doc->block_edit;
}

// Writes each line of a text into the history: cut at line feeds, a
// carriage return before a line feed dropped, no empty last line.
void echo_lines(Session& session, std::string_view text) {
    for (const std::string_view line : script_lines(text)) session.echo(line);
}

// An operation call typed at the command line: a name, a blank and JSON
// parameters. The name is resolved like a command word; a parse error names
// the operation as it was typed.
std::expected<void, EngineError> operation_call(Session& session, std::string_view call) {
    const auto space = call.find(' ');
    const std::string_view typed_name = call.substr(0, space);
    const std::string_view text = unicode::trim(call.substr(space + 1));
    auto params = json::parse(text);
    if (!params) return std::unexpected(EngineError::invalid_params(std::string(typed_name), params.error().message()));
    auto result = session.execute(session.commands().resolve_alias(unicode::ascii_lower(typed_name)), *params);
    if (!result) return std::unexpected(std::move(result).error());
    if (!result->is_null()) session.echo(json::print(*result));
    return {};
}

// This build carries no Lisp interpreter: every expression is answered
// with the interpreter's error form saying so.
std::expected<void, EngineError> evaluate_lisp(std::string_view /*source*/) {
    return std::unexpected(EngineError::message(std::string(NO_LISP)));
}

DocState* doc_by_uid(std::vector<DocState>& docs, std::uint64_t uid) {
    for (DocState& d : docs) {
        if (d.uid == uid) return &d;
    }
    return nullptr;
}

}  // namespace

// ---- command line

std::expected<void, EngineError> Session::cmdline(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (auto prompt = current_prompt(); prompt && wants_raw(*prompt)) return typed(line);
    if (!running_ && !unicode::trim(line).empty()) line = unicode::trim_start(line);
    return input_line(line, false);
}

std::expected<void, EngineError> Session::script(std::string_view text) {
    if (script_running_) return std::unexpected(EngineError::invalid_params("script", std::string(NESTED_SCRIPT)));
    script_running_ = true;
    // The flag must drop on every way out, an exception included.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{script_running_};
    for (std::string_view line : script_lines(text)) {
        line = unicode::trim_end(line);
        if (unicode::trim_start(line).starts_with(';')) continue;
        if (auto done = input_line(line, true); !done) return done;
    }
    return {};
}

std::expected<void, EngineError> Session::input_line(std::string_view line, bool from_script) {
    std::optional<std::string_view> rest = line;
    bool first = true;
    while (rest) {
        std::string_view text = *rest;
        if (!running_) {
            // From the command line only the first token counts once nothing
            // runs; the rest of the line is dropped.
            if (!first && !from_script) return {};
            const std::string_view call = unicode::trim(text);
            const auto space = call.find(' ');
            if (space != std::string_view::npos && unicode::trim_start(call.substr(space + 1)).starts_with('{')) {
                return operation_call(*this, call);
            }
        }
        if (running_ && from_script) {
            if (auto prompt = current_prompt(); prompt && wants_raw(*prompt) && prompt->keywords.empty()) {
                return typed(text);
            }
        }
        const Cut cut = cut_token(text);
        rest = cut.rest;
        first = false;
        std::expected<void, EngineError> done;
        if (running_) {
            done = typed(cut.token);
        } else {
            const std::string_view token = unicode::trim(cut.token);
            if (token.empty()) {
                done = input(Input::enter());
            } else if (token.front() == '(' || (token.front() == '!' && token.size() > 1)) {
                // A Lisp error never ends the line: it is shown and the next
                // token is taken.
                if (auto evaluated = evaluate_lisp(token.front() == '!' ? token.substr(1) : token); !evaluated) {
                    echo(evaluated.error().message());
                }
            } else {
                done = start(cut.token);
            }
        }
        if (!done) return done;
    }
    return {};
}

// ---- starting commands

std::expected<void, EngineError> Session::start(std::string_view word) {
    last_polar_.reset();
    const NameForms forms = name_forms(commands(), word);

    if (capture_gate_closed() && !view_command_in_model(forms.resolved, active_doc())) {
        return std::unexpected(capture_refusal());
    }

    const cmd::CommandSpec* spec = commands().find_command(forms.resolved);
    if (spec == nullptr) {
        // Not a command: a word with prefix characters is refused, a system
        // variable's name starts setvar with that variable.
        const std::string body(forms.body);
        if (body.starts_with('-') || body.starts_with('.') || body.starts_with('_')) {
            return std::unexpected(EngineError::unknown_command(body));
        }
        const std::string variable = ascii_upper(forms.short_name);
        // Only while the table has setvar to hand the name to.
        if (sysvar_lookup_ && !variable.empty() && commands().find_command("setvar") != nullptr &&
            sysvar_lookup_(*this, variable)) {
            if (auto started = start(forms.transparent ? "'setvar" : "setvar"); !started) return started;
            return input(Input::text(variable));
        }
        return std::unexpected(EngineError::unknown_command(body));
    }
    const std::string name(spec->name);
    const std::string upper = ascii_upper(name);

    bool transparent = false;
    if (forms.transparent && spec->transparent && running_) {
        if (spec->interactive == nullptr) {
            echo(fmt::format(">>{}", spec->title));
            auto result = execute(name, json::Value());
            if (!result) return std::unexpected(std::move(result).error());
            return {};
        }
        if (suspended_) {
            echo(TRANSPARENT_BUSY);
            return {};
        }
        transparent = true;
    } else {
        if (name == "u" || name == "undo") {
            if (auto prompt = current_prompt();
                prompt && std::ranges::find(prompt->keywords, "Undo") != prompt->keywords.end()) {
                echo(fmt::format("Command: {}", upper));
                return input(Input::keyword("Undo"));
            }
        }
        if (running_) cancel();
        text_admission_.reset();
    }

    if (auto reason = spec->unavailable(*this)) {
        return std::unexpected(EngineError::not_available(name, std::move(*reason)));
    }

    if (transparent) {
        echo(fmt::format(">>{}", upper));
    } else {
        last_command_ = name;
        echo(fmt::format("Command: {}", upper));
    }

    if (spec->interactive == nullptr) {
        auto result = execute(name, json::Value());
        if (!result) return std::unexpected(std::move(result).error());
        if (result->is_string()) {
            echo(result->as_string());
        } else if (const json::Value* message = result->find("message"); message != nullptr && message->is_string()) {
            echo_lines(*this, message->as_string());
        }
        return {};
    }

    auto machine = Guarded::create(name, spec->interactive, *this);
    if (!machine) return std::unexpected(std::move(machine).error());
    if (active_ >= documents_.size()) return std::unexpected(EngineError::no_document());
    DocState& doc = documents_[active_];
    Running run{persistence::EditContext::from(doc), name, doc.selection, std::move(*machine), doc.drawing};
    if (transparent) {
        suspended_ = std::move(running_);
        running_.reset();
    } else if (name == "sketch.pen" ||
               (identified_sketch_command(name) && record_access::is_identified(*doc.drawing))) {
        // The tool's draft: the drawing must not change under it.
        sketch_draft_ = SketchDraft{name, doc.uid, doc.revision, doc.drawing};
    } else {
        sketch_draft_.reset();
    }
    running_ = std::move(run);
    window_corner_.reset();
    return feed(std::nullopt);
}

// ---- running, finishing and cancelling

std::expected<void, EngineError> Session::feed(std::optional<Input> given) {
    if (given && given->is<Input::Begin>()) given.reset();
    std::optional<Vec2> base;
    if (given && given->is<Input::Point>()) {
        if (auto prompt = current_prompt()) base = prompt->base;
    }
    if (!running_) return {};
    Running run = std::move(*running_);
    running_.reset();

    // A tool whose drawing changed under it ends without touching it.
    if (stale_sketch_draft(run.name)) {
        const bool admitted = text_admission(run).has_value();
        if (admitted) text_admission_.reset();
        sketch_draft_.reset();
        window_corner_.reset();
        if (run.name == "text" && record_access::is_identified(*run.drawing)) {
            return std::unexpected(
                EngineError::message(admitted ? "Drawing changed. Start Text again. No more text was added."
                                              : "Drawing changed. Start Text again. Nothing was added."));
        }
        return std::unexpected(EngineError::message(
            "Sketch draft is stale because the drawing changed; start this tool again. Nothing was added."));
    }
    text_step_.reset();
    const bool text_in_identified = run.name == "text" && record_access::is_identified(*run.drawing);

    // The state before this step, to return to when the persistence gate
    // refuses what the step did.
    struct Before {
        plinwark_support::Shared<plinwark_doc::Drawing> drawing;
        std::vector<Handle> selection;
        std::uint64_t uid = 0;
        persistence::EditContext context;
    };
    std::optional<Before> before;
    if (const DocState* doc = active_doc()) {
        before = Before{doc->drawing, doc->selection, doc->uid, persistence::EditContext::from(*doc)};
    }

    std::expected<Step, EngineError> answer = Step::Continue;
    try {
        if (!given) {
            point_modifiers_.clear();
            answer = run.machine->begin(*this);
        } else if (given->is<Input::Cancel>()) {
            answer = Step::Cancel;
        } else {
            if (const auto* p = given->get<Input::Point>()) {
                const Vec2 point{p->x, p->y};
                last_point_ = point;
                if (base && std::isfinite(base->x) && std::isfinite(base->y) && std::isfinite(point.x) &&
                    std::isfinite(point.y) && std::hypot(point.x - base->x, point.y - base->y) > 1e-12) {
                    last_segment_ = std::pair{*base, point};
                }
                tracker_.clear_temporary();
            }
            answer = run.machine->input(*this, std::move(*given));
        }
    } catch (...) {
        answer = std::unexpected(EngineError::internal(run.name, "panic"));
    }

    const bool internal = !answer && answer.error().get<EngineError::Internal>() != nullptr;
    if (!internal && before) {
        auto kept = refuse_unpersistable_mixed(true, before->uid, before->drawing, before->selection, before->context,
                                               run.name);
        if (!kept) {
            echo(kept.error().message());
            (void)finish(std::move(run), true);
            resume_suspended();
            return kept;
        }
    }

    // A text line in an identified drawing leaves its step; it is kept only
    // when it is this step's own change on the document of its draft.
    std::optional<TextStepOutput> step_output = std::exchange(text_step_, std::nullopt);
    if (step_output) {
        const DocState* doc = active_doc();
        const bool kept =
            text_in_identified && answer.has_value() && before && ptr_eq(step_output->before, before->drawing) &&
            !ptr_eq(step_output->before, step_output->after) && doc != nullptr && doc->uid == step_output->uid &&
            doc->revision == step_output->revision && ptr_eq(doc->drawing, step_output->after) && sketch_draft_ &&
            sketch_draft_->command == "text" && sketch_draft_->uid == step_output->uid &&
            sketch_draft_->revision == step_output->revision && ptr_eq(sketch_draft_->drawing, step_output->before);
        if (!kept) step_output.reset();
    }

    {
        // Every step after the command's first change counts as a change; a
        // text step in an identified drawing only when it changed the drawing.
        const plinwark_support::Shared<plinwark_doc::Drawing>* reference = &run.drawing;
        if (text_in_identified && before) reference = &before->drawing;
        if (active_ < documents_.size() && !ptr_eq(documents_[active_].drawing, *reference)) {
            documents_[active_].revision += 1;
        }
    }

    if (step_output) {
        if (active_ >= documents_.size()) return std::unexpected(EngineError::no_document());
        DocState& doc = documents_[active_];
        if (doc.uid == step_output->uid && doc.revision == step_output->revision + 1) {
            if (!text_admission(run)) {
                bool pushed = false;
                if (!suspended_ && !lisp_running_) {
                    const cmd::CommandSpec* spec = commands().find_command(run.name);
                    push_undo(doc, Snapshot{spec != nullptr ? std::string(spec->title) : std::string("Text"),
                                            run.selection, run.drawing});
                    pushed = true;
                }
                text_admission_ = TextAdmission{run.drawing, doc.uid, pushed};
            }
            sketch_draft_ = SketchDraft{"text", doc.uid, doc.revision, doc.drawing};
        }
    }

    if (!answer) {
        EngineError error = std::move(answer).error();
        if (const auto* failure = error.get<EngineError::Internal>()) {
            if (active_ < documents_.size()) documents_[active_].drawing = run.drawing;
            echo(fmt::format("Internal error in {}: {}", failure->command, failure->detail));
            resume_suspended();
            return std::unexpected(std::move(error));
        }
        echo(error.message());
        running_ = std::move(run);
        return {};
    }
    switch (*answer) {
        case Step::Continue:
            running_ = std::move(run);
            return {};
        case Step::Done: {
            auto finished = finish(std::move(run), false);
            resume_suspended();
            return finished;
        }
        case Step::Cancel: {
            echo("*Cancel*");
            auto finished = finish(std::move(run), true);
            resume_suspended();
            return finished;
        }
    }
    return {};
}

// A cancelled command is finished like a completed one: it keeps what it
// already changed.
std::expected<void, EngineError> Session::finish(Running run, bool cancelled) {
    // A text command committing its texts one by one may already have pushed
    // the undo step of this command.
    bool already_pushed = false;
    if (text_admission_ && run.name == "text" && ptr_eq(text_admission_->drawing, run.drawing)) {
        already_pushed = text_admission_->pushed;
        text_admission_.reset();
    }
    // Texts in an identified drawing raise the revision text by text.
    const bool text_in_identified = run.name == "text" && record_access::is_identified(*run.drawing);
    if (text_in_identified) text_step_.reset();
    if (sketch_draft_ && sketch_draft_->command == run.name) {
        const bool stale = cancelled && stale_sketch_draft(run.name);
        sketch_draft_.reset();
        if (stale) {
            return std::unexpected(
                EngineError::message("Stale sketch draft discarded without changing the current drawing"));
        }
    }

    select_mode_.reset();
    single_selection_ = false;

    const cmd::CommandSpec* spec = commands().find_command(run.name);
    if (spec != nullptr && spec->modifies) {
        if (auto finite = refuse_non_finite(false, 0, run.drawing, run.selection, run.name); !finite) {
            echo(finite.error().message());
        }
    }
    window_corner_.reset();
    if (spec != nullptr && !spec->modifies && active_ < documents_.size() &&
        !ptr_eq(documents_[active_].drawing, run.drawing)) {
        return {};
    }
    const std::string label = spec != nullptr ? std::string(spec->title) : std::string("Command");

    if (auto kept = refuse_unpersistable_mixed(false, 0, run.drawing, run.selection, run.context, run.name); !kept) {
        echo(kept.error().message());
        return kept;
    }

    // Bound dimensions follow the geometry the command changed, within the
    // command's undo step.
    assoc::after_command(*this, &run.drawing, false, 0);

    if (active_ < documents_.size() && !ptr_eq(documents_[active_].drawing, run.drawing)) {
        DocState& doc = documents_[active_];
        // A transparent command's change joins the step of the command it
        // interrupted.
        if (!suspended_ && !already_pushed) {
            push_undo(doc, Snapshot{label, run.selection, run.drawing});
        }
        if (!text_in_identified) doc.revision += 1;
    }
    return {};
}

void Session::cancel() {
    point_modifiers_.clear();
    if (!running_) {
        window_corner_.reset();
        set_selection({});
    } else {
        if (suspended_) {
            // Finished while the interrupted command still waits, so its
            // change joins that command's step.
            Running transparent = std::move(*running_);
            running_.reset();
            (void)finish(std::move(transparent), true);
            running_ = std::move(suspended_);
            suspended_.reset();
        }
        (void)feed(Input::cancel());
    }
    text_admission_.reset();
}

void Session::resume_suspended() {
    if (!suspended_) return;
    echo(fmt::format("Resuming {} command.", ascii_upper(suspended_->name)));
    running_ = std::move(suspended_);
    suspended_.reset();
}

// ---- JSON operations

std::expected<json::Value, EngineError> Session::execute(std::string_view name, const json::Value& params) {
    if (capture_gate_closed() && !view_command_in_model(unicode::ascii_lower(name), active_doc())) {
        return std::unexpected(capture_refusal());
    }
    const cmd::CommandSpec* spec = commands().find_command(name);
    if (spec == nullptr) return std::unexpected(EngineError::unknown_command(std::string(name)));
    const std::string command(spec->name);
    if (auto reason = spec->unavailable(*this)) {
        return std::unexpected(EngineError::not_available(command, std::move(*reason)));
    }

    struct Before {
        plinwark_support::Shared<plinwark_doc::Drawing> drawing;
        std::vector<Handle> selection;
        std::uint64_t uid = 0;
        persistence::EditContext context;
        // The history goes back with the drawing: an operation that undid
        // some steps and then failed must not leave the stacks out of step
        // with the drawing they describe.
        std::vector<Snapshot> undo;
        std::vector<Snapshot> redo;
        std::optional<std::size_t> group;
        std::vector<std::size_t> marks;
    };
    std::optional<Before> before;
    if (const DocState* doc = active_doc()) {
        before = Before{
            doc->drawing, doc->selection,      doc->uid,           persistence::EditContext::from(*doc), doc->undo,
            doc->redo,    doc->undo_ctl.group, doc->undo_ctl.marks};
    }
    // Puts the document the operation started on back as it was.
    auto restore = [&] {
        if (!before) return;
        if (DocState* doc = doc_by_uid(documents_, before->uid)) {
            doc->drawing = before->drawing;
            doc->selection = before->selection;
            doc->undo = before->undo;
            doc->redo = before->redo;
            doc->undo_ctl.group = before->group;
            doc->undo_ctl.marks = before->marks;
        }
    };

    std::expected<json::Value, EngineError> result = json::Value();
    try {
        if (spec->run != nullptr) result = spec->run(*this, params);
    } catch (...) {
        restore();
        return std::unexpected(EngineError::internal(command, guard::message(std::current_exception())));
    }

    // A run that fails keeps nothing of what it did before failing: the
    // caller reports an error, so the drawing must not have changed.
    if (!result) restore();

    if (result && before && spec->modifies) {
        if (auto finite = refuse_non_finite(true, before->uid, before->drawing, before->selection, command); !finite) {
            result = std::unexpected(std::move(finite).error());
        }
    }
    if (before) {
        if (auto kept = refuse_unpersistable_mixed(true, before->uid, before->drawing, before->selection,
                                                   before->context, command);
            !kept) {
            result = std::unexpected(std::move(kept).error());
        }
    }

    if (result && before) assoc::after_command(*this, &before->drawing, true, before->uid);

    if (before && spec->modifies) {
        if (DocState* doc = doc_by_uid(documents_, before->uid);
            doc != nullptr && !ptr_eq(doc->drawing, before->drawing)) {
            push_undo(*doc, Snapshot{std::string(spec->title), before->selection, before->drawing});
            doc->revision += 1;
        }
    }
    return result;
}

// ---- recent commands and identified sketch commands

std::vector<std::string> Session::recent_commands(std::size_t max) const {
    std::vector<std::string> names;
    for (auto line = history_.rbegin(); line != history_.rend() && names.size() < max; ++line) {
        if (line->size() < 9 || !line->starts_with("Command: ")) continue;
        const cmd::CommandSpec* spec = commands().find_command(unicode::trim(std::string_view(*line).substr(9)));
        if (spec == nullptr) continue;
        if (std::ranges::find(names, spec->name) == names.end()) names.emplace_back(spec->name);
    }
    return names;
}

bool Session::identified_sketch_command(std::string_view name) {
    static constexpr std::string_view NAMES[] = {
        "text",           "pline",           "circle",           "rectang",      "circle.cd",    "circle.2p",
        "circle.3p",      "circle.ttr",      "circle.ttt",       "sketch.pen",   "sketch.ring",  "sketch.square",
        "sketch.ellipse", "sketch.outline",  "photo.attach",     "photo.commit", "photo.remove", "photo.promote",
        "photo.inspect",  "photo.calibrate", "photo.visibility",
    };
    return std::ranges::find(NAMES, name) != std::end(NAMES);
}

Session::SysvarLookup Session::system_variables() { return &sysvars::get; }

}  // namespace plinwark_engine
