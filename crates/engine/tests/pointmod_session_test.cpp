// Point modifiers typed at the line command's prompts, through the session:
// one-shot snaps, filters, mid-between, from, tracking and the deferred
// tangent picks.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plinwark_engine/session.hpp"
#include "plinwark_engine/snap/snap_cursor.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace pointmod_session_test {

namespace {

namespace pe = plinwark_engine;
namespace pd = plinwark_doc;
namespace json = plinwark_support::json;
using plinwark_geom::Vec2;

class PointModifiers : public ::testing::Test {
protected:
    void type(std::string_view line) {
        auto done = session.cmdline(line);
        ASSERT_TRUE(done.has_value()) << line << ": " << done.error().message();
    }
    void add_json_line(std::string_view points) {
        auto v = json::parse(points);
        ASSERT_TRUE(v.has_value());
        ASSERT_TRUE(session.execute("line", *v).has_value());
    }
    [[nodiscard]] std::string shown() {
        auto p = session.current_prompt();
        return p ? p->message : std::string("<no prompt>");
    }
    // The lines of model space, in draw order.
    [[nodiscard]] std::vector<std::pair<Vec2, Vec2>> lines() const {
        std::vector<std::pair<Vec2, Vec2>> out;
        for (const auto& e : session.drawing()->model) {
            if (const auto* l = e->kind.get_if<pd::entity::KindId::Line>())
                out.push_back({{l->a.x, l->a.y}, {l->b.x, l->b.y}});
        }
        return out;
    }

    pe::Session session = pe::testing::session_with_drawing();
};

void expect_near(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
}

TEST_F(PointModifiers, IntersectionStartsTheLineExactly) {
    add_json_line(R"({"points": [[0,0],[20,20]]})");
    add_json_line(R"({"points": [[0,20],[20,0]]})");
    type("line");
    type("int");
    EXPECT_EQ(shown(), "Intersection of");
    type("10.05,9.97");
    type("10,20");
    type("");
    const auto got = lines();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].first, (Vec2{10, 10}));
    EXPECT_EQ(got[2].second, (Vec2{10, 20}));
}

TEST_F(PointModifiers, SnapWithNothingThereAsksAgain) {
    type("line");
    type("end");
    EXPECT_EQ(shown(), "Endpoint of");
    type("50,50");
    EXPECT_EQ(session.history().back(), "No Endpoint found for specified point.");
    EXPECT_EQ(shown(), "Specify first point");
    EXPECT_TRUE(session.point_modifiers().empty());
}

TEST_F(PointModifiers, FilterMidBetweenAndFrom) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> prompts;  // shown before each word
        Vec2 start;
    };
    const Case cases[] = {
        {{".x", "3,4", "7,8"}, {"Specify first point", ".X of", "(need YZ)"}, {3, 8}},
        {{"m2p", "0,0", "10,4"}, {"Specify first point", "First point of mid", "Second point of mid"}, {5, 2}},
        {{"from", "10,10", "@5,0"}, {"Specify first point", "Base point", "<Offset>"}, {15, 10}},
    };
    for (const Case& c : cases) {
        type("line");
        for (std::size_t k = 0; k < c.words.size(); ++k) {
            EXPECT_EQ(shown(), c.prompts[k]) << c.words[k];
            type(c.words[k]);
        }
        EXPECT_EQ(shown(), "Specify next point");
        EXPECT_TRUE(session.point_modifiers().empty());
        type("100,100");
        type("");
        ASSERT_FALSE(lines().empty());
        expect_near(lines().back().first, c.start);
    }
}

TEST_F(PointModifiers, TrackingFollowsTheDominantAxis) {
    type("line");
    type("tk");
    EXPECT_EQ(shown(), "First tracking point");
    type("0,0");
    EXPECT_EQ(shown(), "Next point (Press ENTER to end tracking)");
    type("5,1");
    EXPECT_EQ(session.point_modifiers().back().stored, (Vec2{5, 0}));
    type("4,9");
    EXPECT_EQ(session.point_modifiers().back().stored, (Vec2{5, 9}));
    type("");
    type("20,20");
    type("");
    ASSERT_EQ(lines().size(), 1u);
    expect_near(lines()[0].first, {5, 9});
}

TEST_F(PointModifiers, TwoSnapWordsLeaveOneOverride) {
    type("line");
    type("end");
    type("end");
    EXPECT_EQ(session.point_modifiers().size(), 1u);
}

TEST_F(PointModifiers, DeferredTangentsGiveTheCommonTangent) {
    ASSERT_TRUE(session.execute("circle", *json::parse(R"({"center": [0,0], "radius": 1})")).has_value());
    ASSERT_TRUE(session.execute("circle", *json::parse(R"({"center": [4,0], "radius": 1})")).has_value());
    // Upper outer tangent: touching points (0, 1) and (4, 1).
    type("line");
    type("tan");
    type("0.05,1.02");
    type("tan");
    type("3.95,1.02");
    type("");
    const auto got = lines();
    ASSERT_EQ(got.size(), 1u);
    expect_near(got[0].first, {0, 1});
    expect_near(got[0].second, {4, 1});

    // A deferred tangent with a typed second point: from (2, 0) the tangent
    // points are (0.5, ±0.866).
    type("line");
    type("tan");
    type("0.45,0.9");
    type("2,0");
    type("");
    ASSERT_EQ(lines().size(), 2u);
    expect_near(lines()[1].first, {0.5, std::sqrt(0.75)});
    expect_near(lines()[1].second, {2, 0});
}

}  // namespace

namespace {

TEST_F(PointModifiers, SnapCursorOrthoAndObjectSnap) {
    auto on = json::parse(R"({"on": true})");
    ASSERT_TRUE(session.execute("ortho", *on).has_value());
    pe::snap::CursorQuery q;
    q.base = Vec2{0, 0};
    q.aperture = 0.5;
    auto got = session.snap_cursor(q, {10, 1});
    EXPECT_FALSE(got.snap.has_value());
    EXPECT_EQ(got.point, (Vec2{10, 0}));
    // Free prompts are not constrained.
    q.free = true;
    EXPECT_EQ(session.snap_cursor(q, {10, 1}).point, (Vec2{10, 1}));
    q.free = false;
    // An end point under the cursor wins over the constraint.
    add_json_line(R"({"points": [[10,1.2],[20,5]]})");
    got = session.snap_cursor(q, {10, 1});
    ASSERT_TRUE(got.snap.has_value());
    EXPECT_EQ(got.point, (Vec2{10, 1.2}));
    // Non-finite cursors come back as they are.
    got = session.snap_cursor(q, {std::nan(""), 0});
    EXPECT_FALSE(got.snap.has_value());
}

TEST(SnapCursor, WithoutADocumentTheCursorIsTheAnswer) {
    pe::Session s = pe::testing::isolated_session();
    const auto got = s.snap_cursor({}, {3, 4});
    EXPECT_EQ(got.point, (Vec2{3, 4}));
    EXPECT_FALSE(got.pending);
}

}  // namespace

}  // namespace pointmod_session_test
