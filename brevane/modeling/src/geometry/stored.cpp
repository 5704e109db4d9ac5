// The stored (JSON) form of the curve and surface sum types. Each value is
// externally tagged: an object whose single member is named after the
// variant and holds the variant's record. Records read from objects (any
// member order, unknown members skipped, repeated ones refused) or from
// arrays of their members in declaration order.

#include <array>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <plinwark_support/json/error.hpp>

#include "brevane_geometry/records.hpp"
#include "brevane_modeling/geometry/curve.hpp"
#include "brevane_modeling/geometry/surface.hpp"
#include "geometry/overloaded.hpp"

namespace brevane_modeling::geometry {

namespace nurbs = brevane_geometry::nurbs;
namespace specifieds = brevane_geometry::specifieds;
namespace decorators = brevane_geometry::decorators;
namespace records = brevane_geometry::records;
namespace sj = plinwark_support::json;
using brevane_core::fault;
using brevane_geometry::t_spline::Tmesh;

namespace {

constexpr std::array<std::string_view, 5> CURVE_NAMES{"Line", "BsplineCurve", "NurbsCurve", "ParameterCurve",
                                                      "IntersectionCurve"};
constexpr std::array<std::string_view, 5> CURVE2D_NAMES{"Line", "Polyline", "Conic", "BsplineCurve", "NurbsCurve"};
constexpr std::array<std::string_view, 3> CONIC_NAMES{"Ellipse", "Hyperbola", "Parabola"};
constexpr std::array<std::string_view, 7> SURFACE_NAMES{
    "Plane",          "BsplineSurface",   "NurbsSurface",   "RevolutionSurface",
    "TsplineSurface", "SphericalSurface", "ToroidalSurface"};
// The names the surface reader accepts, in the order its refusal lists
// them: variant 3 is also read under its former name.
constexpr std::array<std::string_view, 8> SURFACE_READ_NAMES{
    "Plane",          "BsplineSurface",   "NurbsSurface",   "RevolutedCurve", "RevolutionSurface",
    "TsplineSurface", "SphericalSurface", "ToroidalSurface"};

// How deep a value being read sits: the geometry values around it, counting
// itself, and how many of those are intersection curves. An intersection
// curve evaluates its leader and surfaces several times per point, so the
// cost of a point grows geometrically with their nesting; both depths are
// bounded before anything is built.
struct Nesting {
    std::size_t levels = 1;
    std::size_t intersections = 0;

    Result<Nesting> inner(bool intersection) const {
        if (levels + 1 > MAX_GEOMETRY_NESTING)
            return fault(
                fmt::format("the stored geometry nests more than {} levels deep, the limit", MAX_GEOMETRY_NESTING));
        return Nesting{levels + 1, intersections + (intersection ? 1 : 0)};
    }
};

Result<Curve> read_curve(const Json& j, Nesting n);
Result<Surface> read_surface(const Json& j, Nesting n);

Json tagged(std::string_view name, Json payload) {
    Json o = Json::object();
    o.set(std::string(name), std::move(payload));
    return o;
}

// The variant name and payload of a tagged value, or the refusal.
Result<std::pair<std::string_view, const Json*>> untag(const Json& v, std::span<const std::string_view> names) {
    if (v.is_string()) {
        for (auto n : names)
            if (n == v.as_string()) return fault("invalid type: unit variant, expected newtype variant");
        return fault(sj::msg_unknown_variant(v.as_string(), names));
    }
    if (!v.is_object()) return std::unexpected(records::invalid_type(v, "string or map"));
    const auto& members = v.as_object();
    if (members.size() != 1) return fault(sj::msg_invalid_value(sj::Unexpected::map(), "map with a single key"));
    for (auto n : names)
        if (n == members[0].first) return std::pair{n, &members[0].second};
    return fault(sj::msg_unknown_variant(members[0].first, names));
}

template <std::size_t N>
Json line_json(const specifieds::Line<N>& l) {
    return records::to_json(l);
}

template <std::size_t N>
Result<specifieds::Line<N>> line_read(const Json& v) {
    if (!v.is_array()) return std::unexpected(records::invalid_type(v, "tuple struct Line"));
    const auto& a = v.as_array();
    if (a.size() != 2)
        return fault(fmt::format("invalid length {}, expected tuple struct Line with 2 elements", a.size()));
    auto p0 = records::vec_from_json<N>(a[0]);
    if (!p0) return std::unexpected(p0.error());
    auto p1 = records::vec_from_json<N>(a[1]);
    if (!p1) return std::unexpected(p1.error());
    return specifieds::Line<N>{*p0, *p1};
}

Result<bool> read_bool(const Json& v) {
    if (!v.is_bool()) return std::unexpected(records::invalid_type(v, "a boolean"));
    return v.as_bool();
}

Json processor_json(Json entity, Json transform, bool orientation) {
    Json o = Json::object();
    o.set("entity", std::move(entity));
    o.set("transform", std::move(transform));
    o.set("orientation", Json(orientation));
    return o;
}

// A processor record: the entity's own reader, the matrix, the flag. The
// matrix is not checked: a singular one is refused later by the operations
// that need its inverse.
template <std::size_t M, class ReadEntity>
auto processor_read(const Json& v, ReadEntity&& read_entity)
    -> Result<decorators::Processor<typename decltype(read_entity(v))::value_type, brevane_core::Mat<M>>> {
    auto m = records::members(v, {"entity", "transform", "orientation"}, "Processor");
    if (!m) return std::unexpected(m.error());
    auto e = read_entity(*(*m)[0]);
    if (!e) return std::unexpected(e.error());
    auto t = records::mat_from_json<M>(*(*m)[1]);
    if (!t) return std::unexpected(t.error());
    auto o = read_bool(*(*m)[2]);
    if (!o) return std::unexpected(o.error());
    return decorators::Processor<typename decltype(read_entity(v))::value_type, brevane_core::Mat<M>>{std::move(*e), *t,
                                                                                                      *o};
}

Json conic_json(const Conic2D& c) {
    Json entity = Json::object();
    entity.set("curve", Json(nullptr));
    Json range = Json::array();
    range.push(records::number(c.processor.entity.range.first));
    range.push(records::number(c.processor.entity.range.second));
    entity.set("range", std::move(range));
    return tagged(CONIC_NAMES[static_cast<std::size_t>(c.kind())],
                  processor_json(std::move(entity), records::to_json(c.processor.transform), c.processor.orientation));
}

Result<Conic2D> conic_read(const Json& v) {
    auto t = untag(v, CONIC_NAMES);
    if (!t) return std::unexpected(t.error());
    UnitConic::Kind kind = UnitConic::Kind::Ellipse;
    for (std::size_t i = 0; i < CONIC_NAMES.size(); ++i)
        if (CONIC_NAMES[i] == t->first) kind = static_cast<UnitConic::Kind>(i);
    auto read_trimmed = [&](const Json& e) -> Result<decorators::TrimmedCurve<UnitConic>> {
        auto m = records::members(e, {"curve", "range"}, "TrimmedCurve");
        if (!m) return std::unexpected(m.error());
        if (!(*m)[0]->is_null()) return std::unexpected(records::invalid_type(*(*m)[0], "unit"));
        const Json& r = *(*m)[1];
        if (!r.is_array()) return std::unexpected(records::invalid_type(r, "a tuple of size 2"));
        if (r.as_array().size() != 2)
            return fault(fmt::format("invalid length {}, expected a tuple of size 2", r.as_array().size()));
        auto t0 = records::read_number(r.as_array()[0]);
        if (!t0) return std::unexpected(t0.error());
        auto t1 = records::read_number(r.as_array()[1]);
        if (!t1) return std::unexpected(t1.error());
        return decorators::TrimmedCurve<UnitConic>{UnitConic{kind}, {*t0, *t1}};
    };
    auto p = processor_read<3>(*t->second, read_trimmed);
    if (!p) return std::unexpected(p.error());
    return Conic2D{std::move(*p)};
}

Json pcurve_json(const ParameterCurve& c) {
    Json o = Json::object();
    o.set("curve", c.curve.to_json());
    o.set("surface", c.surf().to_json());
    return o;
}

Result<ParameterCurve> pcurve_read(const Json& v, Nesting outer) {
    auto n = outer.inner(false);
    if (!n) return std::unexpected(n.error());
    auto m = records::members(v, {"curve", "surface"}, "ParameterCurve");
    if (!m) return std::unexpected(m.error());
    auto c = Curve2D::from_json(*(*m)[0]);
    if (!c) return std::unexpected(c.error());
    auto s = read_surface(*(*m)[1], *n);
    if (!s) return std::unexpected(s.error());
    return ParameterCurve{std::move(*c), Box<Surface>(std::move(*s))};
}

Json surface_curve_json(const IntersectionCurve& c) {
    Json o = Json::object();
    o.set("surface0", c.s0().to_json());
    o.set("surface1", c.s1().to_json());
    o.set("leader", c.lead().to_json());
    o.set("boundary0", c.boundary0 ? pcurve_json(*c.boundary0) : Json(nullptr));
    o.set("boundary1", c.boundary1 ? pcurve_json(*c.boundary1) : Json(nullptr));
    return o;
}

Result<IntersectionCurve> surface_curve_read(const Json& v, Nesting outer) {
    if (outer.intersections + 1 > MAX_INTERSECTION_NESTING)
        return fault(fmt::format("the stored geometry nests intersection curves more than {} deep, the limit",
                                 MAX_INTERSECTION_NESTING));
    auto n = outer.inner(true);
    if (!n) return std::unexpected(n.error());
    auto m = records::members(v, {"surface0", "surface1", "leader", "boundary0", "boundary1"}, "SurfaceCurve", 2);
    if (!m) return std::unexpected(m.error());
    auto s0 = read_surface(*(*m)[0], *n);
    if (!s0) return std::unexpected(s0.error());
    auto s1 = read_surface(*(*m)[1], *n);
    if (!s1) return std::unexpected(s1.error());
    auto leader = read_curve(*(*m)[2], *n);
    if (!leader) return std::unexpected(leader.error());
    IntersectionCurve c{Box<Surface>(std::move(*s0)), Box<Surface>(std::move(*s1)), Box<Curve>(std::move(*leader)),
                        std::nullopt, std::nullopt};
    for (std::size_t i = 0; i < 2; ++i) {
        const Json* b = (*m)[3 + i];
        if (!b || b->is_null()) continue;
        auto p = pcurve_read(*b, *n);
        if (!p) return std::unexpected(p.error());
        (i == 0 ? c.boundary0 : c.boundary1) = std::move(*p);
    }
    return c;
}

Json revolution_json(const decorators::RevolutionSurface<Curve>& r) {
    Json rev = Json::object();
    rev.set("origin", records::to_json(r.revolution.origin));
    rev.set("axis", records::to_json(r.revolution.axis));
    Json o = Json::object();
    o.set("curve", r.curve.to_json());
    o.set("revolution", std::move(rev));
    return o;
}

Result<decorators::RevolutionSurface<Curve>> revolution_read(const Json& v, Nesting outer) {
    auto n = outer.inner(false);
    if (!n) return std::unexpected(n.error());
    auto m = records::members(v, {"curve", "revolution"}, "RevolutionSurface");
    if (!m) return std::unexpected(m.error());
    auto c = read_curve(*(*m)[0], *n);
    if (!c) return std::unexpected(c.error());
    auto r = records::members(*(*m)[1], {"origin", "axis"}, "Revolution");
    if (!r) return std::unexpected(r.error());
    auto o = records::vec_from_json<3>(*(*r)[0]);
    if (!o) return std::unexpected(o.error());
    auto a = records::vec_from_json<3>(*(*r)[1]);
    if (!a) return std::unexpected(a.error());
    return decorators::RevolutionSurface<Curve>{std::move(*c), decorators::Revolution{*o, *a}};
}

}  // namespace

// ---------------------------------------------------------------- Curve2D

Json Curve2D::to_json() const {
    const std::string_view name = CURVE2D_NAMES[v.index()];
    return tagged(name, std::visit(Overloaded{
                                       [](const specifieds::Line<2>& l) { return line_json(l); },
                                       [](const brevane_mesh::PolylineCurve<Point2>& p) {
                                           Json a = Json::array();
                                           for (const auto& q : p.points()) a.push(records::to_json(q));
                                           return a;
                                       },
                                       [](const Conic2D& c) { return conic_json(c); },
                                       [](const auto& c) { return records::to_json(c); },
                                   },
                                   v));
}

Result<Curve2D> Curve2D::from_json(const Json& j) {
    auto t = untag(j, CURVE2D_NAMES);
    if (!t) return std::unexpected(t.error());
    const auto& [name, payload] = *t;
    auto wrap = [](auto r) -> Result<Curve2D> {
        if (!r) return std::unexpected(r.error());
        return Curve2D{std::move(*r)};
    };
    if (name == "Line") return wrap(line_read<2>(*payload));
    if (name == "Polyline") {
        auto items = records::array_of(*payload);
        if (!items) return std::unexpected(items.error());
        std::vector<Point2> pts;
        for (const Json* e : *items) {
            auto p = records::vec_from_json<2>(*e);
            if (!p) return std::unexpected(p.error());
            pts.push_back(*p);
        }
        return Curve2D{brevane_mesh::PolylineCurve<Point2>(std::move(pts))};
    }
    if (name == "Conic") return wrap(conic_read(*payload));
    if (name == "BsplineCurve") return wrap(records::bspline_curve_from_json<2>(*payload));
    return wrap(records::nurbs_curve_from_json<3>(*payload));
}

// ---------------------------------------------------------------- Curve

Json Curve::to_json() const {
    const std::string_view name = CURVE_NAMES[v.index()];
    return tagged(name, std::visit(Overloaded{
                                       [](const specifieds::Line<3>& l) { return line_json(l); },
                                       [](const ParameterCurve& c) { return pcurve_json(c); },
                                       [](const IntersectionCurve& c) { return surface_curve_json(c); },
                                       [](const auto& c) { return records::to_json(c); },
                                   },
                                   v));
}

Result<Curve> Curve::from_json(const Json& j) { return read_curve(j, Nesting{}); }

namespace {

Result<Curve> read_curve(const Json& j, Nesting n) {
    auto t = untag(j, CURVE_NAMES);
    if (!t) return std::unexpected(t.error());
    const auto& [name, payload] = *t;
    auto wrap = [](auto r) -> Result<Curve> {
        if (!r) return std::unexpected(r.error());
        return Curve{std::move(*r)};
    };
    if (name == "Line") return wrap(line_read<3>(*payload));
    if (name == "BsplineCurve") return wrap(records::bspline_curve_from_json<3>(*payload));
    if (name == "NurbsCurve") return wrap(records::nurbs_curve_from_json<4>(*payload));
    if (name == "ParameterCurve") return wrap(pcurve_read(*payload, n));
    return wrap(surface_curve_read(*payload, n));
}

}  // namespace

// ---------------------------------------------------------------- Surface

Json Surface::to_json() const {
    const std::string_view name = SURFACE_NAMES[v.index()];
    return tagged(name, std::visit(Overloaded{
                                       [](const RevolutionSurface& s) {
                                           return processor_json(revolution_json(s.entity),
                                                                 records::to_json(s.transform), s.orientation);
                                       },
                                       [](const Tmesh& t) { return t.to_json(); },
                                       [](const SphericalSurface& s) {
                                           return processor_json(records::to_json(s.entity),
                                                                 records::to_json(s.transform), s.orientation);
                                       },
                                       [](const ToroidalSurface& s) {
                                           return processor_json(records::to_json(s.entity),
                                                                 records::to_json(s.transform), s.orientation);
                                       },
                                       [](const auto& s) { return records::to_json(s); },
                                   },
                                   v));
}

Result<Surface> Surface::from_json(const Json& j) { return read_surface(j, Nesting{}); }

namespace {

Result<Surface> read_surface(const Json& j, Nesting n) {
    auto t = untag(j, SURFACE_READ_NAMES);
    if (!t) return std::unexpected(t.error());
    const auto& [name, payload] = *t;
    auto wrap = [](auto r) -> Result<Surface> {
        if (!r) return std::unexpected(r.error());
        return Surface{std::move(*r)};
    };
    if (name == "Plane") return wrap(records::plane_from_json(*payload));
    if (name == "BsplineSurface") return wrap(records::bspline_surface_from_json<3>(*payload));
    if (name == "NurbsSurface") return wrap(records::nurbs_surface_from_json(*payload));
    if (name == "RevolutedCurve" || name == "RevolutionSurface")
        return wrap(processor_read<4>(*payload, [n](const Json& e) { return revolution_read(e, n); }));
    if (name == "TsplineSurface") return wrap(Tmesh::from_json(*payload));
    if (name == "SphericalSurface")
        return wrap(processor_read<4>(*payload, [](const Json& e) { return records::sphere_from_json(e); }));
    return wrap(processor_read<4>(*payload, [](const Json& e) { return records::torus_from_json(e); }));
}

}  // namespace

}  // namespace brevane_modeling::geometry
