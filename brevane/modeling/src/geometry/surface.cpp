#include "brevane_modeling/geometry/surface.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "brevane_geometry/bspline_conversion.hpp"
#include "brevane_geometry/hashes.hpp"
#include "brevane_traits/algo/surface.hpp"
#include "geometry/overloaded.hpp"

namespace brevane_modeling::geometry {

namespace nurbs = brevane_geometry::nurbs;
namespace specifieds = brevane_geometry::specifieds;
namespace decorators = brevane_geometry::decorators;
using brevane_geometry::t_spline::Tmesh;
using brevane_traits::traits::curve::Bound;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

brevane_traits::traits::curve::ParameterRange closed_range(double a, double b) {
    return {Bound::included(a), Bound::included(b)};
}

// A T-mesh read as a plain surface (its failures as NaN points), for the
// generic presearch and division.
struct TmeshView {
    const Tmesh* mesh;
    Point3 evaluate(double u, double v) const {
        auto p = mesh->evaluate(u, v);
        return p ? *p : decorators::nan_vec<3>();
    }
};

Vector3 tmesh_der(const Tmesh& t, std::size_t m, std::size_t n, double u, double v) {
    if (m == 0 && n == 0) return TmeshView{&t}.evaluate(u, v);
    auto d = (m <= 2 && n <= 2) ? t.analytical_der_mn(m, n, u, v) : t.derivative_mn(m, n, u, v);
    return d ? *d : decorators::nan_vec<3>();
}

Vector3 nurbs_der(const nurbs::NurbsSurface& s, std::size_t m, std::size_t n, double u, double v) {
    if (m == 0 && n == 0) return s.evaluate(u, v);
    return s.derivative_mn(m, n, u, v);
}

nurbs::BsplineSurface<4> lift(const nurbs::BsplineSurface<3>& s) {
    std::vector<std::vector<Vector4>> rows;
    for (const auto& row : s.control_points()) {
        std::vector<Vector4> r;
        for (const auto& p : row) r.push_back(brevane_core::extend(p, 1.0));
        rows.push_back(std::move(r));
    }
    return nurbs::BsplineSurface<4>::new_unchecked(s.knot_vecs(), std::move(rows));
}

// The homogeneous control points mapped by the matrix, then the directions
// exchanged when the processor is reversed.
std::optional<nurbs::BsplineSurface<4>> place(std::optional<nurbs::BsplineSurface<4>> s, const Matrix4& m,
                                              bool orientation) {
    if (!s) return s;
    auto rows = s->control_points();
    for (auto& row : rows)
        for (auto& p : row) p = m * p;
    nurbs::BsplineSurface<4> r = nurbs::BsplineSurface<4>::new_unchecked(s->knot_vecs(), std::move(rows));
    if (!orientation) r.swap_axes();
    return r;
}

}  // namespace

Point3 Surface::evaluate(double u, double w) const {
    return std::visit(Overloaded{
                          [&](const Tmesh& t) -> Point3 { return TmeshView{&t}.evaluate(u, w); },
                          [&](const auto& s) -> Point3 { return s.evaluate(u, w); },
                      },
                      v);
}

Vector3 Surface::derivative_mn(std::size_t m, std::size_t n, double u, double w) const {
    return std::visit(Overloaded{
                          [&](const specifieds::Plane& p) -> Vector3 {
                              if (m == 0 && n == 0) return p.evaluate(u, w);
                              if (m == 1 && n == 0) return p.p - p.o;
                              if (m == 0 && n == 1) return p.q - p.o;
                              return Vector3{};
                          },
                          [&](const nurbs::NurbsSurface& s) -> Vector3 { return nurbs_der(s, m, n, u, w); },
                          [&](const Tmesh& t) -> Vector3 { return tmesh_der(t, m, n, u, w); },
                          [&](const auto& s) -> Vector3 { return s.derivative_mn(m, n, u, w); },
                      },
                      v);
}

Vector3 Surface::derivative_u(double u, double w) const { return derivative_mn(1, 0, u, w); }
Vector3 Surface::derivative_v(double u, double w) const { return derivative_mn(0, 1, u, w); }
Vector3 Surface::derivative_uu(double u, double w) const { return derivative_mn(2, 0, u, w); }
Vector3 Surface::derivative_uv(double u, double w) const { return derivative_mn(1, 1, u, w); }
Vector3 Surface::derivative_vv(double u, double w) const { return derivative_mn(0, 2, u, w); }

Result<brevane_core::derivatives::SurfaceDerivatives<Vector3>> Surface::derivatives(std::size_t n, double u,
                                                                                    double w) const {
    if (n >= brevane_core::derivatives::CAPACITY) return brevane_core::fault("too long iterator");
    brevane_core::derivatives::SurfaceDerivatives<Vector3> d;
    d.max_order = n;
    for (std::size_t i = 0; i <= n; ++i)
        for (std::size_t j = 0; i + j <= n; ++j) d.at(i, j) = derivative_mn(i, j, u, w);
    return d;
}

SurfaceRange Surface::parameter_range() const {
    auto knots = [](const auto& s) {
        const auto [ur, vr] = s.parameter_range();
        return SurfaceRange{closed_range(ur.first, ur.second), closed_range(vr.first, vr.second)};
    };
    return std::visit(Overloaded{
                          [](const specifieds::Plane&) {
                              return SurfaceRange{closed_range(0, 1), closed_range(0, 1)};
                          },
                          [&](const nurbs::BsplineSurface<3>& s) { return knots(s); },
                          [&](const nurbs::NurbsSurface& s) { return knots(s); },
                          [](const Tmesh&) {
                              return SurfaceRange{closed_range(0, 1), closed_range(0, 1)};
                          },
                          [](const auto& s) -> SurfaceRange { return s.parameter_range(); },
                      },
                      v);
}

Result<Vector3> Surface::try_normal(double u, double w) const {
    auto unit_cross = [](const Vector3& a, const Vector3& b) {
        const Vector3 n = brevane_core::cross(a, b);
        return n / brevane_core::norm(n);
    };
    return std::visit(
        Overloaded{
            [&](const specifieds::Plane& p) -> Result<Vector3> { return p.normal(); },
            [&](const nurbs::BsplineSurface<3>& s) -> Result<Vector3> { return nurbs::normal(s, u, w); },
            [&](const nurbs::NurbsSurface& s) -> Result<Vector3> { return s.normal(u, w); },
            [&](const Tmesh&) -> Result<Vector3> { return unit_cross(derivative_u(u, w), derivative_v(u, w)); },
            [&](const auto& s) -> Result<Vector3> { return s.try_normal(u, w); },
        },
        v);
}

Vector3 Surface::normal(double u, double w) const {
    auto n = try_normal(u, w);
    return n ? *n : decorators::nan_vec<3>();
}

void Surface::invert() {
    std::visit(Overloaded{
                   [](specifieds::Plane& p) { std::swap(p.p, p.q); },
                   [](nurbs::BsplineSurface<3>& s) { s.swap_axes(); },
                   [](nurbs::NurbsSurface& s) { s.non_rationalized_mut().swap_axes(); },
                   [](Tmesh& t) { t.invert(); },
                   [](auto& s) { s.invert(); },
               },
               v);
}

void Surface::transform_by(const Matrix4& m) {
    std::visit(Overloaded{
                   [&](specifieds::Plane& p) {
                       p.o = brevane_core::transform_point(m, p.o);
                       p.p = brevane_core::transform_point(m, p.p);
                       p.q = brevane_core::transform_point(m, p.q);
                   },
                   [&](nurbs::BsplineSurface<3>& s) { nurbs::transform_by(s, m); },
                   [&](nurbs::NurbsSurface& s) {
                       auto rows = s.non_rationalized().control_points();
                       for (auto& row : rows)
                           for (auto& p : row) p = m * p;
                       s = nurbs::NurbsSurface(
                           nurbs::BsplineSurface<4>::new_unchecked(s.non_rationalized().knot_vecs(), std::move(rows)));
                   },
                   [&](Tmesh& t) { t.transform_by(m); },
                   [&](auto& s) { s.transform_by(m); },
               },
               v);
}

namespace {

// The revolution entity as the rational conversion reads it: the profile in
// its exact rational form, and a unit axis.
struct RevolutionView {
    const decorators::RevolutionSurface<Curve>* s;
    Point3 origin() const { return s->revolution.origin; }
    Vector3 axis() const { return s->revolution.axis / brevane_core::norm(s->revolution.axis); }
    std::optional<nurbs::BsplineCurve<4>> homogeneous_profile() const {
        return s->curve.try_into_homogeneous_bspline_curve();
    }
};

}  // namespace

std::optional<nurbs::BsplineSurface<4>> Surface::try_into_homogeneous_bspline_surface() const {
    using R = std::optional<nurbs::BsplineSurface<4>>;
    return std::visit(Overloaded{
                          [](const specifieds::Plane& p) -> R { return lift(p.to_bspline()); },
                          [](const nurbs::BsplineSurface<3>& s) -> R { return lift(s); },
                          [](const nurbs::NurbsSurface& s) -> R { return s.non_rationalized(); },
                          [](const RevolutionSurface& s) -> R {
                              return place(brevane_geometry::bspline_conversion::try_into_homogeneous_bspline_surface(
                                               RevolutionView{&s.entity}),
                                           s.transform, s.orientation);
                          },
                          [](const Tmesh&) -> R { return std::nullopt; },
                          [](const auto& s) -> R {
                              return place(
                                  brevane_geometry::bspline_conversion::try_into_homogeneous_bspline_surface(s.entity),
                                  s.transform, s.orientation);
                          },
                      },
                      v);
}

Result<std::pair<std::vector<double>, std::vector<double>>> Surface::parameter_division(UvRange range,
                                                                                        double tol) const {
    using R = Result<std::pair<std::vector<double>, std::vector<double>>>;
    auto budgeted = [&](const auto& s) -> R {
        auto d = brevane_traits::algo::surface::parameter_division_with_budget(s, range, tol, DIVISION_BUDGET);
        if (!d) return std::unexpected(d.error());
        return std::pair{std::move(d->us), std::move(d->vs)};
    };
    return std::visit(Overloaded{
                          [&](const specifieds::Plane& p) -> R { return p.parameter_division(range); },
                          [&](const nurbs::BsplineSurface<3>& s) -> R { return budgeted(s); },
                          [&](const nurbs::NurbsSurface& s) -> R { return budgeted(s); },
                          [&](const Tmesh& t) -> R { return budgeted(TmeshView{&t}); },
                          [&](const auto& s) -> R { return s.parameter_division(range, tol); },
                      },
                      v);
}

std::optional<Uv> Surface::search_parameter(const Point3& p, UvHint hint, std::size_t trials) const {
    return std::visit(
        Overloaded{
            [&](const specifieds::Plane& s) { return s.search_parameter(p); },
            [&](const nurbs::BsplineSurface<3>& s) { return nurbs::search_parameter(s, p, hint, trials); },
            [&](const nurbs::NurbsSurface& s) { return nurbs::search_parameter(s, p, hint, trials); },
            [&](const Tmesh& t) { return t.search_parameter(p, hint, trials); },
            [&](const auto& s) { return s.search_parameter(p, hint, trials); },
        },
        v);
}

std::optional<Uv> Surface::search_nearest_parameter(const Point3& p, UvHint hint, std::size_t trials) const {
    return std::visit(
        Overloaded{
            [&](const specifieds::Plane& s) { return s.search_nearest_parameter(p); },
            [&](const nurbs::BsplineSurface<3>& s) { return nurbs::search_nearest_parameter(s, p, hint, trials); },
            [&](const nurbs::NurbsSurface& s) { return nurbs::search_nearest_parameter(s, p, hint, trials); },
            [&](const Tmesh& t) { return t.search_nearest_parameter(p, hint, trials); },
            [&](const RevolutionSurface& s) -> std::optional<Uv> {
                if (auto r = revolution_surface_nearest_parameter(s, p, hint, trials)) return r;
                Uv start;
                if (hint) {
                    start = *hint;
                } else {
                    const auto [t0, t1] = s.entity.profile_range();
                    const UvRange range = s.orientation ? UvRange{{t0, t1}, {0.0, decorators::TAU}}
                                                        : UvRange{{0.0, decorators::TAU}, {t0, t1}};
                    start = revolution_processor_presearch_separable(s, p, range, 100);
                }
                if (auto r = s.newton_nearest(p, start, trials)) return r;
                if (brevane_core::near(s.evaluate(start.first, start.second), p)) return start;
                return std::nullopt;
            },
            [&](const auto& s) { return s.search_nearest_parameter(p, hint, trials); },
        },
        v);
}

namespace {

// A uniform scale, rotation or reflection and translation, within 1e-10.
bool is_similarity(const Matrix4& t) {
    constexpr double EPS = 1e-10;
    auto sp = [&](std::size_t i, std::size_t j) {
        return t.cols[i][0] * t.cols[j][0] + t.cols[i][1] * t.cols[j][1] + t.cols[i][2] * t.cols[j][2];
    };
    const double e = sp(0, 0);
    if (!(e > EPS)) return false;
    if (!(std::abs(sp(1, 1) - e) <= EPS) || !(std::abs(sp(2, 2) - e) <= EPS)) return false;
    if (!(std::abs(sp(0, 1)) <= EPS) || !(std::abs(sp(0, 2)) <= EPS) || !(std::abs(sp(1, 2)) <= EPS)) return false;
    return std::abs(t.cols[0][3]) <= EPS && std::abs(t.cols[1][3]) <= EPS && std::abs(t.cols[2][3]) <= EPS &&
           std::abs(t.cols[3][3] - 1.0) <= EPS;
}

}  // namespace

std::optional<Uv> revolution_surface_nearest_parameter(const RevolutionSurface& s, const Point3& p, UvHint hint,
                                                       std::size_t trials) {
    const bool disabled = std::getenv("BV_BOOL_DISABLE_REVOLUTION_NEAREST_FAST_PATH") != nullptr;
    if (disabled || !is_similarity(s.transform)) return s.search_nearest_parameter(p, hint, trials);
    const auto inv = brevane_core::inverse(s.transform);
    if (!inv) return std::nullopt;
    const Point3 q = brevane_core::transform_point(*inv, p);
    if (hint) hint = s.sigma(hint->first, hint->second);
    const auto r = s.entity.search_nearest_parameter(q, decorators::SurfaceHint::from(hint), trials);
    if (!r) return std::nullopt;
    return s.sigma(r->first, r->second);
}

Uv revolution_processor_presearch_separable(const RevolutionSurface& s, const Point3& p, UvRange range,
                                            std::size_t division) {
    const auto& e = s.entity;
    const double n = static_cast<double>(division);
    auto param = [&](std::size_t k, std::pair<double, double> r) {
        const double f = static_cast<double>(k) / n;
        return f * r.second + (1.0 - f) * r.first;
    };
    const auto curve_range = s.orientation ? range.first : range.second;
    const auto angle_range = s.orientation ? range.second : range.first;
    std::vector<std::pair<double, Point3>> curve;
    std::vector<std::pair<double, Matrix3>> angles;
    for (std::size_t k = 0; k <= division; ++k) {
        const double t = param(k, curve_range);
        curve.emplace_back(t, e.curve.evaluate(t));
        const double a = param(k, angle_range);
        angles.emplace_back(a, decorators::from_axis_angle(e.revolution.axis, a));
    }
    const auto& us = s.orientation ? curve : std::vector<std::pair<double, Point3>>{};
    (void)us;
    Uv best{0.0, 0.0};
    double min = std::numeric_limits<double>::infinity();
    auto visit = [&](double u, double v, const Point3& c, const Matrix3& r) {
        const Point3 q =
            brevane_core::transform_point(s.transform, e.revolution.origin + r * (c - e.revolution.origin));
        const double d = brevane_core::norm2(q - p);
        if (d < min) {
            min = d;
            best = {u, v};
        }
    };
    if (s.orientation) {
        for (const auto& [t, c] : curve)
            for (const auto& [a, r] : angles) visit(t, a, c, r);
    } else {
        for (const auto& [a, r] : angles)
            for (const auto& [t, c] : curve) visit(a, t, c, r);
    }
    return best;
}

namespace {

template <class P>
bool includes(const P& s, const Curve& c) {
    auto lifted = c.lift_up();
    if (!lifted) return false;
    const auto& knots = lifted->knot_vec();
    const auto [distinct, mult] = knots.to_single_multi();
    (void)mult;
    const std::size_t d = lifted->degree();
    const std::size_t n = 2 * d >= 3 ? 2 * d : 2;
    for (std::size_t i = 0; i + 1 < distinct.size(); ++i) {
        for (std::size_t g = 0; g <= n; ++g) {
            const double f = static_cast<double>(g) / static_cast<double>(n);
            const double t = f * distinct[i + 1] + (1.0 - f) * distinct[i];
            const Point3 q = brevane_core::to_point(lifted->evaluate(t));
            if (!s.search_parameter(q, UvHint{}, 100)) return false;
        }
    }
    return true;
}

}  // namespace

bool analytic_surface_includes_curve(const SphericalSurface& s, const Curve& c) { return includes(s, c); }
bool analytic_surface_includes_curve(const ToroidalSurface& s, const Curve& c) { return includes(s, c); }

void Surface::content_hash(ContentHasher& h) const {
    h.write_u8(static_cast<std::uint8_t>(v.index()));
    std::visit(Overloaded{
                   [&](const specifieds::Plane& p) { specifieds::content_hash(p, h); },
                   [&](const nurbs::BsplineSurface<3>& s) { nurbs::content_hash(s, h); },
                   [&](const nurbs::NurbsSurface& s) { nurbs::content_hash(s, h); },
                   [&](const RevolutionSurface& s) {
                       s.entity.curve.content_hash(h);
                       brevane_core::content_hash::content_hash(s.entity.revolution.origin, h);
                       brevane_core::content_hash::content_hash(s.entity.revolution.axis, h);
                       brevane_core::content_hash::content_hash(s.transform, h);
                       h.write_u8(s.orientation ? 1 : 0);
                   },
                   [&](const Tmesh& t) { t.content_hash(h); },
                   [&](const auto& s) {
                       brevane_geometry::hashes::content_hash_processor(s.entity, s.transform, s.orientation, h);
                   },
               },
               v);
}

Result<Surface> ExtrusionSurface::to_same_geometry() const {
    Matrix4 m = Matrix4::identity();
    m.cols[3] = brevane_core::extend(vector, 1.0);
    const Curve moved = curve.transformed(m);
    return std::visit(
        Overloaded{
            [&](const specifieds::Line<3>& l) -> Result<Surface> {
                return Surface{specifieds::Plane{l.p0, l.p1, l.p0 + vector}};
            },
            [&](const nurbs::BsplineCurve<3>& c) -> Result<Surface> {
                auto s = nurbs::homotopy(c, std::get<nurbs::BsplineCurve<3>>(moved.v));
                if (!s) return std::unexpected(s.error());
                return Surface{std::move(*s)};
            },
            [&](const nurbs::NurbsCurve<4>& c) -> Result<Surface> {
                auto s =
                    nurbs::homotopy(c.non_rationalized(), std::get<nurbs::NurbsCurve<4>>(moved.v).non_rationalized());
                if (!s) return std::unexpected(s.error());
                return Surface{nurbs::NurbsSurface(std::move(*s))};
            },
            [](const IntersectionCurve&) -> Result<Surface> { return brevane_core::fault("not implemented"); },
            [](const ParameterCurve&) -> Result<Surface> {
                return brevane_core::fault("internal error: entered unreachable code");
            },
        },
        curve.v);
}

Result<Surface> HomotopySurface::to_same_geometry() const {
    auto a = curve0.lift_up();
    if (!a) return std::unexpected(a.error());
    auto b = curve1.lift_up();
    if (!b) return std::unexpected(b.error());
    auto s = nurbs::homotopy(std::move(*a), std::move(*b));
    if (!s) return std::unexpected(s.error());
    return Surface{nurbs::NurbsSurface(std::move(*s))};
}

ParameterCurve boundary_curve_2d_to_model_curve(BoundaryParameterCurve c) {
    Box<Surface> surface(c.surface);
    Curve2D curve = std::visit([](auto& x) { return Curve2D{std::move(x)}; }, c.curve.v);
    return ParameterCurve{std::move(curve), std::move(surface)};
}

Curve to_model_curve(BooleanSurfaceCurve c) {
    IntersectionCurve r{Box<Surface>(std::move(c.surface0)), Box<Surface>(std::move(c.surface1)),
                        Box<Curve>(Curve{std::move(c.leader)}), std::nullopt, std::nullopt};
    if (c.boundary0) r.boundary0 = boundary_curve_2d_to_model_curve(std::move(*c.boundary0));
    if (c.boundary1) r.boundary1 = boundary_curve_2d_to_model_curve(std::move(*c.boundary1));
    return Curve{std::move(r)};
}

bool same_surface(const Surface& a, const Surface& b) {
    if (a.v.index() != b.v.index()) return false;
    if (brevane_core::content_hash::digest(a) == brevane_core::content_hash::digest(b)) return true;
    const SurfaceRange ra = a.parameter_range(), rb = b.parameter_range();
    for (const auto* r : {&ra, &rb})
        for (const auto* b0 : {&r->u.start, &r->u.end, &r->v.start, &r->v.end})
            if (b0->kind == brevane_traits::traits::curve::BoundKind::Unbounded) return false;
    static constexpr std::pair<double, double> SAMPLES[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.5, 0.5}};
    auto at = [](const SurfaceRange& r, double s, double t) {
        return Uv{r.u.start.value + s * (r.u.end.value - r.u.start.value),
                  r.v.start.value + t * (r.v.end.value - r.v.start.value)};
    };
    for (const auto& [s, t] : SAMPLES) {
        const Uv pa = at(ra, s, t), pb = at(rb, s, t);
        if (!brevane_core::near(a.evaluate(pa.first, pa.second), b.evaluate(pb.first, pb.second))) return false;
    }
    return true;
}

}  // namespace brevane_modeling::geometry
