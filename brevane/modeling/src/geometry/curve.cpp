#include "brevane_modeling/geometry/curve.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "brevane_core/format.hpp"
#include "brevane_geometry/hashes.hpp"
#include "brevane_modeling/geometry/surface.hpp"
#include "geometry/overloaded.hpp"

namespace brevane_modeling::geometry {

namespace nurbs = brevane_geometry::nurbs;
namespace specifieds = brevane_geometry::specifieds;
namespace algo = brevane_traits::algo::curve;
using brevane_traits::traits::curve::Bound;

namespace {

ParameterRange closed(double a, double b) { return {Bound::included(a), Bound::included(b)}; }

template <class V>
Result<CurveDerivatives<V>> too_long() {
    return brevane_core::fault("too long iterator");
}

// Orders 0 to n of a line from p0 to p1.
template <std::size_t N>
CurveDerivatives<brevane_core::Vec<N>> line_derivatives(const specifieds::Line<N>& l, std::size_t n, double t) {
    CurveDerivatives<brevane_core::Vec<N>> d;
    d.max_order = n;
    d[0] = l.evaluate(t);
    if (n >= 1) d[1] = l.p1 - l.p0;
    return d;
}

template <class T>
T unwrap_or_nan(const Result<T>& r) {
    if (r) return *r;
    return brevane_geometry::decorators::nan_vec<T::DIM>();
}

}  // namespace

// ---------------------------------------------------------------- UnitConic

Vector2 UnitConic::derivative_n(std::size_t k, double s) const {
    switch (kind) {
        case Kind::Ellipse:
            return specifieds::UnitCircle::derivative_n(k, s);
        case Kind::Hyperbola:
            return specifieds::UnitHyperbola::derivative_n(k, s);
        case Kind::Parabola:
            return specifieds::UnitParabola::derivative_n(k, s);
    }
    return {};
}

// ---------------------------------------------------------------- Curve2D

Point2 Curve2D::evaluate(double t) const {
    return std::visit(Overloaded{
                          [&](const Conic2D& c) -> Point2 { return c.processor.evaluate(t); },
                          [&](const auto& c) -> Point2 { return c.evaluate(t); },
                      },
                      v);
}

Result<CurveDerivatives<Vector2>> Curve2D::derivatives(std::size_t n, double t) const {
    if (n >= brevane_core::derivatives::CAPACITY) return too_long<Vector2>();
    return std::visit(Overloaded{
                          [&](const specifieds::Line<2>& l) -> Result<CurveDerivatives<Vector2>> {
                              return line_derivatives(l, n, t);
                          },
                          [&](const Conic2D& c) -> Result<CurveDerivatives<Vector2>> {
                              CurveDerivatives<Vector2> d;
                              d.max_order = n;
                              for (std::size_t k = 0; k <= n; ++k) d[k] = c.processor.derivative_n(k, t);
                              return d;
                          },
                          [&](const auto& c) -> Result<CurveDerivatives<Vector2>> { return c.derivatives(n, t); },
                      },
                      v);
}

Vector2 Curve2D::derivative(double t) const {
    auto d = derivatives(1, t);
    return d ? (*d)[1] : brevane_geometry::decorators::nan_vec<2>();
}
Vector2 Curve2D::derivative_2(double t) const {
    auto d = derivatives(2, t);
    return d ? (*d)[2] : brevane_geometry::decorators::nan_vec<2>();
}

ParameterRange Curve2D::parameter_range() const {
    return std::visit(Overloaded{
                          [](const specifieds::Line<2>&) { return closed(0, 1); },
                          [](const Conic2D& c) { return c.processor.parameter_range(); },
                          [](const auto& c) { return c.parameter_range(); },
                      },
                      v);
}

void Curve2D::invert() {
    std::visit(Overloaded{
                   [](specifieds::Line<2>& l) { std::swap(l.p0, l.p1); },
                   [](Conic2D& c) { c.processor.invert(); },
                   [](auto& c) { c.invert(); },
               },
               v);
}

Curve2D Curve2D::cut(double t) {
    return std::visit(Overloaded{
                          [&](specifieds::Line<2>& l) -> Curve2D {
                              const Point2 p = l.evaluate(t);
                              const Point2 b = l.p1;
                              l.p1 = p;
                              return Curve2D{specifieds::Line<2>{p, b}};
                          },
                          [&](Conic2D& c) -> Curve2D { return Curve2D{Conic2D{c.processor.cut(t)}}; },
                          [&](auto& c) -> Curve2D { return Curve2D{c.cut(t)}; },
                      },
                      v);
}

void Curve2D::content_hash(ContentHasher& h) const {
    h.write_u8(static_cast<std::uint8_t>(v.index()));
    std::visit(Overloaded{
                   [&](const specifieds::Line<2>& l) { specifieds::content_hash(l, h); },
                   [&](const brevane_mesh::PolylineCurve<Point2>& p) {
                       brevane_core::content_hash::content_hash(p.points(), h);
                   },
                   [&](const Conic2D& c) {
                       h.write_u8(static_cast<std::uint8_t>(c.kind()));
                       specifieds::content_hash_trimmed_conic(c.processor.entity.range, h);
                       brevane_core::content_hash::content_hash(c.processor.transform, h);
                       h.write_u8(c.processor.orientation ? 1 : 0);
                   },
                   [&](const auto& c) { nurbs::content_hash(c, h); },
               },
               v);
}

// ---------------------------------------------------------------- Curve

Point3 Curve::evaluate(double t) const {
    return std::visit([&](const auto& c) -> Point3 { return c.evaluate(t); }, v);
}

Vector3 Curve::derivative(double t) const {
    return std::visit([&](const auto& c) -> Vector3 { return c.derivative(t); }, v);
}

Vector3 Curve::derivative_2(double t) const {
    return std::visit([&](const auto& c) -> Vector3 { return c.derivative_2(t); }, v);
}

Result<Vector3> Curve::derivative_n(std::size_t n, double t) const {
    return std::visit(Overloaded{
                          [&](const specifieds::Line<3>& l) -> Result<Vector3> {
                              if (n == 0) return l.evaluate(t);
                              if (n == 1) return l.p1 - l.p0;
                              return Vector3{};
                          },
                          [&](const nurbs::BsplineCurve<3>& c) -> Result<Vector3> { return c.derivative_n(n, t); },
                          [&](const nurbs::NurbsCurve<4>& c) -> Result<Vector3> {
                              auto d = c.derivatives(n, t);
                              if (!d) return std::unexpected(d.error());
                              return (*d)[n];
                          },
                          [&](const auto& c) -> Result<Vector3> { return c.derivative_n(n, t); },
                      },
                      v);
}

Result<CurveDerivatives<Vector3>> Curve::derivatives(std::size_t n, double t) const {
    if (n >= brevane_core::derivatives::CAPACITY) return too_long<Vector3>();
    return std::visit(Overloaded{
                          [&](const specifieds::Line<3>& l) -> Result<CurveDerivatives<Vector3>> {
                              return line_derivatives(l, n, t);
                          },
                          [&](const auto& c) -> Result<CurveDerivatives<Vector3>> { return c.derivatives(n, t); },
                      },
                      v);
}

ParameterRange Curve::parameter_range() const {
    return std::visit(Overloaded{
                          [](const specifieds::Line<3>&) { return closed(0, 1); },
                          [](const IntersectionCurve& c) { return c.lead().parameter_range(); },
                          [](const auto& c) { return c.parameter_range(); },
                      },
                      v);
}

std::pair<double, double> Curve::range_tuple() const {
    const ParameterRange r = parameter_range();
    return {r.start.value, r.end.value};
}

void Curve::invert() {
    std::visit(Overloaded{
                   [](specifieds::Line<3>& l) { std::swap(l.p0, l.p1); },
                   [](ParameterCurve& c) { c.curve.invert(); },
                   [](IntersectionCurve& c) {
                       c.leader->invert();
                       if (c.boundary0) c.boundary0->curve.invert();
                       if (c.boundary1) c.boundary1->curve.invert();
                   },
                   [](auto& c) { c.invert(); },
               },
               v);
}

Curve Curve::inverse() const {
    Curve c = *this;
    c.invert();
    return c;
}

Curve Curve::transformed(const Matrix4& m) const {
    Curve c = *this;
    c.transform_by(m);
    return c;
}

Curve Curve::cut(double t) {
    return std::visit(Overloaded{
                          [&](specifieds::Line<3>& l) -> Curve {
                              const Point3 p = l.evaluate(t);
                              const Point3 b = l.p1;
                              l.p1 = p;
                              return Curve{specifieds::Line<3>{p, b}};
                          },
                          [&](IntersectionCurve& c) -> Curve {
                              IntersectionCurve back{c.surface0, c.surface1, Box<Curve>(c.leader->cut(t)), std::nullopt,
                                                     std::nullopt};
                              if (c.boundary0) back.boundary0 = c.boundary0->cut(t);
                              if (c.boundary1) back.boundary1 = c.boundary1->cut(t);
                              return Curve{std::move(back)};
                          },
                          [&](auto& c) -> Curve { return Curve{c.cut(t)}; },
                      },
                      v);
}

void Curve::transform_by(const Matrix4& m) {
    std::visit(Overloaded{
                   [&](specifieds::Line<3>& l) {
                       l.p0 = brevane_core::transform_point(m, l.p0);
                       l.p1 = brevane_core::transform_point(m, l.p1);
                   },
                   [&](nurbs::BsplineCurve<3>& c) { nurbs::transform_by(c, m); },
                   [&](nurbs::NurbsCurve<4>& c) { nurbs::transform_by(c, m); },
                   [&](auto& c) { c.transform_by(m); },
               },
               v);
}

namespace {
nurbs::BsplineCurve<4> lift(const nurbs::BsplineCurve<3>& c) {
    std::vector<Vector4> pts;
    pts.reserve(c.control_points().size());
    for (const auto& p : c.control_points()) pts.push_back(brevane_core::extend(p, 1.0));
    return nurbs::BsplineCurve<4>::new_unchecked(c.knot_vec(), std::move(pts));
}
}  // namespace

std::optional<nurbs::BsplineCurve<4>> Curve::try_into_homogeneous_bspline_curve() const {
    return std::visit(
        Overloaded{
            [](const specifieds::Line<3>& l) -> std::optional<nurbs::BsplineCurve<4>> { return lift(l.to_bspline()); },
            [](const nurbs::BsplineCurve<3>& c) -> std::optional<nurbs::BsplineCurve<4>> { return lift(c); },
            [](const nurbs::NurbsCurve<4>& c) -> std::optional<nurbs::BsplineCurve<4>> { return c.non_rationalized(); },
            [](const ParameterCurve&) -> std::optional<nurbs::BsplineCurve<4>> { return std::nullopt; },
            [](const IntersectionCurve& c) -> std::optional<nurbs::BsplineCurve<4>> {
                return c.lead().try_into_homogeneous_bspline_curve();
            },
        },
        v);
}

Result<nurbs::BsplineCurve<4>> Curve::lift_up() const {
    auto checked = [](nurbs::BsplineCurve<3> c) -> Result<nurbs::BsplineCurve<4>> {
        auto r = nurbs::BsplineCurve<3>::try_new(c.knot_vec(), c.control_points());
        if (!r) return std::unexpected(r.error().to_fault());
        return lift(*r);
    };
    return std::visit(
        Overloaded{
            [&](const specifieds::Line<3>& l) -> Result<nurbs::BsplineCurve<4>> { return checked(l.to_bspline()); },
            [&](const nurbs::BsplineCurve<3>& c) -> Result<nurbs::BsplineCurve<4>> { return checked(c); },
            [](const nurbs::NurbsCurve<4>& c) -> Result<nurbs::BsplineCurve<4>> { return c.non_rationalized(); },
            [&](const ParameterCurve& c) -> Result<nurbs::BsplineCurve<4>> {
                auto r = brevane_traits::traits::curve::try_range_tuple(c.parameter_range());
                if (!r) return std::unexpected(r.error());
                const auto [t0, t1] = *r;
                std::vector<Point3> pts;
                algo::sample_on_surface(c.curve, c.surf(), {t0, t1}, 16, 0, 16, pts);
                std::vector<double> knots{0.0};
                for (std::size_t i = 0; i <= 16; ++i) knots.push_back(static_cast<double>(i) / 16.0);
                knots.push_back(1.0);
                return checked(
                    nurbs::BsplineCurve<3>::new_unchecked(nurbs::KnotVector(std::move(knots)), std::move(pts)));
            },
            [](const IntersectionCurve& c) -> Result<nurbs::BsplineCurve<4>> { return c.lead().lift_up(); },
        },
        v);
}

namespace {

const char* kind_word(std::size_t index) {
    static constexpr const char* WORDS[] = {"Line", "BsplineCurve", "NurbsCurve", "ParameterCurve",
                                            "IntersectionCurve"};
    return WORDS[index];
}

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr;
}

Result<Division> divide(const Curve& curve, std::pair<double, double> range, double tol, std::string& kind) {
    const auto [t0, t1] = range;
    kind = kind_word(curve.v.index());
    return std::visit(Overloaded{
                          [&](const specifieds::Line<3>& l) -> Result<Division> {
                              return Division{{t0, t1}, {l.evaluate(t0), l.evaluate(t1)}};
                          },
                          [&](const nurbs::BsplineCurve<3>& c) -> Result<Division> {
                              const auto& k = c.knot_vec();
                              const std::size_t n = c.control_points().size();
                              if (k.size() == n + 2 && std::abs(k[1] - t0) <= brevane_core::TOLERANCE &&
                                  std::abs(k[n] - t1) <= brevane_core::TOLERANCE) {
                                  Division d;
                                  for (std::size_t i = 1; i <= n; ++i) d.params.push_back(k[i]);
                                  d.points = c.control_points();
                                  return d;
                              }
                              return algo::parameter_division(c, range, tol);
                          },
                          [&](const IntersectionCurve& c) -> Result<Division> {
                              auto d = c.lead().parameter_division(range, tol);
                              kind = std::string("IntersectionCurve(") + kind_word(c.lead().v.index()) + ")";
                              return d;
                          },
                          [&](const auto& c) -> Result<Division> { return algo::parameter_division(c, range, tol); },
                      },
                      curve.v);
}

}  // namespace

Result<Division> Curve::parameter_division(std::pair<double, double> range, double tol) const {
    const bool trace = env_set("BV_PROFILE_CURVE_DIVISION");
    const auto start = std::chrono::steady_clock::now();
    std::string kind;
    auto d = divide(*this, range, tol, kind);
    if (trace && d) {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        double ms = std::chrono::duration<double, std::milli>(elapsed).count();
        if (ms < 0) ms = 0;
        const std::string line =
            fmt::format("trace bool model_curve_division kind={} points={} tol={} elapsed_ms={:.3f}\n", kind,
                        d->points.size(), brevane_core::format::display_f64(tol), ms);
        std::fputs(line.c_str(), stderr);
    }
    return d;
}

std::optional<double> Curve::search_nearest_parameter(const Point3& p, std::optional<double> hint,
                                                      std::size_t trials) const {
    auto newton = [&](const auto& c) -> std::optional<double> {
        double start;
        if (hint) {
            start = *hint;
        } else {
            const ParameterRange r = c.parameter_range();
            start = algo::presearch(c, p, {r.start.value, r.end.value}, algo::PRESEARCH_DIVISION);
        }
        return algo::search_nearest_parameter(c, p, start, trials);
    };
    return std::visit(Overloaded{
                          [&](const specifieds::Line<3>& l) -> std::optional<double> {
                              const Vector3 d = l.p1 - l.p0;
                              return brevane_core::dot(p - l.p0, d) / brevane_core::dot(d, d);
                          },
                          [&](const ParameterCurve& c) -> std::optional<double> {
                              auto r = c.search_nearest_parameter(p, hint, trials);
                              return r ? *r : std::nullopt;
                          },
                          [&](const IntersectionCurve& c) -> std::optional<double> {
                              return c.search_nearest_parameter(
                                  p, hint, trials,
                                  [](const Curve& leader, const Point3& q, std::optional<double> h, std::size_t n) {
                                      return leader.search_nearest_parameter(q, h, n);
                                  });
                          },
                          [&](const auto& c) -> std::optional<double> { return newton(c); },
                      },
                      v);
}

void Curve::content_hash(ContentHasher& h) const {
    h.write_u8(static_cast<std::uint8_t>(v.index()));
    auto pcurve = [&](const ParameterCurve& c) {
        c.curve.content_hash(h);
        c.surf().content_hash(h);
    };
    std::visit(Overloaded{
                   [&](const specifieds::Line<3>& l) { specifieds::content_hash(l, h); },
                   [&](const ParameterCurve& c) { pcurve(c); },
                   [&](const IntersectionCurve& c) {
                       c.lead().content_hash(h);
                       c.s0().content_hash(h);
                       c.s1().content_hash(h);
                       for (const auto* b : {&c.boundary0, &c.boundary1}) {
                           if (!*b) {
                               h.write_u8(0);
                               continue;
                           }
                           h.write_u8(1);
                           pcurve(**b);
                       }
                   },
                   [&](const auto& c) { nurbs::content_hash(c, h); },
               },
               v);
}

}  // namespace brevane_modeling::geometry
