#include "brevane_meshing/tessellation/triangulation/mesh.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "brevane_meshing/cdt.hpp"
#include "brevane_meshing/polygon.hpp"
#include "brevane_meshing/tessellation/triangulation/diagnostics.hpp"

namespace brevane_meshing::tessellation::triangulation::mesh {

namespace {

using brevane_core::Point2;
using brevane_core::Point3;
using brevane_core::Vector3;
using brevane_mesh::StandardVertex;
using Clock = std::chrono::steady_clock;

constexpr double PLANAR_DOT = 0.999999;
constexpr double SLIVER = 1e-12;
constexpr std::size_t MAX_DENSIFIED = 32;

StandardVertex corner(std::size_t i) { return StandardVertex{i, i, i}; }

std::pair<std::vector<double>, std::vector<double>> divide(
    const Surface& surface, std::pair<std::pair<double, double>, std::pair<double, double>> range, double tolerance) {
    if (auto d = surface.parameter_division(range, tolerance)) return std::move(*d);
    return {{range.first.first, range.first.second}, {range.second.first, range.second.second}};
}

}  // namespace

bool surface_is_nearly_planar(const Surface& surface, const PolyBoundary& boundary) {
    const double u0 = boundary.box.min[0], v0 = boundary.box.min[1];
    const double u1 = boundary.box.max[0], v1 = boundary.box.max[1];
    if (!std::isfinite(u0) || !std::isfinite(v0) || !std::isfinite(u1) || !std::isfinite(v1)) return false;
    const double cu = (u0 + u1) * 0.5, cv = (v0 + v1) * 0.5;
    const Vector3 n0 = surface.normal(cu, cv);
    const std::array<std::pair<double, double>, 5> samples{{{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}, {cu, cv}}};
    for (const auto& [u, v] : samples) {
        const Vector3 n = surface.normal(u, v);
        const double d = n0[0] * n[0] + n0[1] * n[1] + n0[2] * n[2];
        if (!(d > PLANAR_DOT)) return false;
    }
    return true;
}

PolygonMesh untrimmed_tessellation(const Surface& surface,
                                   std::pair<std::pair<double, double>, std::pair<double, double>> range,
                                   std::uint8_t primitive_mode, double tolerance) {
    const auto [us, vs] = divide(surface, range, tolerance);
    const std::size_t m = us.size(), n = vs.size();
    PolygonMesh mesh;
    auto& a = mesh.attributes;
    a.points.reserve(m * n);
    a.texcoords.reserve(m * n);
    a.normal_vectors.reserve(m * n);
    for (const double u : us) {
        for (const double v : vs) {
            a.points.push_back(surface.evaluate(u, v));
            a.texcoords.push_back(Point2{{u, v}});
            a.normal_vectors.push_back(surface.normal(u, v));
        }
    }
    for (std::size_t i = 0; i + 1 < m; ++i) {
        for (std::size_t j = 0; j + 1 < n; ++j) {
            const std::size_t ia = i * n + j, ib = ia + 1, ic = (i + 1) * n + j + 1, id = (i + 1) * n + j;
            if (primitive_mode == 0) {
                mesh.faces.triangles.push_back({corner(ia), corner(ib), corner(ic)});
                mesh.faces.triangles.push_back({corner(ia), corner(ic), corner(id)});
            } else {
                mesh.faces.quads.push_back({corner(ia), corner(ib), corner(ic), corner(id)});
            }
        }
    }
    ensure_winding_matches_normals(mesh);
    return mesh;
}

std::vector<double> densify_divisions(std::vector<double> division, std::size_t target, double start, double end) {
    if (division.size() <= 1) return {start, end};
    const double first = division.front(), last = division.back();
    if (division.size() - 1 < target && std::isfinite(first) && std::isfinite(last) && std::fabs(last - first) > 1e-6) {
        std::vector<double> out;
        out.reserve(target + 1);
        for (std::size_t k = 0; k <= target; ++k) {
            out.push_back(first + (last - first) * static_cast<double>(k) / static_cast<double>(target));
        }
        return out;
    }
    return division;
}

std::pair<std::vector<double>, std::vector<double>> densify_surface_divisions(const Surface& surface,
                                                                              std::array<double, 4> range,
                                                                              std::vector<double> udiv,
                                                                              std::vector<double> vdiv,
                                                                              double tolerance) {
    const auto [umin, umax, vmin, vmax] = range;
    const double vmid = (vmin + vmax) * 0.5, umid = (umin + umax) * 0.5;
    auto length = [&](const std::vector<double>& div, bool along_u) {
        if (div.size() < 2) return -0.0;
        double sum = 0.0;
        for (std::size_t k = 0; k + 1 < div.size(); ++k) {
            const Point3 a = along_u ? surface.evaluate(div[k], vmid) : surface.evaluate(umid, div[k]);
            const Point3 b = along_u ? surface.evaluate(div[k + 1], vmid) : surface.evaluate(umid, div[k + 1]);
            sum += brevane_core::norm(b - a);
        }
        return sum;
    };
    const double step = std::max(8.0 * tolerance, 1e-6);
    auto target = [&](double len) -> std::size_t {
        if (!std::isfinite(len) || std::isinf(step)) return 1;
        const double c = std::ceil(len / step);
        if (!(c >= 1.0)) return 1;
        return c >= static_cast<double>(MAX_DENSIFIED) ? MAX_DENSIFIED : static_cast<std::size_t>(c);
    };
    const std::size_t tu = target(length(udiv, true));
    const std::size_t tv = target(length(vdiv, false));
    return {densify_divisions(std::move(udiv), tu, umin, umax), densify_divisions(std::move(vdiv), tv, vmin, vmax)};
}

PolygonMesh cdt_trimming_tessellation(const Surface& surface, const PolyBoundary& boundary, std::size_t face_index,
                                      double tolerance) {
    cdt::Triangulation t;
    boundary::BoundaryPointMap boundary_points;
    const auto boundary_start = Clock::now();
    const auto counts = boundary.insert_to(t, boundary_points);
    diagnostics::log_mesh_trace(
        face_index, "cdt_boundary",
        fmt::format("loops={} boundary_vertices={} constraints={} skipped_constraints={}", boundary.loops.size(),
                    counts.boundary_vertices, counts.constraints, counts.skipped_constraints),
        boundary_start);
    const auto surface_start = Clock::now();
    const double umin = boundary.box.min[0], umax = boundary.box.max[0];
    const double vmin = boundary.box.min[1], vmax = boundary.box.max[1];
    if (surface_is_nearly_planar(surface, boundary)) {
        diagnostics::log_mesh_trace(
            face_index, "parameter_division",
            fmt::format("range=({:.6f},{:.6f})x({:.6f},{:.6f}) planar_skip=true", umin, umax, vmin, vmax),
            Clock::now());
        diagnostics::log_mesh_trace(face_index, "insert_surface", "inserted_points=0", Clock::now());
    } else {
        const auto division_start = Clock::now();
        auto [us0, vs0] = divide(surface, {{umin, umax}, {vmin, vmax}}, tolerance);
        auto [us, vs] =
            densify_surface_divisions(surface, {umin, umax, vmin, vmax}, std::move(us0), std::move(vs0), tolerance);
        diagnostics::log_mesh_trace(face_index, "parameter_division",
                                    fmt::format("range=({:.6f},{:.6f})x({:.6f},{:.6f}) udiv={} vdiv={}", umin, umax,
                                                vmin, vmax, us.size(), vs.size()),
                                    division_start);
        const auto insert_start = Clock::now();
        std::vector<boundary::ExistingVertex> existing;
        existing.reserve(t.num_vertices());
        for (cdt::VertexHandle h = 0; h < t.num_vertices(); ++h) existing.emplace_back(h, t.vertex(h));
        using Entry = std::optional<boundary::ExistingVertex>;
        std::vector<std::vector<Entry>> rows(us.size(), std::vector<Entry>(vs.size()));
        std::size_t inserted = 0;
        for (std::size_t i = 0; i < us.size(); ++i) {
            for (std::size_t j = 0; j < vs.size(); ++j) {
                const Point2 uv{{us[i], vs[j]}};
                if (!boundary.include(uv)) continue;
                if (const auto h = t.insert(uv)) {
                    rows[i][j] = boundary::ExistingVertex{*h, uv};
                    ++inserted;
                }
            }
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            for (std::size_t j = 0; j < rows[i].size(); ++j) {
                if (!rows[i][j]) continue;
                if (j + 1 < rows[i].size() && rows[i][j + 1]) {
                    boundary::add_constraint_through_existing_vertices(t, existing, *rows[i][j], *rows[i][j + 1]);
                }
                if (i + 1 < rows.size() && rows[i + 1][j]) {
                    boundary::add_constraint_through_existing_vertices(t, existing, *rows[i][j], *rows[i + 1][j]);
                }
            }
        }
        diagnostics::log_mesh_trace(face_index, "insert_surface", fmt::format("inserted_points={}", inserted),
                                    insert_start);
    }
    diagnostics::log_mesh_trace(face_index, "cdt_surface", fmt::format("vertices={}", t.num_vertices()), surface_start);
    PolygonMesh mesh;
    auto& a = mesh.attributes;
    const std::size_t count = t.num_vertices();
    a.points.reserve(count);
    a.texcoords.reserve(count);
    a.normal_vectors.reserve(count);
    boundary::PointCache positions, normals;
    for (cdt::VertexHandle h = 0; h < count; ++h) {
        const Point2 uv = t.vertex(h);
        const auto key = boundary::uv_key(uv[0], uv[1]);
        Point3 p;
        if (const auto it = boundary_points.find(h); it != boundary_points.end()) {
            p = it->second;
        } else if (const auto c = positions.find(key); c != positions.end()) {
            p = c->second;
        } else {
            p = surface.evaluate(uv[0], uv[1]);
            positions.emplace(key, p);
        }
        Vector3 n;
        if (const auto c = normals.find(key); c != normals.end()) {
            n = c->second;
        } else {
            n = surface.normal(uv[0], uv[1]);
            normals.emplace(key, n);
        }
        a.points.push_back(p);
        a.texcoords.push_back(uv);
        a.normal_vectors.push_back(n);
    }
    for (const auto& f : t.inner_faces()) {
        const Point2 pa = t.vertex(f[0]), pb = t.vertex(f[1]), pc = t.vertex(f[2]);
        const Point2 ab = pb - pa, ac = pc - pa;
        const Point2 centroid = pa + (ab + ac) / 3.0;
        if (!boundary.include(centroid)) continue;
        if (!(std::fabs(ab[0] * ac[1] - ab[1] * ac[0]) > SLIVER)) continue;
        mesh.faces.triangles.push_back({corner(f[0]), corner(f[1]), corner(f[2])});
    }
    return mesh;
}

namespace {

// The index of the cell of a sorted division holding x, or none outside it.
std::optional<std::size_t> cell_of(const std::vector<double>& division, double x) {
    if (division.size() < 2 || !(x >= division.front() && x <= division.back())) return std::nullopt;
    const auto it = std::upper_bound(division.begin(), division.end(), x);
    const std::size_t k = static_cast<std::size_t>(it - division.begin());
    return std::min(k == 0 ? 0 : k - 1, division.size() - 2);
}

template <class Face>
bool face_is_in_full_cell(const Face& face, const std::vector<Point2>& texcoords, const std::vector<double>& us,
                          const std::vector<double>& vs, const std::vector<bool>& full) {
    if (us.size() < 2 || vs.size() < 2) return false;
    Point2 centroid{};
    for (const auto& v : face) {
        if (!v.uv) return false;
        centroid += texcoords[*v.uv];
    }
    centroid /= static_cast<double>(face.size());
    const auto i = cell_of(us, centroid[0]);
    const auto j = cell_of(vs, centroid[1]);
    if (!i || !j) return false;
    return full[*i * (vs.size() - 1) + *j];
}

}  // namespace

bool triangle_is_in_full_cell(const brevane_mesh::Triangle& t, const std::vector<Point2>& texcoords,
                              const std::vector<double>& us, const std::vector<double>& vs,
                              const std::vector<bool>& full) {
    return face_is_in_full_cell(t, texcoords, us, vs, full);
}

bool quad_is_in_full_cell(const brevane_mesh::Quad& q, const std::vector<Point2>& texcoords,
                          const std::vector<double>& us, const std::vector<double>& vs, const std::vector<bool>& full) {
    return face_is_in_full_cell(q, texcoords, us, vs, full);
}

PolygonMesh trimming_tessellation(const Surface& surface, const PolyBoundary& boundary, const MeshingOptions& options,
                                  std::size_t face_index, double tolerance) {
    auto fallback = [&] {
        PolygonMesh mesh = cdt_trimming_tessellation(surface, boundary, face_index, tolerance);
        ensure_winding_matches_normals(mesh);
        return mesh;
    };
    if (options.primitive_mode != ISO_GRID) {
        PolygonMesh mesh = fallback();
        // The driver refuses options with negative merge tolerances before
        // any face is meshed, so this cannot fail here.
        (void)apply_primitive_mode(mesh, options);
        return mesh;
    }
    // The iso-grid path: the grid cells wholly inside the face become quads,
    // the Delaunay mesh fills the rest.
    const auto start = Clock::now();
    const double umin = boundary.box.min[0], umax = boundary.box.max[0];
    const double vmin = boundary.box.min[1], vmax = boundary.box.max[1];
    auto [us0, vs0] = divide(surface, {{umin, umax}, {vmin, vmax}}, tolerance);
    auto [us, vs] =
        densify_surface_divisions(surface, {umin, umax, vmin, vmax}, std::move(us0), std::move(vs0), tolerance);
    const std::size_t m = us.size(), n = vs.size();
    diagnostics::log_mesh_trace(face_index, "iso_division", fmt::format("udiv={} vdiv={}", m, n), start);
    if (m < 2 || n < 2) return fallback();
    PolygonMesh grid;
    auto& a = grid.attributes;
    std::vector<bool> inside;
    inside.reserve(m * n);
    for (const double u : us) {
        for (const double v : vs) {
            a.points.push_back(surface.evaluate(u, v));
            a.texcoords.push_back(Point2{{u, v}});
            a.normal_vectors.push_back(surface.normal(u, v));
            inside.push_back(boundary.include(Point2{{u, v}}));
        }
    }
    std::vector<bool> full((m - 1) * (n - 1), false);
    bool any = false;
    for (std::size_t i = 0; i + 1 < m; ++i) {
        for (std::size_t j = 0; j + 1 < n; ++j) {
            const std::size_t c00 = i * n + j, c01 = c00 + 1, c11 = (i + 1) * n + j + 1, c10 = (i + 1) * n + j;
            if (!(inside[c00] && inside[c01] && inside[c11] && inside[c10])) continue;
            const double um = (us[i] + us[i + 1]) / 2.0, vm = (vs[j] + vs[j + 1]) / 2.0;
            if (!boundary.include(Point2{{um, vm}})) continue;
            const bool edges = boundary.include(Point2{{um, vs[j]}}) && boundary.include(Point2{{us[i + 1], vm}}) &&
                               boundary.include(Point2{{um, vs[j + 1]}}) && boundary.include(Point2{{us[i], vm}});
            if (!edges) continue;
            full[i * (n - 1) + j] = true;
            any = true;
            grid.faces.quads.push_back({corner(c00), corner(c01), corner(c11), corner(c10)});
        }
    }
    if (!any) return fallback();
    PolygonMesh rest = cdt_trimming_tessellation(surface, boundary, face_index, tolerance);
    {
        brevane_mesh::PolygonMeshEditor editor(rest, false);
        auto& faces = editor.faces();
        const auto& texcoords = rest.attributes.texcoords;
        std::erase_if(faces.triangles, [&](const brevane_mesh::Triangle& t) {
            return triangle_is_in_full_cell(t, texcoords, us, vs, full);
        });
        std::erase_if(faces.quads,
                      [&](const brevane_mesh::Quad& q) { return quad_is_in_full_cell(q, texcoords, us, vs, full); });
        faces.polygons.clear();
    }
    grid.merge(std::move(rest));
    ensure_winding_matches_normals(grid);
    return grid;
}

namespace {

using brevane_core::Vector2;

// p and q averaged unless they are further apart than the blend angle.
Vector3 blend(const Vector3& p, const Vector3& q, double angle) {
    Vector3 r = std::cos(angle) > brevane_core::dot(p, q) ? p : p + q;
    const double len = brevane_core::norm(r);
    return len > 1e-6 ? r / len : p;
}

struct CornerPairHash {
    std::size_t operator()(const std::pair<StandardVertex, StandardVertex>& k) const {
        auto h = [](const StandardVertex& v) {
            return v.pos * 0x9e3779b97f4a7c15ull ^ (v.uv ? *v.uv + 1 : 0) * 0xc2b2ae3d27d4eb4full ^
                   (v.nor ? *v.nor + 1 : 0) * 0x165667b19e3779f9ull;
        };
        return h(k.first) ^ (h(k.second) << 1);
    }
};
using MidpointCache = std::unordered_map<std::pair<StandardVertex, StandardVertex>, StandardVertex, CornerPairHash>;

// Corners compare field by field, an absent index before a present one.
bool corner_less(const StandardVertex& a, const StandardVertex& b) {
    return std::tie(a.pos, a.uv, a.nor) < std::tie(b.pos, b.uv, b.nor);
}

StandardVertex midpoint_for_edge(PolygonMesh& mesh, MidpointCache& cache, const StandardVertex& a,
                                 const StandardVertex& b, double angle) {
    const auto key = corner_less(b, a) ? std::pair{b, a} : std::pair{a, b};
    if (const auto it = cache.find(key); it != cache.end()) return it->second;
    auto& at = mesh.attributes;
    const Point3 pa = at.points[a.pos], pb = at.points[b.pos];
    StandardVertex m{at.points.size(), std::nullopt, std::nullopt};
    at.points.push_back(pa + (pb - pa) / 2.0);
    if (a.uv && b.uv) {
        m.uv = at.texcoords.size();
        at.texcoords.push_back((at.texcoords[*b.uv] + at.texcoords[*a.uv]) * 0.5);
    }
    if (a.nor && b.nor) {
        m.nor = at.normal_vectors.size();
        at.normal_vectors.push_back(blend(at.normal_vectors[*a.nor], at.normal_vectors[*b.nor], angle));
    }
    cache.emplace(key, m);
    return m;
}

StandardVertex create_centroid_vertex(PolygonMesh& mesh, const brevane_mesh::Triangle& t, double angle) {
    auto& at = mesh.attributes;
    StandardVertex c{at.points.size(), std::nullopt, std::nullopt};
    at.points.push_back((at.points[t[0].pos] + at.points[t[1].pos] + at.points[t[2].pos]) / 3.0);
    if (t[0].uv && t[1].uv && t[2].uv) {
        c.uv = at.texcoords.size();
        at.texcoords.push_back((at.texcoords[*t[0].uv] + at.texcoords[*t[1].uv] + at.texcoords[*t[2].uv]) / 3.0);
    }
    if (t[0].nor && t[1].nor && t[2].nor) {
        c.nor = at.normal_vectors.size();
        const auto& n = at.normal_vectors;
        at.normal_vectors.push_back(blend(blend(n[*t[0].nor], n[*t[1].nor], angle), n[*t[2].nor], angle));
    }
    return c;
}

bool small_vector(const Vector3& v) {
    return std::fabs(v[0]) <= 1e-6 && std::fabs(v[1]) <= 1e-6 && std::fabs(v[2]) <= 1e-6;
}

}  // namespace

bool quad_passes_quality_gates(const std::array<Point3, 4>& p, const MeshingOptions& options) {
    const Vector3 n1 = brevane_core::cross(p[1] - p[0], p[2] - p[0]);
    if (small_vector(n1)) return false;
    bool positive = false, negative = false;
    for (std::size_t i = 0; i < 4; ++i) {
        const Vector3 c = brevane_core::cross(p[i] - p[(i + 3) % 4], p[(i + 1) % 4] - p[i]);
        const double d = brevane_core::dot(c, n1);
        positive = positive || d > 1e-6;
        negative = negative || d < -1e-6;
    }
    if (!positive && !negative) return false;
    if (positive && negative) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        const Vector3 a = p[(i + 1) % 4] - p[i], b = p[(i + 3) % 4] - p[i];
        const double la = brevane_core::norm(a), lb = brevane_core::norm(b);
        if (!(la > 1e-6) || !(lb > 1e-6)) return false;
        const double angle = std::acos(std::clamp(brevane_core::dot(a, b) / (la * lb), -1.0, 1.0));
        if (!(angle <= options.quality[4])) return false;
    }
    const double area = brevane_core::norm(brevane_core::cross(p[1] - p[0], p[2] - p[0])) / 2.0 +
                        brevane_core::norm(brevane_core::cross(p[2] - p[0], p[3] - p[0])) / 2.0;
    return area >= options.quality[3];
}

brevane_core::Result<void> apply_primitive_mode(PolygonMesh& mesh, const MeshingOptions& options) {
    if (options.primitive_mode == 0) return {};
    if (options.quality[0] < 0.0 || options.quality[1] < 0.0) {
        return brevane_core::fault("tolerance must be no less than 0e0");
    }
    brevane_meshing::filters::reflect_face_edge_list(
        mesh, brevane_meshing::filters::create_face_edge_list(mesh, options.quality[0], options.quality[1]));
    if (options.primitive_mode != 2 || mesh.faces.triangles.empty()) return {};
    // Every remaining triangle becomes three quads about its centroid, or
    // one degenerate quad when a part would fail the quality gates.
    MidpointCache cache;
    std::vector<brevane_mesh::Quad> quads = mesh.faces.quads;
    const std::vector<brevane_mesh::Triangle> triangles = mesh.faces.triangles;
    const double angle = options.quality[2];
    for (const auto& t : triangles) {
        const auto& pts = mesh.attributes.points;
        const Point3 A = pts[t[0].pos], B = pts[t[1].pos], C = pts[t[2].pos];
        const Point3 mab = A + (B - A) / 2.0, mbc = B + (C - B) / 2.0, mca = C + (A - C) / 2.0;
        const Point3 g = (A + B + C) / 3.0;
        const bool split = quad_passes_quality_gates({A, mab, g, mca}, options) &&
                           quad_passes_quality_gates({B, mbc, g, mab}, options) &&
                           quad_passes_quality_gates({C, mca, g, mbc}, options);
        if (!split) {
            quads.push_back({t[0], t[1], t[2], t[2]});
            continue;
        }
        const StandardVertex ab = midpoint_for_edge(mesh, cache, t[0], t[1], angle);
        const StandardVertex bc = midpoint_for_edge(mesh, cache, t[1], t[2], angle);
        const StandardVertex ca = midpoint_for_edge(mesh, cache, t[2], t[0], angle);
        const StandardVertex centre = create_centroid_vertex(mesh, t, angle);
        quads.push_back({t[0], ab, centre, ca});
        quads.push_back({t[1], bc, centre, ab});
        quads.push_back({t[2], ca, centre, bc});
    }
    {
        brevane_mesh::PolygonMeshEditor editor(mesh, false);
        editor.faces() = brevane_mesh::Faces{{}, std::move(quads), {}};
    }
    ensure_winding_matches_normals(mesh);
    return {};
}

void ensure_winding_matches_normals(PolygonMesh& mesh) {
    const auto& points = mesh.attributes.points;
    const auto& normals = mesh.attributes.normal_vectors;
    double total = 0.0;
    auto visit = [&](const auto& face) {
        Point3 c{};
        for (const auto& v : face) c += points[v.pos];
        c /= static_cast<double>(face.size());
        Vector3 polygon{}, stored{};
        for (std::size_t k = 0; k < face.size(); ++k) {
            const Point3& p = points[face[k].pos];
            const Point3& q = points[face[(k + 1) % face.size()].pos];
            polygon += brevane_core::cross(p - c, q - c);
            if (face[k].nor) stored += normals[*face[k].nor];
        }
        const double d = brevane_core::dot(polygon, stored);
        if (std::isfinite(d)) total += d;
    };
    for (const auto& f : mesh.faces.triangles) visit(f);
    for (const auto& f : mesh.faces.quads) visit(f);
    for (const auto& f : mesh.faces.polygons) visit(f);
    if (!(total < 0.0)) return;
    for (auto& n : mesh.attributes.normal_vectors) n = -n;
    for (auto& f : mesh.faces.triangles) std::reverse(f.begin(), f.end());
    for (auto& f : mesh.faces.quads) std::reverse(f.begin(), f.end());
    for (auto& f : mesh.faces.polygons) std::reverse(f.begin(), f.end());
}

}  // namespace brevane_meshing::tessellation::triangulation::mesh
