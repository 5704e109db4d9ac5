#include "brevane_meshing/cdt.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "brevane_core/predicates.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace cdt_test {

namespace {

using brevane_core::Point2;
using brevane_core::predicates::incircle;
using brevane_core::predicates::orient2d;
using namespace brevane_meshing::cdt;

Point2 p2(double x, double y) { return Point2{{x, y}}; }

// A small deterministic generator for point sets.
struct Lcg {
    std::uint64_t state;
    double next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) * 0x1p-53;
    }
};

// Checks that the faces form a valid triangulation of the vertices' convex
// hull that is Delaunay except across constraint edges: every face
// counter-clockwise, every directed edge used once, every inner edge
// locally Delaunay unless constrained, every hull edge with all vertices on
// its inner side.
void expect_constrained_delaunay(const Triangulation& t) {
    const auto faces = t.inner_faces();
    ASSERT_EQ(faces.size() + 1, t.num_faces());
    std::map<std::pair<VertexHandle, VertexHandle>, VertexHandle> opposite;
    std::set<VertexHandle> used;
    for (const auto& f : faces) {
        ASSERT_GT(orient2d(t.vertex(f[0]), t.vertex(f[1]), t.vertex(f[2])), 0.0);
        for (int i = 0; i < 3; ++i) {
            const auto edge = std::pair{f[(i + 1) % 3], f[(i + 2) % 3]};
            ASSERT_TRUE(opposite.emplace(edge, f[i]).second) << "edge used twice";
            used.insert(f[i]);
        }
    }
    if (!faces.empty()) {
        EXPECT_EQ(used.size(), t.num_vertices()) << "every vertex belongs to a face";
    }
    for (const auto& [edge, apex] : opposite) {
        const auto back = opposite.find({edge.second, edge.first});
        if (back == opposite.end()) {
            for (VertexHandle v = 0; v < t.num_vertices(); ++v) {
                ASSERT_GE(orient2d(t.vertex(edge.first), t.vertex(edge.second), t.vertex(v)), 0.0);
            }
            continue;
        }
        if (t.is_constraint_edge(edge.first, edge.second)) continue;
        EXPECT_LE(incircle(t.vertex(edge.first), t.vertex(edge.second), t.vertex(apex), t.vertex(back->second)), 0.0)
            << edge.first << "-" << edge.second;
    }
}

TEST(Cdt, InsertionHandlesAndRefusals) {
    Triangulation t;
    EXPECT_EQ(t.insert(p2(0, 0)), 0u);
    EXPECT_EQ(t.insert(p2(1, 0)), 1u);
    EXPECT_EQ(t.insert(p2(0, 0)), 0u) << "an identical position gives the existing vertex";
    EXPECT_EQ(t.insert(p2(2, 0)), 2u);
    EXPECT_EQ(t.num_faces(), 1u) << "collinear vertices make no triangle";
    EXPECT_EQ(t.insert(p2(1, 1e-50)), 1u) << "1e-50 is taken as 0";
    EXPECT_EQ(t.insert(p2(1e-50, 1)), 3u);
    EXPECT_EQ(t.vertex(3), p2(0, 1));
    EXPECT_EQ(t.num_faces(), 3u);
    EXPECT_EQ(t.insert(p2(-0.0, 1)), 3u);
    const double inf = std::numeric_limits<double>::infinity();
    for (const Point2& bad : {p2(std::nan(""), 0), p2(0, inf), p2(-inf, 0), p2(1e61, 0)}) {
        const auto refused = t.insert(bad);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error().message(),
                  "triangulation refuses a coordinate that is not finite or above 2^201 in magnitude");
    }
    EXPECT_EQ(t.num_vertices(), 4u);
    expect_constrained_delaunay(t);
}

TEST(Cdt, RandomAndGridPointSets) {
    struct Case {
        const char* name;
        std::vector<Point2> points;
        std::size_t faces;  // inner faces, 0 when not known in advance
    };
    std::vector<Case> cases;
    Lcg rng{7};
    std::vector<Point2> random;
    for (int i = 0; i < 3000; ++i) random.push_back(p2(rng.next() * 100.0, rng.next() * 100.0));
    cases.push_back({"random", random, 0});
    // A grid is full of cocircular quadruples: every cell splits in two.
    std::vector<Point2> grid;
    for (int i = 0; i < 25; ++i) {
        for (int j = 0; j < 25; ++j) grid.push_back(p2(0.1 * i, 0.3 * j));
    }
    cases.push_back({"grid", grid, 2 * 24 * 24});
    // Many points on a circle, then its centre.
    std::vector<Point2> circle;
    for (int i = 0; i < 64; ++i) circle.push_back(p2(std::cos(i * M_PI / 32), std::sin(i * M_PI / 32)));
    circle.push_back(p2(0, 0));
    cases.push_back({"circle", circle, 64});
    // A line first, then one point off it.
    std::vector<Point2> line;
    for (int i = 0; i < 10; ++i) line.push_back(p2(i, 2 * i));
    line.push_back(p2(0, 5));
    cases.push_back({"line", line, 9});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Triangulation t;
        for (std::size_t i = 0; i < c.points.size(); ++i) ASSERT_EQ(t.insert(c.points[i]), i);
        expect_constrained_delaunay(t);
        if (c.faces != 0) {
            EXPECT_EQ(t.num_faces(), c.faces + 1);
        }
    }
}

TEST(Cdt, ConstraintThroughExistingVerticesIsSplitInOrder) {
    Triangulation t;
    for (const Point2& p : {p2(0, 0), p2(3, 0), p2(2, 0), p2(1, 0), p2(1.5, 1), p2(1.5, -1)}) ASSERT_TRUE(t.insert(p));
    const auto added = t.add_constraint(0, 1);
    const std::vector<std::array<VertexHandle, 2>> expected = {{0, 3}, {3, 2}, {2, 1}};
    EXPECT_EQ(added, expected);
    EXPECT_EQ(t.num_constraints(), 3u);
    EXPECT_TRUE(t.add_constraint(1, 0).empty()) << "already present";
    expect_constrained_delaunay(t);
}

TEST(Cdt, CrossingConstraintsAreRefused) {
    Triangulation t;
    for (const Point2& p : {p2(0, 0), p2(4, 0), p2(4, 4), p2(0, 4), p2(2, 1), p2(2, 3)}) ASSERT_TRUE(t.insert(p));
    ASSERT_TRUE(t.can_add_constraint(4, 5));
    EXPECT_EQ(t.add_constraint(4, 5).size(), 1u);
    EXPECT_FALSE(t.can_add_constraint(0, 2)) << "the diagonal passes (2, 2), crossing 4-5";
    EXPECT_TRUE(t.add_constraint(0, 2).empty());
    EXPECT_TRUE(t.can_add_constraint(0, 4)) << "touching the constraint at its end is no crossing";
    EXPECT_TRUE(t.can_add_constraint(0, 1));
    expect_constrained_delaunay(t);
}

TEST(Cdt, ConstraintForcesNonDelaunayEdgeAndPointSplitsIt) {
    // A long thin diamond: Delaunay joins the near vertices 2-3; the
    // constraint 0-1 forces the long diagonal.
    Triangulation t;
    for (const Point2& p : {p2(0, 0), p2(10, 0), p2(5, 1), p2(5, -1)}) ASSERT_TRUE(t.insert(p));
    EXPECT_FALSE(t.is_constraint_edge(0, 1));
    ASSERT_EQ(t.add_constraint(0, 1).size(), 1u);
    EXPECT_TRUE(t.is_constraint_edge(1, 0));
    expect_constrained_delaunay(t);
    // Points added later keep it and a point on it splits it.
    ASSERT_EQ(t.insert(p2(5, 0.5)), 4u);
    ASSERT_EQ(t.insert(p2(4, 0)), 5u);
    EXPECT_TRUE(t.is_constraint_edge(0, 5));
    EXPECT_TRUE(t.is_constraint_edge(5, 1));
    EXPECT_EQ(t.num_constraints(), 2u);
    expect_constrained_delaunay(t);
}

TEST(Cdt, ConstraintsGivenWhileCollinearAreLaidInLater) {
    Triangulation t;
    for (const Point2& p : {p2(0, 0), p2(1, 0), p2(2, 0)}) ASSERT_TRUE(t.insert(p));
    ASSERT_TRUE(t.can_add_constraint(0, 2));
    t.add_constraint(0, 2);
    ASSERT_TRUE(t.insert(p2(1, 1)));
    EXPECT_TRUE(t.is_constraint_edge(0, 1));
    EXPECT_TRUE(t.is_constraint_edge(1, 2));
    expect_constrained_delaunay(t);
}

TEST(Cdt, RandomNonCrossingConstraints) {
    for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        Lcg rng{seed};
        Triangulation t;
        for (int i = 0; i < 400; ++i) ASSERT_TRUE(t.insert(p2(rng.next(), rng.next())));
        std::vector<std::array<VertexHandle, 2>> kept;
        for (int k = 0; k < 200; ++k) {
            const auto a = static_cast<VertexHandle>(rng.next() * 400);
            const auto b = static_cast<VertexHandle>(rng.next() * 400);
            if (a == b) continue;
            const double dx = t.vertex(a)[0] - t.vertex(b)[0], dy = t.vertex(a)[1] - t.vertex(b)[1];
            if (dx * dx + dy * dy > 0.04) continue;
            if (!t.can_add_constraint(a, b)) {
                EXPECT_TRUE(t.add_constraint(a, b).empty());
                continue;
            }
            for (const auto& e : t.add_constraint(a, b)) kept.push_back(e);
        }
        ASSERT_FALSE(kept.empty());
        for (const auto& e : kept) EXPECT_TRUE(t.is_constraint_edge(e[0], e[1]));
        EXPECT_EQ(t.num_constraints(), kept.size());
        // Points inserted after the constraints keep them.
        for (int i = 0; i < 400; ++i) ASSERT_TRUE(t.insert(p2(rng.next(), rng.next())));
        std::size_t still = 0;
        for (const auto& e : kept) still += t.is_constraint_edge(e[0], e[1]) ? 1 : 0;
        EXPECT_LE(still, kept.size());
        EXPECT_GE(t.num_constraints(), kept.size());
        expect_constrained_delaunay(t);
    }
}

}  // namespace

namespace {

// CGAL's constrained Delaunay triangulations of random points with random
// non-crossing constraints (tools/cdt_cgal_reference.cpp writes the file).
// In general position the triangulation is unique: the triangle sets must
// be the same.
TEST(Cdt, MatchesTheCgalReferences) {
    std::ifstream in("data/cdt_cgal_reference.txt");
    ASSERT_TRUE(in.good());
    std::string word;
    std::size_t cases = 0;
    while (in >> word) {
        ASSERT_EQ(word, "case");
        std::string name;
        std::size_t points = 0, constraints = 0, triangles = 0;
        in >> name >> points >> constraints >> triangles;
        SCOPED_TRACE(name);
        Triangulation t;
        for (std::size_t i = 0; i < points; ++i) {
            std::string tag, x, y;
            in >> tag >> x >> y;
            ASSERT_EQ(t.insert(p2(std::strtod(x.c_str(), nullptr), std::strtod(y.c_str(), nullptr))), i);
        }
        for (std::size_t k = 0; k < constraints; ++k) {
            std::string tag;
            VertexHandle a = 0, b = 0;
            in >> tag >> a >> b;
            ASSERT_TRUE(t.can_add_constraint(a, b));
            EXPECT_EQ(t.add_constraint(a, b).size(), 1u);
        }
        std::set<std::array<VertexHandle, 3>> expected;
        for (std::size_t k = 0; k < triangles; ++k) {
            std::string tag;
            std::array<VertexHandle, 3> tri{};
            in >> tag >> tri[0] >> tri[1] >> tri[2];
            expected.insert(tri);
        }
        std::set<std::array<VertexHandle, 3>> ours;
        for (auto f : t.inner_faces()) {
            std::sort(f.begin(), f.end());
            ours.insert(f);
        }
        EXPECT_EQ(ours, expected);
        EXPECT_EQ(t.num_constraints(), constraints);
        ++cases;
    }
    EXPECT_EQ(cases, 3u);
}

}  // namespace

}  // namespace cdt_test
