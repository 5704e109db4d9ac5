// Exact solids compressed, written, read and rebuilt.

#include <gtest/gtest.h>

#include <plinwark_support/json.hpp>

#include "brevane_modeling/stored_solid.hpp"
#include "support.hpp"

namespace {

using namespace modeling_test;
namespace ss = brevane_modeling::stored_solid;
namespace topo = brevane_topology;
namespace tc = brevane_topology::compress;
namespace json = plinwark_support::json;
using V = topo::Vertex<Point3>;
using E = topo::Edge<Point3, Curve>;
using W = topo::Wire<Point3, Curve>;
using F = topo::Face<Point3, Curve, Surface>;

// The tetrahedron on (0,0,0), (1,0,0), (0,1,0), (0,0,1), faces outward.
ss::Solid tetrahedron(bool with_ids) {
    std::vector<V> vs{V(vec3(0, 0, 0)), V(vec3(1, 0, 0)), V(vec3(0, 1, 0)), V(vec3(0, 0, 1))};
    std::map<std::pair<int, int>, E> edges;
    auto get = [&](int a, int b) {
        if (auto it = edges.find({b, a}); it != edges.end()) return it->second.inverse();
        auto it = edges.find({a, b});
        if (it == edges.end())
            it = edges.emplace(std::pair{a, b}, *E::try_new(vs[a], vs[b], line(vs[a].point(), vs[b].point()))).first;
        return it->second;
    };
    ss::Shell shell;
    for (auto [a, b, c] : {std::array{0, 2, 1}, std::array{0, 1, 3}, std::array{1, 2, 3}, std::array{0, 3, 2}}) {
        W w{get(a, b), get(b, c), get(c, a)};
        auto f = F::try_new({w}, plane(vs[a].point(), vs[b].point(), vs[c].point()));
        shell.push_back(*f);
    }
    if (with_ids) {
        shell[0].set_stable_id(7);
        vs[0].set_stable_id(3);
    }
    return ss::Solid{{shell}, {5}, std::nullopt};
}

std::string text_of(const ss::CompressedSolid& c) { return json::print(ss::to_json(c)); }

TEST(StoredSolid, TetrahedronCompresses) {
    const auto c = tc::compress(tetrahedron(false));
    ASSERT_EQ(c.boundaries.size(), 1u);
    const auto& s = c.boundaries[0];
    EXPECT_EQ(s.vertices.size(), 4u);
    EXPECT_EQ(s.edges.size(), 6u);
    EXPECT_EQ(s.faces.size(), 4u);
    EXPECT_EQ(s.edges[0].vertices, std::make_pair(std::size_t{0}, std::size_t{1}));
    std::map<std::size_t, std::vector<bool>> uses;
    for (const auto& f : s.faces)
        for (const auto& u : f.boundaries[0]) uses[u.index].push_back(u.orientation);
    for (const auto& [i, o] : uses) {
        ASSERT_EQ(o.size(), 2u) << i;
        EXPECT_NE(o[0], o[1]) << i;
    }
    EXPECT_FALSE(s.vertex_stable_ids.has_value());
    EXPECT_TRUE(tc::compress(tetrahedron(true)).boundaries[0].face_stable_ids.has_value());
}

TEST(StoredSolid, RoundTripGivesTheSameBytes) {
    for (bool ids : {false, true}) {
        const std::string text = text_of(tc::compress(tetrahedron(ids)));
        auto read = ss::from_json(*json::parse_buffered(text));
        ASSERT_TRUE(read.has_value()) << read.error().message();
        auto solid = tc::extract(std::move(*read));
        ASSERT_TRUE(solid.has_value() && solid->has_value());
        EXPECT_EQ((*solid)->id_allocator.next, 5u);
        EXPECT_EQ(text_of(tc::compress(**solid)), text);
        EXPECT_EQ(text.find("\"attributes\""), std::string::npos);
        EXPECT_NE(text.find(R"("id_allocator":{"next":5})"), std::string::npos);
    }
    const auto with = tc::extract(*ss::from_json(*json::parse_buffered(text_of(tc::compress(tetrahedron(true))))));
    EXPECT_EQ((**with).boundaries[0][0].stable_id(), std::optional<std::uint64_t>(7));
}

TEST(StoredSolid, ReadingRefusals) {
    const std::string text = text_of(tc::compress(tetrahedron(false)));
    // Without an allocator the next id is 1.
    auto tree = *json::parse_buffered(text);
    auto& members = tree.as_object();
    std::erase_if(members, [](const auto& m) { return m.first == "id_allocator"; });
    auto solid = tc::extract(*ss::from_json(tree));
    ASSERT_TRUE(solid.has_value() && solid->has_value());
    EXPECT_EQ((*solid)->id_allocator.next, 1u);
    // An empty wire, an index out of range, an open shell.
    auto c = tc::compress(tetrahedron(false));
    auto empty = c;
    empty.boundaries[0].faces[0].boundaries[0].clear();
    auto r = tc::extract(std::move(empty));
    ASSERT_TRUE(r.has_value());
    ASSERT_FALSE(r->has_value());
    EXPECT_EQ(topo::errors::message(r->error()), "This wire is empty.");
    auto far = c;
    far.boundaries[0].faces[1].boundaries[0][0].index = 99;
    EXPECT_FALSE(tc::extract(std::move(far)).has_value());
    auto open = c;
    open.boundaries[0].faces.pop_back();
    auto o = tc::extract(std::move(open));
    ASSERT_TRUE(o.has_value() && !o->has_value());
    EXPECT_EQ(o->error(), topo::Error::NotClosedShell);
    // Missing and repeated members.
    auto missing = ss::from_json(*json::parse_buffered(R"({"boundaries":[{"vertices":[],"edges":[]}]})"));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message(), "missing field `faces`");
    auto twice = ss::from_json(*json::parse_buffered(R"({"boundaries":[],"boundaries":[]})"));
    ASSERT_FALSE(twice.has_value());
    EXPECT_EQ(twice.error().message(), "duplicate field `boundaries`");
}

}  // namespace

namespace {

TEST(StoredSolid, AttributesTravelWithTheSolid) {
    namespace at = brevane_topology::attributes;
    ss::Solid solid = tetrahedron(true);
    at::SolidAttributes attrs;
    attrs.faces.attrs["finish"].values[9] = at::AttributeValue{std::string("matte")};
    attrs.faces.attrs["finish"].values[10] = at::AttributeValue{at::AttributeValue::Color{1, 0, 0, 1}};
    attrs.vertices.attrs["weight"].values[3] = at::AttributeValue{0.1f};
    attrs.edges.attrs["empty"];
    solid.attributes = attrs;
    const std::string text = text_of(tc::compress(solid));
    EXPECT_LT(text.find("\"10\""), text.find("\"9\""));
    auto back = tc::extract(*ss::from_json(*json::parse_buffered(text)));
    ASSERT_TRUE(back.has_value() && back->has_value());
    ASSERT_TRUE((*back)->attributes.has_value());
    EXPECT_EQ(*(*back)->attributes, attrs);
    EXPECT_EQ(std::get<float>((*back)->attributes->vertices.attrs.at("weight").values.at(3).v), 0.1f);
    EXPECT_EQ(text_of(tc::compress(**back)), text);
    // Empty attributes are not written; a wrong kind name is refused.
    solid.attributes = at::SolidAttributes{};
    EXPECT_EQ(text_of(tc::compress(solid)).find("attributes"), std::string::npos);
    auto bad = at::solid_attributes_from_json(*json::parse_buffered(
        R"({"vertices":{"attrs":{"a":{"values":{"1":{"Int":3}}}}},"edges":{"attrs":{}},"faces":{"attrs":{}},"trim_curves":{"attrs":{}},"iso_parameters":{"attrs":{}}})"));
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().message(),
              "unknown variant `Int`, expected one of `F32`, `F64`, `Vec3`, `Color`, `Bool`, `String`, `IdSet`");
    auto missing = at::solid_attributes_from_json(*json::parse_buffered(R"({"vertices":{"attrs":{}}})"));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message(), "missing field `edges`");
}

}  // namespace
