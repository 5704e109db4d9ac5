#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "plinwark_geom/region.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace region_trace_test {

namespace {

using namespace plinwark_geom::region;
using plinwark_geom::Vec2;

using Chains = std::vector<Chain>;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
using Points = std::vector<Vec2>;
using Sources = std::vector<ChainIndex>;

Chain square(double x0, double y0, double side) {
    return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}, {x0, y0}};
}

double area(const Points& loop) {
    double sum = 0.0;
    for (std::size_t k = 2; k < loop.size(); ++k) sum += (loop[k - 1] - loop[0]).cross(loop[k] - loop[0]);
    return 0.5 * sum;
}

// Loops compare point by point within a few units in the last place: node
// points are computed along their segments.
::testing::AssertionResult loops_near(const std::optional<Points>& got, const Points& want) {
    if (!got) return ::testing::AssertionFailure() << "no loop";
    if (got->size() != want.size()) return ::testing::AssertionFailure() << got->size() << " points";
    for (std::size_t i = 0; i < want.size(); ++i) {
        const Vec2 d = (*got)[i] - want[i];
        if (std::fabs(d.x) > 1e-15 || std::fabs(d.y) > 1e-15) {
            return ::testing::AssertionFailure()
                   << "point " << i << " is (" << (*got)[i].x << ", " << (*got)[i].y << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

const Points unit_square_loop{{1, 0}, {1, 1}, {0, 1}, {0, 0}};

TEST(RegionTrace, WalksTheFaceOnTheLeft) {
    const auto g = build(Chains{square(0, 0, 1)}, 1e-9);
    ASSERT_TRUE(g);
    // Left of (0,0) -> (1,0) is the inside, walked counter-clockwise, in
    // exactly four steps; right of it the outside, clockwise.
    EXPECT_EQ(trace(*g, 0, 1, 4), (NodeLoop{0, 1, 2, 3}));
    EXPECT_FALSE(trace(*g, 0, 1, 3));
    EXPECT_EQ(trace(*g, 1, 0, 16), (NodeLoop{1, 0, 3, 2}));
    EXPECT_FALSE(trace(*g, 0, 1, 0));
    EXPECT_FALSE(trace(*g, 0, 9, 16));
    EXPECT_FALSE(trace(*g, 9, 0, 16));
}

TEST(RegionTrace, TurnsBackAtADeadEnd) {
    const auto g = build(Chains{{{0, 0}, {1, 0}}}, 1e-9);
    ASSERT_TRUE(g);
    EXPECT_EQ(trace(*g, 0, 1, 16), (NodeLoop{0, 1}));

    Graph lone;
    lone.nodes = {{0, 0}, {1, 0}};
    lone.adjacency = {{1}, {}};  // no way on from node 1
    EXPECT_FALSE(trace(lone, 0, 1, 16));
}

TEST(RegionOutside, NodeWithoutNeighbours) {
    Graph g;
    g.nodes = {{0, 0}, {1, 0}};
    g.adjacency = {{}, {}};
    EXPECT_FALSE(outside(g, 0, 16));
    EXPECT_FALSE(outside(g, 5, 16));
    g.adjacency = {{7}, {}};  // only an invalid neighbour
    EXPECT_FALSE(outside(g, 0, 16));
}

TEST(RegionOutline, SquareVariants) {
    struct Case {
        std::string name;
        Chains chains;
        std::optional<Points> want;
    };
    const std::vector<Case> cases{
        {"square", {square(0, 0, 1)}, unit_square_loop},
        {"square with a tail", {square(0, 0, 1), {{0, 0}, {-1, 0}, {-2, 0}}}, unit_square_loop},
        {"tail drawn first", {{{-2, 0}, {-1, 0}, {0, 0}}, square(0, 0, 1)}, unit_square_loop},
        {"two disjoint squares", {square(0, 0, 1), square(5, 0, 1)}, std::nullopt},
        {"square with an inner square", {square(0, 0, 4), square(1, 1, 1)}, std::nullopt},
        {"open chain", {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outline(c.chains, 1e-9, 0.0), c.want);
    }
}

TEST(RegionOutline, CrossingFigureGivesItsOuterBoundary) {
    // Two overlapping squares: the outline runs around both, through the
    // two crossing points, counter-clockwise from the leftmost node.
    const auto loop = outline(Chains{square(0, 0, 2), square(1, 1, 2)}, 1e-9, 0.0);
    ASSERT_TRUE(loop);
    EXPECT_EQ(*loop, (Points{{2, 0}, {2, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 2}, {0, 2}, {0, 0}}));
    EXPECT_DOUBLE_EQ(area(*loop), 7.0);
}

TEST(RegionEnclosingLoop, UnitSquare) {
    const Chains chains{square(0, 0, 1)};
    EXPECT_EQ(enclosing_loop_gap(chains, {0.5, 0.5}, 1e-9, 0.0), unit_square_loop);
    EXPECT_FALSE(enclosing_loop_gap(chains, {2, 0.5}, 1e-9, 0.0));
    EXPECT_FALSE(enclosing_loop_gap(chains, {-1, 0.5}, 1e-9, 0.0));
}

TEST(RegionEnclosingLoop, DanglingEdgeIsWalkedOutAndBack) {
    // A stem rises from the middle of the bottom edge into the face.
    const Chains chains{square(0, 0, 2), {{1, 0}, {1, 1}}};
    const auto loop = enclosing_loop_gap(chains, {0.5, 1.5}, 1e-9, 0.0);
    ASSERT_TRUE(loop);
    EXPECT_EQ(*loop, (Points{{2, 0}, {2, 2}, {0, 2}, {0, 0}, {1, 0}, {1, 1}, {1, 0}}));
    EXPECT_DOUBLE_EQ(area(*loop), 4.0);
    const auto b = boundary_at_gap(chains, {0.5, 1.5}, 1e-9, 0.0);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->outer, *loop);
    EXPECT_EQ(b->sources, (Sources{0, 1}));
}

TEST(RegionEnclosingLoop, GapClosesAnOpenChain) {
    const Chains chains{{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.05}}};
    EXPECT_FALSE(enclosing_loop_gap(chains, {0.5, 0.5}, 1e-9, 0.0));
    EXPECT_FALSE(enclosing_loop_gap(chains, {0.5, 0.5}, 1e-9, 0.04));
    const Points want{{1, 0}, {1, 1}, {0, 1}, {0, 0.05}, {0, 0}};
    EXPECT_TRUE(loops_near(enclosing_loop_gap(chains, {0.5, 0.5}, 1e-9, 0.1), want));
    const auto b = boundary_at_gap(chains, {0.5, 0.5}, 1e-9, 0.1);
    ASSERT_TRUE(b);
    EXPECT_TRUE(loops_near(b->outer, want));
    EXPECT_TRUE(b->islands.empty());
    EXPECT_EQ(b->sources, (Sources{0}));
}

TEST(RegionEnclosingLoop, TriesAtMost64Crossings) {
    // Each small square on the ray to the right of the point costs two
    // rejected walks before the big square's right edge is reached.
    auto chains_with = [](int small) {
        Chains chains{{{0, 0}, {100, 0}, {100, 10}, {0, 10}, {0, 0}}};
        for (int k = 0; k < small; ++k) chains.push_back(square(10 + 2 * k, 4.5, 1));
        return chains;
    };
    const auto found = enclosing_loop_gap(chains_with(31), {5, 5}, 1e-9, 0.0);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (Points{{100, 0}, {100, 10}, {0, 10}, {0, 0}}));
    EXPECT_FALSE(enclosing_loop_gap(chains_with(32), {5, 5}, 1e-9, 0.0));
}

TEST(RegionBoundary, SquareInSquare) {
    const Chains chains{square(0, 0, 4), square(1, 1, 1)};
    const Points outer{{4, 0}, {4, 4}, {0, 4}, {0, 0}};
    const Points inner{{2, 1}, {2, 2}, {1, 2}, {1, 1}};
    struct Case {
        Vec2 pick;
        Points outer;
        std::vector<Island> islands;
        Sources sources;
    };
    const std::vector<Case> cases{
        {{3, 3}, outer, {{inner, {1}}}, {0}},
        {{1.5, 1.5}, inner, {}, {1}},
        // The first crossing (x = 1) gives the inner square's clockwise
        // outside, the second (x = 2) its inside: both passed over.
        {{0.5, 1.5}, outer, {{inner, {1}}}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.pick.x << ", " << c.pick.y << ")");
        const auto b = boundary_at_gap(chains, c.pick, 1e-9, 0.0);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->outer, c.outer);
        ASSERT_EQ(b->islands.size(), c.islands.size());
        for (std::size_t i = 0; i < c.islands.size(); ++i) {
            EXPECT_EQ(b->islands[i].points, c.islands[i].points);
            EXPECT_EQ(b->islands[i].sources, c.islands[i].sources);
        }
        EXPECT_EQ(b->sources, c.sources);
    }
    EXPECT_FALSE(boundary_at_gap(chains, {5, 5}, 1e-9, 0.0));
    EXPECT_FALSE(boundary_at_gap(Chains{}, {5, 5}, 1e-9, 0.0));
}

TEST(RegionBoundary, IslandSourcesIncludeDanglingChains) {
    // Chain 2 hangs off the inner square and chain 3 is a loose segment in
    // the face: the island names chains 1 and 2 and walks the square only;
    // the loose segment has no cycle and is no island.
    const Chains chains{square(0, 0, 4), square(1, 1, 1), {{2, 2}, {3, 2.5}}, {{0.5, 3}, {1, 3.5}}};
    const auto b = boundary_at_gap(chains, {3, 1}, 1e-9, 0.0);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->outer, (Points{{4, 0}, {4, 4}, {0, 4}, {0, 0}}));
    ASSERT_EQ(b->islands.size(), 1u);
    EXPECT_EQ(b->islands[0].points, (Points{{2, 1}, {2, 2}, {1, 2}, {1, 1}}));
    EXPECT_EQ(b->islands[0].sources, (Sources{1, 2}));
    EXPECT_EQ(b->sources, (Sources{0}));
}

TEST(RegionBoundary, NestedPiecesInsideTheOuterLoopAreAllIslands) {
    const Chains chains{square(0, 0, 10), square(2, 2, 6), square(4, 4, 2)};
    // Between the outer two squares: both inner squares lie inside.
    const auto b = boundary_at_gap(chains, {1, 1}, 1e-9, 0.0);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->sources, (Sources{0}));
    ASSERT_EQ(b->islands.size(), 2u);
    EXPECT_EQ(b->islands[0].sources, (Sources{1}));
    EXPECT_EQ(b->islands[1].sources, (Sources{2}));
    // Between the inner two: the outermost square is not inside the loop.
    const auto m = boundary_at_gap(chains, {3, 3}, 1e-9, 0.0);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->sources, (Sources{1}));
    ASSERT_EQ(m->islands.size(), 1u);
    EXPECT_EQ(m->islands[0].sources, (Sources{2}));
}

TEST(RegionBoundary, IslandLimit) {
    Chains chains{square(0, 0, 400)};
    for (int k = 0; k < 5000; ++k) chains.push_back(square(2 + 3 * (k % 100), 2 + 3 * (k / 100), 1));
    const auto b = boundary_at_gap(chains, {0.5, 0.5}, 1e-9, 0.0);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->islands.size(), MAX_ISLANDS);
    EXPECT_EQ(b->islands.front().sources, (Sources{1}));
    EXPECT_EQ(b->islands.back().sources, (Sources{MAX_ISLANDS}));
    EXPECT_EQ(b->islands.back().points.size(), 4u);
}

TEST(RegionInteriorPoint, WidestSpan) {
    struct Case {
        std::string name;
        Points loop;
        std::optional<Vec2> want;
    };
    const std::vector<Case> cases{
        {"square", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, Vec2{1, 1}},
        // The line at a quarter of the height has the widest span, 3.
        {"triangle", {{0, 0}, {4, 0}, {0, 4}}, Vec2{1.5, 1}},
        // Two spans of width 1 on the middle line lose to the full width
        // lower down.
        {"notched", {{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, Vec2{1.5, 0.763932}},
        {"two points", {{0, 0}, {1, 1}}, std::nullopt},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, std::nullopt},
        {"no finite point", {{nan, 0}, {inf, 1}, {nan, nan}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = interior_point(c.loop);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_DOUBLE_EQ(got->x, c.want->x);
            EXPECT_DOUBLE_EQ(got->y, c.want->y);
        }
    }
}

}  // namespace

}  // namespace region_trace_test
