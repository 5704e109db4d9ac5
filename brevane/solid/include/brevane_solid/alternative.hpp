#pragma once
// The curve the boolean operations put on edges: a model curve, or an
// intersection curve led by a polyline on two surfaces; and the steps of
// their loop store that this package holds so far: substituting a vertex in
// the edges of the loops, and projecting a point list onto a surface.

#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "brevane_core/fault.hpp"
#include "brevane_geometry/decorators/intersection_curve.hpp"
#include "brevane_mesh/polyline_curve.hpp"
#include "brevane_modeling/geometry/surface.hpp"
#include "brevane_topology/topology.hpp"

namespace brevane_solid {

using brevane_core::Point3;
using brevane_modeling::geometry::Curve;
using brevane_modeling::geometry::Surface;

namespace alternative {

using PolylineIntersection =
    brevane_geometry::decorators::IntersectionCurve<brevane_mesh::PolylineCurve<Point3>, Surface, Surface>;

struct Alternative {
    std::variant<Curve, PolylineIntersection> v;
    Point3 evaluate(double t) const {
        return std::visit([&](const auto& c) { return c.evaluate(t); }, v);
    }
    brevane_traits::traits::curve::ParameterRange parameter_range() const {
        return std::visit([](const auto& c) { return c.parameter_range(); }, v);
    }
    // Keeps the part before t and returns the part after it.
    Alternative cut(double t) {
        return std::visit([&](auto& c) { return Alternative{c.cut(t)}; }, v);
    }
};

}  // namespace alternative

namespace loops {

// Replaced edges by identity, for one substitution.
template <class C>
using ReplacementCache = std::unordered_map<brevane_topology::Id, brevane_topology::Edge<Point3, C>>;

// Puts w in place of v in one edge occurrence: an edge with v at one end
// becomes (one shared per replaced edge) replacement edge with w there, a
// copy of the curve, no stable id, and the occurrence keeps its direction.
// An edge that would join w to itself is refused.
template <class C>
brevane_core::Result<void> substitute_vertex(brevane_topology::Edge<Point3, C>& e,
                                             const brevane_topology::Vertex<Point3>& v,
                                             const brevane_topology::Vertex<Point3>& w, ReplacementCache<C>& cache) {
    using Edge = brevane_topology::Edge<Point3, C>;
    const bool at_front = e.absolute_front().id() == v.id();
    const bool at_back = !at_front && e.absolute_back().id() == v.id();
    if (!at_front && !at_back) return {};
    const brevane_topology::Id i = e.id();
    auto it = cache.find(i);
    if (it == cache.end()) {
        const auto& a = at_front ? w : e.absolute_front();
        const auto& b = at_front ? e.absolute_back() : w;
        auto made = Edge::make(a, b, e.curve());
        if (!made) return std::unexpected(made.error());
        it = cache.emplace(i, std::move(*made)).first;
    }
    const bool last = e.curve_handle().use_count() == 1;
    Edge replacement = it->second.oriented(e.orientation());
    if (last) cache.erase(i);
    e = std::move(replacement);
    return {};
}

// The parameters of the points on the surface, last point first, each
// search started from the previous result; none when a point is not on it.
std::optional<std::vector<std::pair<double, double>>> project_points(const std::vector<Point3>& points,
                                                                     const Surface& surface,
                                                                     std::pair<double, double> seed);

}  // namespace loops

}  // namespace brevane_solid
