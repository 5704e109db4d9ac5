// The readers of command parameters: points in their three written forms,
// required and optional numbers, sizes, the objects a command acts on, and
// the wording of their errors.

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/params.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace params_test {

namespace {

namespace cmd = plinwark_engine::cmd;
namespace json = plinwark_support::json;
using plinwark_engine::EngineError;
using plinwark_engine::Session;
using plinwark_geom::Vec2;
using Handle = plinwark_doc::Handle;

json::Value parse(std::string_view text) {
    auto v = json::parse(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v ? *v : json::Value();
}

void expect_near(const std::optional<Vec2>& got, const std::optional<Vec2>& want, std::string_view what) {
    ASSERT_EQ(got.has_value(), want.has_value()) << what;
    if (!want) return;
    EXPECT_NEAR(got->x, want->x, 1e-12) << what;
    EXPECT_NEAR(got->y, want->y, 1e-12) << what;
}

TEST(PointValue, AcceptsTextArraysAndObjects) {
    const double c30 = 5.0 * std::cos(M_PI / 6.0);
    const double s30 = 5.0 * std::sin(M_PI / 6.0);
    struct Case {
        const char* json;
        std::optional<Vec2> want;
    };
    const Case cases[] = {
        {"[1, 2, 3]", Vec2{1, 2}},     {"[1]", std::nullopt},
        {"[]", std::nullopt},          {"[-1, 2.5]", Vec2{-1, 2.5}},
        {"[1, \"2\"]", std::nullopt},  {R"({"x": 1, "y": 2, "z": 9})", Vec2{1, 2}},
        {R"({"x": 1})", std::nullopt}, {R"({"x": "1", "y": 2})", std::nullopt},
        {R"("1,2")", Vec2{1, 2}},      {R"("@3,4")", Vec2{3, 4}},
        {R"("5<30")", Vec2{c30, s30}}, {R"("north")", std::nullopt},
        {"true", std::nullopt},        {"null", std::nullopt},
        {"7", std::nullopt},
    };
    for (const Case& c : cases) expect_near(cmd::point_value(parse(c.json)), c.want, c.json);
}

TEST(PointValue, RefusesCoordinatesThatAreNotFinite) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(cmd::point_value(json::Value(json::Value::Array{json::Value(inf), json::Value(0.0)})));
    json::Value obj = json::Value::object();
    obj.set("x", 1.0);
    obj.set("y", nan);
    EXPECT_FALSE(cmd::point_value(obj));
}

TEST(PointParams, OptionalAndRequiredForms) {
    const json::Value p = parse(R"({"at": [1, 2], "bad": "x", "list": [[0, 0], "3,4"], "mixed": [[0, 0], 5]})");
    expect_near(cmd::point_param(p, "at"), Vec2{1, 2}, "at");
    EXPECT_FALSE(cmd::point_param(p, "missing"));
    EXPECT_FALSE(cmd::point_param(parse("[[1, 2]]"), "at")) << "keys of a non-object are absent";

    auto req = cmd::point_req("ray", p, "at");
    ASSERT_TRUE(req);
    EXPECT_EQ(*req, (Vec2{1, 2}));
    for (const char* key : {"bad", "missing"}) {
        auto r = cmd::point_req("ray", p, key);
        ASSERT_FALSE(r) << key;
        EXPECT_EQ(r.error(), EngineError::invalid_params("ray", fmt::format("`{}` ([x, y]) is required", key)));
    }
    EXPECT_EQ(cmd::point_req("ray", p, "bad").error().message(),
              "invalid parameters for `ray`: `bad` ([x, y]) is required");

    auto list = cmd::points_param(p, "list");
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (std::vector<Vec2>{{0, 0}, {3, 4}}));
    EXPECT_FALSE(cmd::points_param(p, "mixed")) << "one element that is not a point spoils the list";
    EXPECT_FALSE(cmd::points_param(p, "at")) << "[1, 2] is a point, its elements are not";
    EXPECT_FALSE(cmd::points_param(p, "missing"));
    auto empty = cmd::points_param(parse(R"({"points": []})"), "points");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(NumberParams, RequiredOptionalAndBoolean) {
    json::Value p = parse(R"({"text": "5", "n": 5, "neg": -2, "f": 2.5, "yes": true, "s": "abc"})");
    p.set("inf", std::numeric_limits<double>::infinity());

    auto r = cmd::f64_req("circle", p, "text");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), EngineError::invalid_params("circle", "`text` (number) is required"));
    EXPECT_FALSE(cmd::f64_req("circle", p, "inf"));
    EXPECT_FALSE(cmd::f64_req("circle", p, "missing"));
    EXPECT_EQ(cmd::f64_req("circle", p, "n"), 5.0);
    EXPECT_EQ(cmd::f64_req("circle", p, "neg"), -2.0);
    EXPECT_EQ(cmd::f64_req("circle", p, "f"), 2.5);

    EXPECT_EQ(cmd::f64_or(p, "inf", 7.0), 7.0);
    EXPECT_EQ(cmd::f64_or(p, "text", 7.0), 7.0);
    EXPECT_EQ(cmd::f64_or(p, "neg", 7.0), -2.0);
    EXPECT_EQ(cmd::f64_or(parse("[5]"), "n", 7.0), 7.0);

    EXPECT_TRUE(cmd::bool_or(p, "yes", false));
    EXPECT_FALSE(cmd::bool_or(p, "n", false)) << "a number is not a boolean";
    EXPECT_TRUE(cmd::bool_or(p, "missing", true));

    EXPECT_EQ(cmd::str_param(p, "s"), "abc");
    EXPECT_FALSE(cmd::str_param(p, "n"));
    EXPECT_FALSE(cmd::str_param(parse(R"(["s"])"), "s"));
}

TEST(SizeParam, PositiveOrZeroAndTheRefusals) {
    struct Case {
        const char* params;
        bool zero_allowed;
        std::optional<double> want;  // when it succeeds
        const char* error;           // the detail when it fails
    };
    const Case cases[] = {
        {R"({"width": 2.5})", false, 2.5, nullptr},
        {R"({"width": 3})", true, 3.0, nullptr},
        {R"({"width": -1})", false, std::nullopt, "`width` must be positive"},
        {R"({"width": -1})", true, std::nullopt, "`width` must be zero or positive"},
        {R"({"width": 0})", false, std::nullopt, "`width` must be positive"},
        {R"({"width": 0})", true, 0.0, nullptr},
        {R"({"width": 0.0})", true, 0.0, nullptr},
        {R"({"width": "5"})", false, std::nullopt, "`width` must be positive"},
        {R"({"width": true})", true, std::nullopt, "`width` must be zero or positive"},
        {R"({"width": null})", false, std::nullopt, nullptr},
        {R"({})", false, std::nullopt, nullptr},
        {R"([1])", false, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        auto got = cmd::size_param("pline", parse(c.params), "width", c.zero_allowed);
        if (c.error != nullptr) {
            ASSERT_FALSE(got) << c.params;
            EXPECT_EQ(got.error(), EngineError::invalid_params("pline", c.error)) << c.params;
        } else {
            ASSERT_TRUE(got) << c.params;
            EXPECT_EQ(*got, c.want) << c.params;
        }
    }
    json::Value inf = json::Value::object();
    inf.set("width", std::numeric_limits<double>::infinity());
    EXPECT_FALSE(cmd::size_param("pline", inf, "width", true));
}

class TargetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        a = plinwark_engine::testing::add_line(session, {0, 0}, {1, 0});
        b = plinwark_engine::testing::add_line(session, {0, 1}, {1, 1});
        session.set_selection({b, a});
    }

    Session session = plinwark_engine::testing::session_with_drawing();
    Handle a, b;
};

TEST_F(TargetsTest, HandlesAsHexTextOrUnsignedIntegers) {
    struct Case {
        const char* params;
        std::vector<Handle> want;
    };
    const std::vector<Handle> selection{b, a};
    const Case cases[] = {
        {R"({"handle": "1A2"})", {Handle{0x1A2}}},
        {R"({"handle": "1a2"})", {Handle{0x1A2}}},
        {R"({"handle": 418})", {Handle{418}}},
        {R"({"handles": ["1A2", 5, "ff"]})", {Handle{0x1A2}, Handle{5}, Handle{0xFF}}},
        {R"({"handles": []})", {}},
        {R"({"handles": ["2"], "handle": "3"})", {Handle{2}}},
        {R"({"handles": null, "handle": "3"})", {Handle{3}}},
        {R"({"handles": null})", selection},
        {R"({"handle": null})", selection},
        {R"({})", selection},
        {R"([1, 2])", selection},
    };
    for (const Case& c : cases) {
        auto got = cmd::targets(session, parse(c.params));
        ASSERT_TRUE(got) << c.params << ": " << got.error().message();
        EXPECT_EQ(*got, c.want) << c.params;
    }
}

TEST_F(TargetsTest, RefusalsArePlainMessagesNamingTheKey) {
    struct Case {
        const char* params;
        const char* message;
    };
    const Case cases[] = {
        {R"({"handles": "1A2"})", "`handles` must be an array of object handles, got \"1A2\""},
        {R"({"handles": {"a": 1}})", "`handles` must be an array of object handles, got {\"a\":1}"},
        {R"({"handles": ["1A2", -1]})", "`handles`: -1 is not an object handle (a hex string such as \"1A2\")"},
        {R"({"handles": ["XYZ"]})", "`handles`: \"XYZ\" is not an object handle (a hex string such as \"1A2\")"},
        {R"({"handles": [[1]]})", "`handles`: [1] is not an object handle (a hex string such as \"1A2\")"},
        {R"({"handle": true})", "`handle`: true is not an object handle (a hex string such as \"1A2\")"},
        {R"({"handle": -5})", "`handle`: -5 is not an object handle (a hex string such as \"1A2\")"},
    };
    for (const Case& c : cases) {
        auto got = cmd::targets(session, parse(c.params));
        ASSERT_FALSE(got) << c.params;
        EXPECT_EQ(got.error(), EngineError::message(c.message)) << c.params;
    }

    // A floating-point number is never a handle, even a whole one.
    auto whole = cmd::targets(session, parse(R"({"handle": 418.0})"));
    ASSERT_FALSE(whole);
    ASSERT_NE(whole.error().get<EngineError::Message>(), nullptr);
    EXPECT_EQ(whole.error().message(), fmt::format("`handle`: {} is not an object handle (a hex string such as "
                                                   "\"1A2\")",
                                                   json::print(json::Value(418.0))));
}

TEST(TargetsWithoutDrawing, FallBackToAnEmptySelection) {
    const Session session = Session::empty();
    auto got = cmd::targets(session, json::Value::object());
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->empty());
}

TEST(DistinctPoints, DropsOnlyRepeatsOfTheLastKeptPoint) {
    struct Case {
        std::vector<Vec2> in;
        std::vector<Vec2> want;
    };
    const Case cases[] = {
        {{{0, 0}, {0, 0}, {1, 0}, {0, 0}}, {{0, 0}, {1, 0}, {0, 0}}},
        {{{0, 0}, {1e-13, 0}, {0, 1e-13}, {2e-12, 0}}, {{0, 0}, {2e-12, 0}}},
        {{{5, 5}}, {{5, 5}}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(cmd::distinct_points(c.in), c.want);
}

TEST(Bad, OwnedAndBorrowedDetailsGiveTheSameError) {
    const std::string owned = "need at least 2 points";
    const std::string_view borrowed = owned;
    const EngineError want = EngineError::invalid_params("line", "need at least 2 points");
    EXPECT_EQ(cmd::bad("line", std::string(owned)), want);
    EXPECT_EQ(cmd::bad("line", borrowed), want);
    EXPECT_EQ(cmd::bad("line", "need at least 2 points"), want);
    EXPECT_EQ(want.message(), "invalid parameters for `line`: need at least 2 points");
}

}  // namespace

}  // namespace params_test
