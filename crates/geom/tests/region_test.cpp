#include "plinwark_geom/region.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

// The file's own helpers and tests, apart from the other test files built with it.
namespace region_test {

namespace {

using namespace plinwark_geom::region;
using plinwark_geom::Vec2;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

using Chains = std::vector<Chain>;

std::optional<NodeId> find_node(const Graph& g, Vec2 p) {
    const auto it = std::find(g.nodes.begin(), g.nodes.end(), p);
    if (it == g.nodes.end()) return std::nullopt;
    return static_cast<NodeId>(it - g.nodes.begin());
}

std::optional<NodeId> find_near(const Graph& g, Vec2 p, double eps = 1e-9) {
    for (NodeId i = 0; i < g.nodes.size(); ++i) {
        if (std::fabs(g.nodes[i].x - p.x) <= eps && std::fabs(g.nodes[i].y - p.y) <= eps) return i;
    }
    return std::nullopt;
}

std::size_t edge_count(const Graph& g) {
    std::size_t sum = 0;
    for (const auto& list : g.adjacency) sum += list.size();
    return sum / 2;
}

// The adjacency relation is symmetric, without repeats or self-loops, and
// matches the recorded edge sources one to one.
void expect_consistent(const Graph& g) {
    ASSERT_EQ(g.adjacency.size(), g.nodes.size());
    for (NodeId a = 0; a < g.adjacency.size(); ++a) {
        const auto& list = g.adjacency[a];
        for (std::size_t i = 0; i < list.size(); ++i) {
            const NodeId b = list[i];
            ASSERT_LT(b, g.nodes.size());
            EXPECT_NE(a, b);
            EXPECT_EQ(std::count(list.begin(), list.end(), b), 1);
            const auto& back = g.adjacency[b];
            EXPECT_EQ(std::count(back.begin(), back.end(), a), 1);
        }
    }
}

TEST(RegionBuild, CrossingSegmentsSplitAtTheCrossing) {
    const Chains chains{{{0, 0}, {2, 2}}, {{0, 2}, {2, 0}}};
    const auto g = build(chains, 1e-9);
    ASSERT_TRUE(g);
    expect_consistent(*g);
    EXPECT_EQ(g->nodes, (std::vector<Vec2>{{0, 0}, {1, 1}, {2, 2}, {0, 2}, {2, 0}}));
    EXPECT_EQ(g->adjacency[1], (std::vector<NodeId>{0, 2, 3, 4}));
    EXPECT_EQ(g->adjacency[0], (std::vector<NodeId>{1}));
    EXPECT_EQ(g->segment_starts, (std::vector<SegmentStart>{{0, 0}, {3, 1}}));
    ASSERT_EQ(g->edge_sources.size(), 4u);
    EXPECT_EQ(g->edge_sources.at({0, 1}), 0u);
    EXPECT_EQ(g->edge_sources.at({1, 2}), 0u);
    EXPECT_EQ(g->edge_sources.at({1, 3}), 1u);
    EXPECT_EQ(g->edge_sources.at({1, 4}), 1u);
    // build_gap without a usable gap is the plain build.
    const auto same = build_gap(chains, 1e-9, 0.0);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->nodes, g->nodes);
    EXPECT_EQ(same->adjacency, g->adjacency);
}

TEST(RegionBuild, SplitsAtTouchingEndsAndSharedPoints) {
    // A T: the stem's end lies on the bar, which is split there; a closed
    // chain shares its first node with its last point.
    const Chains chains{{{0, 0}, {2, 0}}, {{1, 0}, {1, 1}}, {{5, 5}, {6, 5}, {6, 6}, {5, 5}}};
    const auto g = build(chains, 1e-9);
    ASSERT_TRUE(g);
    expect_consistent(*g);
    const auto mid = find_node(*g, {1, 0});
    ASSERT_TRUE(mid);
    EXPECT_EQ(g->adjacency[*mid].size(), 3u);
    const auto corner = find_node(*g, {5, 5});
    ASSERT_TRUE(corner);
    EXPECT_EQ(g->adjacency[*corner].size(), 2u);
    EXPECT_EQ(g->nodes.size(), 7u);
    EXPECT_EQ(edge_count(*g), 6u);
}

TEST(RegionBuild, CollinearOverlapIsNotSplit) {
    const Chains chains{{{0, 0}, {2, 0}}, {{1, 0}, {3, 0}}};
    const auto g = build(chains, 1e-9);
    ASSERT_TRUE(g);
    expect_consistent(*g);
    EXPECT_EQ(g->nodes, (std::vector<Vec2>{{0, 0}, {2, 0}, {1, 0}, {3, 0}}));
    EXPECT_EQ(g->adjacency, (std::vector<std::vector<NodeId>>{{1}, {0}, {3}, {2}}));
}

TEST(RegionBuild, PointsShareANodeByLatticeCellNotByDistance) {
    // The lowest x (0) and lowest y (0) put the lattice origin at (0, 0).
    const Chains chains{
        {{0, 3}, {0, 4}},
        {{0.04, 0}, {0.04, 1}},
        {{0.06, 0}, {1, 1}},
        {{0.14, 0}, {2, 0.5}},
    };
    const auto g = build(chains, 0.1);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->segment_starts.size(), 4u);
    // 0.02 apart, but keys 0 and 1.
    EXPECT_NE(g->segment_starts[1].node, g->segment_starts[2].node);
    // 0.08 apart, both key 1; the node keeps the first point.
    EXPECT_EQ(g->segment_starts[3].node, g->segment_starts[2].node);
    EXPECT_EQ(g->nodes[g->segment_starts[2].node], Vec2(0.06, 0));
}

TEST(RegionBuild, DropsShortAndNonFiniteSegments) {
    struct Case {
        std::string name;
        Chains chains;
        double tol;
        std::optional<std::size_t> segments;  // none: the build fails
    };
    const std::vector<Case> cases{
        {"no chains", {}, 1e-9, std::nullopt},
        {"single points", {{{0, 0}}, {}}, 1e-9, std::nullopt},
        {"length equal to tol", {{{0, 0}, {0.5, 0}}}, 0.5, std::nullopt},
        {"zero length at tiny tol", {{{1, 1}, {1, 1}}}, 0.0, std::nullopt},
        {"NaN point", {{{0, 0}, {nan, 1}}}, 1e-9, std::nullopt},
        {"infinite point", {{{inf, 0}, {1, 1}}}, 1e-9, std::nullopt},
        {"mixed", {{{0, 0}, {1, 0}, {1, 0.25}, {nan, 0}, {2, 2}, {3, 3}}}, 0.5, 2},
        {"NaN tol counts as tiny", {{{0, 0}, {1e-10, 0}}}, nan, 1},
        {"negative tol counts as tiny", {{{0, 0}, {1e-10, 0}}}, -1.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto g = build(c.chains, c.tol);
        ASSERT_EQ(g.has_value(), c.segments.has_value());
        if (g) {
            EXPECT_EQ(g->segment_starts.size(), *c.segments);
            expect_consistent(*g);
        }
    }
}

TEST(RegionBuild, InfiniteTolMergesEverythingIntoOneNode) {
    const Chains chains{{{0, 0}, {1, 0}, {1, 1}}};
    const auto g = build(chains, inf);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->nodes.size(), 1u);
    EXPECT_EQ(edge_count(*g), 0u);
    EXPECT_EQ(g->segment_starts.size(), 2u);
}

// A serpentine chain of `segments` unit segments, rows 250 long.
Chain serpentine(std::size_t segments) {
    Chain c;
    for (std::size_t i = 0; i <= segments; ++i) {
        const std::size_t row = i / 250;
        const std::size_t along = i % 250;
        const double x = row % 2 == 0 ? double(along) : double(249 - along);
        c.push_back({x, double(row)});
    }
    return c;
}

TEST(RegionBuild, SegmentLimit) {
    const Chains at_limit{serpentine(MAX_SEGMENTS)};
    const auto g = build(at_limit, 1e-9);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->segment_starts.size(), MAX_SEGMENTS);
    EXPECT_EQ(g->nodes.size(), MAX_SEGMENTS + 1);

    EXPECT_FALSE(build(Chains{serpentine(MAX_SEGMENTS + 1)}, 1e-9));
    // The limit counts segments over all chains together.
    EXPECT_FALSE(build(Chains{serpentine(30'000), serpentine(30'001)}, 1e-9));
    // Dropped segments do not count.
    Chain padded = serpentine(MAX_SEGMENTS);
    padded.insert(padded.begin(), {Vec2{nan, 0}, Vec2{nan, 1}});
    EXPECT_TRUE(build(Chains{padded}, 1e-9));
}

TEST(RegionBuild, TestedPairLimit) {
    // Copies of one diagonal all share the grid cells of their box, and
    // every pair of them is intersected once, as parallel, without a split.
    auto copies = [](std::size_t count, Vec2 at) { return Chains(count, Chain{at, at + Vec2{1, 1}}); };
    // Two bundles far apart: pairs only within each bundle.
    auto bundles = [&](std::size_t count) {
        Chains out = copies(count, {0, 0});
        const Chains far = copies(count, {100, 100});
        out.insert(out.end(), far.begin(), far.end());
        return out;
    };
    struct Case {
        std::string name;
        Chains chains;
        bool ok;
    };
    const std::vector<Case> cases{
        {"one bundle of 19,999,650 pairs", copies(6'325, {0, 0}), true},
        {"one bundle of 20,005,975 pairs", copies(6'326, {0, 0}), false},
        {"two bundles of 19,355,600 pairs", bundles(4'400), true},
        {"two bundles of 20,245,500 pairs", bundles(4'500), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto g = build_gap(c.chains, 1e-9, 0.5);
        ASSERT_EQ(g.has_value(), c.ok);
        if (g) {
            EXPECT_EQ(g->nodes[0], Vec2(0, 0));
            EXPECT_EQ(g->nodes[1], Vec2(1, 1));
            EXPECT_EQ(g->edge_sources.at({0, 1}), 0u);
            EXPECT_EQ(g->segment_starts.size(), c.chains.size());
        }
    }
}

TEST(RegionBuild, LongSegmentsMeetOthersOnlyInTheirThinnedCells) {
    // The diagonal spans the whole 129 x 129 grid of unit cells, so it is
    // registered only in every second column and row. A short segment
    // crossing it in cell (1, 1) is not found; one in cell (2, 2) is.
    Chains chains{{{0, 0}, {129, 129}}, {{1.2, 1.8}, {1.8, 1.2}}, {{2.2, 2.8}, {2.8, 2.2}}};
    // Short fillers far below the diagonal bring the grid to 129 columns.
    for (int j = 0; chains.size() < 16'403; ++j) {
        for (int i = j + 3; i < 129 && chains.size() < 16'403; ++i) {
            for (int k = 0; k < 3 && chains.size() < 16'403; ++k) {
                const double y = j + 0.2 + 0.3 * k;
                chains.push_back({{i + 0.1, y}, {i + 0.6, y}});
            }
        }
    }
    const auto g = build(chains, 1e-9);
    ASSERT_TRUE(g);
    EXPECT_FALSE(find_near(*g, {1.5, 1.5}));
    const auto split = find_near(*g, {2.5, 2.5});
    ASSERT_TRUE(split);
    EXPECT_EQ(g->adjacency[*split].size(), 4u);
    EXPECT_EQ(g->adjacency[g->segment_starts[1].node].size(), 1u);
}

TEST(RegionBuildGap, BridgesNearbyEnds) {
    const Chains chains{{{0, 0}, {1, 0}}, {{1.05, 0}, {2, 0}}};
    struct Case {
        double gap;
        bool bridged;
    };
    for (const Case c : {Case{0.1, true}, Case{0.05 + 1e-12, true}, Case{0.04, false}, Case{1e-9, false},
                         Case{0.0, false}, Case{inf, false}, Case{nan, false}}) {
        SCOPED_TRACE(c.gap);
        const auto g = build_gap(chains, 1e-9, c.gap);
        ASSERT_TRUE(g);
        expect_consistent(*g);
        // Nodes: (0,0), (1,0), (1.05,0), (2,0).
        ASSERT_EQ(g->nodes.size(), 4u);
        if (c.bridged) {
            EXPECT_EQ(g->adjacency[1], (std::vector<NodeId>{0, 2}));
            EXPECT_EQ(g->adjacency[2], (std::vector<NodeId>{3, 1}));
            ASSERT_TRUE(g->edge_sources.contains({1, 2}));
            EXPECT_EQ(g->edge_sources.at({1, 2}), 0u);
            EXPECT_EQ(edge_count(*g), 3u);
        } else {
            EXPECT_EQ(edge_count(*g), 2u);
            EXPECT_FALSE(g->edge_sources.contains({1, 2}));
        }
    }
}

TEST(RegionBuildGap, EachEndIsBridgedOnce) {
    const Chains chains{{{0, 0}, {0, 1}}, {{0.05, 0}, {0.05, -1}}, {{0.1, 0}, {0.1, 1}}};
    const auto g = build_gap(chains, 1e-9, 0.06);
    ASSERT_TRUE(g);
    expect_consistent(*g);
    // Nodes in order: (0,0), (0,1), (0.05,0), (0.05,-1), (0.1,0), (0.1,1).
    EXPECT_EQ(g->adjacency[0], (std::vector<NodeId>{1, 2}));
    EXPECT_EQ(g->adjacency[2], (std::vector<NodeId>{3, 0}));
    EXPECT_EQ(g->adjacency[4], (std::vector<NodeId>{5}));
    EXPECT_EQ(g->edge_sources.at({0, 2}), 0u);
    EXPECT_EQ(edge_count(*g), 4u);
}

TEST(RegionBuildGap, NearestCandidateWinsAndBridgeTakesTheExtendedChain) {
    // The end (1, 0) of chain 2 has candidates at 0.08 (chain 0's end) and
    // 0.03 (chain 1's end); the nearer wins, and the bridge carries chain 2.
    const Chains chains{{{1.08, 0}, {2, 0}}, {{1.03, 0}, {1.03, 1}}, {{0, 0}, {1, 0}}};
    const auto g = build_gap(chains, 1e-9, 0.1);
    ASSERT_TRUE(g);
    const NodeId end = *find_node(*g, {1, 0});
    const NodeId near = *find_node(*g, {1.03, 0});
    const NodeId far = *find_node(*g, {1.08, 0});
    EXPECT_EQ(g->adjacency[end].size(), 2u);
    EXPECT_EQ(g->adjacency[end].back(), near);
    EXPECT_EQ(g->edge_sources.at({std::min(end, near), std::max(end, near)}), 2u);
    EXPECT_EQ(g->adjacency[far].size(), 1u);
}

TEST(RegionPrune, RemovesDanglingTrees) {
    // A square with a two-edge tail off the corner (0, 0).
    const Chains chains{{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, {{0, 0}, {-1, 0}, {-2, 0}}};
    const auto g = build(chains, 1e-9);
    ASSERT_TRUE(g);
    const Graph p = prune(*g);
    EXPECT_EQ(p.nodes, g->nodes);
    EXPECT_TRUE(p.segment_starts.empty());
    EXPECT_TRUE(p.edge_sources.empty());
    expect_consistent(p);
    EXPECT_EQ(edge_count(p), 4u);
    EXPECT_EQ(p.adjacency[0], (std::vector<NodeId>{1, 3}));
    EXPECT_TRUE(p.adjacency[*find_node(*g, {-1, 0})].empty());
    EXPECT_TRUE(p.adjacency[*find_node(*g, {-2, 0})].empty());
    for (NodeId i = 1; i < 4; ++i) EXPECT_EQ(p.adjacency[i], g->adjacency[i]);

    // A tree (a star with a branch) vanishes entirely; so does a lone edge.
    const Chains tree{{{0, 0}, {1, 0}, {2, 0}}, {{1, 0}, {1, 1}, {1, 2}}, {{1, 0}, {1, -1}}, {{5, 5}, {6, 6}}};
    const auto t = build(tree, 1e-9);
    ASSERT_TRUE(t);
    const Graph pt = prune(*t);
    EXPECT_EQ(pt.nodes.size(), t->nodes.size());
    EXPECT_EQ(edge_count(pt), 0u);
}

TEST(RegionPrune, KeepsPathsBetweenCycles) {
    // Two triangles joined by a path: nothing dangles.
    Graph g;
    g.nodes = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {3, 0}, {4, 0}, {3, 1}};
    g.adjacency = {{1, 2}, {0, 2, 3}, {0, 1}, {1, 4}, {3, 5, 6}, {4, 6}, {4, 5}};
    const Graph p = prune(g);
    EXPECT_EQ(p.adjacency, g.adjacency);
}

TEST(RegionComponents, NumbersInOrderOfSmallestNode) {
    Graph g;
    g.nodes = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {5, 0}, {6, 0}, {6, 1}, {5, 1}, {9, 9}};
    g.adjacency = {{1, 3}, {0, 2}, {1, 3}, {2, 0}, {5, 7}, {4, 6}, {5, 7}, {6, 4}, {}};
    EXPECT_EQ(components(g), (std::vector<std::uint64_t>{0, 0, 0, 0, 1, 1, 1, 1, 2}));

    // Interleaved pieces and isolated nodes, as a build makes them.
    const Chains chains{{{0, 0}, {1, 0}}, {{5, 5}, {6, 5}}, {{1, 0}, {1, 1}}};
    const auto b = build(chains, 1e-9);
    ASSERT_TRUE(b);
    EXPECT_EQ(components(*b), (std::vector<std::uint64_t>{0, 0, 1, 1, 0}));
    EXPECT_EQ(components(prune(*b)), (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(components(Graph{}).empty());
}

}  // namespace

}  // namespace region_test
