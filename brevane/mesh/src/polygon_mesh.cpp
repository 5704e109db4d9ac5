#include "brevane_mesh/polygon_mesh.hpp"

#include <fmt/format.h>

namespace brevane_mesh {

namespace {

std::string option(const std::optional<std::size_t>& v) { return v ? fmt::format("Some({})", *v) : "None"; }

}  // namespace

std::size_t Faces::triangle_count() const {
    std::size_t n = triangles.size() + 2 * quads.size();
    for (const auto& p : polygons) n += p.size() - 2;
    return n;
}

std::vector<Triangle> Faces::triangle_iter() const {
    std::vector<Triangle> out;
    out.reserve(triangle_count());
    out.insert(out.end(), triangles.begin(), triangles.end());
    for (const auto& q : quads) {
        out.push_back({q[0], q[1], q[2]});
        out.push_back({q[0], q[2], q[3]});
    }
    for (const auto& p : polygons)
        for (std::size_t i = 1; i + 1 < p.size(); ++i) out.push_back({p[0], p[i], p[i + 1]});
    return out;
}

std::string MeshError::message() const {
    switch (kind) {
        case Kind::OutOfRange:
            return fmt::format("OutOfRange(StandardVertex {{ pos: {}, uv: {}, nor: {} }})", corner.pos,
                               option(corner.uv), option(corner.nor));
        case Kind::NoNormal:
            return "NoNormal";
        case Kind::DifferentLengthArrays:
            return "DifferentLengthArrays";
        case Kind::IrregularArray:
            return "IrregularArray";
        case Kind::UnsortedDivision:
            return "UnsortedDivision";
        case Kind::FromIO:
            return fmt::format("FromIO({})", io);
    }
    return {};
}

void PolygonMesh::merge(PolygonMesh other) {
    const std::size_t p = attributes.points.size(), t = attributes.texcoords.size(),
                      n = attributes.normal_vectors.size();
    auto shift = [&](StandardVertex& v) {
        v.pos += p;
        if (v.uv) *v.uv += t;
        if (v.nor) *v.nor += n;
    };
    for (auto& f : other.faces.triangles)
        for (auto& v : f) shift(v);
    for (auto& f : other.faces.quads)
        for (auto& v : f) shift(v);
    for (auto& f : other.faces.polygons)
        for (auto& v : f) shift(v);
    auto append = [](auto& to, auto& from) { to.insert(to.end(), from.begin(), from.end()); };
    append(attributes.points, other.attributes.points);
    append(attributes.texcoords, other.attributes.texcoords);
    append(attributes.normal_vectors, other.attributes.normal_vectors);
    append(faces.triangles, other.faces.triangles);
    append(faces.quads, other.faces.quads);
    append(faces.polygons, other.faces.polygons);
}

std::optional<MeshError> PolygonMeshEditor::finish() const {
    if (!check_) return std::nullopt;
    const auto& a = mesh_.attributes;
    auto bad = [&](const StandardVertex& v) {
        return v.pos >= a.points.size() || (v.uv && *v.uv >= a.texcoords.size()) ||
               (v.nor && *v.nor >= a.normal_vectors.size());
    };
    auto scan = [&](const auto& list) -> std::optional<MeshError> {
        for (const auto& f : list)
            for (const auto& v : f)
                if (bad(v)) return MeshError{MeshError::Kind::OutOfRange, v, {}};
        return std::nullopt;
    };
    if (auto e = scan(mesh_.faces.triangles)) return e;
    if (auto e = scan(mesh_.faces.quads)) return e;
    return scan(mesh_.faces.polygons);
}

}  // namespace brevane_mesh
