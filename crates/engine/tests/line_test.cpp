// The line and ray commands: the JSON run functions' acceptance and
// refusals, and the interactive machines driven input by input.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "cmd/draw.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace line_test {

namespace {

namespace pe = plinwark_engine;
namespace pd = plinwark_doc;
namespace json = plinwark_support::json;
namespace draw = plinwark_engine::cmd::draw;
using pe::Input;
using pe::Step;
using pe::testing::session_with_drawing;
using plinwark_geom::Vec2;
using snap_circle = pe::snap::DeferredCircle;
using snap_line = pe::snap::DeferredLine;

json::Value parse(std::string_view text) {
    auto v = json::parse(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v ? *v : json::Value();
}

const pd::Entity* entity(const pe::Session& s, pd::Handle h) {
    const auto* found = s.drawing()->model.get(h);
    return found == nullptr ? nullptr : found->get();
}

// The line entity with this handle, or none.
std::optional<pd::entity::Line> line_of(const pe::Session& s, pd::Handle h) {
    const pd::Entity* e = entity(s, h);
    if (e == nullptr) return std::nullopt;
    const auto* line = e->kind.get_if<pd::entity::KindId::Line>();
    if (line == nullptr) return std::nullopt;
    return *line;
}

std::optional<pd::entity::Line> line_of(const pe::Session& s, const json::Value& hex) {
    auto h = pd::Handle::parse_hex(hex.as_string());
    if (!h) return std::nullopt;
    return line_of(s, *h);
}

std::optional<pd::entity::RayLine> ray_of(const pe::Session& s, pd::Handle h) {
    const pd::Entity* e = entity(s, h);
    if (e == nullptr) return std::nullopt;
    const auto* ray = e->kind.get_if<pd::entity::KindId::Ray>();
    if (ray == nullptr) return std::nullopt;
    return *ray;
}

void expect_line(const std::optional<pd::entity::Line>& line, Vec2 a, Vec2 b) {
    ASSERT_TRUE(line.has_value());
    EXPECT_NEAR(line->a.x, a.x, 1e-9);
    EXPECT_NEAR(line->a.y, a.y, 1e-9);
    EXPECT_NEAR(line->b.x, b.x, 1e-9);
    EXPECT_NEAR(line->b.y, b.y, 1e-9);
    EXPECT_EQ(line->a.z, 0.0);
    EXPECT_EQ(line->b.z, 0.0);
}

std::string detail_of(const pe::EngineError& e) {
    const auto* bad = e.get<pe::EngineError::InvalidParams>();
    return bad == nullptr ? "<not invalid params: " + e.message() + ">" : bad->command + ": " + bad->detail;
}

std::size_t model_count(const pe::Session& s) { return s.drawing()->model.len(); }

// ---- run_line

struct LineCase {
    const char* params;
    // The number of lines added, or the refusal's detail.
    std::size_t lines;
    const char* refusal;
};

TEST(RunLine, AcceptsAndRefusesAsListed) {
    const LineCase cases[] = {
        {R"({"points": [[0,0],[0,0],[1,0]]})", 1, nullptr},
        {R"({"points": [[0,0],[0,0]]})", 0, "line: need at least 2 different points"},
        {R"({"points": [[0,0],[1e-13,0]]})", 0, "line: need at least 2 different points"},
        {R"({"points": [[0,0]]})", 0, "line: need at least 2 points"},
        {R"({"points": []})", 0, "line: need at least 2 points"},
        {R"({"points": "0,0"})", 0, "line: `points` [[x,y],...] (2 or more) is required"},
        {R"({"points": [[0,0], "x"]})", 0, "line: `points` [[x,y],...] (2 or more) is required"},
        {R"({})", 0, "line: `points` [[x,y],...] (2 or more) is required"},
        {R"([[0,0],[1,1]])", 0, "line: `points` [[x,y],...] (2 or more) is required"},
        // Every point form of the parameters is taken.
        {R"({"points": ["0,0", {"x": 1, "y": 0}, [1, 1, 7]]})", 2, nullptr},
        {R"({"points": [[0,0],[1,0],[1,1]], "closed": true})", 3, nullptr},
        {R"({"points": [[0,0],[1,0]], "closed": true})", 1, nullptr},
        {R"({"points": [[0,0],[1,0],[1,1],[0,1e-13]], "closed": true})", 3, nullptr},
        {R"({"points": [[0,0],[1,0],[1,1]], "closed": "true"})", 2, nullptr},
        {R"({"points": [[0,0],[1,0],[1,1]], "closed": 1})", 2, nullptr},
        // A point repeated further back is kept: the chain returns to it.
        {R"({"points": [[0,0],[1,0],[0,0]]})", 2, nullptr},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.params);
        auto s = session_with_drawing();
        auto result = draw::run_line(s, parse(c.params));
        if (c.refusal != nullptr) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(detail_of(result.error()), c.refusal);
            EXPECT_EQ(model_count(s), 0U);
            continue;
        }
        ASSERT_TRUE(result.has_value()) << result.error().message();
        ASSERT_TRUE(result->is_object());
        ASSERT_EQ(result->as_object().size(), 1U);
        const json::Value* handles = result->find("handles");
        ASSERT_NE(handles, nullptr);
        ASSERT_TRUE(handles->is_array());
        EXPECT_EQ(handles->as_array().size(), c.lines);
        EXPECT_EQ(model_count(s), c.lines);
    }
}

TEST(RunLine, LinesFollowThePointsAndCloseBackToTheFirst) {
    auto s = session_with_drawing();
    auto result = draw::run_line(s, parse(R"({"points": [[0,0],[4,0],[4,0],[4,3]], "closed": true})"));
    ASSERT_TRUE(result.has_value());
    const auto& handles = result->find("handles")->as_array();
    ASSERT_EQ(handles.size(), 3U);
    expect_line(line_of(s, handles[0]), {0, 0}, {4, 0});
    expect_line(line_of(s, handles[1]), {4, 0}, {4, 3});
    expect_line(line_of(s, handles[2]), {4, 3}, {0, 0});
    // Handles are upper-case hexadecimal without prefix or leading zeros.
    for (const json::Value& h : handles) {
        const std::string& text = h.as_string();
        EXPECT_EQ(text, pd::Handle::parse_hex(text)->hex());
        EXPECT_NE(text.front(), '0');
        EXPECT_EQ(text.find_first_of("abcdefx"), std::string::npos) << text;
    }
}

TEST(RunLine, AddFailureIsReturnedAsItIs) {
    auto s = pe::Session::empty();
    auto result = draw::run_line(s, parse(R"({"points": [[0,0],[1,0]]})"));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), pe::EngineError::no_document());
}

// ---- run_ray

TEST(RunRay, AcceptsAndRefusesAsListed) {
    struct Case {
        const char* params;
        const char* refusal;
        Vec2 dir;
    };
    const Case cases[] = {
        {R"({"base": [1,1], "through": [4,5]})", nullptr, {0.6, 0.8}},
        {R"({"base": "0,0", "through": "0,-2"})", nullptr, {0.0, -1.0}},
        {R"({"base": [1,1], "through": [1,1]})", "ray: through point equals base", {}},
        {R"({"base": [1,1], "through": [1,1.0000000005]})", "ray: through point equals base", {}},
        {R"({"through": [1,1]})", "ray: `base` ([x, y]) is required", {}},
        {R"({"base": [1,1]})", "ray: `through` ([x, y]) is required", {}},
        {R"({"base": [1,1], "through": [1]})", "ray: `through` ([x, y]) is required", {}},
        {R"({"base": true, "through": [1, 2]})", "ray: `base` ([x, y]) is required", {}},
        // Points so far apart that their difference overflows still give
        // a unit direction.
        {R"({"base": [-1.5e308, 0], "through": [1.5e308, 0]})", nullptr, {1.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        auto s = session_with_drawing();
        auto result = draw::run_ray(s, parse(c.params));
        if (c.refusal != nullptr) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(detail_of(result.error()), c.refusal);
            EXPECT_EQ(model_count(s), 0U);
            continue;
        }
        ASSERT_TRUE(result.has_value()) << result.error().message();
        ASSERT_EQ(result->as_object().size(), 1U);
        const json::Value* hex = result->find("handle");
        ASSERT_NE(hex, nullptr);
        auto ray = ray_of(s, *pd::Handle::parse_hex(hex->as_string()));
        ASSERT_TRUE(ray.has_value());
        EXPECT_NEAR(ray->dir.x, c.dir.x, 1e-12);
        EXPECT_NEAR(ray->dir.y, c.dir.y, 1e-12);
        EXPECT_EQ(ray->dir.z, 0.0);
        EXPECT_EQ(ray->base.z, 0.0);
    }
}

TEST(Added, IsOneHandleMemberInUpperCaseHex) {
    EXPECT_EQ(json::print(draw::added(pd::Handle{0x1a2})), R"({"handle":"1A2"})");
}

// ---- LineM

struct Driven {
    pe::Session session = session_with_drawing();
    draw::LineM line;

    std::expected<Step, pe::EngineError> give(Input in) { return line.input(session, std::move(in)); }
    std::expected<Step, pe::EngineError> at(double x, double y) { return give(Input::point(x, y)); }
};

TEST(LineM, PromptFollowsTheChain) {
    Driven d;
    pe::Prompt p = d.line.prompt(d.session);
    EXPECT_EQ(p.message, "Specify first point");
    EXPECT_TRUE(p.keywords.empty());
    EXPECT_FALSE(p.base.has_value());
    EXPECT_TRUE(p.defer_snaps);
    EXPECT_EQ(p.accept, (pe::Accept{.point = true, .enter = true}));

    const std::vector<std::string> undo{"Undo"};
    const std::vector<std::string> close_undo{"Close", "Undo"};
    const struct {
        Vec2 point;
        const std::vector<std::string>* keywords;
    } steps[] = {{{0, 0}, &undo}, {{1, 0}, &undo}, {{1, 1}, &close_undo}, {{0, 1}, &close_undo}};
    for (const auto& step : steps) {
        ASSERT_TRUE(d.at(step.point.x, step.point.y).has_value());
        p = d.line.prompt(d.session);
        EXPECT_EQ(p.message, "Specify next point");
        EXPECT_EQ(p.keywords, *step.keywords);
        EXPECT_EQ(p.base, step.point);
        EXPECT_FALSE(p.defer_snaps);
        EXPECT_EQ(p.accept, (pe::Accept{.point = true, .enter = true}));
    }
    EXPECT_EQ(p.display(), "Specify next point or [Close/Undo]:");
}

TEST(LineM, TypingTheSamePointTwiceAddsNoLine) {
    Driven d;
    ASSERT_TRUE(d.at(0, 0).has_value());
    ASSERT_TRUE(d.at(0, 0).has_value());
    ASSERT_TRUE(d.at(1e-13, 0).has_value());
    EXPECT_EQ(model_count(d.session), 0U);
    EXPECT_EQ(d.line.points().size(), 1U);
    ASSERT_TRUE(d.at(2, 0).has_value());
    EXPECT_EQ(model_count(d.session), 1U);
}

TEST(LineM, UndoWalksTheChainBackLineByLine) {
    Driven d;
    for (Vec2 p : {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}}) ASSERT_TRUE(d.at(p.x, p.y).has_value());
    ASSERT_EQ(d.line.handles().size(), 3U);
    const pd::Handle third = d.line.handles()[2];

    ASSERT_EQ(d.give(Input::keyword("Undo")), Step::Continue);
    EXPECT_EQ(entity(d.session, third), nullptr);
    EXPECT_EQ(model_count(d.session), 2U);
    EXPECT_EQ(d.line.points().back(), (Vec2{1, 1}));
    EXPECT_EQ(d.line.prompt(d.session).base, (Vec2{1, 1}));
    EXPECT_EQ(d.line.prompt(d.session).keywords, (std::vector<std::string>{"Close", "Undo"}));

    // The next line starts from the second line's end.
    ASSERT_TRUE(d.at(5, 5).has_value());
    expect_line(line_of(d.session, d.line.handles().back()), {1, 1}, {5, 5});

    // Back to the first point, then to nothing; more undos change nothing.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(d.give(Input::keyword("Undo")), Step::Continue);
    EXPECT_EQ(model_count(d.session), 0U);
    EXPECT_EQ(d.line.points(), std::vector<Vec2>{Vec2(0, 0)});
    ASSERT_EQ(d.give(Input::keyword("Undo")), Step::Continue);
    EXPECT_TRUE(d.line.points().empty());
    ASSERT_EQ(d.give(Input::keyword("Undo")), Step::Continue);
    EXPECT_EQ(d.line.prompt(d.session).message, "Specify first point");
}

TEST(LineM, CloseAddsTheClosingLineAndEnds) {
    Driven d;
    for (Vec2 p : {Vec2{0, 0}, Vec2{4, 0}, Vec2{4, 3}}) ASSERT_TRUE(d.at(p.x, p.y).has_value());
    ASSERT_EQ(d.give(Input::keyword("Close")), Step::Done);
    ASSERT_EQ(model_count(d.session), 3U);
    expect_line(line_of(d.session, d.line.handles().back()), {4, 3}, {0, 0});
}

TEST(LineM, CloseAndEnterEndTheCommandWhateverTheChain) {
    {
        Driven d;
        EXPECT_EQ(d.give(Input::keyword("Close")), Step::Done);
        EXPECT_EQ(model_count(d.session), 0U);
    }
    {
        // One point: no zero-length closing line.
        Driven d;
        ASSERT_TRUE(d.at(3, 3).has_value());
        EXPECT_EQ(d.give(Input::keyword("Close")), Step::Done);
        EXPECT_EQ(model_count(d.session), 0U);
    }
    {
        Driven d;
        ASSERT_TRUE(d.at(3, 3).has_value());
        ASSERT_TRUE(d.at(4, 3).has_value());
        EXPECT_EQ(d.give(Input::enter()), Step::Done);
        EXPECT_EQ(model_count(d.session), 1U);
    }
}

TEST(LineM, OtherAnswersAreRefusedAndKeepTheState) {
    Driven d;
    ASSERT_TRUE(d.at(0, 0).has_value());
    for (const Input& in : {Input::text("hello"), Input::keyword("undo"), Input::keyword("Width"),
                            Input::selection({pd::Handle{0x100}})}) {
        auto answer = d.give(in);
        ASSERT_FALSE(answer.has_value());
        EXPECT_EQ(answer.error(), pe::EngineError::message("Point or option keyword required."));
    }
    EXPECT_EQ(d.line.points(), std::vector<Vec2>{Vec2(0, 0)});
}

TEST(LineM, PreviewRunsFromTheLastPointToTheCursor) {
    Driven d;
    EXPECT_TRUE(d.line.preview(d.session, {5, 5}).empty());
    ASSERT_TRUE(d.at(1, 2).has_value());
    const auto shown = d.line.preview(d.session, {5, 5});
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0], (pd::EntityKind{pd::entity::Line{{1, 2, 0}, {5, 5, 0}}}));
}

// ---- LineM with deferred tangent and perpendicular picks

pe::snap::DeferredSnap tangent_circle(Vec2 centre, double radius, Vec2 hint) {
    return snap_circle{.radius = radius, .centre = centre, .hint = hint, .kind = pe::snap::TANGENT};
}
pe::snap::DeferredSnap perpendicular_circle(Vec2 centre, double radius, Vec2 hint) {
    return snap_circle{.radius = radius, .centre = centre, .hint = hint, .kind = pe::snap::PERPENDICULAR};
}
pe::snap::DeferredSnap perpendicular_line(Vec2 a, Vec2 b, Vec2 hint) {
    return snap_line{.start = a, .end = b, .hint = hint, .kind = pe::snap::PERPENDICULAR};
}

TEST(LineM, PendingPickWaitsForTheOtherEnd) {
    Driven d;
    ASSERT_EQ(d.give(Input::deferred(tangent_circle({0, 0}, 1, {0.5, 0.9}))), Step::Continue);
    pe::Prompt p = d.line.prompt(d.session);
    EXPECT_EQ(p.message, "Specify next point");
    EXPECT_EQ(p.keywords, std::vector<std::string>{"Undo"});
    EXPECT_FALSE(p.base.has_value());
    EXPECT_TRUE(p.defer_snaps);
    EXPECT_EQ(model_count(d.session), 0U);

    // Undo drops the pending pick only.
    ASSERT_EQ(d.give(Input::keyword("Undo")), Step::Continue);
    EXPECT_FALSE(d.line.first().has_value());
    EXPECT_EQ(d.line.prompt(d.session).message, "Specify first point");
}

TEST(LineM, TypedLengthAndAngleDrawTheTangentFromAPendingCirclePick) {
    Driven d;
    ASSERT_EQ(d.give(Input::deferred(tangent_circle({0, 0}, 1, {0.1, 0.9}))), Step::Continue);
    // Direction east, length 5: the two touching starts are (0, 1) and
    // (0, -1); the pick lies nearer the top one.
    d.session.set_direct_entry(5.0, 0.0);
    ASSERT_EQ(d.give(Input::point(9, 9)), Step::Continue);
    EXPECT_FALSE(d.session.take_direct_entry().has_value());
    ASSERT_EQ(model_count(d.session), 1U);
    const auto l = line_of(d.session, d.line.handles().back());
    ASSERT_TRUE(l.has_value());
    EXPECT_NEAR(l->a.x, 0.0, 1e-12);
    EXPECT_NEAR(l->a.y, 1.0, 1e-12);
    EXPECT_NEAR(l->b.x, 5.0, 1e-12);
    EXPECT_NEAR(l->b.y, 1.0, 1e-12);
    ASSERT_TRUE(d.session.last_point().has_value());
    EXPECT_NEAR(d.session.last_point()->x, 5.0, 1e-12);
}

struct Resolution {
    const char* name;
    pe::snap::DeferredSnap first;
    Input second;
    Vec2 start;
    Vec2 end;
};

TEST(LineM, PendingPickResolvesAgainstThePointOrSecondPick) {
    const double h = std::sqrt(3.0) / 2.0;
    const Resolution cases[] = {
        {"tangent from a point, nearer the hint",
         tangent_circle({0, 0}, 1, {0.5, 0.9}),
         Input::point(2, 0),
         {0.5, h},
         {2, 0}},
        {"tangent, other side", tangent_circle({0, 0}, 1, {0.5, -0.9}), Input::point(2, 0), {0.5, -h}, {2, 0}},
        {"perpendicular to a line, foot beyond its end",
         perpendicular_line({0, 0}, {1, 0}, {0.5, 0}),
         Input::point(3, 5),
         {3, 0},
         {3, 5}},
        {"perpendicular to a circle", perpendicular_circle({0, 0}, 2, {0, -2}), Input::point(0, 5), {0, -2}, {0, 5}},
        {"two tangent circles: the outer tangent by the hints",
         tangent_circle({0, 0}, 1, {0, 1}),
         Input::deferred(tangent_circle({10, 0}, 1, {10, 1})),
         {0, 1},
         {10, 1}},
        {"line then tangent circle, resolved the other way round",
         perpendicular_line({0, 0}, {10, 0}, {5, 0}),
         Input::deferred(tangent_circle({5, 5}, 1, {5.5, 4})),
         {6, 0},
         {6, 5}},
        {"two parallel lines",
         perpendicular_line({0, 0}, {10, 0}, {2, 0}),
         Input::deferred(perpendicular_line({0, 3}, {10, 3}, {7, 3})),
         {2, 0},
         {2, 3}},
        {"two perpendicular circles",
         perpendicular_circle({0, 0}, 1, {1, 0}),
         Input::deferred(perpendicular_circle({5, 0}, 1, {4, 0})),
         {1, 0},
         {4, 0}},
    };
    for (const Resolution& c : cases) {
        SCOPED_TRACE(c.name);
        Driven d;
        d.session.set_last_point({99, 99});
        ASSERT_EQ(d.give(Input::deferred(c.first)), Step::Continue);
        // The preview shows the line the same input would draw.
        if (const auto* p = c.second.get<Input::Point>()) {
            const auto shown = d.line.preview(d.session, {p->x, p->y});
            ASSERT_EQ(shown.size(), 1U);
        }
        ASSERT_EQ(d.give(c.second), Step::Continue);
        ASSERT_EQ(d.line.handles().size(), 1U);
        expect_line(line_of(d.session, d.line.handles()[0]), c.start, c.end);
        ASSERT_EQ(d.line.points().size(), 2U);
        EXPECT_FALSE(d.line.first().has_value());
        ASSERT_TRUE(d.session.last_point().has_value());
        EXPECT_NEAR(d.session.last_point()->x, c.end.x, 1e-9);
        EXPECT_NEAR(d.session.last_point()->y, c.end.y, 1e-9);
    }
}

TEST(LineM, UnresolvablePendingPickIsReportedAndKept) {
    const struct {
        pe::snap::DeferredSnap first;
        Input second;
        const char* message;
    } cases[] = {
        {tangent_circle({0, 0}, 2, {2, 0}), Input::point(0.5, 0),
         "No tangent line through that point; pick another point."},
        {perpendicular_line({1, 1}, {1, 1}, {1, 1}), Input::point(5, 5),
         "No perpendicular line through that point; pick another point."},
        {perpendicular_line({0, 0}, {1, 0}, {0, 0}), Input::deferred(perpendicular_line({0, 0}, {0, 1}, {0, 0})),
         "No perpendicular line through that point; pick another point."},
        {tangent_circle({0, 0}, 1, {1, 0}), Input::deferred(tangent_circle({0, 0}, 3, {3, 0})),
         "No tangent line through that point; pick another point."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Driven d;
        ASSERT_EQ(d.give(Input::deferred(c.first)), Step::Continue);
        if (const auto* p = c.second.get<Input::Point>()) {
            EXPECT_TRUE(d.line.preview(d.session, {p->x, p->y}).empty());
        }
        auto answer = d.give(c.second);
        ASSERT_FALSE(answer.has_value());
        EXPECT_EQ(answer.error(), pe::EngineError::message(c.message));
        EXPECT_EQ(d.line.first(), c.first);
        EXPECT_EQ(model_count(d.session), 0U);
    }
}

TEST(LineM, DeferredPickAfterAPointEndsTheNextLineOnTheCurve) {
    Driven d;
    ASSERT_TRUE(d.at(3, 5).has_value());
    ASSERT_EQ(d.give(Input::deferred(perpendicular_line({0, 0}, {10, 0}, {4, 0}))), Step::Continue);
    ASSERT_EQ(d.line.handles().size(), 1U);
    expect_line(line_of(d.session, d.line.handles()[0]), {3, 5}, {3, 0});
    EXPECT_EQ(d.line.points().back(), (Vec2{3, 0}));
    EXPECT_EQ(d.session.last_point(), (Vec2{3, 0}));

    // From inside a circle there is no tangent.
    auto answer = d.give(Input::deferred(tangent_circle({3, 0}, 2, {5, 0})));
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), pe::EngineError::message("No tangent or perpendicular from the last point."));
    EXPECT_FALSE(d.line.first().has_value());
    EXPECT_EQ(d.line.handles().size(), 1U);
}

// ---- RayM

TEST(RayM, KeepsItsBaseForEveryThroughPoint) {
    pe::Session s = session_with_drawing();
    draw::RayM ray;
    pe::Prompt p = ray.prompt(s);
    EXPECT_EQ(p.message, "Specify start point");
    EXPECT_FALSE(p.base.has_value());
    EXPECT_TRUE(p.keywords.empty());
    EXPECT_FALSE(p.defer_snaps);
    EXPECT_EQ(p.accept, (pe::Accept{.point = true, .enter = true}));
    EXPECT_TRUE(ray.preview(s, {1, 1}).empty());

    ASSERT_EQ(ray.input(s, Input::point(1, 1)), Step::Continue);
    p = ray.prompt(s);
    EXPECT_EQ(p.message, "Specify through point");
    EXPECT_EQ(p.base, (Vec2{1, 1}));

    for (Vec2 through : {Vec2{2, 1}, Vec2{1, 3}, Vec2{1, 1}, Vec2{-2, -3}}) {
        ASSERT_EQ(ray.input(s, Input::point(through)), Step::Continue);
    }
    // The through point on the base added nothing.
    ASSERT_EQ(model_count(s), 3U);
    std::vector<Vec2> dirs;
    for (const auto& e : s.drawing()->model) {
        const auto* r = e->kind.get_if<pd::entity::KindId::Ray>();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->base, (plinwark_geom::Vec3{1, 1, 0}));
        dirs.push_back({r->dir.x, r->dir.y});
    }
    EXPECT_NEAR(dirs[0].x, 1.0, 1e-12);
    EXPECT_NEAR(dirs[1].y, 1.0, 1e-12);
    EXPECT_NEAR(dirs[2].x, -0.6, 1e-12);
    EXPECT_NEAR(dirs[2].y, -0.8, 1e-12);

    // Other answers are ignored; Enter ends.
    EXPECT_EQ(ray.input(s, Input::text("x")), Step::Continue);
    EXPECT_EQ(ray.input(s, Input::keyword("Undo")), Step::Continue);
    EXPECT_EQ(ray.input(s, Input::enter()), Step::Done);
    EXPECT_EQ(model_count(s), 3U);
}

TEST(RayM, PreviewPointsFromTheBaseTowardsTheCursor) {
    pe::Session s = session_with_drawing();
    draw::RayM ray;
    ASSERT_EQ(ray.input(s, Input::point(0, 0)), Step::Continue);
    EXPECT_TRUE(ray.preview(s, {0, 0}).empty());
    EXPECT_TRUE(ray.preview(s, {1e-13, 0}).empty());
    EXPECT_TRUE(ray.preview(s, {std::nan(""), 1}).empty());
    const auto shown = ray.preview(s, {0, -4});
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0], pd::EntityKind::make<pd::entity::KindId::Ray>(pd::entity::RayLine{{0, 0, 0}, {0, -1, 0}}));
}

}  // namespace

}  // namespace line_test
