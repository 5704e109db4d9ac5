#include "brevane_meshing/analyzers/in_out_judge.hpp"

#include <cmath>

namespace brevane_meshing::analyzers::in_out_judge {

namespace {

using brevane_core::cross;
using brevane_core::dot;

constexpr double PARALLEL = 1e-6;

}  // namespace

std::pair<bool, double> Triangle::is_crossing(const Ray& ray) const {
    // Solve (p0 - p1) b + (p0 - p2) g + D s = p0 - O by Cramer's rule, the
    // determinant of the columns being their triple product.
    const Vector3 e1 = p0 - p1, e2 = p0 - p2, rhs = p0 - ray.origin;
    const Vector3& d = ray.direction;
    const double det = dot(e1, cross(e2, d));
    if (std::fabs(det) <= PARALLEL) return {false, 0.0};
    const double beta = dot(rhs, cross(e2, d)) / det;
    const double gamma = dot(e1, cross(rhs, d)) / det;
    const double s = dot(e1, cross(e2, rhs)) / det;
    return {beta > 0.0 && gamma > 0.0 && beta + gamma < 1.0 && s > 0.0, s};
}

brevane_core::Result<std::int64_t> mesh_crossing_count(const brevane_mesh::PolygonMesh& mesh, const Ray& ray,
                                                       std::int64_t count) {
    const auto& points = mesh.attributes.points;
    auto add_face = [&](const auto& face) -> std::optional<brevane_core::Fault> {
        for (const auto& corner : face) {
            if (corner.pos >= points.size()) {
                return brevane_core::Fault{
                    brevane_mesh::MeshError{brevane_mesh::MeshError::Kind::OutOfRange, corner, {}}.message()};
            }
        }
        for (std::size_t k = 1; k + 1 < face.size(); ++k) {
            const Triangle t{points[face[0].pos], points[face[k].pos], points[face[k + 1].pos]};
            if (!t.is_crossing(ray).first) continue;
            const Vector3 n = cross(t.p1 - t.p0, t.p2 - t.p0);
            const double len = std::sqrt(dot(n, n));
            const double along = dot(n / len, ray.direction);
            if (std::isnan(along)) continue;
            count += std::signbit(along) ? -1 : 1;
        }
        return std::nullopt;
    };
    for (const auto& f : mesh.faces.triangles) {
        if (auto e = add_face(f)) return std::unexpected(*e);
    }
    for (const auto& f : mesh.faces.quads) {
        if (auto e = add_face(f)) return std::unexpected(*e);
    }
    for (const auto& f : mesh.faces.polygons) {
        if (auto e = add_face(f)) return std::unexpected(*e);
    }
    return count;
}

}  // namespace brevane_meshing::analyzers::in_out_judge
