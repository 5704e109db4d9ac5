// Whether a face's topology and geometry agree: each boundary edge ends at
// its vertices and its curve lies on the face's surface.

#include <variant>

#include "brevane_modeling/builder.hpp"

namespace brevane_modeling::topo_impls {

namespace nurbs = brevane_geometry::nurbs;
namespace specifieds = brevane_geometry::specifieds;
namespace decorators = brevane_geometry::decorators;
using brevane_core::Point3;
using geometry::Curve;
using geometry::Surface;

namespace {

using Reduced = std::variant<std::monostate, nurbs::BsplineCurve<3>, nurbs::NurbsCurve<4>>;

// Lines become degree-1 B-splines and intersection curves their leaders;
// anything else has no such form.
Reduced reduce(const Curve& c) {
    if (const auto* l = std::get_if<specifieds::Line<3>>(&c.v)) return l->to_bspline();
    if (const auto* b = std::get_if<nurbs::BsplineCurve<3>>(&c.v)) return *b;
    if (const auto* n = std::get_if<nurbs::NurbsCurve<4>>(&c.v)) return *n;
    if (const auto* i = std::get_if<geometry::IntersectionCurve>(&c.v)) {
        const Curve& leader = i->lead();
        if (std::holds_alternative<geometry::IntersectionCurve>(leader.v) ||
            std::holds_alternative<geometry::ParameterCurve>(leader.v))
            return {};
        return reduce(leader);
    }
    return {};
}

template <class C>
Point3 point_at(const C& c, double t) {
    return Point3(c.evaluate(t));
}

// Samples 6·degree per span, each searched from the last found parameters
// and checked against the surface point and its knot ranges.
template <class C>
bool sampled_on(const nurbs::NurbsSurface& s, const C& c) {
    const std::size_t d = c.degree();
    const auto& k = c.knot_vec();
    Point3 start;
    if (k.front() == k.back()) {
        if (!c.control_points().empty()) {
            const auto& q = c.control_points()[0];
            if constexpr (std::is_same_v<C, nurbs::NurbsCurve<4>>)
                start = brevane_core::to_point(q);
            else
                start = q;
        }
    } else
        start = point_at(c, k[d]);
    auto hint = nurbs::search_parameter(s, start, std::nullopt, 100);
    if (!hint) return false;
    const auto knots = k.to_single_multi().first;
    if (knots.size() < 2) return true;
    const auto& ku = s.non_rationalized().knot_vecs().first;
    const auto& kv = s.non_rationalized().knot_vecs().second;
    const std::size_t n = 6 * d;
    for (std::size_t i = 1; i < knots.size(); ++i)
        for (std::size_t j = 1; j <= n; ++j) {
            const double f = static_cast<double>(j) / static_cast<double>(n);
            const Point3 p = point_at(c, (1 - f) * knots[i - 1] + f * knots[i]);
            const auto uv = nurbs::search_parameter(s, p, hint, 100);
            if (!uv) return false;
            if (!brevane_core::near(s.evaluate(uv->first, uv->second), p)) return false;
            const auto [u, v] = *uv;
            if (u < ku.front() - brevane_core::TOLERANCE || u > ku.back() + brevane_core::TOLERANCE) return false;
            if (v < kv.front() - brevane_core::TOLERANCE || v > kv.back() + brevane_core::TOLERANCE) return false;
            hint = uv;
        }
    return true;
}

bool contains(const Surface& surface, const Curve& curve) {
    if (const auto* pc = std::get_if<geometry::ParameterCurve>(&curve.v))
        return geometry::same_surface(pc->surf(), surface);
    if (const auto* s = std::get_if<geometry::SphericalSurface>(&surface.v))
        return geometry::analytic_surface_includes_curve(*s, curve);
    if (const auto* s = std::get_if<geometry::ToroidalSurface>(&surface.v))
        return geometry::analytic_surface_includes_curve(*s, curve);
    if (const auto* t = std::get_if<brevane_geometry::t_spline::Tmesh>(&surface.v)) {
        auto lifted = curve.lift_up();
        if (!lifted) return false;
        for (const auto& p : lifted->control_points())
            if (!t->search_parameter(brevane_core::to_point(p), std::nullopt, 1)) return false;
        return true;
    }
    const Reduced r = reduce(curve);
    if (std::holds_alternative<std::monostate>(r)) return false;
    return std::visit(
        [&](const auto& c) -> bool {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, std::monostate>) {
                return false;
            } else {
                if (const auto* p = std::get_if<specifieds::Plane>(&surface.v)) {
                    if constexpr (std::is_same_v<C, nurbs::BsplineCurve<3>>) {
                        const auto n = p->normal();
                        for (const auto& q : c.control_points())
                            if (!(std::abs(brevane_core::dot(q - p->o, n)) <= brevane_core::TOLERANCE)) return false;
                        return true;
                    } else {
                        return p->include(c);
                    }
                }
                if (const auto* b = std::get_if<nurbs::BsplineSurface<3>>(&surface.v)) return nurbs::include(*b, c);
                if (const auto* n = std::get_if<nurbs::NurbsSurface>(&surface.v)) return sampled_on(*n, c);
                if (const auto* rs = std::get_if<geometry::RevolutionSurface>(&surface.v)) {
                    // The edge curve is brought into the entity's frame, where
                    // the profile turns about its own axis.
                    const auto inv = brevane_core::inverse(rs->transform);
                    if (!inv) return false;
                    C local = c;
                    nurbs::transform_by(local, *inv);
                    const Reduced profile = reduce(rs->entity.curve);
                    const decorators::Revolution axis{
                        rs->entity.revolution.origin,
                        rs->entity.revolution.axis / brevane_core::norm(rs->entity.revolution.axis)};
                    return std::visit(
                        [&](const auto& pr) -> bool {
                            using PR = std::decay_t<decltype(pr)>;
                            if constexpr (std::is_same_v<PR, std::monostate>) {
                                return false;
                            } else {
                                const decorators::RevolutionSurface<decorators::CurveRef<PR>> s{{&pr}, axis};
                                return decorators::include(s, local);
                            }
                        },
                        profile);
                }
                return false;
            }
        },
        r);
}

}  // namespace

bool is_geometric_consistent(const sweep::Face& face) {
    const Surface surface = face.surface();
    for (const auto& e : face.edge_iter()) {
        const Curve c = e.curve();
        const bool ends = brevane_core::near(c.front(), e.absolute_front().point()) &&
                          brevane_core::near(c.back(), e.absolute_back().point());
        const bool on = contains(surface, c);
        if (!ends || !on) return false;
    }
    return true;
}

}  // namespace brevane_modeling::topo_impls
