#pragma once
// The kernel's polygon mesh: shared attribute lists (points, texture
// coordinates, normals) and faces whose corners index into them. The face
// meshers build one per face; shells are joined by merging.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "brevane_core/fault.hpp"
#include "brevane_core/vec.hpp"

namespace brevane_mesh {

using brevane_core::Point3;
using brevane_core::Vector2;
using brevane_core::Vector3;

struct StandardVertex {
    std::size_t pos = 0;
    std::optional<std::size_t> uv;
    std::optional<std::size_t> nor;
    friend bool operator==(const StandardVertex&, const StandardVertex&) = default;
};

struct StandardAttributes {
    std::vector<Point3> points;
    std::vector<Vector2> texcoords;
    std::vector<Vector3> normal_vectors;
    friend bool operator==(const StandardAttributes&, const StandardAttributes&) = default;
};

using Triangle = std::array<StandardVertex, 3>;
using Quad = std::array<StandardVertex, 4>;

struct Faces {
    std::vector<Triangle> triangles;
    std::vector<Quad> quads;
    // Faces of any other corner count, each of at least three corners.
    std::vector<std::vector<StandardVertex>> polygons;

    // The number of triangles the faces split into: quads in two, polygons
    // fanned from their first corner.
    std::size_t triangle_count() const;
    // Every face as triangles, in face order, corners copied unchanged.
    std::vector<Triangle> triangle_iter() const;
    // Numbered as one sequence: triangles, then quads, then polygons.
    std::size_t len() const { return triangles.size() + quads.size() + polygons.size(); }
    friend bool operator==(const Faces&, const Faces&) = default;
};

// The mesh errors; only the editor's index check produces one.
struct MeshError {
    enum class Kind { OutOfRange, NoNormal, DifferentLengthArrays, IrregularArray, UnsortedDivision, FromIO };
    Kind kind = Kind::OutOfRange;
    StandardVertex corner;
    std::string io;

    std::string message() const;
    friend bool operator==(const MeshError&, const MeshError&) = default;
};

struct PolygonMesh {
    StandardAttributes attributes;
    Faces faces;

    // Appends the other mesh, its corner indices shifted past the entries
    // already here; nothing is de-duplicated.
    void merge(PolygonMesh other);
    friend bool operator==(const PolygonMesh&, const PolygonMesh&) = default;
};

// Changes a mesh in place; with the check on, finish() reports the first
// corner, in face order, that indexes outside its list.
class PolygonMeshEditor {
public:
    PolygonMeshEditor(PolygonMesh& mesh, bool check) : mesh_(mesh), check_(check) {}
    StandardAttributes& attributes() { return mesh_.attributes; }
    Faces& faces() { return mesh_.faces; }
    std::optional<MeshError> finish() const;

private:
    PolygonMesh& mesh_;
    bool check_;
};

}  // namespace brevane_mesh
