#pragma once
// Per-element steps that the kernel's topology routines apply to every edge
// of a boundary. They read an edge through a small interface:
//
//   edge.orientation()      true when the edge runs from front to back
//   edge.front(), .back()   its vertices (shared handles)
//   edge.curve_cell()       the cell holding its curve
//   vertex->point_cell()    the cell holding its point
//   cell.lock()             a guard over the cell's geometry
//   cell.value()            the geometry (under the guard)
//   id::Id of a cell        the identity of a vertex or an edge

#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "brevane_core/id.hpp"
#include "brevane_core/vec.hpp"

namespace brevane_core::element_steps {

// The start vertex of an edge as it is used.
template <class Edge>
auto start_vertex(const Edge& e) {
    return e.orientation() ? e.front() : e.back();
}

// The points of a polyline curve cell in the direction the edge is used.
template <class Cell>
std::vector<Point3> oriented_polyline_points(Cell& cell, bool orientation) {
    auto guard = cell.lock();
    const auto& pts = cell.value();
    std::vector<Point3> out;
    out.reserve(pts.size());
    if (orientation) {
        out.assign(pts.begin(), pts.end());
    } else {
        out.assign(pts.rbegin(), pts.rend());
    }
    return out;
}

// True when the edge's start vertex lies off the height h (|z − h| ≥ 1e-9,
// a NaN difference included).
template <class Edge>
bool front_off_height(Edge edge, double h) {
    auto v = start_vertex(edge);
    double z;
    {
        auto& cell = v->point_cell();
        auto guard = cell.lock();
        z = cell.value()[2];
    }
    return !(std::abs(z - h) < 1e-9);
}

// The edge that the boundary table stores under the edge's start vertex.
template <class Edge, class Table>
const typename Table::mapped_type* boundary_edge_at_front(Edge edge, const Table& table) {
    auto v = start_vertex(edge);
    auto it = table.find(id::Id(&v->point_cell()));
    return it == table.end() ? nullptr : &it->second;
}

template <class Edge, class Set>
void insert_edge_id(Edge edge, Set& set) {
    set.insert(id::Id(&edge.curve_cell()));
}

template <class Edge, class Set>
void insert_front_id(Edge edge, Set& set) {
    auto v = start_vertex(edge);
    set.insert(id::Id(&v->point_cell()));
}

}  // namespace brevane_core::element_steps
