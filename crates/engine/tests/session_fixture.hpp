#pragma once
// Small helpers for the session tests: a session with a drawing open, a
// session in an environment of its own, a scoped command table, and two
// tiny commands that add entities through the session (an interactive one
// and a JSON one).

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/cmd/registry.hpp"
#include "plinwark_engine/cmd/spec.hpp"
#include "plinwark_engine/environment.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::testing {

// A new session with one new metric drawing open and active.
inline Session session_with_drawing() {
    Session s = Session::empty();
    s.new_drawing(true);
    return s;
}

// A new session in an environment of its own that is not bound to the font
// database: whatever a test changes in it goes away with the session.
inline Session isolated_session() { return Session::empty(std::make_shared<Environment>()); }

// Installs a command table in a registry (a session's) for the life of the
// object and puts the table it replaced back afterwards, also when the test
// stops at a failed assertion.
class ScopedCommands {
public:
    ScopedCommands(cmd::Registry& registry, std::vector<cmd::CommandSpec> specs)
        : registry_(registry), previous_(registry.table()) {
        registry_.set_command_specs(std::move(specs));
    }
    ScopedCommands(Session& session, std::vector<cmd::CommandSpec> specs)
        : ScopedCommands(session.environment().commands(), std::move(specs)) {}
    ~ScopedCommands() { registry_.set_table(std::move(previous_)); }
    ScopedCommands(const ScopedCommands&) = delete;
    ScopedCommands& operator=(const ScopedCommands&) = delete;

private:
    cmd::Registry& registry_;
    cmd::Registry::Table previous_;
};

// "TESTLINE": asks for a first point, then adds a line to every further
// point until Enter (done) or Cancel. Keyword "Undo" forgets the first
// point; any text is refused with "Point or option keyword required.".
class TestLineM final : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "TESTLINE"; }

    [[nodiscard]] Prompt prompt(Session& /*session*/) const override {
        if (!first_) return Prompt::make("Specify first point", Accept{.point = true});
        Prompt p = Prompt::make("Specify next point", Accept{.point = true, .enter = true}).kw({"Undo"});
        p.base = *first_;
        return p;
    }

    std::expected<Step, EngineError> input(Session& session, Input in) override {
        if (const auto* p = in.get<Input::Point>()) {
            Vec2 at{p->x, p->y};
            if (first_) {
                plinwark_doc::entity::Line line{{first_->x, first_->y, 0.0}, {at.x, at.y, 0.0}};
                auto h = session.add_entity(plinwark_doc::EntityKind{line});
                if (!h) return std::unexpected(h.error());
                added.push_back(*h);
            }
            first_ = at;
            return Step::Continue;
        }
        if (const auto* k = in.get<Input::Keyword>(); k != nullptr && k->text == "Undo") {
            first_.reset();
            return Step::Continue;
        }
        if (in.is<Input::Enter>()) return Step::Done;
        if (in.is<Input::Cancel>()) return Step::Cancel;
        return std::unexpected(EngineError::message("Point or option keyword required."));
    }

    // Handles of the lines added so far.
    std::vector<plinwark_doc::Handle> added;

private:
    std::optional<Vec2> first_;
};

inline std::expected<std::unique_ptr<Interactive>, EngineError> make_test_line(const Session& /*session*/) {
    return std::make_unique<TestLineM>();
}

// "testpoint" as a JSON operation: {"x": number, "y": number} adds a point
// and answers {"handle": "<hex>"}; other parameters are refused.
inline std::expected<plinwark_support::json::Value, EngineError> run_test_point(
    Session& session, const plinwark_support::json::Value& params) {
    const auto* x = params.find("x");
    const auto* y = params.find("y");
    if (x == nullptr || y == nullptr || !x->is_number() || !y->is_number())
        return std::unexpected(EngineError::invalid_params("testpoint", "x and y numbers required"));
    plinwark_doc::entity::Point point;
    point.p = {x->as_double(), y->as_double(), 0.0};
    auto h = session.add_entity(plinwark_doc::EntityKind{point});
    if (!h) return std::unexpected(h.error());
    plinwark_support::json::Value out = plinwark_support::json::Value::object();
    out.set("handle", h->hex());
    return out;
}

// The two test commands: "testline" (interactive, modifies) and "testpoint"
// (JSON only, modifies).
inline std::vector<cmd::CommandSpec> test_commands() {
    std::vector<cmd::CommandSpec> specs(2);
    specs[0].name = "testline";
    specs[0].title = "Test Line";
    specs[0].aliases = {"tl"};
    specs[0].interactive = &make_test_line;
    specs[0].modifies = true;
    specs[1].name = "testpoint";
    specs[1].title = "Test Point";
    specs[1].run = &run_test_point;
    specs[1].modifies = true;
    return specs;
}

// Adds a line straight into the active drawing with add_entity.
inline plinwark_doc::Handle add_line(Session& s, Vec2 a, Vec2 b) {
    auto h = s.add_entity(plinwark_doc::EntityKind{plinwark_doc::entity::Line{{a.x, a.y, 0.0}, {b.x, b.y, 0.0}}});
    return h ? *h : plinwark_doc::Handle{};
}

}  // namespace plinwark_engine::testing
