#include "brevane_meshing/polygon.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace brevane_meshing {

using brevane_core::Point3;
using brevane_core::Vector3;

double analyzers::volume(const PolygonMesh& mesh) {
    const auto& pts = mesh.attributes.points;
    double sum = 0.0;
    for (const auto& t : mesh.faces.triangle_iter()) {
        const Point3 &p0 = pts[t[0].pos], &p1 = pts[t[1].pos], &p2 = pts[t[2].pos];
        sum += brevane_core::cross(p1 - p0, p2 - p0)[0] * (p0[0] + p1[0] + p2[0]);
    }
    return sum / 6.0;
}

std::vector<std::vector<std::size_t>> common::face_adjacency(const brevane_mesh::Faces& faces, bool use_normal) {
    using Nor = std::optional<std::size_t>;
    using Key = std::tuple<std::size_t, std::size_t, Nor, Nor>;
    std::vector<std::vector<std::size_t>> adj(faces.len());
    std::map<Key, std::size_t> edges;
    std::size_t number = 0;
    auto visit = [&](const auto& face) {
        const std::size_t n = face.size();
        for (std::size_t k = 0; k < n; ++k) {
            const StandardVertex& a = face[k];
            const StandardVertex& b = face[(k + 1) % n];
            const StandardVertex& lo = a.pos <= b.pos ? a : b;
            const StandardVertex& hi = a.pos <= b.pos ? b : a;
            const Key key = use_normal ? Key{lo.pos, hi.pos, lo.nor, hi.nor} : Key{lo.pos, hi.pos, Nor{}, Nor{}};
            const auto [it, inserted] = edges.emplace(key, number);
            if (!inserted) {
                adj[it->second].push_back(number);
                adj[number].push_back(it->second);
            }
        }
        ++number;
    };
    for (const auto& f : faces.triangles) visit(f);
    for (const auto& f : faces.quads) visit(f);
    for (const auto& f : faces.polygons) visit(f);
    return adj;
}

std::optional<filters::QuadCandidate> filters::get_face_edge(const PolygonMesh& mesh, std::size_t i, std::size_t j,
                                                             double plane_tolerance, double score_tolerance) {
    const auto& tris = mesh.faces.triangles;
    const auto& pts = mesh.attributes.points;
    const auto& t0 = tris[i];
    const auto& t1 = tris[j];
    std::optional<StandardVertex> o;
    for (const auto& c : t1)
        if (c.pos != t0[0].pos && c.pos != t0[1].pos && c.pos != t0[2].pos) {
            o = c;
            break;
        }
    if (!o) return std::nullopt;
    const Point3 p0 = pts[t0[0].pos], p1 = pts[t0[1].pos], p2 = pts[t0[2].pos];
    const Vector3 e0 = p1 - p0, e1 = p2 - p0;
    Vector3 n = brevane_core::cross(e0, e1);
    n = n / brevane_core::norm(n);
    brevane_core::Matrix3 m;
    m.cols = {e0, e1, n};
    const auto inv = brevane_core::inverse(m);
    if (!inv) return std::nullopt;
    const Vector3 abh = (*inv) * (pts[o->pos] - p0);
    const double a = abh[0], b = abh[1], h = abh[2];
    if (h > plane_tolerance) return std::nullopt;
    std::array<StandardVertex, 4> corners;
    if (a > 0 && b > 0)
        corners = {t0[0], t0[1], *o, t0[2]};
    else if (a < 0 && b > 0 && a + b < 1)
        corners = {t0[0], t0[1], t0[2], *o};
    else if (a > 0 && b < 0 && a + b < 1)
        corners = {t0[0], *o, t0[1], t0[2]};
    else
        return std::nullopt;
    double score = 0.0;
    for (std::size_t k = 0; k < 4; ++k) {
        const Point3 c = pts[corners[k].pos];
        const Vector3 u = pts[corners[(k + 1) % 4].pos] - c, v = pts[corners[(k + 3) % 4].pos] - c;
        score += std::abs(brevane_core::dot(u, v) / (brevane_core::norm(u) * brevane_core::norm(v)));
    }
    if (!(score < score_tolerance)) return std::nullopt;
    return QuadCandidate{{i, j}, corners, score};
}

std::vector<filters::QuadCandidate> filters::create_face_edge_list(const PolygonMesh& mesh, double plane_tolerance,
                                                                   double score_tolerance) {
    const auto adj = common::face_adjacency(mesh.faces, true);
    const std::size_t ntri = mesh.faces.triangles.size();
    std::vector<QuadCandidate> out;
    for (std::size_t i = 0; i < ntri; ++i)
        for (std::size_t j : adj[i]) {
            // Neighbours numbered past the triangles are quads or polygons.
            if (j < i || j >= ntri) continue;
            if (auto c = get_face_edge(mesh, i, j, plane_tolerance, score_tolerance)) out.push_back(*c);
        }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.score < b.score; });
    return out;
}

void filters::reflect_face_edge_list(PolygonMesh& mesh, std::vector<QuadCandidate> list) {
    const auto& tris = mesh.faces.triangles;
    std::vector<bool> taken(tris.size(), false);
    std::vector<brevane_mesh::Quad> quads = mesh.faces.quads;
    for (const auto& c : list) {
        const auto [i, j] = c.faces;
        if (taken[i] || taken[j]) continue;
        taken[i] = taken[j] = true;
        quads.push_back(c.corners);
    }
    std::vector<brevane_mesh::Triangle> free;
    for (std::size_t k = 0; k < tris.size(); ++k)
        if (!taken[k]) free.push_back(tris[k]);
    brevane_mesh::PolygonMeshEditor editor(mesh, false);
    editor.faces() = brevane_mesh::Faces{std::move(free), std::move(quads), {}};
    (void)editor.finish();
}

PolygonMesh tessellation::to_polygon(const MeshedShell& shell) {
    PolygonMesh out;
    for (const auto& f : shell) {
        std::optional<PolygonMesh> mesh = f.surface();
        if (!mesh) continue;
        if (!f.orientation()) {
            for (auto& n : mesh->attributes.normal_vectors) n = -n;
            for (auto& t : mesh->faces.triangles) std::reverse(t.begin(), t.end());
            for (auto& q : mesh->faces.quads) std::reverse(q.begin(), q.end());
            for (auto& p : mesh->faces.polygons) std::reverse(p.begin(), p.end());
        }
        out.merge(std::move(*mesh));
    }
    return out;
}

}  // namespace brevane_meshing
