#include <gtest/gtest.h>

#include <cmath>

#include "brevane_meshing/analyzers/collision.hpp"
#include "brevane_meshing/analyzers/in_out_judge.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace analyzers_test {

namespace {

using brevane_core::Point3;
using brevane_core::vec3;
using brevane_mesh::PolygonMesh;
using brevane_mesh::StandardVertex;
namespace col = brevane_meshing::analyzers::collision;
namespace judge = brevane_meshing::analyzers::in_out_judge;

StandardVertex at(std::size_t p) { return {p, std::nullopt, std::nullopt}; }

PolygonMesh triangle_mesh(const col::TrianglePoints& t) {
    PolygonMesh m;
    m.attributes.points.assign(t.begin(), t.end());
    m.faces.triangles.push_back({at(0), at(1), at(2)});
    return m;
}

const col::TrianglePoints T = {vec3(0, 0, 0), vec3(4, 0, 0), vec3(0, 4, 0)};

TEST(Collision, TrianglePairs) {
    struct Case {
        const char* name;
        col::TrianglePoints u;
        std::optional<col::Segment> expected;
    };
    const Case cases[] = {
        // U's edges (U0, U1) and (U2, U0) cross T; no edge of T meets U.
        {"crossing", {vec3(1, 1, -1), vec3(1, 1, 1), vec3(2, 1, 1)}, col::Segment{vec3(1, 1, 0), vec3(1.5, 1, 0)}},
        // Touching with one corner: both edges at it report that point.
        {"corner touch", {vec3(1, 1, 0), vec3(1, 2, 1), vec3(2, 1, 1)}, col::Segment{vec3(1, 1, 0), vec3(1, 1, 0)}},
        {"coplanar overlap", {vec3(1, 1, 0), vec3(3, 1, 0), vec3(1, 2, 0)}, std::nullopt},
        {"plane reached outside", {vec3(3, 3, 0), vec3(3, 3, 1), vec3(3.5, 3, 1)}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(col::collide_triangles(T, c.u), c.expected);
        const auto found = col::collision(triangle_mesh(T), triangle_mesh(c.u));
        ASSERT_TRUE(found);
        if (!c.expected) {
            EXPECT_TRUE(found->empty());
        } else {
            ASSERT_EQ(found->size(), 1u);
            EXPECT_EQ(found->front(), *c.expected);
        }
    }
}

TEST(Collision, FarthestPairOfCollinearPoints) {
    // Keeping the first two points and replacing one at a time loses the
    // middle of the crossing; the farthest pair is the whole of it.
    struct Case {
        std::vector<Point3> points;
        std::optional<col::Segment> expected;
    };
    const Case cases[] = {
        {{vec3(1, 0, 0), vec3(0, 0, 0), vec3(5, 0, 0)}, col::Segment{vec3(0, 0, 0), vec3(5, 0, 0)}},
        {{vec3(0, 0, 0), vec3(1, 0, 0), vec3(5, 0, 0)}, col::Segment{vec3(0, 0, 0), vec3(5, 0, 0)}},
        {{vec3(5, 0, 0), vec3(1, 0, 0), vec3(0, 0, 0), vec3(3, 0, 0)}, col::Segment{vec3(5, 0, 0), vec3(0, 0, 0)}},
        {{vec3(2, 0, 0), vec3(2, 0, 0)}, col::Segment{vec3(2, 0, 0), vec3(2, 0, 0)}},
        {{vec3(2, 0, 0)}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(col::farthest_pair(c.points), c.expected);
}

TEST(Collision, SegmentAgainstTriangle) {
    struct Case {
        Point3 s0, s1;
        std::optional<Point3> expected;
    };
    const Case cases[] = {
        {vec3(1, 1, 0), vec3(1, 1, 3), vec3(1, 1, 0)},         {vec3(1, 1, 3), vec3(1, 1, 0), vec3(1, 1, 0)},
        {vec3(2, -1e-9, -1), vec3(2, -1e-9, 1), std::nullopt}, {vec3(1, 1, 1), vec3(1, 1, 3), std::nullopt},
        {vec3(-1, 1, 0), vec3(5, 1, 0), std::nullopt},  // in the plane
    };
    for (const Case& c : cases) EXPECT_EQ(col::collide_seg_triangle(c.s0, c.s1, T), c.expected);
    // Legs of 0.0005 give a cross product of 2.5e-7: degenerate.
    const col::TrianglePoints tiny = {vec3(1, 1, 0), vec3(1.0005, 1, 0), vec3(1, 1.0005, 0)};
    EXPECT_EQ(col::collide_seg_triangle(vec3(1.0001, 1.0001, -1), vec3(1.0001, 1.0001, 1), tiny), std::nullopt);
}

TEST(Collision, SweepDirectionAndPairs) {
    const auto d = col::sweep_direction(vec3(0, 0, 0));
    EXPECT_NEAR(d[0], -0.48414, 1e-5);
    EXPECT_NEAR(d[1], 0.87244, 1e-5);
    EXPECT_NEAR(d[2], -0.06668, 1e-5);
    // A degenerate triangle keeps its number but takes no part.
    const col::TrianglePoints first[] = {{vec3(0, 0, 0), vec3(1e-7, 0, 0), vec3(0, 1e-7, 0)}, T};
    const col::TrianglePoints second[] = {{vec3(1, 1, -1), vec3(1, 1, 1), vec3(2, 1, 1)}};
    const auto endpoints = col::sorted_endpoints(first, second, d);
    ASSERT_EQ(endpoints.size(), 4u);
    const auto pairs = col::colliding_segment_pairs(endpoints);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0], (std::pair<std::size_t, std::size_t>{1, 0}));
}

TEST(Collision, EmptyMeshesAndBadCorners) {
    PolygonMesh empty;
    EXPECT_TRUE(col::collision(empty, triangle_mesh(T))->empty());
    EXPECT_TRUE(col::collision(triangle_mesh(T), empty)->empty());
    PolygonMesh bad = triangle_mesh(T);
    bad.faces.triangles.push_back({at(0), at(1), at(7)});
    const auto refused = col::collision(triangle_mesh(T), bad);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "OutOfRange(StandardVertex { pos: 7, uv: None, nor: None })");
}

// The unit cube as six quads running counter-clockwise seen from outside.
PolygonMesh cube() {
    PolygonMesh m;
    for (int i = 0; i < 8; ++i) m.attributes.points.push_back(vec3(i & 1, (i >> 1) & 1, (i >> 2) & 1));
    const std::size_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                     {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) m.faces.quads.push_back({at(q[0]), at(q[1]), at(q[2]), at(q[3])});
    return m;
}

TEST(InOutJudge, RayCrossingCounts) {
    struct Case {
        const char* name;
        judge::Ray ray;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"inside", {vec3(0.5, 0.5, 0.5), vec3(0.3, 0.2, 1)}, 1},
        {"outside, through", {vec3(0.5, 0.5, -2), vec3(0.03, 0.02, 1)}, 0},
        {"outside, away", {vec3(0.5, 0.5, 2), vec3(0.3, 0.2, 1)}, 0},
        {"inside, backwards", {vec3(0.4, 0.3, 0.5), vec3(-0.3, -0.2, -1)}, 1},
        // Through the diagonal shared by a quad's two triangles: neither.
        {"diagonal of the top", {vec3(0.5, 0.5, 0.5), vec3(0, 0, 1)}, 0},
        {"in a face's plane", {vec3(-1, 0.5, 0), vec3(1, 0, 0)}, 0},
    };
    const PolygonMesh m = cube();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(judge::mesh_crossing_count(m, c.ray, 0), c.expected);
        EXPECT_EQ(judge::mesh_crossing_count(m, c.ray, 5), c.expected + 5);
    }
    // Behind the origin and tiny triangles never count.
    const judge::Triangle t{vec3(0, 0, 1), vec3(1, 0, 1), vec3(0, 1, 1)};
    EXPECT_TRUE(t.is_crossing({vec3(0.2, 0.2, 0), vec3(0, 0, 1)}).first);
    EXPECT_FALSE(t.is_crossing({vec3(0.2, 0.2, 2), vec3(0, 0, 1)}).first);
    const judge::Triangle small{vec3(0, 0, 1), vec3(1e-4, 0, 1), vec3(0, 1e-4, 1)};
    EXPECT_FALSE(small.is_crossing({vec3(2e-5, 2e-5, 0), vec3(0, 0, 1)}).first);
}

}  // namespace

}  // namespace analyzers_test
