#include "dxf_polylines.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "plinwark_geom/curve.hpp"
#include "plinwark_geom/vec.hpp"
#include "tags_internal.hpp"

namespace plinwark_io::dxf_polylines {

namespace {

using plinwark_doc::entity::EntityKind;
using plinwark_doc::entity::Face3d;
using plinwark_doc::entity::LwPolyline;
using plinwark_doc::entity::Polyline3d;
using plinwark_geom::PolyVertex;
using plinwark_geom::Vec2;
using plinwark_geom::Vec3;

// Polyline flags (group 70 of POLYLINE).
constexpr std::int64_t CLOSED = 1;  // also: closed in M for a polygon mesh
constexpr std::int64_t POLYLINE_3D = 8;
constexpr std::int64_t POLYGON_MESH = 16;
constexpr std::int64_t CLOSED_IN_N = 32;
constexpr std::int64_t POLYFACE_MESH = 64;
constexpr std::int64_t PLINEGEN = 128;

// Vertex flags (group 70 of VERTEX).
constexpr std::int64_t SPLINE_FRAME = 16;
constexpr std::int64_t MESH_VERTEX = 64;
constexpr std::int64_t FACE_RECORD = 128;

struct Vertex {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double bulge = 0.0;
    double start_width = 0.0;
    double end_width = 0.0;
};

std::int64_t int_or_zero(std::span<const Tag> tags, std::int32_t code) {
    const Tag* t = detail::first(tags, code);
    return t != nullptr ? t->value.as_i64() : 0;
}

Vertex vertex_of(std::span<const Tag> tags) {
    return Vertex{detail::real_or(tags, 10, 0.0), detail::real_or(tags, 20, 0.0), detail::real_or(tags, 30, 0.0),
                  detail::real_or(tags, 42, 0.0), detail::real_or(tags, 40, 0.0), detail::real_or(tags, 41, 0.0)};
}

void count_skipped(std::uint64_t& skipped) {
    if (skipped != std::numeric_limits<std::uint64_t>::max()) ++skipped;
}

std::vector<Vec3> points_of(const std::vector<Vertex>& vertices) {
    std::vector<Vec3> points;
    points.reserve(vertices.size());
    for (const Vertex& v : vertices) points.push_back(Vec3{v.x, v.y, v.z});
    return points;
}

// Wraps the faces as the POLYLINE's entity followed by the further faces;
// nothing when there is none.
std::optional<PolylineRun> faces_run(std::vector<Face3d> faces, std::uint64_t& skipped) {
    if (faces.empty()) {
        count_skipped(skipped);
        return std::nullopt;
    }
    PolylineRun run{EntityKind{faces.front()}, {}};
    run.further_faces.assign(std::make_move_iterator(faces.begin() + 1), std::make_move_iterator(faces.end()));
    return run;
}

// Magnitude of a face index without overflow for the most negative value.
std::uint64_t magnitude(std::int64_t i) {
    return i < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
}

std::optional<PolylineRun> polyface(const std::vector<Vec3>& points,
                                    const std::vector<std::array<std::int64_t, 4>>& face_records,
                                    std::uint64_t& skipped) {
    const std::uint64_t n = points.size();
    std::vector<Face3d> faces;
    for (const auto& indices : face_records) {
        std::array<Vec3, 4> corners{};
        std::size_t taken = 0;
        std::uint8_t mask = 0;
        bool usable = true;
        for (const std::int64_t i : indices) {
            if (i == 0) continue;
            const std::uint64_t k = magnitude(i) - 1;
            if (k >= n) {
                usable = false;
                break;
            }
            if (i < 0) mask = static_cast<std::uint8_t>(mask | (1u << taken));
            corners[taken++] = points[k];
        }
        if (!usable || taken < 3) continue;
        Face3d face;
        if (taken == 3) {
            // The closing edge of a triangle runs from the repeated fourth
            // corner, so its visibility follows the third edge.
            face.corners = {corners[0], corners[1], corners[2], corners[2]};
            face.hidden_edges = static_cast<std::uint8_t>(mask | ((mask & 4u) << 1));
        } else {
            face.corners = corners;
            face.hidden_edges = mask;
        }
        faces.push_back(face);
    }
    return faces_run(std::move(faces), skipped);
}

// The mesh size (M, N) from the groups m_code and n_code when both are
// present and not negative, both at least 2, and M x N (without overflow)
// either equals n or, when `exact` is false, is at most n.
std::optional<std::pair<std::uint64_t, std::uint64_t>> mesh_size(std::span<const Tag> tags, std::int32_t m_code,
                                                                 std::int32_t n_code, std::uint64_t n, bool exact) {
    const Tag* mt = detail::first(tags, m_code);
    const Tag* nt = detail::first(tags, n_code);
    if (mt == nullptr || nt == nullptr) return std::nullopt;
    const std::int64_t m = mt->value.as_i64();
    const std::int64_t k = nt->value.as_i64();
    if (m < 2 || k < 2) return std::nullopt;
    std::uint64_t product = 0;
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(m), static_cast<std::uint64_t>(k), &product)) {
        return std::nullopt;
    }
    if (exact ? product != n : product > n) return std::nullopt;
    return std::pair{static_cast<std::uint64_t>(m), static_cast<std::uint64_t>(k)};
}

std::optional<PolylineRun> polygon_mesh(std::span<const Tag> tags, std::int64_t flags, const std::vector<Vec3>& points,
                                        std::uint64_t& skipped) {
    const std::uint64_t n = points.size();
    auto size = mesh_size(tags, 71, 72, n, true);
    if (!size) size = mesh_size(tags, 73, 74, n, true);
    if (!size) size = mesh_size(tags, 71, 72, n, false);
    if (!size) {
        count_skipped(skipped);
        return std::nullopt;
    }
    const auto [m, cols] = *size;
    const std::uint64_t rows = (flags & CLOSED) != 0 ? m : m - 1;
    const std::uint64_t last_col = (flags & CLOSED_IN_N) != 0 ? cols : cols - 1;
    // M x N is at most the number of vertices, so neither the indices nor
    // the face count can run past the point list.
    const auto at = [&](std::uint64_t r, std::uint64_t c) { return points[r * cols + c % cols]; };
    std::vector<Face3d> faces;
    faces.reserve(rows * last_col);
    for (std::uint64_t r = 0; r < rows; ++r) {
        const std::uint64_t next = r + 1 == m ? 0 : r + 1;
        for (std::uint64_t c = 1; c <= last_col; ++c) {
            Face3d face;
            face.corners = {at(r, c - 1), at(r, c), at(next, c), at(next, c - 1)};
            faces.push_back(face);
        }
    }
    return faces_run(std::move(faces), skipped);
}

LwPolyline polyline_2d(std::span<const Tag> tags, std::int64_t flags, const std::vector<Vertex>& vertices,
                       const plinwark_doc::entity::Common& common) {
    // The object coordinate system of the extrusion (0, 0, -1) mirrors x.
    const double s = common.extrusion().z < 0.0 ? -1.0 : 1.0;
    LwPolyline pl;
    pl.vertices.reserve(vertices.size());
    for (const Vertex& v : vertices) {
        pl.vertices.push_back(PolyVertex{Vec2{v.x * s, v.y}, v.bulge * s, v.start_width, v.end_width});
    }
    pl.elevation = detail::real_or(tags, 30, 0.0);
    const double width = std::min(detail::real_or(tags, 40, 0.0), detail::real_or(tags, 41, 0.0));
    pl.const_width = width > 0.0 ? width : 0.0;
    pl.closed = (flags & CLOSED) != 0;
    pl.plinegen = (flags & PLINEGEN) != 0;
    return pl;
}

}  // namespace

std::optional<PolylineRun> polyline(std::span<const Tag> tags, std::span<const SectionView> records,
                                    std::size_t& cursor, const plinwark_doc::entity::Common& common,
                                    std::uint64_t& skipped) {
    const std::int64_t flags = int_or_zero(tags, 70);

    std::vector<Vertex> vertices;
    std::vector<std::array<std::int64_t, 4>> face_records;
    while (cursor < records.size() && records[cursor].name == "VERTEX") {
        const std::span<const Tag> vt = records[cursor].tags;
        ++cursor;
        const std::int64_t vflags = int_or_zero(vt, 70);
        if ((vflags & FACE_RECORD) != 0 && (vflags & MESH_VERTEX) == 0) {
            if (face_records.size() < MAX_RUN_ENTRIES) {
                face_records.push_back(
                    {int_or_zero(vt, 71), int_or_zero(vt, 72), int_or_zero(vt, 73), int_or_zero(vt, 74)});
            }
        } else if ((vflags & SPLINE_FRAME) != 0) {
            continue;
        } else if (vertices.size() < MAX_RUN_ENTRIES) {
            vertices.push_back(vertex_of(vt));
        }
    }
    if (cursor < records.size() && records[cursor].name == "SEQEND") ++cursor;

    if ((flags & POLYFACE_MESH) != 0) return polyface(points_of(vertices), face_records, skipped);
    if ((flags & POLYGON_MESH) != 0) return polygon_mesh(tags, flags, points_of(vertices), skipped);
    if ((flags & POLYLINE_3D) != 0) {
        return PolylineRun{EntityKind{Polyline3d{points_of(vertices), (flags & CLOSED) != 0}}, {}};
    }
    return PolylineRun{EntityKind{polyline_2d(tags, flags, vertices, common)}, {}};
}

}  // namespace plinwark_io::dxf_polylines
