#include "guard.hpp"

#include <utility>

#include "plinwark_engine/session.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine {

namespace {

constexpr std::string_view PANIC_IN_PROMPT = "panic in prompt";
constexpr std::string_view PANIC_IN_PREVIEW = "panic in preview";

Prompt failed_prompt() {
    return Prompt::make(std::string(Guarded::FAILED_PROMPT), Accept{.text = true, .enter = true});
}

}  // namespace

std::string guard::message(const std::exception_ptr& failure) {
    if (!failure) return "panic";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (const char* text) {
        if (text != nullptr) return text;
    } catch (const std::string& text) {
        return text;
    } catch (...) {
    }
    return "panic";
}

Guarded::Guarded(std::unique_ptr<Interactive> inner) : inner_(std::move(inner)) {}

std::expected<std::unique_ptr<Interactive>, EngineError> Guarded::create(std::string_view command,
                                                                         const Factory& factory, Session& session) {
    std::expected<std::unique_ptr<Interactive>, EngineError> built;
    try {
        built = factory(session);
    } catch (...) {
        return std::unexpected(EngineError::internal(std::string(command), guard::message(std::current_exception())));
    }
    if (!built) return std::unexpected(std::move(built).error());
    // A factory that answers no machine has failed as surely as one that
    // threw; wrapping the null would only crash later.
    if (*built == nullptr) return std::unexpected(EngineError::internal(std::string(command), "panic"));
    return std::make_unique<Guarded>(std::move(*built));
}

EngineError Guarded::internal(const Interactive& machine, const std::exception_ptr& failure) {
    return EngineError::internal(plinwark_support::unicode::ascii_lower(machine.name()), guard::message(failure));
}

std::string_view Guarded::name() const { return inner_->name(); }

Prompt Guarded::prompt(Session& session) const {
    if (!failed_) {
        std::optional<Prompt> asked;
        try {
            asked = inner_->prompt(session);
        } catch (...) {
            failed_ = PANIC_IN_PROMPT;
        }
        if (asked) return std::move(*asked);
    }
    return failed_prompt();
}

std::expected<Step, EngineError> Guarded::input(Session& session, Input input) {
    if (failed_) {
        return std::unexpected(
            EngineError::internal(plinwark_support::unicode::ascii_lower(inner_->name()), std::string(*failed_)));
    }
    try {
        return inner_->input(session, std::move(input));
    } catch (...) {
        return std::unexpected(internal(*inner_, std::current_exception()));
    }
}

std::expected<Step, EngineError> Guarded::begin(Session& session) {
    try {
        return inner_->begin(session);
    } catch (...) {
        return std::unexpected(internal(*inner_, std::current_exception()));
    }
}

std::vector<plinwark_doc::entity::EntityKind> Guarded::preview(Session& session, Vec2 cursor) const {
    if (failed_) return {};
    try {
        return inner_->preview(session, cursor);
    } catch (...) {
        failed_ = PANIC_IN_PREVIEW;
    }
    return {};
}

std::optional<Drag> Guarded::drag(Session& session, Vec2 cursor) const {
    if (failed_) return std::nullopt;
    try {
        return inner_->drag(session, cursor);
    } catch (...) {
        failed_ = PANIC_IN_PREVIEW;
    }
    return std::nullopt;
}

std::optional<MTextEditState> Guarded::editing_mtext(Session& session) const {
    if (failed_) return std::nullopt;
    try {
        return inner_->editing_mtext(session);
    } catch (...) {
        failed_ = PANIC_IN_PROMPT;
    }
    return std::nullopt;
}

}  // namespace plinwark_engine
