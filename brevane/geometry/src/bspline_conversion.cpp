#include "brevane_geometry/bspline_conversion.hpp"

#include <cmath>
#include <tuple>

#include "brevane_core/tolerance.hpp"

namespace brevane_geometry::bspline_conversion {

using brevane_core::Point3;
using brevane_core::vec3;
using brevane_core::vec4;
using brevane_core::Vector3;
using brevane_core::Vector4;

namespace {
constexpr double S = 0.7071067811865476;

// Cartesian point and weight of each circle control point.
struct Dehomogenised {
    double x, y, z, w;
};
std::vector<Dehomogenised> circle_points() {
    std::vector<Dehomogenised> r;
    const auto circle = full_unit_circle_curve();
    for (const auto& h : circle.control_points()) r.push_back({h[0] / h[3], h[1] / h[3], h[2] / h[3], h[3]});
    return r;
}
}  // namespace

nurbs::BsplineCurve<4> full_unit_circle_curve() {
    return nurbs::BsplineCurve<4>::new_unchecked(
        nurbs::KnotVector({0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}),
        {vec4(1, 0, 0, 1), vec4(S, S, 0, S), vec4(0, 1, 0, 1), vec4(-S, S, 0, S), vec4(-1, 0, 0, 1), vec4(-S, -S, 0, S),
         vec4(0, -1, 0, 1), vec4(S, -S, 0, S), vec4(1, 0, 0, 1)});
}

std::optional<nurbs::BsplineSurface<4>> try_into_homogeneous_bspline_surface(const specifieds::Sphere& s) {
    const double r = s.radius;
    if (!std::isfinite(r) || r <= brevane_core::TOLERANCE) return std::nullopt;
    const std::tuple<double, double, double> meridian[] = {{0, 1, 1}, {1, 1, S}, {1, 0, 1}, {1, -1, S}, {0, -1, 1}};
    const auto circle = circle_points();
    const auto& c = s.center;
    std::vector<std::vector<Vector4>> rows;
    for (const auto& [a, b, w] : meridian) {
        rows.emplace_back();
        for (const auto& q : circle) {
            const double ww = q.w * w;
            rows.back().push_back(vec4(ww * (c[0] + a * r * q.x), ww * (c[1] + a * r * q.y), ww * (c[2] + b * r), ww));
        }
    }
    return nurbs::BsplineSurface<4>::new_unchecked(
        {nurbs::KnotVector({0, 0, 0, 0.5, 0.5, 1, 1, 1}), full_unit_circle_curve().knot_vec()}, std::move(rows));
}

std::optional<nurbs::BsplineSurface<4>> try_into_homogeneous_bspline_surface(const specifieds::Torus& t) {
    const double R = t.large_radius, r = t.small_radius;
    if (!std::isfinite(R) || R <= brevane_core::TOLERANCE || r <= brevane_core::TOLERANCE || !std::isfinite(r) ||
        r - R > brevane_core::TOLERANCE * (R + r))
        return std::nullopt;
    const auto circle = circle_points();
    const auto& c = t.center;
    std::vector<std::vector<Vector4>> rows;
    for (const auto& o : circle) {
        rows.emplace_back();
        for (const auto& i : circle) {
            const double w = i.w * o.w, rho = R + r * i.x;
            rows.back().push_back(vec4(w * (c[0] + rho * o.x), w * (c[1] + rho * o.y), w * (c[2] + r * i.y), w));
        }
    }
    const auto k = full_unit_circle_curve().knot_vec();
    return nurbs::BsplineSurface<4>::new_unchecked({k, k}, std::move(rows));
}

std::optional<std::vector<Vector4>> revolve_row(const Vector4& h, const Point3& o, const Vector3& a,
                                                const std::vector<Vector4>& circle) {
    const double w = h[3];
    if (std::abs(w) <= brevane_core::TOLERANCE) return std::nullopt;
    const Point3 p = brevane_core::truncate(h) / w;
    const double t = brevane_core::dot(p - o, a);
    const Point3 f = o + a * t;
    const Vector3 rho = p - f;
    std::vector<Vector4> row;
    row.reserve(circle.size());
    if (brevane_core::norm2(rho) <= 1e-12) {
        for (const auto& c : circle) row.push_back(h * c[3]);
        return row;
    }
    brevane_core::Matrix4 m;
    m.cols[0] = brevane_core::extend(rho, 0.0);
    m.cols[1] = brevane_core::extend(brevane_core::cross(a, rho), 0.0);
    m.cols[2] = brevane_core::extend(a, 0.0);
    m.cols[3] = brevane_core::extend(f, 1.0);
    for (const auto& c : circle) row.push_back((m * c) * w);
    return row;
}

std::optional<nurbs::BsplineSurface<4>> revolve_profile(const RevolutionAxis& ax,
                                                        const nurbs::BsplineCurve<4>& profile) {
    const Vector3 a = ax.axis / brevane_core::norm(ax.axis);
    const Point3& o = ax.origin;
    const auto circle = full_unit_circle_curve();
    std::vector<std::vector<Vector4>> rows;
    for (const auto& h : profile.control_points()) {
        auto row = revolve_row(h, o, a, circle.control_points());
        if (!row) return std::nullopt;
        rows.push_back(std::move(*row));
    }
    return nurbs::BsplineSurface<4>::new_unchecked({profile.knot_vec(), circle.knot_vec()}, std::move(rows));
}

}  // namespace brevane_geometry::bspline_conversion
