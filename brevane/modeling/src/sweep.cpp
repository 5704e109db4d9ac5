#include "brevane_modeling/sweep.hpp"

#include <cmath>

#include "brevane_geometry/decorators/conversions.hpp"

namespace brevane_modeling::sweep {

namespace decorators = brevane_geometry::decorators;
namespace specifieds = brevane_geometry::specifieds;
using brevane_topology::Handle;
using brevane_topology::Id;

PointConnector line_connector() {
    return [](const Point3& a, const Point3& b) { return Curve{specifieds::Line<3>{a, b}}; };
}

CurveConnector extrude_connector(const Vector3& d) {
    return [d](const Curve& c0, const Curve&) {
        auto s = geometry::ExtrusionSurface{c0, d}.to_same_geometry();
        // Parameter and intersection curves are not extruded by the callers.
        return s ? std::move(*s) : Surface{};
    };
}

// The arc that p describes turning by the angle: the unit circle placed
// with its centre on the axis and its x direction towards p.
PointConnector arc_connector(const Point3& origin, const Vector3& axis, double angle) {
    return [=](const Point3& p, const Point3&) {
        const Point3 c = origin + axis * brevane_core::dot(p - origin, axis);
        const Vector3 r = p - c;
        Matrix4 m;
        m.cols[0] = brevane_core::extend(r, 0.0);
        m.cols[1] = brevane_core::extend(brevane_core::cross(axis, r), 0.0);
        m.cols[2] = brevane_core::extend(axis, 0.0);
        m.cols[3] = brevane_core::extend(c, 1.0);
        const decorators::CircleArc arc{{decorators::UnitCircle3{}, {0.0, angle}}, m, true};
        return Curve{decorators::to_same_geometry(arc)};
    };
}

CurveConnector revolute_connector(const Point3& origin, const Vector3& axis) {
    return [=](const Curve& c0, const Curve&) {
        return Surface{geometry::RevolutionSurface{
            decorators::RevolutionSurface<Curve>{c0, {origin, axis / brevane_core::norm(axis)}}, Matrix4::identity(),
            true}};
    };
}

Matrix4 translation(const Vector3& d) {
    Matrix4 m = Matrix4::identity();
    m.cols[3] = brevane_core::extend(d, 1.0);
    return m;
}

Matrix4 rotation(const Point3& origin, const Vector3& axis, double angle) {
    const brevane_core::Matrix3 r = decorators::from_axis_angle(axis, angle);
    Matrix4 m = Matrix4::identity();
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) m.at(i, j) = r.at(i, j);
    const Point3 t = origin - r * origin;
    m.cols[3] = brevane_core::extend(t, 1.0);
    return m;
}

namespace {

Vertex moved(const Vertex& v, const Matrix4& t) {
    Vertex n(brevane_core::transform_point(t, v.point()));
    n.set_stable_id(v.stable_id());
    return n;
}

Edge path(const Vertex& a, const Vertex& b, const Connectors& c) {
    return Edge::from_parts(a, b, Handle<Curve>(c.point(a.point(), b.point())), true);
}

Edge moved(const Edge& e, const Matrix4& t) {
    const Vertex a = moved(e.absolute_front(), t), b = moved(e.absolute_back(), t);
    return Edge::from_parts(a, b, Handle<Curve>(e.curve().transformed(t)), e.orientation());
}

// A moved copy of whole shells' worth of geometry, sharing as the source
// shares.
template <class Elem>
auto mapping(const Matrix4& t) {
    return std::tuple{[t](const Point3& p) { return brevane_core::transform_point(t, p); },
                      [t](const Curve& c) { return c.transformed(t); },
                      [t](const Surface& s) { return s.transformed(t); }};
}

Face moved(const Face& f, const Matrix4& t) {
    auto [pm, cm, sm] = mapping<Face>(t);
    return brevane_topology::mapped(Shell{f}, pm, cm, sm)[0];
}

Wire moved(const Wire& w, const Matrix4& t) {
    auto [pm, cm, sm] = mapping<Wire>(t);
    const Face f = Face::from_parts({w}, Handle<Surface>(Surface{}), true);
    return brevane_topology::mapped(Shell{f}, pm, cm, sm)[0].absolute_boundaries()[0];
}

Face with_one_wire(Wire w, Surface s, bool orientation) {
    return Face::from_parts({std::move(w)}, Handle<Surface>(std::move(s)), orientation);
}

Face sub_connect(const Edge& e0, const Edge& e1, const Connectors& c, std::unordered_map<Id, Edge>& cache) {
    const Vertex &f0 = e0.front(), &b0 = e0.back(), &f1 = e1.front(), &b1 = e1.back();
    auto get = [&](const Vertex& x0, const Vertex& x1) {
        auto it = cache.find(x0.id());
        if (it == cache.end()) it = cache.emplace(x0.id(), path(x0, x1, c)).first;
        return it->second;
    };
    const Edge a = get(f0, f1);
    const Edge b = get(b0, b1);
    Surface s = c.curve(e0.curve(), e1.curve());
    Wire w = e0.orientation() ? Wire{e0, b, e1.inverse(), a.inverse()} : Wire{a, e1, b.inverse(), e0.oriented(true)};
    return with_one_wire(std::move(w), std::move(s), e0.orientation());
}

// The side faces between a face (or wire) and its moved copy.
std::vector<Face> sides(const std::vector<Edge>& from, const std::vector<Edge>& to, const Connectors& c) {
    std::vector<std::pair<Edge, Edge>> pairs;
    for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) pairs.emplace_back(from[i], to[i]);
    return connect_raw_wires(pairs, c);
}

std::vector<Edge> edges_of(const Wire& w) { return {w.begin(), w.end()}; }

Solid solid_of(Shell s) { return Solid{{std::move(s)}, {1}, std::nullopt}; }

}  // namespace

Face connect_edges(const Edge& e0, const Edge& e1, const Connectors& c) {
    const Edge a = path(e0.front(), e1.front(), c);
    const Edge b = path(e0.back(), e1.back(), c);
    Surface s = c.curve(e0.curve(), e1.curve());
    Wire w = e0.orientation() ? Wire{e0, b, e1.inverse(), a.inverse()} : Wire{e0.oriented(true), a, e1, b.inverse()};
    return with_one_wire(std::move(w), std::move(s), e0.orientation());
}

std::vector<Face> connect_raw_wires(const std::vector<std::pair<Edge, Edge>>& pairs, const Connectors& c) {
    std::unordered_map<Id, Edge> cache;
    std::vector<Face> out;
    for (const auto& [e0, e1] : pairs) out.push_back(sub_connect(e0, e1, c, cache));
    return out;
}

Edge sweep(const Vertex& v, const Matrix4& t, const Connectors& c) { return path(v, moved(v, t), c); }

Face sweep(const Edge& e, const Matrix4& t, const Connectors& c) { return connect_edges(e, moved(e, t), c); }

Solid sweep(const Face& f, const Matrix4& t, const Connectors& c) {
    const Face top = moved(f, t);
    Shell shell{f.inverse()};
    for (auto& s : sides(f.edge_iter(), top.edge_iter(), c)) shell.push_back(std::move(s));
    shell.push_back(top);
    return solid_of(std::move(shell));
}

Wire multi_sweep(const Vertex& v, const Matrix4& t, const Connectors& c, std::size_t n) {
    Wire w;
    Vertex cur = v;
    for (std::size_t i = 0; i < n; ++i) {
        Vertex next = moved(cur, t);
        w.push_back(path(cur, next, c));
        cur = next;
    }
    return w;
}

Shell multi_sweep(const Edge& e, const Matrix4& t, const Connectors& c, std::size_t n) {
    Shell s;
    Edge cur = e;
    for (std::size_t i = 0; i < n; ++i) {
        Edge next = moved(cur, t);
        s.push_back(connect_edges(cur, next, c));
        cur = next;
    }
    return s;
}

Shell multi_sweep(const Wire& w, const Matrix4& t, const Connectors& c, std::size_t n) {
    Shell s;
    Wire cur = w;
    for (std::size_t i = 0; i < n; ++i) {
        Wire next = moved(cur, t);
        for (auto& f : sides(edges_of(cur), edges_of(next), c)) s.push_back(std::move(f));
        cur = next;
    }
    return s;
}

Solid multi_sweep(const Face& f, const Matrix4& t, const Connectors& c, std::size_t n) {
    Shell shell{f.inverse()};
    Face cur = f;
    for (std::size_t i = 0; i < n; ++i) {
        Face next = moved(cur, t);
        for (auto& s : sides(cur.edge_iter(), next.edge_iter(), c)) shell.push_back(std::move(s));
        cur = next;
    }
    shell.push_back(cur);
    return solid_of(std::move(shell));
}

Wire closed_sweep(const Vertex& v, const Matrix4& t, const Connectors& c, std::size_t n) {
    Wire w;
    Vertex cur = v;
    for (std::size_t i = 1; i < n; ++i) {
        Vertex next = moved(cur, t);
        w.push_back(path(cur, next, c));
        cur = next;
    }
    w.push_back(path(cur, v, c));
    return w;
}

Shell closed_sweep(const Edge& e, const Matrix4& t, const Connectors& c, std::size_t n) {
    Shell s;
    Edge cur = e;
    for (std::size_t i = 1; i < n; ++i) {
        Edge next = moved(cur, t);
        s.push_back(connect_edges(cur, next, c));
        cur = next;
    }
    s.push_back(connect_edges(cur, e, c));
    return s;
}

Shell closed_sweep(const Wire& w, const Matrix4& t, const Connectors& c, std::size_t n) {
    Shell s;
    Wire cur = w;
    for (std::size_t i = 1; i < n; ++i) {
        Wire next = moved(cur, t);
        for (auto& f : sides(edges_of(cur), edges_of(next), c)) s.push_back(std::move(f));
        cur = next;
    }
    for (auto& f : sides(edges_of(cur), edges_of(w), c)) s.push_back(std::move(f));
    return s;
}

Solid closed_sweep(const Face& f, const Matrix4& t, const Connectors& c, std::size_t n) {
    Solid solid{{}, {1}, std::nullopt};
    for (const auto& b : f.boundaries()) solid.boundaries.push_back(closed_sweep(b, t, c, n));
    return solid;
}

Solid extrude(const Face& f, const Vector3& d) {
    return sweep(f, translation(d), Connectors{line_connector(), extrude_connector(d)});
}

}  // namespace brevane_modeling::sweep
