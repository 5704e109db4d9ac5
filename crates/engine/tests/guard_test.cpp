#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "guard.hpp"
#include "plinwark_engine/session.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace guard_test {

namespace pe = plinwark_engine;
namespace ent = plinwark_doc::entity;

namespace {

enum class Op { Prompt, Input, Begin, Preview, Drag, Mtext };

// How a test machine fails: what it throws, if anything.
enum class Throw { Nothing, RuntimeError, CString, StdString, Int };

[[noreturn]] void raise(Throw how, const std::string& text) {
    switch (how) {
        case Throw::RuntimeError:
            throw std::runtime_error(text);
        case Throw::CString:
            throw "static failure text";
        case Throw::StdString:
            throw text;
        case Throw::Int:
        case Throw::Nothing:
            break;
    }
    throw 42;
}

// A machine that answers every operation sensibly, except that the chosen
// operation throws; it counts how often each operation is asked.
class TestMachine : public pe::Interactive {
public:
    struct Calls {
        int prompt = 0, input = 0, begin = 0, preview = 0, drag = 0, mtext = 0;
    };

    TestMachine(std::string_view name, Op failing, Throw how, std::string text = "index out of range")
        : how_(how), name_(name), failing_(failing), text_(std::move(text)) {}

    std::string_view name() const override { return name_; }
    pe::Prompt prompt(pe::Session&) const override {
        ++calls.prompt;
        check(Op::Prompt);
        return pe::Prompt::make("Specify next point", pe::Accept{.point = true, .enter = true}).kw({"Close", "Undo"});
    }
    std::expected<pe::Step, pe::EngineError> input(pe::Session&, pe::Input in) override {
        ++calls.input;
        check(Op::Input);
        if (in.is<pe::Input::Text>()) return std::unexpected(pe::EngineError::message("Requires a distance."));
        return in.is<pe::Input::Enter>() ? pe::Step::Done : pe::Step::Continue;
    }
    std::expected<pe::Step, pe::EngineError> begin(pe::Session&) override {
        ++calls.begin;
        check(Op::Begin);
        return pe::Step::Continue;
    }
    std::vector<ent::EntityKind> preview(pe::Session&, pe::Vec2 cursor) const override {
        ++calls.preview;
        check(Op::Preview);
        return {ent::EntityKind{ent::Line{{0, 0, 0}, {cursor.x, cursor.y, 0}}}};
    }
    std::optional<pe::Drag> drag(pe::Session&, pe::Vec2) const override {
        ++calls.drag;
        check(Op::Drag);
        return pe::Drag{{ent::EntityKind{ent::Line{}}}, {}};
    }
    std::optional<pe::MTextEditState> editing_mtext(pe::Session&) const override {
        ++calls.mtext;
        check(Op::Mtext);
        return pe::MTextEditState{};
    }

    // Shared with the test, which keeps a pointer after handing the machine over.
    mutable Calls calls;
    Throw how_;

private:
    void check(Op op) const {
        if (op == failing_ && how_ != Throw::Nothing) raise(how_, text_);
    }

    std::string_view name_;
    Op failing_;
    std::string text_;
};

struct Wrapped {
    pe::Guarded guarded;
    TestMachine* inner;
};

Wrapped wrap(std::string_view name, Op failing, Throw how, std::string text = "index out of range") {
    auto m = std::make_unique<TestMachine>(name, failing, how, std::move(text));
    TestMachine* raw = m.get();
    return Wrapped{pe::Guarded(std::move(m)), raw};
}

void expect_failed_prompt(const pe::Prompt& p) {
    EXPECT_EQ(p.message, "Internal error; press Enter to end the command");
    EXPECT_TRUE(p.keywords.empty());
    EXPECT_FALSE(p.default_text);
    EXPECT_FALSE(p.base);
    EXPECT_EQ(p.accept, (pe::Accept{.text = true, .enter = true}));
    EXPECT_EQ(p.display(), "Internal error; press Enter to end the command:");
}

}  // namespace

TEST(Guarded, ForwardsEveryOperationOfAHealthyMachine) {
    auto s = pe::Session::empty();
    auto [g, inner] = wrap("LINE", Op::Input, Throw::Nothing);

    EXPECT_EQ(g.name(), "LINE");
    EXPECT_EQ(g.prompt(s).display(), "Specify next point or [Close/Undo]:");
    EXPECT_EQ(g.begin(s), pe::Step::Continue);
    EXPECT_EQ(g.input(s, pe::Input::point(1, 2)), pe::Step::Continue);
    // The machine's own refusal passes through as it is.
    EXPECT_EQ(g.input(s, pe::Input::text("abc")), std::unexpected(pe::EngineError::message("Requires a distance.")));
    EXPECT_EQ(g.preview(s, {3, 4}), (std::vector<ent::EntityKind>{ent::Line{{0, 0, 0}, {3, 4, 0}}}));
    EXPECT_TRUE(g.drag(s, {0, 0}));
    EXPECT_TRUE(g.editing_mtext(s));
    EXPECT_EQ(g.input(s, pe::Input::enter()), pe::Step::Done);
    EXPECT_FALSE(g.failed());
}

// A failure inside a query is remembered; the user sees the fixed prompt and
// the next input ends the command, whatever the input is.
TEST(Guarded, FailedQueryEndsTheCommandAtTheNextInput) {
    struct Case {
        Op op;
        Throw how;
        std::string_view failed;
    } cases[] = {
        {Op::Prompt, Throw::RuntimeError, "panic in prompt"},   {Op::Prompt, Throw::Int, "panic in prompt"},
        {Op::Preview, Throw::RuntimeError, "panic in preview"}, {Op::Preview, Throw::Int, "panic in preview"},
        {Op::Drag, Throw::CString, "panic in preview"},         {Op::Mtext, Throw::StdString, "panic in prompt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "op " << static_cast<int>(c.op) << " throw " << static_cast<int>(c.how));
        auto s = pe::Session::empty();
        auto [g, inner] = wrap("LINE", c.op, c.how);

        switch (c.op) {
            case Op::Prompt:
                expect_failed_prompt(g.prompt(s));
                break;
            case Op::Preview:
                EXPECT_TRUE(g.preview(s, {1, 1}).empty());  // no rubber band
                break;
            case Op::Drag:
                EXPECT_FALSE(g.drag(s, {1, 1}));
                break;
            default:
                EXPECT_FALSE(g.editing_mtext(s));
                break;
        }
        ASSERT_EQ(g.failed(), c.failed);

        // From now on the machine is asked nothing but its name and first step,
        // even after it would have recovered.
        inner->how_ = Throw::Nothing;
        const TestMachine::Calls before = inner->calls;
        expect_failed_prompt(g.prompt(s));
        EXPECT_TRUE(g.preview(s, {2, 2}).empty());
        EXPECT_FALSE(g.drag(s, {2, 2}));
        EXPECT_FALSE(g.editing_mtext(s));
        const auto ended = g.input(s, pe::Input::enter());
        ASSERT_FALSE(ended);
        EXPECT_EQ(ended.error(), pe::EngineError::internal("line", std::string(c.failed)));
        EXPECT_EQ(ended.error().message(),
                  "internal error in `line` (the drawing was kept as it was): " + std::string(c.failed));
        EXPECT_EQ(g.input(s, pe::Input::text("anything")).error(),
                  pe::EngineError::internal("line", std::string(c.failed)));
        EXPECT_EQ(inner->calls.prompt, before.prompt);
        EXPECT_EQ(inner->calls.input, before.input);
        EXPECT_EQ(inner->calls.preview, before.preview);
        EXPECT_EQ(inner->calls.drag, before.drag);
        EXPECT_EQ(inner->calls.mtext, before.mtext);

        EXPECT_EQ(g.name(), "LINE");
        EXPECT_EQ(g.begin(s), pe::Step::Continue);
        EXPECT_EQ(inner->calls.begin, before.begin + 1);
        EXPECT_EQ(g.failed(), c.failed);  // never cleared
    }
}

// A failure inside input or begin ends the command at once with the failure's
// text, named after the machine in lower case; the machine is not marked
// failed.
TEST(Guarded, FailedStepIsAnInternalErrorAtOnce) {
    struct Case {
        Op op;
        Throw how;
        std::string_view detail;
    } cases[] = {
        {Op::Input, Throw::RuntimeError, "index out of range"}, {Op::Input, Throw::Int, "panic"},
        {Op::Input, Throw::CString, "static failure text"},     {Op::Input, Throw::StdString, "index out of range"},
        {Op::Begin, Throw::RuntimeError, "index out of range"}, {Op::Begin, Throw::Int, "panic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "op " << static_cast<int>(c.op) << " throw " << static_cast<int>(c.how));
        auto s = pe::Session::empty();
        auto [g, inner] = wrap("3DPOLY", c.op, c.how);
        const auto r = c.op == Op::Input ? g.input(s, pe::Input::point(1, 1)) : g.begin(s);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), pe::EngineError::internal("3dpoly", std::string(c.detail)));
        EXPECT_FALSE(g.failed());

        // The wrapper keeps asking the machine; a recovered machine answers.
        inner->how_ = Throw::Nothing;
        EXPECT_EQ(g.prompt(s).message, "Specify next point");
        EXPECT_EQ(g.input(s, pe::Input::enter()), pe::Step::Done);
    }
}

TEST(Guarded, MessageOfAFailure) {
    const auto caught = [](auto thrown) {
        try {
            throw thrown;
        } catch (...) {
            return std::current_exception();
        }
    };
    EXPECT_EQ(pe::guard::message(caught(std::out_of_range("index out of range"))), "index out of range");
    EXPECT_EQ(pe::guard::message(caught("static text")), "static text");
    EXPECT_EQ(pe::guard::message(caught(std::string("owned text"))), "owned text");
    EXPECT_EQ(pe::guard::message(caught(static_cast<const char*>(nullptr))), "panic");
    EXPECT_EQ(pe::guard::message(caught(7)), "panic");
    EXPECT_EQ(pe::guard::message(std::exception_ptr{}), "panic");

    TestMachine m("MTEXT", Op::Input, Throw::Nothing);
    EXPECT_EQ(pe::Guarded::internal(m, caught(std::logic_error("bad state"))),
              pe::EngineError::internal("mtext", "bad state"));
}

namespace {

std::expected<std::unique_ptr<pe::Interactive>, pe::EngineError> circle_factory(const pe::Session&) {
    return std::make_unique<TestMachine>("CIRCLE", Op::Input, Throw::Nothing);
}

}  // namespace

TEST(Guarded, CreateWrapsTheMachineOrReportsTheFactoryFailure) {
    auto s = pe::Session::empty();

    // A command table's plain factory function is accepted as it is.
    auto made = pe::Guarded::create("circle", circle_factory, s);
    ASSERT_TRUE(made);
    ASSERT_NE(dynamic_cast<pe::Guarded*>(made->get()), nullptr);
    EXPECT_EQ((*made)->name(), "CIRCLE");
    EXPECT_FALSE(dynamic_cast<pe::Guarded&>(**made).failed());

    using Result = std::expected<std::unique_ptr<pe::Interactive>, pe::EngineError>;
    struct Case {
        const char* what;
        pe::Guarded::Factory factory;
        pe::EngineError want;
    } cases[] = {
        {"returned error", [](pe::Session&) -> Result { return std::unexpected(pe::EngineError::no_document()); },
         pe::EngineError::no_document()},
        // The command keeps the name it was given, letter case included.
        {"thrown exception", [](pe::Session&) -> Result { throw std::runtime_error("bad preset"); },
         pe::EngineError::internal("Circle.TTR", "bad preset")},
        {"thrown non-text", [](pe::Session&) -> Result { throw 1; }, pe::EngineError::internal("Circle.TTR", "panic")},
        {"null machine", [](pe::Session&) -> Result { return nullptr; },
         pe::EngineError::internal("Circle.TTR", "panic")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = pe::Guarded::create("Circle.TTR", c.factory, s);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.want);
    }
}

}  // namespace guard_test
