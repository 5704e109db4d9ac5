// Lines and rays drawn through the session as a user and a client would:
// typed command lines and JSON operations against the program's command
// table, then undone, redone and read back from the drawing.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/draw.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/cmd/registry.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace draw_e2e_test {

namespace {

namespace pe = plinwark_engine;
namespace pd = plinwark_doc;
namespace json = plinwark_support::json;
using plinwark_geom::Vec2;

// A segment or a ray as read back from the drawing: kind, two points.
struct Shape {
    char kind = '?';  // 'L' line, 'R' ray
    Vec2 a;
    Vec2 b;
};

std::vector<Shape> shapes(const pe::Session& s) {
    std::vector<Shape> out;
    for (const auto& e : s.drawing()->model) {
        if (const auto* l = e->kind.get_if<pd::entity::KindId::Line>()) {
            EXPECT_EQ(l->a.z, 0.0);
            EXPECT_EQ(l->b.z, 0.0);
            out.push_back({'L', {l->a.x, l->a.y}, {l->b.x, l->b.y}});
        } else if (const auto* r = e->kind.get_if<pd::entity::KindId::Ray>()) {
            out.push_back({'R', {r->base.x, r->base.y}, {r->dir.x, r->dir.y}});
        } else {
            out.push_back({});
        }
    }
    return out;
}

void expect_shapes(const pe::Session& s, const std::vector<Shape>& want) {
    const std::vector<Shape> got = shapes(s);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].kind, want[i].kind);
        EXPECT_NEAR(got[i].a.x, want[i].a.x, 1e-9);
        EXPECT_NEAR(got[i].a.y, want[i].a.y, 1e-9);
        EXPECT_NEAR(got[i].b.x, want[i].b.x, 1e-9);
        EXPECT_NEAR(got[i].b.y, want[i].b.y, 1e-9);
    }
}

json::Value parse(std::string_view text) {
    auto v = json::parse(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v ? *v : json::Value();
}

class DrawE2E : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's own table carries both commands.
        const pe::cmd::CommandSpec* line = session.commands().find_command("line");
        const pe::cmd::CommandSpec* ray = session.commands().find_command("ray");
        ASSERT_NE(line, nullptr);
        ASSERT_NE(ray, nullptr);
        ASSERT_EQ(line->run, &pe::cmd::draw::run_line);
        ASSERT_EQ(ray->run, &pe::cmd::draw::run_ray);
    }

    void type(std::string_view line) {
        auto done = session.cmdline(line);
        ASSERT_TRUE(done.has_value()) << line << ": " << done.error().message();
    }

    [[nodiscard]] std::optional<std::string> undo() {
        auto u = session.undo();
        EXPECT_TRUE(u.has_value());
        return u ? *u : std::nullopt;
    }
    [[nodiscard]] std::optional<std::string> redo() {
        auto r = session.redo();
        EXPECT_TRUE(r.has_value());
        return r ? *r : std::nullopt;
    }

    // The running command's prompt as the command line shows it.
    [[nodiscard]] std::string shown() {
        auto p = session.current_prompt();
        return p ? p->display() : std::string("<no prompt>");
    }

    pe::Session session = pe::testing::session_with_drawing();
};

TEST_F(DrawE2E, TypedLineChainClosesAndIsOneUndoStep) {
    type("line");
    EXPECT_EQ(shown(), "Specify first point:");
    type("0,0");
    EXPECT_EQ(shown(), "Specify next point or [Undo]:");
    type("10,0");
    type("@0,10");
    EXPECT_EQ(shown(), "Specify next point or [Close/Undo]:");
    type("c");
    EXPECT_EQ(session.running(), nullptr);
    const std::vector<Shape> closed{{'L', {0, 0}, {10, 0}}, {'L', {10, 0}, {10, 10}}, {'L', {10, 10}, {0, 0}}};
    expect_shapes(session, closed);

    EXPECT_EQ(undo(), "Line");
    expect_shapes(session, {});
    EXPECT_EQ(undo(), std::nullopt);
    EXPECT_EQ(redo(), "Line");
    expect_shapes(session, closed);
}

TEST_F(DrawE2E, TypedUndoAndRefusedAnswersInsideTheCommand) {
    // A whole script line: the alias, points, the Undo keyword and Enter.
    type("l 0,0 5,0 5,5 u");
    ASSERT_NE(session.running(), nullptr);
    EXPECT_EQ(shown(), "Specify next point or [Undo]:");
    type("hello");
    EXPECT_EQ(session.history().back(), "Point or option keyword required.");
    ASSERT_NE(session.running(), nullptr);
    type("5,0");  // the chain's own end point: no zero-length line
    type("7,0");
    type("");
    EXPECT_EQ(session.running(), nullptr);
    expect_shapes(session, {{'L', {0, 0}, {5, 0}}, {'L', {5, 0}, {7, 0}}});

    EXPECT_EQ(undo(), "Line");
    expect_shapes(session, {});
}

TEST_F(DrawE2E, TypedRaysShareTheirBase) {
    type("ray");
    EXPECT_EQ(shown(), "Specify start point:");
    type("1,1");
    EXPECT_EQ(shown(), "Specify through point:");
    type("4,5");
    type("1,1");
    type("1,-2");
    type("");
    EXPECT_EQ(session.running(), nullptr);
    expect_shapes(session, {{'R', {1, 1}, {0.6, 0.8}}, {'R', {1, 1}, {0, -1}}});
    EXPECT_EQ(undo(), "Ray");
    expect_shapes(session, {});
    EXPECT_EQ(redo(), "Ray");
    EXPECT_EQ(shapes(session).size(), 2U);
}

TEST_F(DrawE2E, JsonOperationsDrawUndoAndRedo) {
    auto lines = session.execute("line", parse(R"({"points": [[0,0],[3,0],[3,4]], "closed": true})"));
    ASSERT_TRUE(lines.has_value()) << lines.error().message();
    const auto& handles = lines->find("handles")->as_array();
    ASSERT_EQ(handles.size(), 3U);
    for (std::size_t i = 0; i < handles.size(); ++i) {
        auto h = pd::Handle::parse_hex(handles[i].as_string());
        ASSERT_TRUE(h.has_value());
        EXPECT_NE(session.drawing()->model.get(*h), nullptr);
    }

    auto ray = session.execute("ray", parse(R"({"base": "2,2", "through": [2, 9]})"));
    ASSERT_TRUE(ray.has_value()) << ray.error().message();
    ASSERT_NE(ray->find("handle"), nullptr);
    const std::vector<Shape> all{
        {'L', {0, 0}, {3, 0}}, {'L', {3, 0}, {3, 4}}, {'L', {3, 4}, {0, 0}}, {'R', {2, 2}, {0, 1}}};
    expect_shapes(session, all);

    // Refused operations add nothing and leave no undo step.
    const struct {
        const char* name;
        const char* params;
        const char* message;
    } refused[] = {
        {"line", R"({"points": [[0,0]]})", "invalid parameters for `line`: need at least 2 points"},
        {"line", R"({"points": [[1,1],[1,1]]})", "invalid parameters for `line`: need at least 2 different points"},
        {"ray", R"({"base": [2,2], "through": [2,2]})", "invalid parameters for `ray`: through point equals base"},
        {"ray", R"({"base": [2,2]})", "invalid parameters for `ray`: `through` ([x, y]) is required"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.params);
        auto result = session.execute(r.name, parse(r.params));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), r.message);
    }
    expect_shapes(session, all);

    EXPECT_EQ(undo(), "Ray");
    EXPECT_EQ(shapes(session).size(), 3U);
    EXPECT_EQ(undo(), "Line");
    expect_shapes(session, {});
    EXPECT_EQ(redo(), "Line");
    EXPECT_EQ(redo(), "Ray");
    expect_shapes(session, all);
}

TEST_F(DrawE2E, DeferredTangentPickMeetsATypedPoint) {
    type("line");
    ASSERT_TRUE(shown().starts_with("Specify first point"));
    ASSERT_TRUE(session.current_prompt()->defer_snaps);
    // A tangent snap on the unit circle, picked near its top right.
    const pe::snap::DeferredCircle pick{.radius = 1.0, .centre = {0, 0}, .hint = {0.6, 0.8}, .kind = pe::snap::TANGENT};
    ASSERT_TRUE(session.input(pe::Input::deferred(pick)).has_value());
    EXPECT_EQ(shown(), "Specify next point or [Undo]:");
    EXPECT_TRUE(shapes(session).empty());
    type("2,0");
    const double h = std::sqrt(3.0) / 2.0;
    expect_shapes(session, {{'L', {0.5, h}, {2, 0}}});
    // The chain goes on from the typed point.
    type("@0,3");
    type("");
    expect_shapes(session, {{'L', {0.5, h}, {2, 0}}, {'L', {2, 0}, {2, 3}}});
    EXPECT_EQ(undo(), "Line");
    expect_shapes(session, {});
}

TEST_F(DrawE2E, WithoutADrawingTheCommandsAreUnavailable) {
    pe::Session empty = pe::Session::empty();
    for (const char* name : {"line", "ray"}) {
        auto result = empty.execute(name, parse(R"({"points": [[0,0],[1,1]], "base": [0,0], "through": [1,1]})"));
        ASSERT_FALSE(result.has_value());
        EXPECT_NE(result.error().get<pe::EngineError::NotAvailable>(), nullptr) << result.error().message();
    }
}

}  // namespace

}  // namespace draw_e2e_test
