// Overkill: exact duplicates, collinear lines, arcs on one circle, polyline
// vertices, its parameters and the typed dialogue.

#include <fmt/format.h>

#include <numbers>
#include <string>

#include "cmd/overkill.hpp"
#include "modify_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace overkill_test {

namespace {

using namespace modify_fixture;
namespace ok = plinwark_engine::cmd::overkill;
constexpr double PI = std::numbers::pi;

class OverkillTest : public ModifyTest {
protected:
    json::Value overkill(std::string_view params = "{}") { return run("overkill", params); }
    static std::uint64_t n(const json::Value& reply, std::string_view key) { return reply.find(key)->as_uint(); }
};

TEST_F(OverkillTest, ExactDuplicatesKeepTheFirstAndHonourIgnoredProperties) {
    const auto a = line({0, 0}, {1, 1});
    const auto b = line({0, 0}, {1, 1});
    const auto c = line({0, 0}, {1, 1}, "Other");
    auto reply = overkill();
    EXPECT_EQ(n(reply, "duplicates"), 1u);
    EXPECT_NE(get(a), nullptr);
    EXPECT_EQ(get(b), nullptr);
    ASSERT_NE(get(c), nullptr);
    reply = overkill(R"({"ignore": ["LAYER"]})");
    EXPECT_EQ(n(reply, "duplicates"), 1u);
    EXPECT_EQ(get(c), nullptr);
    EXPECT_EQ(reply.find("message")->as_string(),
              "1 duplicate(s) deleted\n0 overlapping object(s) or segment(s) deleted");
}

TEST_F(OverkillTest, CollinearLinesMergeByTheirOptions) {
    struct Case {
        double s1, e1, s2, e2;
        const char* params;
        std::uint64_t overlapping;
        double lo, hi;
    };
    const Case cases[] = {
        {0, 10, 5, 15, "{}", 1, 0, 15},
        {0, 10, 5, 15, R"({"partialOverlap": false})", 0, 0, 10},
        {0, 10, 10, 20, "{}", 0, 0, 10},
        {0, 10, 10, 20, R"({"endToEnd": true})", 1, 0, 20},
        {0, 10, 2, 4, R"({"partialOverlap": false})", 1, 0, 10},
        {0, 10, 10, 0, "{}", 1, 0, 10},
    };
    for (const Case& c : cases) {
        session = Session::empty();
        SetUp();
        const auto first = line({c.s1, 3}, {c.e1, 3});
        line({c.s2, 3}, {c.e2, 3});
        const auto reply = overkill(c.params);
        EXPECT_EQ(n(reply, "overlapping"), c.overlapping) << c.params << " " << c.s2;
        ASSERT_NE(get(first), nullptr);
        expect_near(xy(as<pe::KindId::Line>(first)->a), {c.lo, 3});
        expect_near(xy(as<pe::KindId::Line>(first)->b), {c.hi, 3});
    }
}

TEST_F(OverkillTest, ArcsMergeAndCirclesCoverThem) {
    arc({0, 0}, 5, 0, PI);
    arc({0, 0}, 5, PI / 2, 3 * PI / 2);
    arc({0, 0}, 5, 3 * PI / 2 - 0.1, 0.2);
    auto reply = overkill();
    EXPECT_EQ(n(reply, "overlapping"), 2u);
    ASSERT_EQ(count(), 1u);
    EXPECT_EQ(view().model.begin()->get()->kind.id(), pe::KindId::Circle);
    circle({0, 0}, 5);
    arc({0, 0}, 5, 0, 1);
    reply = overkill();
    EXPECT_EQ(n(reply, "duplicates"), 1u);
    EXPECT_EQ(n(reply, "overlapping"), 1u);
    EXPECT_EQ(count(), 1u);
    // Arcs meeting end to end join only with endToEnd.
    arc({20, 0}, 5, 0, PI / 2);
    arc({20, 0}, 5, PI / 2, PI);
    EXPECT_EQ(n(overkill(), "overlapping"), 0u);
    EXPECT_EQ(n(overkill(R"({"endToEnd": true})"), "overlapping"), 1u);
    EXPECT_EQ(count(), 2u);
}

TEST_F(OverkillTest, PolylineVerticesAndTheReport) {
    const auto p = pline({{0, 0}, {0, 0}, {5, 0}, {10, 0}, {10, 5}}, false);
    const auto two = pline({{0, 9}, {0, 9}}, false);
    const auto reply = overkill();
    EXPECT_EQ(n(reply, "segments"), 2u);
    EXPECT_EQ(as<pe::KindId::LwPolyline>(p)->vertices.size(), 3u);
    EXPECT_EQ(as<pe::KindId::LwPolyline>(two)->vertices.size(), 2u);
    EXPECT_EQ(n(overkill(R"({"plines": false})"), "segments"), 0u);
    EXPECT_EQ(ok::report_message({3, 3, 2}),
              "3 duplicate(s) deleted\n5 overlapping object(s) or segment(s) deleted (2 polyline segment(s))");
}

TEST_F(OverkillTest, LockedLayersHandlesAndAssociations) {
    lock("Fixed");
    line({0, 0}, {1, 0}, "FIXED");
    line({0, 0}, {1, 0}, "FIXED");
    const auto a = line({0, 5}, {1, 5});
    const auto b = line({0, 5}, {1, 5});
    EXPECT_EQ(n(overkill(R"({"handles": []})"), "deleted"), 0u);
    // The copy a dimension refers to is kept, whichever comes first.
    pe::Dimension dim;
    dim.assoc.push_back(pe::DimAssoc{"p1", b, {}});
    add(pe::EntityKind{std::move(dim)});
    EXPECT_EQ(n(overkill(), "duplicates"), 1u);
    EXPECT_EQ(get(a), nullptr);
    EXPECT_NE(get(b), nullptr);
    EXPECT_EQ(count(), 4u);
}

TEST_F(OverkillTest, ParameterRefusals) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"tolerance": 1000001})", "tolerance must be a number from 0 to 1000000"},
        {R"({"tolerance": -1})", "tolerance must be a number from 0 to 1000000"},
        {R"({"tolerance": "small"})", "`tolerance` must be a number"},
        {R"({"ignore": ["colour"]})", "`ignore`: unknown property \"colour\""},
        {R"({"ignore": "color"})", "`ignore` must be a list of property names, got \"color\""},
        {R"({"endToEnd": 1})", "`endToEnd` must be true or false"},
    };
    for (const auto& [params, text] : cases) {
        EXPECT_EQ(refusal("overkill", params), fmt::format("invalid parameters for `overkill`: {}", text)) << params;
    }
    EXPECT_EQ(n(overkill(R"({"tolerance": 1000000})"), "deleted"), 0u);
}

TEST_F(OverkillTest, TypedDialogue) {
    line({0, 0}, {10, 0});
    line({5, 0}, {15, 0});
    line({0, 0}, {10, 0}, "Other");
    auto type = [&](std::string_view l) { ASSERT_TRUE(session.cmdline(l).has_value()) << l; };
    type("overkill");
    type("all");
    type("");
    EXPECT_EQ(session.current_prompt()->message, "Enter an option to change");
    type("i");
    type("la");
    EXPECT_EQ(session.current_prompt()->message, "Property to ignore or compare again (ignored: LAyer)");
    type("colour");
    EXPECT_EQ(session.history().back(), "Invalid option keyword.");
    type("d");
    type("o");
    EXPECT_EQ(session.current_prompt()->default_text, "0.000001");
    type("x");
    EXPECT_EQ(session.history().back(), "Requires a number.");
    type("1000001");
    EXPECT_EQ(session.history().back(), "tolerance must be a number from 0 to 1000000");
    type("0.01");
    type("t");
    type("n");
    type("");
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(session.history().back(), "0 overlapping object(s) or segment(s) deleted");
    EXPECT_EQ(session.history()[session.history().size() - 2], "1 duplicate(s) deleted");
    EXPECT_EQ(count(), 2u);
}

}  // namespace

}  // namespace overkill_test
