// 3D polylines: the JSON points, and the typed command's live entity.

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "draw2_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace poly3d_test {

namespace {

using namespace draw2_fixture;

const ent::Polyline3d* poly_of(const pd::Entity* e) {
    return e == nullptr ? nullptr : e->kind.get_if<ent::KindId::Polyline3d>();
}

TEST(Poly3dJson, PointsAndClosing) {
    struct Case {
        std::string_view params;
        std::vector<ent::Vec3> want;
        bool closed;
    };
    const Case cases[] = {
        {R"({"points":[[0,0],[1,2,3]]})", {{0, 0, 0}, {1, 2, 3}}, false},
        {R"({"points":[[0,0,0],[1,1,1]],"closed":1})", {{0, 0, 0}, {1, 1, 1}}, false},
        {R"({"points":[[0,0],"x",[1],[4,5,"z"],[6,7,8]],"closed":true})", {{0, 0, 0}, {4, 5, 0}, {6, 7, 8}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        auto r = s.execute("3dpoly", parse(c.params));
        ASSERT_TRUE(r) << r.error().message();
        const ent::Polyline3d* pl = poly_of(result_entity(s, *r));
        ASSERT_NE(pl, nullptr);
        EXPECT_EQ(pl->points, c.want);
        EXPECT_EQ(pl->closed, c.closed);
    }
}

TEST(Poly3dJson, Refusals) {
    for (std::string_view params :
         {R"({"points":[[0,0],"x",[1]]})", R"({"points":"0,0 1,1"})", R"({})", R"({"points":[]})"}) {
        SCOPED_TRACE(params);
        pe::Session s = drawing_session();
        auto r = s.execute("3dpoly", parse(params));
        ASSERT_FALSE(r);
        EXPECT_EQ(refusal(r.error()), "3dpoly: `points` needs 2 or more [x,y,z] points");
        EXPECT_EQ(count(s), 0U);
    }
}

TEST(Poly3dTyped, TheLiveEntityFollowsThePoints) {
    pe::Session s = drawing_session();
    type(s, {"3p"});
    EXPECT_EQ(s.prompt_text(), "3DPOLY Specify start point of polyline:");
    type(s, {"0,0"});
    EXPECT_EQ(count(s), 0U);
    EXPECT_EQ(s.prompt_text(), "3DPOLY Specify endpoint of line or [Undo]:");
    type(s, {"0,0"});
    type(s, {"4,0"});
    ASSERT_EQ(count(s), 1U);
    EXPECT_EQ(poly_of(last_entity(s))->points, (std::vector<ent::Vec3>{{0, 0, 0}, {4, 0, 0}}));
    type(s, {"u"});
    EXPECT_EQ(count(s), 0U);
    type(s, {"4,0", "4,3"});
    EXPECT_EQ(s.prompt_text(), "3DPOLY Specify endpoint of line or [Close/Undo]:");
    type(s, {"c"});
    EXPECT_EQ(s.running(), nullptr);
    const ent::Polyline3d* pl = poly_of(last_entity(s));
    ASSERT_NE(pl, nullptr);
    EXPECT_TRUE(pl->closed);
    EXPECT_EQ(pl->points.size(), 3U);

    // Undo of the whole command removes the polyline.
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(count(s), 0U);

    // Enter after one point leaves nothing.
    type(s, {"3dpoly", "1,1", ""});
    EXPECT_EQ(s.running(), nullptr);
    EXPECT_EQ(count(s), 0U);
}

}  // namespace

}  // namespace poly3d_test
