#include "brevane_meshing/analyzers/collision.hpp"

#include <algorithm>
#include <cmath>

#include "brevane_core/content_hash.hpp"

namespace brevane_meshing::analyzers::collision {

namespace {

constexpr double DEGENERATE = 1e-6;
constexpr double INSIDE_ALLOWANCE = 1e-12;

using brevane_core::cross;
using brevane_core::dot;

bool degenerate(const Vector3& n) {
    return std::fabs(n[0]) <= DEGENERATE && std::fabs(n[1]) <= DEGENERATE && std::fabs(n[2]) <= DEGENERATE;
}

double distance2(const Point3& a, const Point3& b) {
    const Vector3 d = a - b;
    return dot(d, d);
}

// A mesh's triangle sequence as corner points, or the fault of the first
// corner outside its points.
brevane_core::Result<std::vector<TrianglePoints>> triangle_points(const brevane_mesh::PolygonMesh& mesh) {
    const auto& points = mesh.attributes.points;
    std::vector<TrianglePoints> out;
    const auto triangles = mesh.faces.triangle_iter();
    out.reserve(triangles.size());
    for (const auto& t : triangles) {
        TrianglePoints tp;
        for (int k = 0; k < 3; ++k) {
            if (t[k].pos >= points.size()) {
                return brevane_core::fault(
                    brevane_mesh::MeshError{brevane_mesh::MeshError::Kind::OutOfRange, t[k], {}}.message());
            }
            tp[k] = points[t[k].pos];
        }
        out.push_back(tp);
    }
    return out;
}

bool boxes_apart(const TrianglePoints& t, const TrianglePoints& u) {
    for (int axis = 0; axis < 3; ++axis) {
        const double tmin = std::min({t[0][axis], t[1][axis], t[2][axis]});
        const double tmax = std::max({t[0][axis], t[1][axis], t[2][axis]});
        const double umin = std::min({u[0][axis], u[1][axis], u[2][axis]});
        const double umax = std::max({u[0][axis], u[1][axis], u[2][axis]});
        if (tmax < umin || umax < tmin) return true;
    }
    return false;
}

}  // namespace

Vector3 sweep_direction(const Point3& first_point) {
    const auto h = brevane_core::hash::HashGen::hash2(first_point);
    const double theta = h[0] * 6.283185307179586;
    const double c = (h[1] + h[1]) - 1.0;
    const double r = std::sqrt(1.0 - c * c);
    return Vector3{{r * std::cos(theta), r * std::sin(theta), c}};
}

std::vector<EndPoint> sorted_endpoints(std::span<const TrianglePoints> first, std::span<const TrianglePoints> second,
                                       const Vector3& d) {
    std::vector<EndPoint> endpoints;
    endpoints.reserve(2 * (first.size() + second.size()));
    const std::span<const TrianglePoints> meshes[2] = {first, second};
    for (std::uint8_t m = 0; m < 2; ++m) {
        for (std::size_t i = 0; i < meshes[m].size(); ++i) {
            const TrianglePoints& p = meshes[m][i];
            if (degenerate(cross(p[1] - p[0], p[2] - p[0]))) continue;
            const double s0 = p[0][0] * d[0] + p[0][1] * d[1] + p[0][2] * d[2];
            const double s1 = p[1][0] * d[0] + p[1][1] * d[1] + p[1][2] * d[2];
            const double s2 = p[2][0] * d[0] + p[2][1] * d[1] + p[2][2] * d[2];
            const double lo = std::min({s0, s1, s2}), hi = std::max({s0, s1, s2});
            // Intervals that are not finite have no place in the order;
            // such triangles are left out of the sweep.
            if (!std::isfinite(lo) || !std::isfinite(hi)) continue;
            endpoints.push_back({lo, EndPoint::Kind::IntervalStart, m, i});
            endpoints.push_back({hi, EndPoint::Kind::IntervalEnd, m, i});
        }
    }
    std::stable_sort(endpoints.begin(), endpoints.end(), [](const EndPoint& a, const EndPoint& b) {
        if (a.value != b.value) return a.value < b.value;
        if (a.kind != b.kind) return a.kind < b.kind;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        return a.triangle < b.triangle;
    });
    return endpoints;
}

namespace {

// Runs the sweep, handing each candidate pair to `visit` as it is found.
template <class Visit>
void sweep(const std::vector<EndPoint>& endpoints, Visit visit) {
    std::vector<std::size_t> open[2];
    for (const EndPoint& e : endpoints) {
        auto& mine = open[e.mesh];
        if (e.kind == EndPoint::Kind::IntervalStart) {
            mine.push_back(e.triangle);
            for (const std::size_t other : open[1 - e.mesh]) {
                if (e.mesh == 0) {
                    visit(e.triangle, other);
                } else {
                    visit(other, e.triangle);
                }
            }
        } else {
            const auto at = std::find(mine.begin(), mine.end(), e.triangle);
            if (at == mine.end()) continue;
            *at = mine.back();
            mine.pop_back();
        }
    }
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> colliding_segment_pairs(const std::vector<EndPoint>& endpoints) {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    sweep(endpoints, [&](std::size_t i, std::size_t j) { pairs.emplace_back(i, j); });
    return pairs;
}

std::optional<Point3> collide_seg_triangle(const Point3& s0, const Point3& s1, const TrianglePoints& t) {
    const Vector3 ab = t[1] - t[0], bc = t[2] - t[1], ca = t[0] - t[2];
    const Vector3 n = cross(ab, ca);
    if (degenerate(n)) return std::nullopt;
    const double dp = dot(s0 - t[0], n);
    const double dq = dot(s1 - t[0], n);
    if (dp * dq > 0.0) return std::nullopt;
    const double s = dp / (dp - dq);
    const Point3 r = s0 + (s1 - s0) * s;
    const double e1 = dot(cross(ab, n), r - t[0]);
    const double e2 = dot(cross(bc, n), r - t[1]);
    const double e3 = dot(cross(ca, n), r - t[2]);
    // A NaN fails every comparison and rejects the point.
    if (e1 + INSIDE_ALLOWANCE >= 0.0 && e2 + INSIDE_ALLOWANCE >= 0.0 && e3 + INSIDE_ALLOWANCE >= 0.0) return r;
    return std::nullopt;
}

std::optional<Segment> farthest_pair(std::span<const Point3> points) {
    if (points.size() < 2) return std::nullopt;
    std::size_t best_i = 0, best_j = 1;
    double best = distance2(points[0], points[1]);
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            const double d = distance2(points[i], points[j]);
            if (d > best) {
                best = d;
                best_i = i;
                best_j = j;
            }
        }
    }
    return Segment{points[best_i], points[best_j]};
}

std::optional<Segment> collide_triangles(const TrianglePoints& t, const TrianglePoints& u) {
    std::array<Point3, 6> found;
    std::size_t count = 0;
    for (int k = 0; k < 3; ++k) {
        if (const auto p = collide_seg_triangle(t[k], t[(k + 1) % 3], u)) found[count++] = *p;
    }
    for (int k = 0; k < 3; ++k) {
        if (const auto p = collide_seg_triangle(u[k], u[(k + 1) % 3], t)) found[count++] = *p;
    }
    return farthest_pair(std::span<const Point3>(found.data(), count));
}

brevane_core::Result<std::vector<Segment>> collision(const brevane_mesh::PolygonMesh& first,
                                                     const brevane_mesh::PolygonMesh& second) {
    std::vector<Segment> segments;
    if (first.attributes.points.empty()) return segments;
    auto a = triangle_points(first);
    if (!a) return std::unexpected(a.error());
    auto b = triangle_points(second);
    if (!b) return std::unexpected(b.error());
    const auto endpoints = sorted_endpoints(*a, *b, sweep_direction(first.attributes.points[0]));
    sweep(endpoints, [&](std::size_t i, std::size_t j) {
        const TrianglePoints& t = (*a)[i];
        const TrianglePoints& u = (*b)[j];
        if (boxes_apart(t, u)) return;
        if (auto s = collide_triangles(t, u)) segments.push_back(*s);
    });
    return segments;
}

}  // namespace brevane_meshing::analyzers::collision
