#include "brevane_geometry/t_spline.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <plinwark_support/json.hpp>

#include "brevane_geometry/nurbs/bspline_surface.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace t_spline_test {

namespace {

using namespace brevane_core;
using namespace brevane_geometry;
using namespace brevane_geometry::t_spline;
using D = TmeshDirection;
using Kind = errors::Error::Kind;

// Builds a mesh from points at integer knot coordinates and the links
// between them (each link removes the two default edge conditions first).
struct Builder {
    Tmesh mesh;
    std::map<std::pair<int, int>, std::size_t> at;
    std::size_t add(int u, int v, Point3 p) {
        const std::size_t i = mesh.add_point(p);
        at[{u, v}] = i;
        return i;
    }
    void link(std::pair<int, int> a, std::pair<int, int> b, D d, double w) {
        const std::size_t i = at.at(a), j = at.at(b);
        (void)mesh.remove_connection(i, d);
        (void)mesh.remove_connection(j, opposite(d));
        ASSERT_TRUE(mesh.connect(i, j, d, w).has_value());
    }
    void place() {
        for (const auto& [uv, i] : at) mesh.set_knot_coordinates(i, {uv.first, uv.second});
    }
};

Point3 grid_point(int i, int j) { return vec3(i, j, std::sin(i + 2.0 * j)); }

Tmesh grid4() {
    Builder b;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) b.add(i, j, grid_point(i, j));
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            if (i + 1 < 4) b.link({i, j}, {i + 1, j}, D::Right, 1);
            if (j + 1 < 4) b.link({i, j}, {i, j + 1}, D::Up, 1);
        }
    b.place();
    return b.mesh;
}

TEST(Tmesh, GridEvaluatesAsTheTensorProductSurface) {
    const Tmesh t = grid4();
    auto kv = t.generate_knot_vectors();
    ASSERT_TRUE(kv.has_value());
    EXPECT_EQ((*kv)[0].first.values(), (std::vector<double>{-1, -1, 0, 1, 2}));
    EXPECT_EQ((*kv)[1].first.values(), (std::vector<double>{-1, 0, 1, 2, 3}));
    EXPECT_EQ((*kv)[2].first.values(), (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ((*kv)[3].first.values(), (std::vector<double>{1, 2, 3, 4, 4}));

    // Σ P·N_i(u)N_j(v) / Σ N_i(u)N_j(v) is the rational surface of unit
    // weights over the global knot vector.
    const nurbs::KnotVector k({-1, -1, 0, 1, 2, 3, 4, 4});
    std::vector<std::vector<Vector4>> rows(4);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) rows[static_cast<std::size_t>(i)].push_back(extend(grid_point(i, j), 1.0));
    const nurbs::NurbsSurface ref(nurbs::BsplineSurface<4>::new_unchecked({k, k}, rows));
    for (double u : {0.0, 0.4, 1.0, 1.7, 2.5, 2.99})
        for (double v : {0.0, 0.6, 1.5, 2.2, 2.9}) {
            const Point3 got = *t.evaluate(u, v), want = ref.evaluate(u, v);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 1e-12) << u << "," << v;
            const Vector3 du = *t.derivative_mn(1, 0, u, v), rdu = ref.derivative_u(u, v);
            const Vector3 duv = *t.derivative_mn(1, 1, u, v), rduv = ref.derivative_uv(u, v);
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(du[c], rdu[c], 1e-9);
                EXPECT_NEAR(duv[c], rduv[c], 1e-9);
            }
        }
}

TEST(Tmesh, RayThroughATJunction) {
    Builder b;
    for (int u = 0; u <= 2; ++u)
        for (int v = 0; v <= 2; ++v)
            if (!(u == 1 && v == 1)) b.add(u, v, vec3(u, v, 0));
    for (int v : {0, 2}) {
        b.link({0, v}, {1, v}, D::Right, 1);
        b.link({1, v}, {2, v}, D::Right, 1);
    }
    for (int u : {0, 2}) {
        b.link({u, 0}, {u, 1}, D::Up, 1);
        b.link({u, 1}, {u, 2}, D::Up, 1);
    }
    b.link({1, 0}, {1, 2}, D::Up, 2);
    ASSERT_TRUE(b.mesh.remove_connection(b.at.at({0, 1}), D::Right).has_value());
    ASSERT_TRUE(b.mesh.remove_connection(b.at.at({2, 1}), D::Left).has_value());
    b.place();
    EXPECT_EQ(*b.mesh.cast_ray(b.at.at({0, 1}), D::Right), (std::array<double, 2>{1, 1}));
    EXPECT_EQ(*b.mesh.cast_ray(b.at.at({2, 1}), D::Left), (std::array<double, 2>{1, 1}));
    // Boundary rays: the edge condition, then zeros.
    EXPECT_EQ(*b.mesh.cast_ray(b.at.at({2, 2}), D::Right), (std::array<double, 2>{1, 0}));
    EXPECT_EQ(*b.mesh.cast_ray(b.at.at({1, 2}), D::Right), (std::array<double, 2>{1, 1}));
}

TEST(Tmesh, ConnectIsAllOrNothing) {
    Tmesh t;
    const auto a = t.add_point(vec3(0, 0, 0)), b = t.add_point(vec3(1, 0, 0));
    EXPECT_EQ(t.connect(a, a, D::Left, 1).error().message(),
              "A control point with the same knot coordinates already exists.");
    EXPECT_EQ(t.connect(a, b, D::Left, 1).error().kind, Kind::TmeshExistingConnection);
    ASSERT_TRUE(t.remove_connection(a, D::Left).has_value());
    EXPECT_EQ(t.remove_connection(a, D::Left).error().message(), "T-mesh connection does not exist.");
    // B's opposite slot still holds its edge condition: nothing changes.
    const auto before = t.control_points();
    EXPECT_EQ(t.connect(a, b, D::Left, 0.25).error().kind, Kind::TmeshExistingConnection);
    EXPECT_EQ(t.control_points(), before);
    ASSERT_TRUE(t.remove_connection(b, D::Right).has_value());
    t.set_knot_coordinates(a, {0.5, 0.75});
    ASSERT_TRUE(t.connect(a, b, D::Left, 0.25).has_value());
    EXPECT_EQ(t.control_points()[b].knot_coordinates, (std::pair{0.25, 0.75}));
    EXPECT_EQ(t.control_points()[a].slot(D::Left), Slot::point(b, 0.25));
    EXPECT_EQ(t.control_points()[b].slot(D::Right), Slot::point(a, 0.25));
    EXPECT_EQ(t.navigate_until_con(a, D::Up, D::Right).error().kind, Kind::TmeshControlPointNotFound);
    EXPECT_EQ(t.connect(a, 7, D::Up, 1).error().kind, Kind::TmeshControlPointNotFound);
}

TEST(Tmesh, RecordsHashesAndEdits) {
    Tmesh one;
    one.add_point(vec3(0, 0, 0));
    one.set_knot_coordinates(0, {0, 0});
    ASSERT_TRUE(one.remove_connection(0, D::Up).has_value());
    namespace json = plinwark_support::json;
    EXPECT_EQ(
        json::print(one.to_json()),
        R"({"connections":[[null,[null,1.0],[null,1.0],[null,1.0]]],"points":[[{"x":0.0,"y":0.0,"z":0.0},[0.0,0.0]]]})");

    const Tmesh g = grid4();
    auto back = Tmesh::from_json(g.to_json());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->control_points(), g.control_points());
    EXPECT_EQ(content_hash::digest(*back), content_hash::digest(g));

    auto self = Tmesh::from_json(*json::parse_buffered(
        R"({"points": [[{"x":0,"y":0,"z":0},[0,0]]], "connections": [[[0, 1.0], null, null, null]]})"));
    ASSERT_FALSE(self.has_value());
    EXPECT_EQ(self.error().message(), "A control point with the same knot coordinates already exists.");

    // An empty mesh feeds only its count.
    content_hash::ContentHasher empty, zero;
    Tmesh().content_hash(empty);
    zero.write_u64(0);
    EXPECT_EQ(empty.finish(), zero.finish());

    Tmesh inv = g;
    inv.invert();
    EXPECT_NEAR((*inv.evaluate(0.4, 1.7))[2], (*g.evaluate(1.7, 0.4))[2], 1e-12);
    inv.invert();
    EXPECT_EQ(inv.control_points(), g.control_points());

    auto b = g.to_bspline_surface(4);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->knot_vecs().first.size(), 11u);
    EXPECT_EQ(b->control_points().size(), 7u);
    EXPECT_EQ(greville_abscissae(nurbs::KnotVector({0, 0, 0, 0, 0.5, 1, 1, 1, 1}), 3),
              (std::vector<double>{0, 1.0 / 6, 0.5, 5.0 / 6, 1}));
}

TEST(Tmesh, BasisFunctionsAndSearches) {
    const std::vector<double> t{0, 1, 2, 3, 4};
    EXPECT_EQ(basis_function(t, 4), 0.0);
    EXPECT_EQ(basis_function(t, 0), 0.0);
    EXPECT_NEAR(basis_function(t, 1), 1.0 / 6, 1e-15);
    EXPECT_NEAR(basis_function(t, 2), 2.0 / 3, 1e-15);
    for (double x : {0.5, 1.5, 2.5, 3.5})
        for (std::size_t k : {1u, 2u}) {
            const double fd = (basis_function_der(t, k - 1, x + 1e-6) - basis_function_der(t, k - 1, x - 1e-6)) / 2e-6;
            EXPECT_NEAR(basis_function_der(t, k, x), fd, 1e-6) << x << " order " << k;
        }
    const Tmesh g = grid4();
    const Point3 on = *g.evaluate(0.4, 0.7);
    auto found = g.search_parameter(on, std::nullopt, 50);
    ASSERT_TRUE(found.has_value());
    EXPECT_NEAR(found->first, 0.4, 1e-6);
    EXPECT_FALSE(g.search_parameter(on + vec3(0, 0, 2e-6), std::nullopt, 50).has_value());
    EXPECT_TRUE(g.search_nearest_parameter(on + vec3(0, 0, 2e-6), std::nullopt, 50).has_value());
}

TEST(Tmesh, UninferableMeshIsAFault) {
    // A stem whose sideways walk meets the boundary.
    Tmesh t;
    t.add_point(vec3(0, 0, 0));
    t.add_point(vec3(1, 0, 0));
    ASSERT_TRUE(t.remove_connection(0, D::Right).has_value());
    auto r = t.evaluate(0.5, 0.5);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "T-mesh evaluation failed: Cannot locate the desired control point in the T-mesh.");
}

}  // namespace

}  // namespace t_spline_test
