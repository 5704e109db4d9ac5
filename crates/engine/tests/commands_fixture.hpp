#pragma once
// A small command table for the session tests, installed for the duration
// of each test, and a session with one new metric drawing.
//
//   line        interactive: a chain of lines, one per point after the
//               first; Enter ends it; keyword Undo accepted. Alias "l".
//   boom        interactive: adds a line on its first point, then throws.
//   quick       interactive: its first step finishes it.
//   zoom        interactive and transparent: ends on Enter; changes nothing.
//   setvar      interactive and transparent: remembers the variable name it
//               receives, ends on the next Enter.
//   peek        interactive, not modifying, yet adds a line on a point.
//   ortho       JSON only, transparent: answers a message.
//   add         JSON: adds a line from the "a" and "b" members (0,0 to 1,1
//               by default) and answers {"handle": n}. Alias "ad".
//   say         JSON: answers {"message": the "text" member}, "a\r\nb\n"
//               without one.
//   fail.after  JSON: adds a line, empties the selection, then refuses.
//   panic.after JSON: adds a line, empties the selection, then throws.
//   nested      JSON: runs a script from inside its run function.
//   inf         JSON: adds a line that ends at infinity.
//   u           JSON: answers null.
//   busy        JSON: never available ("busy right now").

#include <gtest/gtest.h>

#include <cmath>
#include <expected>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_engine/cmd/registry.hpp"
#include "plinwark_engine/session.hpp"

namespace commands_fixture {

using plinwark_engine::EngineError;
using plinwark_engine::Input;
using plinwark_engine::Interactive;
using plinwark_engine::Prompt;
using plinwark_engine::Session;
using plinwark_engine::Step;
using plinwark_engine::cmd::CommandSpec;
using plinwark_geom::Vec2;
namespace json = plinwark_support::json;

using Built = std::expected<std::unique_ptr<Interactive>, EngineError>;
using Ran = std::expected<json::Value, EngineError>;

inline std::expected<void, EngineError> add_line(Session& s, Vec2 a, Vec2 b) {
    auto added = s.add_entity(plinwark_doc::EntityKind{plinwark_doc::entity::Line{{a.x, a.y, 0.0}, {b.x, b.y, 0.0}}});
    if (!added) return std::unexpected(added.error());
    return {};
}

class LineMachine : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "LINE"; }
    [[nodiscard]] Prompt prompt(Session&) const override {
        if (!from_) return Prompt::make("Specify first point", {.point = true});
        Prompt p = Prompt::make("Specify next point", {.point = true, .enter = true}).kw({"Undo"});
        p.base = from_;
        return p;
    }
    std::expected<Step, EngineError> input(Session& s, Input in) override {
        if (const auto* p = in.get<Input::Point>()) {
            const Vec2 to{p->x, p->y};
            if (from_) {
                if (auto added = add_line(s, *from_, to); !added) return std::unexpected(added.error());
            }
            from_ = to;
            return Step::Continue;
        }
        if (in.is<Input::Enter>()) return Step::Done;
        if (const auto* k = in.get<Input::Keyword>(); k != nullptr && k->text == "Undo") {
            ++undo_keywords;
            return Step::Continue;
        }
        return std::unexpected(EngineError::message("Point or option keyword required."));
    }
    static inline int undo_keywords = 0;

private:
    std::optional<Vec2> from_;
};

class BoomMachine : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "BOOM"; }
    [[nodiscard]] Prompt prompt(Session&) const override { return Prompt::make("Specify point", {.point = true}); }
    std::expected<Step, EngineError> input(Session& s, Input in) override {
        if (const auto* p = in.get<Input::Point>()) {
            (void)add_line(s, {0, 0}, {p->x, p->y});
            throw std::runtime_error("boom");
        }
        return Step::Continue;
    }
};

class QuickMachine : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "QUICK"; }
    [[nodiscard]] Prompt prompt(Session&) const override { return Prompt::make("Never asked", {.enter = true}); }
    std::expected<Step, EngineError> begin(Session& s) override {
        if (auto added = add_line(s, {0, 0}, {2, 2}); !added) return std::unexpected(added.error());
        return Step::Done;
    }
    std::expected<Step, EngineError> input(Session&, Input) override { return Step::Done; }
};

// Ends on Enter; any point is taken and ignored.
class ViewMachine : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "ZOOM"; }
    [[nodiscard]] Prompt prompt(Session&) const override {
        return Prompt::make("Specify corner of window", {.point = true, .enter = true});
    }
    std::expected<Step, EngineError> input(Session&, Input in) override {
        return in.is<Input::Enter>() ? Step::Done : Step::Continue;
    }
};

class SetvarMachine : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "SETVAR"; }
    [[nodiscard]] Prompt prompt(Session&) const override {
        return Prompt::make(variable_.empty() ? "Enter variable name" : "Enter new value",
                            {.text = true, .enter = true});
    }
    std::expected<Step, EngineError> input(Session&, Input in) override {
        if (const auto* t = in.get<Input::Text>(); t != nullptr && variable_.empty()) {
            variable_ = t->text;
            received = t->text;
            return Step::Continue;
        }
        return Step::Done;
    }
    static inline std::string received;

private:
    std::string variable_;
};

class PeekMachine : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "PEEK"; }
    [[nodiscard]] Prompt prompt(Session&) const override {
        return Prompt::make("Specify point", {.point = true, .enter = true});
    }
    std::expected<Step, EngineError> input(Session& s, Input in) override {
        if (const auto* p = in.get<Input::Point>()) {
            if (auto added = add_line(s, {0, 0}, {p->x, p->y}); !added) return std::unexpected(added.error());
        }
        return Step::Done;
    }
};

template <class M>
Built make(const Session&) {
    return std::make_unique<M>();
}

inline Vec2 point_member(const json::Value& params, std::string_view key, Vec2 fallback) {
    const json::Value* v = params.find(key);
    if (v == nullptr || !v->is_array() || v->as_array().size() != 2) return fallback;
    return {v->as_array()[0].as_double(), v->as_array()[1].as_double()};
}

inline Ran run_add(Session& s, const json::Value& params) {
    auto handle = s.add_entity(plinwark_doc::EntityKind{
        plinwark_doc::entity::Line{{point_member(params, "a", {0, 0}).x, point_member(params, "a", {0, 0}).y, 0.0},
                                   {point_member(params, "b", {1, 1}).x, point_member(params, "b", {1, 1}).y, 0.0}}});
    if (!handle) return std::unexpected(handle.error());
    json::Value out = json::Value::object();
    out.as_object().emplace_back("handle", json::Value(static_cast<std::uint64_t>(handle->value)));
    return out;
}

inline Ran run_say(Session&, const json::Value& params) {
    json::Value out = json::Value::object();
    const json::Value* text = params.find("text");
    out.as_object().emplace_back("message", text != nullptr ? *text : json::Value("a\r\nb\n"));
    return out;
}

inline Ran run_fail_after(Session& s, const json::Value&) {
    if (auto added = add_line(s, {0, 0}, {5, 5}); !added) return std::unexpected(added.error());
    s.set_selection({});
    return std::unexpected(EngineError::invalid_params("fail.after", "the second half went wrong"));
}

inline Ran run_panic_after(Session& s, const json::Value&) {
    (void)add_line(s, {0, 0}, {5, 5});
    s.set_selection({});
    throw std::runtime_error("exploded half-way");
}

inline Ran run_nested(Session& s, const json::Value&) {
    auto ran = s.script("ortho");
    if (!ran) return std::unexpected(ran.error());
    return json::Value();
}

inline Ran run_inf(Session& s, const json::Value&) {
    if (auto added = add_line(s, {0, 0}, {HUGE_VAL, 0}); !added) return std::unexpected(added.error());
    return json::Value();
}

inline Ran run_null(Session&, const json::Value&) { return json::Value(); }
inline Ran run_ortho(Session&, const json::Value&) { return json::Value("<Ortho on>"); }

inline std::optional<std::string> never(const Session&) { return "busy right now"; }

inline std::vector<CommandSpec> test_commands() {
    std::vector<CommandSpec> specs;
    auto add = [&](CommandSpec s) { specs.push_back(std::move(s)); };
    add({.name = "line",
         .title = "Line",
         .aliases = {"l"},
         .interactive = &make<LineMachine>,
         .run = &run_add,
         .modifies = true});
    add({.name = "boom", .title = "Boom", .interactive = &make<BoomMachine>, .run = &run_null, .modifies = true});
    add({.name = "quick", .title = "Quick", .interactive = &make<QuickMachine>, .run = &run_null, .modifies = true});
    add({.name = "zoom",
         .title = "Zoom",
         .aliases = {"z"},
         .interactive = &make<ViewMachine>,
         .run = &run_null,
         .transparent = true});
    add({.name = "setvar",
         .title = "Set Variable",
         .interactive = &make<SetvarMachine>,
         .run = &run_null,
         .modifies = true,
         .transparent = true});
    add({.name = "peek", .title = "Peek", .interactive = &make<PeekMachine>, .run = &run_null});
    add({.name = "ortho", .title = "Ortho Mode", .run = &run_ortho, .transparent = true});
    add({.name = "add", .title = "Add Line", .aliases = {"ad"}, .run = &run_add, .modifies = true});
    add({.name = "say", .title = "Say", .run = &run_say});
    add({.name = "fail.after", .title = "Fail After", .run = &run_fail_after, .modifies = true});
    add({.name = "panic.after", .title = "Panic After", .run = &run_panic_after, .modifies = true});
    add({.name = "nested", .title = "Nested", .run = &run_nested});
    add({.name = "inf", .title = "Infinite", .run = &run_inf, .modifies = true});
    add({.name = "u", .title = "Undo", .run = &run_null, .modifies = true});
    add({.name = "busy", .title = "Busy", .available = &never, .run = &run_null});
    return specs;
}

class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The table belongs to this test's session and goes away with it.
        session.environment().commands().set_command_specs(test_commands());
        session.new_drawing(true);
        LineMachine::undo_keywords = 0;
        SetvarMachine::received.clear();
    }

    [[nodiscard]] const plinwark_engine::DocState& doc() const { return *session.active_doc(); }
    [[nodiscard]] std::uint64_t entities() const { return doc().drawing->model.len(); }
    [[nodiscard]] bool echoed(std::string_view line) const {
        for (const std::string& h : session.history()) {
            if (h == line) return true;
        }
        return false;
    }
    [[nodiscard]] std::size_t count_echoed(std::string_view line) const {
        std::size_t n = 0;
        for (const std::string& h : session.history()) n += h == line ? 1 : 0;
        return n;
    }

    Session session = Session::empty();
};

}  // namespace commands_fixture
