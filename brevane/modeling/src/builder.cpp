#include "brevane_modeling/builder.hpp"

#include <cmath>
#include <limits>
#include <numbers>

namespace brevane_modeling {

namespace decorators = brevane_geometry::decorators;
namespace specifieds = brevane_geometry::specifieds;
using brevane_core::Matrix4;
using brevane_core::Point3;
using brevane_core::Vector3;
using brevane_geometry::decorators::CircleArc;

std::string errors::Error::message() const {
    switch (kind) {
        case Kind::TopologyError:
            return brevane_topology::errors::message(topology);
        case Kind::NonPlanarWire:
            return "cannot attach a plane to a wire that is not on one plane.";
        case Kind::EdgeCountMismatch:
            return "The wires must contain the same number of edges to create a homotopy.";
        case Kind::OpenProfileWire:
            return "all wires must be closed for profile construction.";
        case Kind::AmbiguousNesting:
            return "ambiguous nesting between loops; loops may overlap or touch.";
        case Kind::NoOuterLoop:
            return "no outer loop found; at least one wire must have positive signed area.";
        case Kind::DegenerateArcTangent:
            return "circular-arc tangent is degenerate (zero or near-zero).";
        case Kind::ArcTangentParallelToChord:
            return "circular-arc tangent is parallel to the chord between the arc endpoints.";
    }
    return {};
}

namespace {

CircleArc placed(const Vector3& x, const Vector3& a, const Point3& c, double angle) {
    Matrix4 m;
    m.cols[0] = brevane_core::extend(x, 0.0);
    m.cols[1] = brevane_core::extend(brevane_core::cross(a, x), 0.0);
    m.cols[2] = brevane_core::extend(a, 0.0);
    m.cols[3] = brevane_core::extend(c, 1.0);
    return CircleArc{{decorators::UnitCircle3{}, {0.0, angle}}, m, true};
}

}  // namespace

namespace geom_impls {

CircleArc circle_arc(const Point3& p, const Point3& origin, const Vector3& axis, double angle) {
    const Point3 c = origin + axis * brevane_core::dot(p - origin, axis);
    return placed(p - c, axis, c, angle);
}

CircleArc circle_arc_by_three_points(const Point3& start, const Point3& end, const Point3& transit) {
    using brevane_core::cross;
    using brevane_core::dot;
    using brevane_core::norm2;
    const Vector3 u = start - transit, w = end - transit;
    const double phi = std::atan2(brevane_core::norm(cross(u, w)), dot(u, w));
    const Vector3 wu = cross(w, u);
    const Vector3 a = wu / brevane_core::norm(wu);
    const Vector3 s = transit - start, d = end - start;
    const double ss = norm2(s), dd = norm2(d), sd = dot(s, d);
    const double den = ss * dd - sd * sd;
    const double alpha = dd * (ss - sd) / (2 * den), beta = ss * (dd - sd) / (2 * den);
    Point3 c = start + s * alpha + d * beta;
    c = c + a * dot(start - c, a);
    return placed(start - c, a, c, 2 * (std::numbers::pi - phi));
}

std::optional<specifieds::Plane> attach_plane(std::vector<std::vector<Point3>> loops) {
    if (loops.empty()) return std::nullopt;
    Point3 c{};
    for (const auto& l : loops)
        for (const auto& p : l) c += p;
    c = c / static_cast<double>(loops.size());
    Vector3 n{};
    for (const auto& l : loops) {
        if (l.size() < 3) continue;
        for (std::size_t i = 0; i < l.size(); ++i) n += brevane_core::cross(l[i] - c, l[(i + 1) % l.size()] - c);
    }
    if (std::abs(n[0]) <= brevane_core::TOLERANCE && std::abs(n[1]) <= brevane_core::TOLERANCE &&
        std::abs(n[2]) <= brevane_core::TOLERANCE)
        return std::nullopt;
    n = n / brevane_core::norm(n);
    Vector3 e1;
    if (std::abs(n[0]) > std::abs(n[2]) || std::abs(n[1]) > std::abs(n[2]))
        e1 = brevane_core::vec3(-n[1], n[0], 0) / std::sqrt(n[0] * n[0] + n[1] * n[1]);
    else
        e1 = brevane_core::vec3(-n[2], 0, n[0]) / std::sqrt(n[0] * n[0] + n[2] * n[2]);
    const Vector3 e2 = brevane_core::cross(n, e1);
    // The frame is a rotation: its inverse is its transpose.
    const double inf = std::numeric_limits<double>::infinity();
    Point3 lo = brevane_core::vec3(inf, inf, inf), hi = -lo;
    for (const auto& l : loops)
        for (const auto& p : l) {
            const Point3 q =
                brevane_core::vec3(brevane_core::dot(e1, p), brevane_core::dot(e2, p), brevane_core::dot(n, p));
            for (std::size_t k = 0; k < 3; ++k) {
                lo[k] = std::fmin(lo[k], q[k]);
                hi[k] = std::fmax(hi[k], q[k]);
            }
        }
    if (hi[2] - lo[2] > brevane_core::TOLERANCE) return std::nullopt;
    auto world = [&](double x, double y, double z) { return e1 * x + e2 * y + n * z; };
    return specifieds::Plane{world(lo[0], lo[1], lo[2]), world(hi[0], lo[1], lo[2]), world(lo[0], hi[1], lo[2])};
}

}  // namespace geom_impls

brevane_core::Result<sweep::Wire> primitive::circle(const Point3& p, const Point3& origin, const Vector3& axis,
                                                    std::size_t division) {
    if (division == 1) return brevane_core::fault("Edge::new: front and back vertices must differ");
    const Point3 c = origin + axis * brevane_core::dot(p - origin, axis);
    const CircleArc whole = placed(p - c, axis, c, 0.0);
    std::vector<sweep::Vertex> vs;
    std::vector<double> angles;
    for (std::size_t i = 0; i < division; ++i) {
        const double t = static_cast<double>(i) * 6.283185307179586 / static_cast<double>(division);
        angles.push_back(t);
        vs.emplace_back(
            brevane_core::transform_point(whole.transform, brevane_core::vec3(std::cos(t), std::sin(t), 0)));
    }
    sweep::Wire w;
    for (std::size_t i = 0; i < division; ++i) {
        CircleArc arc = whole;
        arc.entity.range = {angles[i], i + 1 < division ? angles[i + 1] : 6.283185307179586};
        auto e = sweep::Edge::make(vs[i], vs[(i + 1) % division], sweep::Curve{decorators::to_same_geometry(arc)});
        if (!e) return std::unexpected(e.error());
        w.push_back(std::move(*e));
    }
    return w;
}

namespace {

struct Revolver {
    Matrix4 step;
    sweep::Connectors connectors;
};

brevane_core::Result<Revolver> revolver(const Point3& origin, const Vector3& axis, builder::RevolveAngle angle,
                                        std::size_t division) {
    if (angle.full && division < 2) return brevane_core::fault("division must be 2 or greater for closed revolve");
    if (!angle.full && division < 1) return brevane_core::fault("division must be 1 or greater");
    Vector3 u = axis;
    double step;
    if (angle.full) {
        step = 6.283185307179586 / static_cast<double>(division);
    } else {
        const double s = std::signbit(angle.angle) ? -1.0 : 1.0;
        u = axis * s;
        step = (angle.angle * s) / static_cast<double>(division);
    }
    return Revolver{sweep::rotation(origin, u, step),
                    {sweep::arc_connector(origin, u, step), sweep::revolute_connector(origin, u)}};
}

template <class T>
auto turn(const T& element, const Point3& origin, const Vector3& axis, builder::RevolveAngle angle,
          std::size_t division) -> brevane_core::Result<decltype(sweep::multi_sweep(element, Matrix4{}, {}, 0))> {
    auto r = revolver(origin, axis, angle, division);
    if (!r) return std::unexpected(r.error());
    if (angle.full) return sweep::closed_sweep(element, r->step, r->connectors, division);
    return sweep::multi_sweep(element, r->step, r->connectors, division);
}

bool on_axis(const Point3& p, const Point3& origin, const Vector3& axis) {
    const Vector3 c = brevane_core::cross(p - origin, axis);
    return std::abs(c[0]) <= brevane_core::TOLERANCE && std::abs(c[1]) <= brevane_core::TOLERANCE &&
           std::abs(c[2]) <= brevane_core::TOLERANCE;
}

// The curve of an edge in the edge's direction.
sweep::Curve directed(const sweep::Edge& e) { return e.orientation() ? e.curve() : e.curve().inverse(); }

sweep::Wire outer(const sweep::Face& f) { return f.boundaries().back(); }
sweep::Surface oriented_surface(const sweep::Face& f) { return f.orientation() ? f.surface() : f.surface().inverse(); }
sweep::Face rebuilt(sweep::Wire w, const sweep::Face& old) {
    return sweep::Face::from_parts({std::move(w)}, brevane_topology::Handle<sweep::Surface>(oriented_surface(old)),
                                   true);
}
sweep::Edge new_edge(const sweep::Vertex& a, const sweep::Vertex& b, sweep::Curve c) {
    return sweep::Edge::from_parts(a, b, brevane_topology::Handle<sweep::Curve>(std::move(c)), true);
}

}  // namespace

brevane_core::Result<sweep::Wire> builder::revolve(const sweep::Vertex& v, const Point3& origin, const Vector3& axis,
                                                   RevolveAngle angle, std::size_t division) {
    return turn(v, origin, axis, angle, division);
}
brevane_core::Result<sweep::Shell> builder::revolve(const sweep::Edge& e, const Point3& origin, const Vector3& axis,
                                                    RevolveAngle angle, std::size_t division) {
    return turn(e, origin, axis, angle, division);
}
brevane_core::Result<sweep::Shell> builder::revolve(const sweep::Wire& w, const Point3& origin, const Vector3& axis,
                                                    RevolveAngle angle, std::size_t division) {
    return turn(w, origin, axis, angle, division);
}
brevane_core::Result<sweep::Solid> builder::revolve(const sweep::Face& f, const Point3& origin, const Vector3& axis,
                                                    RevolveAngle angle, std::size_t division) {
    return turn(f, origin, axis, angle, division);
}

brevane_core::Result<sweep::Shell> builder::revolve_wire(const sweep::Wire& wire, const Point3& origin,
                                                         const Vector3& axis, RevolveAngle angle,
                                                         std::size_t division) {
    if (wire.empty()) return sweep::Shell{};
    sweep::Wire w = wire;
    const bool front_pole = on_axis(w.front_vertex()->point(), origin, axis);
    const bool back_pole = on_axis(w.back_vertex()->point(), origin, axis);
    if (w.size() == 1 && back_pole) {
        const sweep::Edge& e = w[0];
        sweep::Curve front = directed(e);
        const auto [t0, t1] = front.range_tuple();
        const double tm = (t0 + t1) * 0.5;
        const sweep::Vertex mid(front.evaluate(tm));
        sweep::Curve back = front.cut(tm);
        w = sweep::Wire{new_edge(e.front(), mid, std::move(front)), new_edge(mid, e.back(), std::move(back))};
    }
    auto turned = revolve(w, origin, axis, angle, division);
    if (!turned) return std::unexpected(turned.error());
    sweep::Shell shell = std::move(*turned);
    const std::size_t m = w.size(), n = shell.size() / m;
    if (front_pole) {
        sweep::Edge e = shell[0].boundaries()[0][0];
        for (std::size_t k = 0; k < n; ++k) {
            const sweep::Face& f = shell[k * m];
            const sweep::Wire ow = outer(f);
            if (ow.size() < 4) return brevane_core::fault("Out of bounds access");
            sweep::Wire nw{e, ow[1]};
            const sweep::Edge closing = angle.full && k + 1 == n ? shell[0].boundaries()[0][0].inverse()
                                                                 : new_edge(ow[2].front(), e.front(), directed(ow[2]));
            nw.push_back(closing);
            shell[k * m] = rebuilt(std::move(nw), f);
            e = closing.inverse();
        }
    }
    if (back_pole) {
        sweep::Edge e = shell[m - 1].boundaries()[0][0];
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = (k + 1) * m - 1;
            const sweep::Face& f = shell[i];
            const sweep::Wire ow = outer(f);
            if (ow.size() < 4) return brevane_core::fault("Out of bounds access");
            sweep::Wire nw{e};
            const sweep::Edge closing = angle.full && k + 1 == n ? shell[m - 1].boundaries()[0][0].inverse()
                                                                 : new_edge(e.back(), ow[2].back(), directed(ow[2]));
            nw.push_back(closing);
            nw.push_back(ow[3]);
            shell[i] = rebuilt(std::move(nw), f);
            e = closing.inverse();
        }
    }
    return shell;
}

brevane_core::Result<sweep::Edge> builder::line(const sweep::Vertex& front, const sweep::Vertex& back) {
    const Point3 p = front.point();
    const Point3 q = back.point();
    return sweep::Edge::make(front, back, sweep::Curve{specifieds::Line<3>{p, q}});
}

brevane_core::Result<sweep::Edge> builder::try_circle_arc(const sweep::Vertex& front, const sweep::Vertex& back,
                                                          const Point3& transit) {
    const Point3 p = front.point();
    const Point3 q = back.point();
    const CircleArc arc = geom_impls::circle_arc_by_three_points(p, q, transit);
    return sweep::Edge::make(front, back, sweep::Curve{decorators::to_same_geometry(arc)});
}

brevane_core::Result<sweep::Edge> builder::bezier(const sweep::Vertex& front, const sweep::Vertex& back,
                                                  const std::vector<Point3>& inter) {
    std::vector<Point3> pts;
    pts.reserve(inter.size() + 2);
    pts.push_back(front.point());
    pts.insert(pts.end(), inter.begin(), inter.end());
    pts.push_back(back.point());
    const std::size_t degree = inter.size() + 1;
    auto curve = brevane_geometry::nurbs::BsplineCurve<3>::new_unchecked(
        brevane_geometry::nurbs::KnotVector::bezier_knot(degree), std::move(pts));
    return sweep::Edge::make(front, back, sweep::Curve{std::move(curve)});
}

brevane_core::Result<std::expected<sweep::Shell, errors::Error>> builder::try_wire_homotopy(const sweep::Wire& w0,
                                                                                            const sweep::Wire& w1) {
    using Out = std::expected<sweep::Shell, errors::Error>;
    if (w0.size() != w1.size()) return Out(std::unexpected(errors::Error::of(errors::Error::Kind::EdgeCountMismatch)));
    // Connecting lines by the identities of the vertex pair they join, in
    // the order they are made; a wire has few edges, so a list will do.
    std::vector<std::pair<std::pair<sweep::Vertex, sweep::Vertex>, sweep::Edge>> lines;
    auto connect = [&](const sweep::Vertex& a, const sweep::Vertex& b) -> brevane_core::Result<sweep::Edge> {
        for (const auto& [ends, e] : lines)
            if (ends.first.id() == a.id() && ends.second.id() == b.id()) return e;
        auto e = line(a, b);
        if (!e) return std::unexpected(e.error());
        lines.push_back({{a, b}, *e});
        return *e;
    };
    auto directed = [](const sweep::Edge& e) {
        sweep::Curve c = e.curve();
        if (!e.orientation()) c.invert();
        return c;
    };
    sweep::Shell shell;
    for (std::size_t i = 0; i < w0.size(); ++i) {
        const sweep::Edge& e0 = w0[i];
        const sweep::Edge& e1 = w1[i];
        auto a = connect(e0.front(), e1.front());
        if (!a) return std::unexpected(a.error());
        auto b = connect(e0.back(), e1.back());
        if (!b) return std::unexpected(b.error());
        auto surface = geometry::HomotopySurface{directed(e0), directed(e1)}.to_same_geometry();
        if (!surface) return std::unexpected(surface.error());
        sweep::Wire boundary{e0, *b, e1.inverse(), a->inverse()};
        shell.push_back(sweep::Face::from_parts({std::move(boundary)},
                                                brevane_topology::Handle<sweep::Surface>(std::move(*surface)), true));
    }
    return Out(std::move(shell));
}

std::expected<sweep::Face, errors::Error> builder::try_attach_plane(const std::vector<sweep::Wire>& wires) {
    std::vector<std::vector<Point3>> loops;
    for (const auto& w : wires) {
        std::vector<Point3> pts;
        for (const auto& e : w) {
            // Each edge's points along its curve, without the last, so that
            // curved edges count with their shape.
            const sweep::Curve curve = e.curve();
            const auto [t0, t1] = curve.range_tuple();
            for (int k = 0; k < 4; ++k) {
                const double f = k / 4.0;
                const double t = e.orientation() ? t0 + (t1 - t0) * f : t1 - (t1 - t0) * f;
                pts.push_back(curve.evaluate(t));
            }
        }
        loops.push_back(std::move(pts));
    }
    auto plane = geom_impls::attach_plane(std::move(loops));
    if (!plane) return std::unexpected(errors::Error::of(errors::Error::Kind::NonPlanarWire));
    auto f = sweep::Face::try_new(wires, sweep::Surface{*plane});
    if (!f) return std::unexpected(errors::Error::from(f.error()));
    return std::move(*f);
}

}  // namespace brevane_modeling
