#include "brevane_topology/topology.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "brevane_core/vec.hpp"

namespace {

using namespace brevane_topology;
using brevane_core::Point3;
using brevane_core::vec3;
// The checks read identities only: an edge's curve and a face's surface are
// plain numbers here.
using V = Vertex<Point3>;
using E = Edge<Point3, int>;
using W = Wire<Point3, int>;
using F = Face<Point3, int, int>;
using Sh = Shell<Point3, int, int>;

E edge(const V& a, const V& b) { return *E::try_new(a, b, 0); }

// A face through the vertices in order, made of the shared edges in the
// table (created on first use, inverted when used backwards).
struct Builder {
    std::vector<V> vs;
    std::map<std::pair<std::size_t, std::size_t>, E> edges;
    explicit Builder(std::size_t n, Point3 shift = {}) {
        for (std::size_t i = 0; i < n; ++i) vs.emplace_back(vec3(i, 0, 0) + shift);
    }
    E get(std::size_t a, std::size_t b) {
        if (auto it = edges.find({b, a}); it != edges.end()) return it->second.inverse();
        auto it = edges.find({a, b});
        if (it == edges.end()) it = edges.emplace(std::pair{a, b}, edge(vs[a], vs[b])).first;
        return it->second;
    }
    W loop(std::initializer_list<std::size_t> ids) {
        std::vector<std::size_t> v(ids);
        W w;
        for (std::size_t i = 0; i < v.size(); ++i) w.push_back(get(v[i], v[(i + 1) % v.size()]));
        return w;
    }
    F face(std::initializer_list<std::size_t> ids) { return *F::try_new({loop(ids)}, 0); }
};

// The six quads of a cube over vertices 0..7 (bit 0: x, bit 1: y, bit 2:
// z), running counter-clockwise seen from outside.
Sh cube(Builder& b, std::size_t o = 0) {
    const std::array<std::array<std::size_t, 4>, 6> q{
        {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}}};
    Sh s;
    for (const auto& f : q) s.push_back(b.face({f[0] + o, f[1] + o, f[2] + o, f[3] + o}));
    return s;
}

TEST(Topology, ErrorTexts) {
    EXPECT_EQ(errors::message(Error::NotDisjointWires), "Some wires has a shared vertex.");
    EXPECT_EQ(errors::message(Error::NotManifold), "This shell is not a manifold.");
    EXPECT_EQ(errors::debug(Error::NotSimpleWire), "NotSimpleWire");
    EXPECT_EQ(static_cast<int>(Error::NotManifold), 8);
}

TEST(Topology, EdgesAndWires) {
    const V a(vec3(0, 0, 0)), b(vec3(1, 0, 0)), c(vec3(0, 1, 0));
    EXPECT_EQ(E::try_new(a, a, 0).error(), Error::SameVertex);
    auto same = E::make(a, a, 0);
    ASSERT_FALSE(same.has_value());
    EXPECT_EQ(same.error().message(), "Edge::new: front and back vertices must differ");
    const E ab = edge(a, b), bc = edge(b, c), ca = edge(c, a);
    EXPECT_EQ(ab.inverse().id(), ab.id());
    EXPECT_EQ(ab.inverse().front().id(), b.id());
    const W empty;
    EXPECT_TRUE(empty.is_continuous() && empty.is_simple() && empty.is_cyclic());
    const W tri{ab, bc, ca};
    EXPECT_EQ(tri.vertex_iter().size(), 3u);
    EXPECT_TRUE(tri.is_simple() && tri.is_closed());
    const W broken{ab, bc.inverse(), ca};
    EXPECT_FALSE(broken.is_continuous());
    EXPECT_EQ(broken.vertex_iter().size(), 5u);
    EXPECT_EQ(W{ab}.vertex_iter().size(), 2u);
    EXPECT_FALSE((disjoint_wires<Point3, int>({W{ab}, W{bc}})));
    EXPECT_FALSE((disjoint_wires<Point3, int>({W{ab}, W{ab}})));
    // Replacing ab by a two-edge chain through d.
    const V d(vec3(0.5, -1, 0));
    W w = tri;
    EXPECT_FALSE(*w.swap_edge_into_wire(0, W{edge(b, d), edge(d, a)}));
    EXPECT_TRUE(*w.swap_edge_into_wire(0, W{edge(a, d), edge(d, b)}));
    EXPECT_EQ(w.size(), 4u);
    EXPECT_TRUE(w.is_closed());
    EXPECT_FALSE(*w.swap_edge_into_wire(9, W{}));
    auto past = w.swap_edge_into_wire(9, W{edge(a, d)});
    ASSERT_FALSE(past.has_value());
    EXPECT_EQ(past.error().message(), "Out of bounds access");
}

TEST(Topology, FaceBoundaryChecks) {
    Builder b(6);
    // Two boundary wires sharing vertex 0.
    auto shared = F::try_new({b.loop({0, 1, 2}), b.loop({0, 3, 4})}, 0);
    ASSERT_FALSE(shared.has_value());
    EXPECT_EQ(errors::message(shared.error()), "This wire is not simple.");
    EXPECT_EQ(F::try_new({W{}}, 0).error(), Error::EmptyWire);
    EXPECT_EQ(F::try_new({W{b.get(0, 1), b.get(1, 2)}}, 0).error(), Error::NotClosedWire);
}

TEST(Topology, SolidBoundaryChecks) {
    Builder b(16);
    const Sh one = cube(b);
    EXPECT_TRUE(check_solid_boundary(one).has_value());
    // One square face: open; its boundary is one wire of four edges.
    Builder q(4);
    const Sh square{q.face({0, 1, 2, 3})};
    EXPECT_EQ(check_solid_boundary(square).error(), Error::NotClosedShell);
    const auto walls = extract_boundaries(square);
    ASSERT_EQ(walls.size(), 1u);
    EXPECT_EQ(walls[0].size(), 4u);
    EXPECT_TRUE(walls[0].is_closed());
    // Two disjoint cubes.
    Sh two = cube(b, 0);
    const Sh other = cube(b, 8);
    two.insert(two.end(), other.begin(), other.end());
    EXPECT_EQ(check_solid_boundary(two).error(), Error::NotConnected);
    const auto parts = connected_components(two);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].size(), 6u);
    // A cube with one face reversed, and one missing a face.
    Sh flipped = one;
    flipped[2] = flipped[2].inverse();
    EXPECT_EQ(check_solid_boundary(flipped).error(), Error::NotClosedShell);
    const Sh open(one.begin(), one.begin() + 5);
    const auto hole = extract_boundaries(open);
    ASSERT_EQ(hole.size(), 1u);
    EXPECT_EQ(hole[0].size(), 4u);
    EXPECT_TRUE(extract_boundaries(one).empty());
    EXPECT_EQ(check_solid_boundary(Sh{}).error(), Error::EmptyShell);
    EXPECT_TRUE((Solid<Point3, int, int>::try_new({one}).has_value()));
}

TEST(Topology, TwoTetrahedraSharingAVertexAreNotManifold) {
    Builder b(7);
    const std::array<std::array<std::size_t, 3>, 4> t{{{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}}};
    Sh s;
    for (const auto& f : t) s.push_back(b.face({f[0], f[1], f[2]}));
    // The second tetrahedron over vertices 3, 4, 5, 6.
    for (const auto& f : t) {
        auto m = [](std::size_t i) { return i + 3; };
        s.push_back(b.face({m(f[0]), m(f[1]), m(f[2])}));
    }
    EXPECT_EQ(check_solid_boundary(s).error(), Error::NotManifold);
}

TEST(Topology, BoundaryLoopsTouchingAtAVertexKeepEveryEdge) {
    // Two triangles that meet only at vertex 0: their boundaries touch
    // there, and every one of the six edges lands in one wire.
    Builder b(5);
    const Sh s{b.face({0, 1, 2}), b.face({0, 3, 4})};
    const auto walls = extract_boundaries(s);
    std::size_t n = 0;
    for (const auto& w : walls) n += w.size();
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(extract_boundaries(s).size(), walls.size());
}

TEST(Topology, MappingKeepsSharingAndVertexIds) {
    Builder b(8);
    const Sh c = cube(b);
    const Sh moved = mapped(
        c, [](const Point3& p) { return p + vec3(0, 0, 5); }, [](int x) { return x + 1; }, [](int x) { return x; });
    EXPECT_TRUE(check_solid_boundary(moved).has_value());
    EXPECT_EQ(moved[0].absolute_boundaries()[0][0].curve(), 1);
    EXPECT_EQ(moved[0].absolute_boundaries()[0][0].absolute_front().point()[2],
              c[0].absolute_boundaries()[0][0].absolute_front().point()[2] + 5);
}

// The copy may change the element types (here curves become text), keeps
// the sharing of the source, and converts each point and curve handle once.
// A failed conversion ends the copy with none and later faces are not read.
TEST(Topology, TryMappingChangesTypesAndStopsAtTheFirstFailure) {
    Builder b(8);
    const Sh c = cube(b);
    std::size_t points = 0, curves = 0, surfaces = 0;
    auto as_text = try_mapped(
        c, [&](const Point3& p) { return ++points, std::optional(p); },
        [&](int x) { return ++curves, std::optional(std::to_string(x)); },
        [&](int x) { return ++surfaces, std::optional(x); });
    ASSERT_TRUE(as_text.has_value());
    static_assert(std::is_same_v<decltype(as_text)::value_type, Shell<Point3, std::string, int>>);
    EXPECT_TRUE(check_solid_boundary(*as_text).has_value());
    EXPECT_EQ(points, 8u);
    EXPECT_EQ(curves, 12u);
    EXPECT_EQ(surfaces, 6u);
    EXPECT_EQ((*as_text)[0].absolute_boundaries()[0][0].curve(), "0");

    struct Case {
        const char* name;
        std::size_t fail_point, fail_curve, fail_surface;  // 1-based call; 0: never
        std::size_t surfaces_read;
    };
    const Case cases[] = {
        {"third point", 3, 0, 0, 0},
        {"fifth curve", 0, 5, 0, 1},
        {"second surface", 0, 0, 2, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::size_t np = 0, nc = 0, ns = 0;
        auto r = try_mapped(
            c, [&](const Point3& p) { return ++np == k.fail_point ? std::nullopt : std::optional(p); },
            [&](int x) { return ++nc == k.fail_curve ? std::nullopt : std::optional(x); },
            [&](int x) { return ++ns == k.fail_surface ? std::nullopt : std::optional(x); });
        EXPECT_FALSE(r.has_value());
        EXPECT_EQ(ns, k.surfaces_read);
    }
}

}  // namespace
