#include "brevane_core/element_steps.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace {

using namespace brevane_core;
using namespace brevane_core::element_steps;

// Stand-in topology: lock-guarded cells, shared vertices, edges of handles.
template <class T>
struct Cell {
    T v;
    std::mutex m;
    std::unique_lock<std::mutex> lock() { return std::unique_lock(m); }
    const T& value() const { return v; }
};
struct Vertex {
    Cell<Point3> cell;
    Cell<Point3>& point_cell() { return cell; }
};
struct Edge {
    std::shared_ptr<Vertex> f, b;
    std::shared_ptr<Cell<std::vector<Point3>>> curve;
    bool flag = true;
    bool orientation() const { return flag; }
    std::shared_ptr<Vertex> front() const { return f; }
    std::shared_ptr<Vertex> back() const { return b; }
    Cell<std::vector<Point3>>& curve_cell() const { return *curve; }
};

std::shared_ptr<Vertex> vertex(Point3 p) {
    auto v = std::make_shared<Vertex>();
    v->cell.v = p;
    return v;
}

TEST(ElementSteps, PolylinePointsAndHeights) {
    Cell<std::vector<Point3>> poly;
    poly.v = {vec3(0, 0, 0), vec3(1, 0, 0), vec3(2, 0, 0)};
    EXPECT_EQ(oriented_polyline_points(poly, true), poly.v);
    EXPECT_EQ(oriented_polyline_points(poly, false),
              (std::vector<Point3>{vec3(2, 0, 0), vec3(1, 0, 0), vec3(0, 0, 0)}));
    Cell<std::vector<Point3>> empty;
    EXPECT_TRUE(oriented_polyline_points(empty, false).empty());

    auto curve = std::make_shared<Cell<std::vector<Point3>>>();
    struct Case {
        double z;
        bool off;
    };
    for (auto c : {Case{1 + 1e-9, true}, Case{1 + 5e-10, false}, Case{std::nan(""), true}}) {
        Edge e{vertex(vec3(0, 0, c.z)), vertex(vec3(0, 0, 7)), curve, true};
        EXPECT_EQ(front_off_height(e, 1.0), c.off) << c.z;
    }
    Edge reversed{vertex(vec3(0, 0, 7)), vertex(vec3(0, 0, 1)), curve, false};
    EXPECT_FALSE(front_off_height(reversed, 1.0));
}

TEST(ElementSteps, BoundaryLookupAndIdentitySets) {
    auto a = vertex(vec3(0, 0, 0)), b = vertex(vec3(1, 0, 0)), c = vertex(vec3(1, 1, 0)), d = vertex(vec3(0, 1, 0));
    auto cell = [] { return std::make_shared<Cell<std::vector<Point3>>>(); };
    std::vector<Edge> loop{{a, b, cell()}, {b, c, cell()}, {c, d, cell()}, {d, a, cell()}};
    std::unordered_map<id::Id<Cell<Point3>>, int> table;
    EXPECT_EQ(boundary_edge_at_front(loop[0], table), nullptr);
    table.emplace(id::Id(&b->point_cell()), 42);
    const Edge other{b, d, cell()};
    EXPECT_EQ(*boundary_edge_at_front(loop[1], table), 42);
    EXPECT_EQ(boundary_edge_at_front(loop[1], table), boundary_edge_at_front(other, table));

    std::unordered_set<id::Id<Cell<Point3>>> fronts;
    for (const auto& e : loop) insert_front_id(e, fronts);
    EXPECT_EQ(fronts.size(), 4u);
    std::unordered_set<id::Id<Cell<std::vector<Point3>>>> edges;
    Edge flipped = loop[0];
    flipped.flag = false;
    insert_edge_id(loop[0], edges);
    insert_edge_id(flipped, edges);
    EXPECT_EQ(edges.size(), 1u);
}

}  // namespace
