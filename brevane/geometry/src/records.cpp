#include "brevane_geometry/records.hpp"

#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <plinwark_support/json/error.hpp>

namespace brevane_geometry::records {

using brevane_core::fault;
using brevane_core::Vec;

namespace {

constexpr const char* AXES[] = {"x", "y", "z", "w"};

}  // namespace

Json number(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

brevane_core::Fault invalid_type(const Json& v, std::string_view expected) {
    namespace sj = plinwark_support::json;
    sj::Unexpected u;
    switch (v.type()) {
        case Json::Type::Null:
            u = sj::Unexpected::null();
            break;
        case Json::Type::Bool:
            u = sj::Unexpected::boolean(v.as_bool());
            break;
        case Json::Type::UInt:
            u = sj::Unexpected::unsigned_int(v.as_uint());
            break;
        case Json::Type::Int:
            u = sj::Unexpected::signed_int(v.as_int());
            break;
        case Json::Type::Float:
            u = sj::Unexpected::floating(v.as_float());
            break;
        case Json::Type::String:
            u = sj::Unexpected::str(v.as_string());
            break;
        case Json::Type::Array:
            u = sj::Unexpected::seq();
            break;
        case Json::Type::Object:
            u = sj::Unexpected::map();
            break;
    }
    return {sj::msg_invalid_type(u, expected)};
}

Result<double> read_number(const Json& v) {
    if (!v.is_number()) return std::unexpected(invalid_type(v, "f64"));
    return v.as_double();
}

namespace {}  // namespace

Result<std::vector<const Json*>> members(const Json& v, std::initializer_list<const char*> names, const char* record,
                                         std::size_t optional_tail) {
    std::vector<const Json*> out(names.size(), nullptr);
    if (v.is_array()) {
        const auto& a = v.as_array();
        if (a.size() < names.size())
            return fault(
                fmt::format("invalid length {}, expected struct {} with {} elements", a.size(), record, names.size()));
        if (a.size() > names.size())
            return fault(fmt::format("invalid length {}, expected fewer elements in array", a.size()));
        for (std::size_t i = 0; i < a.size(); ++i) out[i] = &a[i];
        return out;
    }
    if (!v.is_object()) return std::unexpected(invalid_type(v, fmt::format("struct {}", record)));
    for (const auto& [key, value] : v.as_object()) {
        std::size_t i = 0;
        for (const char* n : names) {
            if (key == n) {
                if (out[i]) return fault(fmt::format("duplicate field `{}`", n));
                out[i] = &value;
            }
            ++i;
        }
    }
    std::size_t i = 0;
    for (const char* n : names) {
        if (!out[i] && i + optional_tail < names.size()) return fault(fmt::format("missing field `{}`", n));
        ++i;
    }
    return out;
}

Result<std::vector<const Json*>> array_of(const Json& v) {
    if (!v.is_array()) return std::unexpected(invalid_type(v, "a sequence"));
    std::vector<const Json*> out;
    for (const auto& e : v.as_array()) out.push_back(&e);
    return out;
}

namespace {

template <std::size_t N>
Result<std::vector<Vec<N>>> read_points(const Json& v) {
    auto items = array_of(v);
    if (!items) return std::unexpected(items.error());
    std::vector<Vec<N>> pts;
    for (const Json* e : *items) {
        auto p = vec_from_json<N>(*e);
        if (!p) return std::unexpected(p.error());
        pts.push_back(*p);
    }
    return pts;
}

brevane_core::Fault geometric(const errors::Error& e) { return e.to_fault(); }

}  // namespace

template <std::size_t N>
Json to_json(const Vec<N>& v) {
    Json o = Json::object();
    for (std::size_t i = 0; i < N; ++i) o.set(AXES[i], number(v[i]));
    return o;
}

// A matrix is the object of its columns, "x", "y", "z" (and "w" for 4×4).
template <std::size_t N>
Json to_json(const brevane_core::Mat<N>& m) {
    Json o = Json::object();
    for (std::size_t i = 0; i < N; ++i) o.set(AXES[i], to_json(m.cols[i]));
    return o;
}

template <std::size_t N>
Result<brevane_core::Mat<N>> mat_from_json(const Json& v) {
    static constexpr std::array<std::initializer_list<const char*>, 5> NAMES{
        {{}, {}, {}, {"x", "y", "z"}, {"x", "y", "z", "w"}}};
    auto m = members(v, NAMES[N], N == 3 ? "Matrix3" : "Matrix4");
    if (!m) return std::unexpected(m.error());
    brevane_core::Mat<N> r;
    for (std::size_t i = 0; i < N; ++i) {
        auto c = vec_from_json<N>(*(*m)[i]);
        if (!c) return std::unexpected(c.error());
        r.cols[i] = *c;
    }
    return r;
}

Json to_json(const nurbs::KnotVector& k) {
    Json a = Json::array();
    for (double x : k.values()) a.push(number(x));
    return a;
}

template <std::size_t N>
Json to_json(const nurbs::BsplineCurve<N>& c) {
    Json o = Json::object();
    o.set("knot_vec", to_json(c.knot_vec()));
    Json pts = Json::array();
    for (const auto& p : c.control_points()) pts.push(to_json(p));
    o.set("control_points", std::move(pts));
    return o;
}

template <std::size_t N>
Json to_json(const nurbs::BsplineSurface<N>& s) {
    Json o = Json::object();
    Json kv = Json::array();
    kv.push(to_json(s.knot_vecs().first));
    kv.push(to_json(s.knot_vecs().second));
    o.set("knot_vecs", std::move(kv));
    Json rows = Json::array();
    for (const auto& row : s.control_points()) {
        Json r = Json::array();
        for (const auto& p : row) r.push(to_json(p));
        rows.push(std::move(r));
    }
    o.set("control_points", std::move(rows));
    return o;
}

template <std::size_t N>
Json to_json(const specifieds::Line<N>& l) {
    Json a = Json::array();
    a.push(to_json(l.p0));
    a.push(to_json(l.p1));
    return a;
}

Json to_json(const specifieds::Plane& p) {
    Json o = Json::object();
    o.set("o", to_json(p.o));
    o.set("p", to_json(p.p));
    o.set("q", to_json(p.q));
    return o;
}

Json to_json(const specifieds::Sphere& s) {
    Json o = Json::object();
    o.set("center", to_json(s.center));
    o.set("radius", number(s.radius));
    return o;
}

Json to_json(const specifieds::Torus& t) {
    Json o = Json::object();
    o.set("center", to_json(t.center));
    o.set("large_radius", number(t.large_radius));
    o.set("small_radius", number(t.small_radius));
    return o;
}

template <std::size_t N>
Result<Vec<N>> vec_from_json(const Json& v) {
    static constexpr std::array<std::initializer_list<const char*>, 5> NAMES{
        {{}, {}, {"x", "y"}, {"x", "y", "z"}, {"x", "y", "z", "w"}}};
    auto m = members(v, NAMES[N], N == 2 ? "Point2" : N == 3 ? "Point3" : "Vector4");
    if (!m) return std::unexpected(m.error());
    Vec<N> r;
    for (std::size_t i = 0; i < N; ++i) {
        auto x = read_number(*(*m)[i]);
        if (!x) return std::unexpected(x.error());
        r[i] = *x;
    }
    return r;
}

Result<nurbs::KnotVector> knot_vector_from_json(const Json& v) {
    auto items = array_of(v);
    if (!items) return std::unexpected(items.error());
    std::vector<double> ks;
    for (const Json* e : *items) {
        auto x = read_number(*e);
        if (!x) return std::unexpected(x.error());
        ks.push_back(*x);
    }
    auto k = nurbs::KnotVector::try_from_sorted(std::move(ks));
    if (!k) return std::unexpected(geometric(k.error()));
    return *k;
}

template <std::size_t N>
Result<nurbs::BsplineCurve<N>> bspline_curve_from_json(const Json& v) {
    auto m = members(v, {"knot_vec", "control_points"}, "BsplineCurve");
    if (!m) return std::unexpected(m.error());
    auto k = knot_vector_from_json(*(*m)[0]);
    if (!k) return std::unexpected(k.error());
    auto pts = read_points<N>(*(*m)[1]);
    if (!pts) return std::unexpected(pts.error());
    auto c = nurbs::BsplineCurve<N>::try_new(std::move(*k), std::move(*pts));
    if (!c) return std::unexpected(geometric(c.error()));
    return *c;
}

template <std::size_t N>
Result<nurbs::BsplineSurface<N>> bspline_surface_from_json(const Json& v) {
    auto m = members(v, {"knot_vecs", "control_points"}, "BsplineSurface");
    if (!m) return std::unexpected(m.error());
    auto kvs = array_of(*(*m)[0]);
    if (!kvs) return std::unexpected(kvs.error());
    if (kvs->size() != 2) return fault(fmt::format("invalid length {}, expected a tuple of size 2", kvs->size()));
    auto ku = knot_vector_from_json(*(*kvs)[0]);
    if (!ku) return std::unexpected(ku.error());
    auto kv = knot_vector_from_json(*(*kvs)[1]);
    if (!kv) return std::unexpected(kv.error());
    auto rows_json = array_of(*(*m)[1]);
    if (!rows_json) return std::unexpected(rows_json.error());
    std::vector<std::vector<Vec<N>>> rows;
    for (const Json* r : *rows_json) {
        auto pts = read_points<N>(*r);
        if (!pts) return std::unexpected(pts.error());
        rows.push_back(std::move(*pts));
    }
    auto s = nurbs::BsplineSurface<N>::try_new({std::move(*ku), std::move(*kv)}, std::move(rows));
    if (!s) return std::unexpected(geometric(s.error()));
    return *s;
}

Result<nurbs::NurbsSurface> nurbs_surface_from_json(const Json& v) {
    auto s = bspline_surface_from_json<4>(v);
    if (!s) return std::unexpected(s.error());
    return nurbs::NurbsSurface(std::move(*s));
}

template <std::size_t N>
Result<specifieds::Line<N>> line_from_json(const Json& v) {
    auto items = array_of(v);
    if (!items) return std::unexpected(items.error());
    if (items->size() != 2) return fault(fmt::format("invalid length {}, expected a tuple of size 2", items->size()));
    auto a = vec_from_json<N>(*(*items)[0]);
    if (!a) return std::unexpected(a.error());
    auto b = vec_from_json<N>(*(*items)[1]);
    if (!b) return std::unexpected(b.error());
    return specifieds::Line<N>{*a, *b};
}

Result<specifieds::Plane> plane_from_json(const Json& v) {
    auto m = members(v, {"o", "p", "q"}, "Plane");
    if (!m) return std::unexpected(m.error());
    specifieds::Plane p;
    brevane_core::Point3* dst[] = {&p.o, &p.p, &p.q};
    for (std::size_t i = 0; i < 3; ++i) {
        auto x = vec_from_json<3>(*(*m)[i]);
        if (!x) return std::unexpected(x.error());
        *dst[i] = *x;
    }
    return p;
}

Result<specifieds::Sphere> sphere_from_json(const Json& v) {
    auto m = members(v, {"center", "radius"}, "Sphere");
    if (!m) return std::unexpected(m.error());
    auto c = vec_from_json<3>(*(*m)[0]);
    if (!c) return std::unexpected(c.error());
    auto r = read_number(*(*m)[1]);
    if (!r) return std::unexpected(r.error());
    return specifieds::Sphere{*c, *r};
}

Result<specifieds::Torus> torus_from_json(const Json& v) {
    auto m = members(v, {"center", "large_radius", "small_radius"}, "Torus");
    if (!m) return std::unexpected(m.error());
    auto c = vec_from_json<3>(*(*m)[0]);
    if (!c) return std::unexpected(c.error());
    auto big = read_number(*(*m)[1]);
    if (!big) return std::unexpected(big.error());
    auto small = read_number(*(*m)[2]);
    if (!small) return std::unexpected(small.error());
    return specifieds::Torus{*c, *big, *small};
}

template Json to_json<3>(const brevane_core::Mat<3>&);
template Json to_json<4>(const brevane_core::Mat<4>&);
template Result<brevane_core::Mat<3>> mat_from_json<3>(const Json&);
template Result<brevane_core::Mat<4>> mat_from_json<4>(const Json&);
template Json to_json<2>(const Vec<2>&);
template Json to_json<3>(const Vec<3>&);
template Json to_json<4>(const Vec<4>&);
template Json to_json<2>(const nurbs::BsplineCurve<2>&);
template Json to_json<3>(const nurbs::BsplineCurve<3>&);
template Json to_json<4>(const nurbs::BsplineCurve<4>&);
template Json to_json<3>(const nurbs::BsplineSurface<3>&);
template Json to_json<4>(const nurbs::BsplineSurface<4>&);
template Json to_json<2>(const specifieds::Line<2>&);
template Json to_json<3>(const specifieds::Line<3>&);
template Result<Vec<2>> vec_from_json<2>(const Json&);
template Result<Vec<3>> vec_from_json<3>(const Json&);
template Result<Vec<4>> vec_from_json<4>(const Json&);
template Result<nurbs::BsplineCurve<2>> bspline_curve_from_json<2>(const Json&);
template Result<nurbs::BsplineCurve<3>> bspline_curve_from_json<3>(const Json&);
template Result<nurbs::BsplineCurve<4>> bspline_curve_from_json<4>(const Json&);
template Result<nurbs::BsplineSurface<3>> bspline_surface_from_json<3>(const Json&);
template Result<nurbs::BsplineSurface<4>> bspline_surface_from_json<4>(const Json&);
template Result<specifieds::Line<2>> line_from_json<2>(const Json&);
template Result<specifieds::Line<3>> line_from_json<3>(const Json&);

}  // namespace brevane_geometry::records
