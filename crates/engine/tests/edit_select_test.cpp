// The selection commands select, selectall and ai_deselect, and the typed
// SELECT.

#include <fmt/format.h>

#include "modify_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace edit_select_test {

namespace {

using namespace modify_fixture;

class SelectTest : public ModifyTest {
protected:
    std::vector<std::string> handles_of(const json::Value& reply) {
        std::vector<std::string> out;
        for (const auto& h : reply.find("handles")->as_array()) out.push_back(h.as_string());
        return out;
    }
};

TEST_F(SelectTest, WindowCornersAreOrderedAndNeedTwoPoints) {
    const auto a = line({1, 1}, {2, 2});
    line({1, 1}, {20, 2});
    const auto forward = run("select", R"({"window": [[0,0],[10,10]]})");
    EXPECT_EQ(run("select", R"({"window": [[10,10],[0,0]]})"), forward);
    EXPECT_EQ(handles_of(forward), std::vector<std::string>{hex(a)});
    EXPECT_EQ(run("select", R"({"window": [[10,10],[0,0]], "crossing": true})").find("selected")->as_uint(), 2u);
    EXPECT_EQ(refusal("select", R"({"window": [[0,0]]})"), "invalid parameters for `select`: window needs 2 corners");
    // A window with a word in it is ignored: the targets are taken instead.
    session.set_selection({a});
    EXPECT_EQ(handles_of(run("select", R"({"window": [[0,0], "nowhere"]})")), std::vector<std::string>{hex(a)});
}

TEST_F(SelectTest, ClearAtAddHandlesAndFence) {
    const auto a = line({0, 0}, {10, 0});
    const auto b = line({5, 5}, {6, 6});
    EXPECT_EQ(run("select", fmt::format(R"({{"handles": ["{}", "{}"]}})", hex(a), hex(b))),
              parse(fmt::format(R"({{"selected": 2, "handles": ["{}", "{}"]}})", hex(a), hex(b))));
    EXPECT_EQ(run("select", fmt::format(R"({{"clear": true, "handles": ["{}"]}})", hex(a))),
              parse(R"({"selected": 0})"));
    EXPECT_TRUE(session.selection().empty());
    run("select", R"({"at": [3, 0]})");
    EXPECT_EQ(session.selection(), std::vector<pd::Handle>{a});
    EXPECT_EQ(handles_of(run("select", R"({"at": [5.5, 5.5], "add": true})")),
              (std::vector<std::string>{hex(a), hex(b)}));
    EXPECT_EQ(run("select", R"({"at": [50, 50], "aperture": 100})").find("selected")->as_uint(), 1u);
    EXPECT_EQ(handles_of(run("select", R"({"fence": [[5,-1],[5,1]]})")), std::vector<std::string>{hex(a)});
}

TEST_F(SelectTest, SelectAllLeavesOutHiddenAndLockedAndDeselectClears) {
    lock("Fixed");
    doc().ensure_layer("Cold");
    doc().layer_mut("Cold")->frozen = true;
    const auto a = line({0, 0}, {1, 0});
    line({0, 1}, {1, 1}, "FIXED");
    line({0, 2}, {1, 2}, "cold");
    EXPECT_EQ(run("selectall", "{}"), parse(R"({"selected": 1})"));
    EXPECT_EQ(session.selection(), std::vector<pd::Handle>{a});
    EXPECT_EQ(run("ai_deselect", "{}"), parse(R"({"selected": 0})"));
    EXPECT_TRUE(session.selection().empty());
}

TEST_F(SelectTest, TypedSelectReplacesTheSelection) {
    const auto a = line({0, 0}, {1, 0});
    const auto b = line({0, 5}, {1, 5});
    session.set_selection({b});
    ASSERT_TRUE(session.cmdline("select").has_value());
    ASSERT_TRUE(session.cmdline("w").has_value());
    ASSERT_TRUE(session.cmdline("-1,-1").has_value());
    ASSERT_TRUE(session.cmdline("2,2").has_value());
    EXPECT_EQ(session.selection(), std::vector<pd::Handle>{a});
    ASSERT_TRUE(session.cmdline("").has_value());
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(session.selection(), std::vector<pd::Handle>{a});
    ASSERT_TRUE(session.cmdline("select").has_value());
    ASSERT_TRUE(session.cmdline("").has_value());
    EXPECT_EQ(session.running(), nullptr);
}

}  // namespace

}  // namespace edit_select_test
