#include "brevane_meshing/tessellation/boundary_curve.hpp"

#include <unordered_map>

namespace brevane_meshing::tessellation {

brevane_core::Result<brevane_modeling::geometry::Division> BoundaryCurve::parameter_division(
    std::pair<double, double> range, double tolerance) const {
    auto division = curve.parameter_division(range, tolerance);
    if (!division) return division;
    const auto own = brevane_traits::traits::curve::try_range_tuple(curve.parameter_range());
    if (!own) return division;
    for (std::size_t k = 0; k < division->params.size(); ++k) {
        if (division->params[k] == own->first) division->points[k] = start;
        if (division->params[k] == own->second) division->points[k] = end;
    }
    return division;
}

BoundaryShell to_boundary_shell(const brevane_topology::Shell<brevane_core::Point3, brevane_modeling::geometry::Curve,
                                                              brevane_modeling::geometry::Surface>& shell) {
    using brevane_topology::Id;
    using V = brevane_topology::Vertex<brevane_core::Point3>;
    using E = brevane_topology::Edge<brevane_core::Point3, BoundaryCurve>;
    std::unordered_map<Id, V> vertices;
    std::unordered_map<Id, E> edges;
    auto vertex = [&](const V& v) -> const V& {
        auto it = vertices.find(v.id());
        if (it != vertices.end()) return it->second;
        V copy(v.point());
        copy.set_stable_id(v.stable_id());
        return vertices.emplace(v.id(), std::move(copy)).first->second;
    };
    BoundaryShell out;
    for (const auto& f : shell) {
        std::vector<brevane_topology::Wire<brevane_core::Point3, BoundaryCurve>> wires;
        for (const auto& w : f.absolute_boundaries()) {
            brevane_topology::Wire<brevane_core::Point3, BoundaryCurve> nw;
            for (const auto& e : w) {
                auto it = edges.find(e.id());
                if (it == edges.end()) {
                    const V& a = vertex(e.absolute_front());
                    const V& b = vertex(e.absolute_back());
                    BoundaryCurve c{e.curve(), a.point(), b.point()};
                    it = edges
                             .emplace(e.id(),
                                      E::from_parts(a, b, brevane_topology::Handle<BoundaryCurve>(std::move(c)), true))
                             .first;
                }
                nw.push_back(e.orientation() ? it->second : it->second.inverse());
            }
            wires.push_back(std::move(nw));
        }
        out.push_back(
            brevane_topology::Face<brevane_core::Point3, BoundaryCurve, brevane_modeling::geometry::Surface>::
                from_parts(std::move(wires), brevane_topology::Handle<brevane_modeling::geometry::Surface>(f.surface()),
                           f.orientation()));
    }
    return out;
}

}  // namespace brevane_meshing::tessellation
