#include "brevane_meshing/polygon.hpp"

#include <gtest/gtest.h>

// The file's own helpers and tests, apart from the other test files built with it.
namespace polygon_test {

namespace {

using namespace brevane_mesh;
using brevane_core::vec3;

StandardVertex at(std::size_t p, std::optional<std::size_t> n = std::nullopt) { return {p, std::nullopt, n}; }

// The unit cube as 12 triangles running counter-clockwise seen from outside.
PolygonMesh cube() {
    PolygonMesh m;
    for (int i = 0; i < 8; ++i) m.attributes.points.push_back(vec3(i & 1, (i >> 1) & 1, (i >> 2) & 1));
    const std::size_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                     {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        m.faces.triangles.push_back({at(q[0]), at(q[1]), at(q[2])});
        m.faces.triangles.push_back({at(q[0]), at(q[2]), at(q[3])});
    }
    return m;
}

TEST(PolygonMesh, CubeVolumeAndItsReverse) {
    PolygonMesh m = cube();
    EXPECT_NEAR(brevane_meshing::analyzers::volume(m), 1.0, 1e-15);
    for (auto& t : m.faces.triangles) std::swap(t[1], t[2]);
    EXPECT_NEAR(brevane_meshing::analyzers::volume(m), -1.0, 1e-15);
}

TEST(PolygonMesh, TriangleIterationAndMerge) {
    Faces f;
    f.triangles = {{at(0), at(1), at(2)}, {at(2), at(1), at(3)}};
    f.quads = {{at(0), at(1), at(2), at(3)}};
    f.polygons = {{at(0), at(1), at(2), at(3), at(4)}};
    const auto tris = f.triangle_iter();
    ASSERT_EQ(tris.size(), 7u);
    EXPECT_EQ(f.triangle_count(), 7u);
    EXPECT_EQ(tris[3], (Triangle{at(0), at(2), at(3)}));
    EXPECT_EQ(tris[6], (Triangle{at(0), at(3), at(4)}));
    PolygonMesh a;
    a.attributes.points.resize(4);
    a.attributes.normal_vectors.resize(2);
    PolygonMesh b;
    b.attributes.points.resize(3);
    b.attributes.normal_vectors.resize(2);
    b.faces.triangles = {{at(0, 1), at(1, 0), at(2, 1)}};
    a.merge(b);
    EXPECT_EQ(a.faces.triangles[0], (Triangle{at(4, 3), at(5, 2), at(6, 3)}));
    EXPECT_EQ(a.attributes.points.size(), 7u);
    PolygonMesh empty;
    empty.merge(b);
    EXPECT_EQ(empty, b);
}

TEST(PolygonMesh, EditorChecksIndices) {
    PolygonMesh m = cube();
    PolygonMeshEditor editor(m, true);
    EXPECT_FALSE(editor.finish().has_value());
    editor.faces().quads.push_back({at(0), at(1), at(9, 2), at(3)});
    const auto e = editor.finish();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->message(), "OutOfRange(StandardVertex { pos: 9, uv: None, nor: Some(2) })");
    EXPECT_FALSE(PolygonMeshEditor(m, false).finish().has_value());
}

TEST(PolygonMesh, SquareTrianglesMergeIntoOneQuad) {
    PolygonMesh m;
    m.attributes.points = {vec3(0, 0, 0), vec3(1, 0, 0), vec3(1, 1, 0), vec3(0, 1, 0)};
    m.attributes.normal_vectors = {vec3(0, 0, 1)};
    m.faces.triangles = {{at(0, 0), at(1, 0), at(2, 0)}, {at(0, 0), at(2, 0), at(3, 0)}};
    const auto list = brevane_meshing::filters::create_face_edge_list(m, 0.01, 0.5);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].score, 0.0);
    EXPECT_EQ(list[0].corners[3].pos, 3u);
    brevane_meshing::filters::reflect_face_edge_list(m, list);
    EXPECT_TRUE(m.faces.triangles.empty());
    ASSERT_EQ(m.faces.quads.size(), 1u);
    // A crease whose corners carry different normals is not an adjacency.
    PolygonMesh crease = m;
    crease.faces.quads.clear();
    crease.faces.triangles = {{at(0, 0), at(1, 0), at(2, 0)}, {at(0, 1), at(2, 1), at(3, 1)}};
    crease.attributes.normal_vectors.push_back(vec3(0, 0, 1));
    EXPECT_TRUE(brevane_meshing::filters::create_face_edge_list(crease, 0.01, 0.5).empty());
    EXPECT_EQ(brevane_meshing::common::face_adjacency(crease.faces, false)[0], (std::vector<std::size_t>{1}));
}

}  // namespace

namespace {

TEST(PolygonMesh, MeshedShellJoinsItsFaces) {
    using namespace brevane_meshing::tessellation;
    using P = brevane_core::Point3;
    using C = PolylineCurve<P>;
    using S = std::optional<PolygonMesh>;
    PolygonMesh quad;
    quad.attributes.points = {vec3(0, 0, 0), vec3(1, 0, 0), vec3(1, 1, 0), vec3(0, 1, 0)};
    quad.attributes.normal_vectors = {vec3(0, 0, 1)};
    quad.faces.triangles = {{at(0, 0), at(1, 0), at(2, 0)}, {at(0, 0), at(2, 0), at(3, 0)}};
    auto face = [&](S mesh, bool orientation, double z) {
        std::vector<brevane_topology::Vertex<P>> vs;
        for (int i = 0; i < 3; ++i) vs.emplace_back(vec3(i, z, 0));
        brevane_topology::Wire<P, C> w;
        for (int i = 0; i < 3; ++i) w.push_back(*brevane_topology::Edge<P, C>::try_new(vs[i], vs[(i + 1) % 3], C()));
        auto f = *brevane_topology::Face<P, C, S>::try_new({w}, std::move(mesh));
        return orientation ? f : f.inverse();
    };
    const MeshedShell shell{face(quad, true, 0), face(quad, false, 1), face(std::nullopt, true, 2)};
    const PolygonMesh m = to_polygon(shell);
    EXPECT_EQ(m.attributes.points.size(), 8u);
    ASSERT_EQ(m.faces.triangles.size(), 4u);
    EXPECT_EQ(m.faces.triangles[2], (Triangle{at(6, 1), at(5, 1), at(4, 1)}));
    EXPECT_EQ(m.attributes.normal_vectors[1], vec3(0, 0, -1));
}

}  // namespace

}  // namespace polygon_test
