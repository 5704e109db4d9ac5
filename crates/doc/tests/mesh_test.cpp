#include "plinwark_doc/mesh.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>
#include "mesh_codec.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace mesh_test {

namespace json = plinwark_support::json;
namespace mesh = plinwark_doc::mesh;
using mesh::MeshBody;
using mesh::MeshGeometry;
using mesh::Model;
using mesh::OriginalSource;
using mesh::Shared;
using plinwark_support::make_shared_value;

namespace {

// A geometry of `nv` vertices (ids 1..nv) and `nf` faces (ids after them),
// each face over the first three vertices.
MeshGeometry geometry(std::size_t nv, std::size_t nf) {
    MeshGeometry g;
    for (std::size_t k = 0; k < nv; ++k) g.vertices.push_back({k + 1, {static_cast<double>(k), 0.5, -2.0}});
    for (std::size_t k = 0; k < nf; ++k) g.faces.push_back({nv + k + 1, {1, 2, 3}});
    g.next_element_id = nv + nf + 1;
    return g;
}

Shared<OriginalSource> source(std::size_t size, std::string name = "part.stl") {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<std::uint8_t>(k * 7 + 3);
    return make_shared_value<OriginalSource>(
        *OriginalSource::create(std::move(name), mesh::SourceUnits::In, std::move(bytes)));
}

Shared<MeshBody> body(std::uint64_t id, MeshGeometry g, std::optional<Shared<OriginalSource>> original = std::nullopt,
                      std::string name = "Body") {
    return make_shared_value<MeshBody>(
        MeshBody{id, std::move(name), make_shared_value<MeshGeometry>(std::move(g)), std::move(original)});
}

std::string read_error(const std::string& text) {
    auto r = json::from_text<Model>(text);
    return r ? "ok" : r.error().text();
}

// A model text with one body whose geometry and original are given as text.
std::string model_text(const std::string& geometry_text, const std::string& original = "null",
                       const std::string& name = "B") {
    return R"({"bodies":[{"id":1,"name":")" + name + R"(","geometry":)" + geometry_text + R"(,"original":)" + original +
           R"(}],"next_id":2})";
}

const std::string TRIANGLE =
    R"({"vertices":[{"id":1,"point_mm":[0,0,0]},{"id":2,"point_mm":[1,0,0]},{"id":3,"point_mm":[0,1,0]}],)"
    R"("faces":[{"id":4,"vertices":[1,2,3]}],"next_element_id":5})";

std::string source_text(const std::string& chunks, std::uint64_t length, const std::string& name = "a.stl",
                        const std::string& units = R"("mm")", const std::string& format = R"("stl")") {
    return R"({"format":)" + format + R"(,"name":")" + name + R"(","units":)" + units + R"(,"byte_length":)" +
           std::to_string(length) + R"(,"hex_chunks":)" + chunks + "}";
}

}  // namespace

TEST(MeshModel, EmptyModelForm) {
    Model m;
    EXPECT_TRUE(m.is_empty_default());
    EXPECT_EQ(json::to_text(m), R"({"bodies":[],"next_id":1})");
    m.next_id = 7;
    EXPECT_FALSE(m.is_empty_default());
    EXPECT_EQ(json::to_text(m), R"({"bodies":[],"next_id":7})");
    EXPECT_EQ(*json::from_text<Model>(R"({"next_id":7,"bodies":[]})"), m);
    // An empty model still needs a next_id of at least 1.
    EXPECT_EQ(read_error(R"({"bodies":[],"next_id":0})"), mesh::MSG_NEXT_ID);
}

TEST(MeshModel, BodyTextForm) {
    Model m;
    MeshGeometry g;
    g.vertices = {{1, {0.0, -0.0, 1.5}}, {2, {1e16, 0.001, 3.0}}, {3, {0, 1, 0}}};
    g.faces = {{9, {1, 2, 3}}};
    g.next_element_id = 10;
    m.bodies.push_back(body(5, g));
    m.next_id = 6;
    EXPECT_EQ(json::to_text(m),
              R"({"bodies":[{"id":5,"name":"Body","geometry":{"vertices":[{"id":1,"point_mm":[0.0,-0.0,1.5]},)"
              R"({"id":2,"point_mm":[1e+16,0.001,3.0]},{"id":3,"point_mm":[0.0,1.0,0.0]}],)"
              R"("faces":[{"id":9,"vertices":[1,2,3]}],"next_element_id":10},"original":null}],"next_id":6})");
    m.bodies[0] = body(5, g, source(3, "s.stl"));
    const std::string text = json::to_text(m);
    EXPECT_NE(text.find(R"("original":{"format":"stl","name":"s.stl","units":"in","byte_length":3,)"
                        R"("hex_chunks":["030a11"]}})"),
              std::string::npos)
        << text;
}

TEST(MeshModel, RoundTripsOnTextAndTreePaths) {
    Model m;
    m.bodies.push_back(body(3, geometry(5, 2), source(40'000)));
    m.bodies.push_back(body(9, geometry(0, 0), std::nullopt, " spaced name "));
    m.next_id = 12;
    ASSERT_TRUE(mesh::validate_model(m));
    const std::string text = json::to_text(m);
    auto back = json::from_text<Model>(text);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, m);
    EXPECT_EQ(*(*back->bodies[0]->original)->bytes, *(*m.bodies[0]->original)->bytes);
    EXPECT_EQ(json::to_text(*back), text);
    auto tree = json::from_value<Model>(json::to_value(m));
    ASSERT_TRUE(tree) << tree.error().message();
    EXPECT_EQ(*tree, m);
    // "original" may be left out; the array forms are read too.
    auto arrays = json::from_text<Model>(R"([[[1,"B",[[[1,[0,0,0]]],[],2]]],2])");
    ASSERT_TRUE(arrays) << arrays.error().message();
    EXPECT_FALSE(arrays->bodies[0]->original);
    EXPECT_EQ(arrays->bodies[0]->geometry->vertices.size(), 1u);
    EXPECT_EQ(read_error(R"({"bodies":[{"id":1,"name":"B","geometry":)" + TRIANGLE + R"(}],"next_id":2})"), "ok");
}

TEST(MeshModel, HexChunksAreCutEvery32KiB) {
    struct Case {
        std::size_t bytes;
        std::vector<std::size_t> lengths;
    } cases[] = {
        {1, {2}},
        {32'768, {65'536}},
        {32'769, {65'536, 2}},
    };
    for (const auto& c : cases) {
        const json::Value v = json::to_value(*source(c.bytes));
        const auto& chunks = v.find("hex_chunks")->as_array();
        ASSERT_EQ(chunks.size(), c.lengths.size()) << c.bytes;
        for (std::size_t k = 0; k < chunks.size(); ++k) EXPECT_EQ(chunks[k].as_string().size(), c.lengths[k]);
    }
    const json::Value full = json::to_value(*source(mesh::MAX_ORIGINAL_BYTES));
    EXPECT_EQ(full.find("hex_chunks")->as_array().size(), 256u);
    auto back = json::from_value<OriginalSource>(full);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, *source(mesh::MAX_ORIGINAL_BYTES));
}

TEST(MeshModel, UpperCaseHexReadsTheSameBytes) {
    auto r = json::from_text<Model>(model_text(TRIANGLE, source_text(R"(["0aFf","C3"])", 3)));
    ASSERT_TRUE(r) << r.error().message();
    const auto& bytes = *(*r->bodies[0]->original)->bytes;
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x0a, 0xff, 0xc3}));
    EXPECT_NE(json::to_text(*r).find(R"(["0affc3"])"), std::string::npos);
}

TEST(MeshModel, ReaderRefusals) {
    const std::string v2 = R"({"vertices":[{"id":1,"point_mm":[0,0]}],"faces":[],"next_element_id":2})";
    const std::string v4 = R"({"vertices":[{"id":1,"point_mm":[0,0,0,0]}],"faces":[],"next_element_id":2})";
    const std::string face_extra =
        R"({"vertices":[{"id":1,"point_mm":[0,0,0]}],"faces":[{"id":2,"vertices":[1,1,1],"w":0}],"next_element_id":3})";
    struct Case {
        std::string text;
        std::string_view message;
    } cases[] = {
        {model_text(face_extra), "unknown field `w`, expected `id` or `vertices`"},
        {model_text(v2), "invalid length 2, expected an array of length 3"},
        {model_text(v4), "trailing characters"},
        {model_text(TRIANGLE, source_text(R"(["00"])", 1, "a.stl", R"("cm")")),
         "unknown variant `cm`, expected `mm` or `in`"},
        {model_text(TRIANGLE, source_text(R"(["00"])", 1, "a.stl", R"("mm")", R"("obj")")),
         "unknown variant `obj`, expected `stl`"},
        {model_text(TRIANGLE, source_text("[]", 0)), mesh::MSG_BYTE_LENGTH},
        {model_text(TRIANGLE, source_text("[]", 8'388'609)), mesh::MSG_BYTE_LENGTH},
        {model_text(TRIANGLE, source_text(R"(["000000000000000000"])", 10)), mesh::MSG_BYTE_LENGTH_MISMATCH},
        {model_text(TRIANGLE, source_text(R"(["000"])", 2)), mesh::MSG_CHUNK_LENGTH},
        {model_text(TRIANGLE, source_text(R"([""])", 1)), mesh::MSG_CHUNK_LENGTH},
        {model_text(TRIANGLE, source_text(R"([")" + std::string(65'538, '0') + R"("])", 32'769)),
         mesh::MSG_CHUNK_LENGTH},
        {model_text(TRIANGLE, source_text(R"(["0g"])", 1)), mesh::MSG_HEX_BYTE},
        {model_text(TRIANGLE, source_text(R"(["00"])", 1, "dir/a.stl")), mesh::MSG_SOURCE_NAME},
        {model_text(TRIANGLE, source_text(R"(["00"])", 1, "   ")), mesh::MSG_SOURCE_NAME},
        {model_text(TRIANGLE, source_text(R"(["00"])", 1, std::string(256, 'n'))), mesh::MSG_TEXT_LIMIT},
        {model_text(TRIANGLE, "null", std::string(129, 'n')), mesh::MSG_TEXT_LIMIT},
        {model_text(TRIANGLE, "null", std::string(128, ' ')), mesh::MSG_BODY_IDENTITY},
        {model_text(R"({"vertices":[],"faces":[],"next_element_id":0})"), mesh::MSG_NEXT_ELEMENT_ID},
        {R"({"bodies":[{"id":1,"name":"B","geometry":)" + TRIANGLE +
             R"(,"original":null,"original":null}],"next_id":2})",
         "duplicate field `original`"},
        {R"({"bodies":[{"id":1,"name":"B","original":null}],"next_id":2})", "missing field `geometry`"},
        {R"({"bodies":[],"next_id":2,"extra":1})", "unknown field `extra`, expected `bodies` or `next_id`"},
        {R"({"bodies":[{"id":1,"name":"B","geometry":)" + TRIANGLE + R"(},{"id":1,"name":"C","geometry":)" + TRIANGLE +
             R"(}],"next_id":2})",
         mesh::MSG_REPEATED_BODY_ID},
        {R"({"bodies":[{"id":4,"name":"B","geometry":)" + TRIANGLE + R"(}],"next_id":4})", mesh::MSG_NEXT_ID},
    };
    for (const auto& c : cases) EXPECT_EQ(read_error(c.text), c.message) << c.text.substr(0, 300);
    // Names at their bounds are read (and then validated).
    EXPECT_EQ(read_error(model_text(TRIANGLE, "null", std::string(127, 'n') + " ")), "ok");
    EXPECT_EQ(read_error(model_text(TRIANGLE, source_text(R"(["00"])", 1, " " + std::string(254, 'n')))), "ok");
    // An enumeration may be given as a one-member object.
    EXPECT_EQ(read_error(model_text(TRIANGLE, source_text(R"(["00"])", 1, "a.stl", R"({"in":null})"))), "ok");
}

TEST(MeshModel, ListsRefuseTheElementPastTheirBound) {
    // A list of n copies of item, then one more element.
    auto past = [](const std::string& item, std::size_t n, const std::string& last) {
        std::string s = "[";
        for (std::size_t k = 0; k < n; ++k) s += item + ",";
        return s + last + "]";
    };
    // The element past the bound is refused before it is read: a broken
    // element there gives the bound's message, not its own.
    const std::string broken = "{\"broken\":1}";
    std::string bodies = "[";
    for (int k = 1; k <= 16; ++k)
        bodies += R"({"id":)" + std::to_string(k) +
                  R"(,"name":"B","geometry":{"vertices":[],"faces":[],"next_element_id":1}},)";
    EXPECT_EQ(read_error(R"({"bodies":)" + bodies.substr(0, bodies.size() - 1) + R"(],"next_id":17})"), "ok");
    EXPECT_EQ(read_error(R"({"bodies":)" + bodies + broken + R"(],"next_id":18})"), mesh::MSG_SEQUENCE_LIMIT);

    const std::string vertex = R"({"id":1,"point_mm":[0,0,0]})";
    EXPECT_EQ(read_error(
                  model_text(R"({"vertices":)" + past(vertex, 50'000, broken) + R"(,"faces":[],"next_element_id":1})")),
              mesh::MSG_SEQUENCE_LIMIT);
    const std::string face = R"({"id":1,"vertices":[1,1,1]})";
    EXPECT_EQ(
        read_error(model_text(R"({"vertices":[],"faces":)" + past(face, 100'000, broken) + R"(,"next_element_id":1})")),
        mesh::MSG_SEQUENCE_LIMIT);
    EXPECT_EQ(read_error(model_text(TRIANGLE, source_text(past(R"("00")", 256, "1"), 257))), mesh::MSG_SEQUENCE_LIMIT);
}

TEST(MeshValidation, GeometryRules) {
    struct Case {
        const char* what;
        void (*edit)(MeshGeometry&);
        std::string_view message;  // empty: passes
    } cases[] = {
        {"as built", [](MeshGeometry&) {}, ""},
        {"coordinate at the limit",
         [](MeshGeometry& g) {
             g.vertices[0].point_mm = {1e6, -1e6, 0};
         },
         ""},
        {"coordinate past the limit", [](MeshGeometry& g) { g.vertices[1].point_mm[2] = 1'000'000.000001; },
         mesh::MSG_COORDINATES},
        {"NaN", [](MeshGeometry& g) { g.vertices[1].point_mm[0] = std::numeric_limits<double>::quiet_NaN(); },
         mesh::MSG_COORDINATES},
        {"infinity", [](MeshGeometry& g) { g.vertices[2].point_mm[1] = -std::numeric_limits<double>::infinity(); },
         mesh::MSG_COORDINATES},
        {"vertex id 0", [](MeshGeometry& g) { g.vertices[0].id = 0; }, mesh::MSG_ELEMENT_IDS},
        {"repeated vertex id", [](MeshGeometry& g) { g.vertices[1].id = 1; }, mesh::MSG_ELEMENT_IDS},
        {"vertex id equals a face id", [](MeshGeometry& g) { g.faces[0].id = 2; }, mesh::MSG_ELEMENT_IDS},
        {"missing vertex", [](MeshGeometry& g) { g.faces[0].vertices[2] = 4; }, mesh::MSG_MISSING_VERTEX},
        {"face naming a vertex twice",
         [](MeshGeometry& g) {
             g.faces[0].vertices = {1, 1, 2};
         },
         ""},
        {"next id equal to the highest", [](MeshGeometry& g) { g.next_element_id = 4; }, mesh::MSG_NEXT_ELEMENT_ID},
        {"too many vertices", [](MeshGeometry& g) { g = geometry(50'001, 0); }, mesh::MSG_GEOMETRY_LIMIT},
        {"most vertices", [](MeshGeometry& g) { g = geometry(50'000, 100'000); }, ""},
        {"too many faces", [](MeshGeometry& g) { g = geometry(3, 100'001); }, mesh::MSG_GEOMETRY_LIMIT},
    };
    for (const auto& c : cases) {
        MeshGeometry g = geometry(3, 1);
        c.edit(g);
        auto r = mesh::validate_geometry(g);
        if (c.message.empty()) {
            EXPECT_TRUE(r) << c.what << ": " << r.error();
        } else {
            ASSERT_FALSE(r) << c.what;
            EXPECT_EQ(r.error(), c.message) << c.what;
        }
    }
}

TEST(MeshValidation, BodyNames) {
    struct Case {
        std::string name;
        bool ok;
    } cases[] = {
        {"Body", true},
        {std::string(127, 'n') + " ", true},
        {"\xc2\xa0x", true},  // U+00A0 is not a control character
        {"", false},
        {"   ", false},
        {"a\tb", false},
        {"a\x7f", false},
        {"a\xc2\x85", false},  // U+0085
        {std::string(129, 'n'), false},
    };
    for (const auto& c : cases) {
        auto r = mesh::validate_body(*body(1, geometry(3, 1), std::nullopt, c.name));
        EXPECT_EQ(r.has_value(), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(r.error(), mesh::MSG_BODY_IDENTITY);
        }
    }
    EXPECT_EQ(mesh::validate_body(*body(0, geometry(3, 1))).error(), mesh::MSG_BODY_IDENTITY);
}

TEST(MeshValidation, ModelRules) {
    auto model = [](std::vector<Shared<MeshBody>> bodies, std::uint64_t next_id) {
        Model m;
        m.bodies = std::move(bodies);
        m.next_id = next_id;
        return mesh::validate_model(m);
    };
    EXPECT_TRUE(model({}, 1));
    EXPECT_EQ(model({}, 0).error(), mesh::MSG_NEXT_ID);
    std::vector<Shared<MeshBody>> sixteen;
    for (std::uint64_t k = 1; k <= 16; ++k) sixteen.push_back(body(k, geometry(3, 1)));
    EXPECT_TRUE(model(sixteen, 17));
    // The count is checked before any body is looked at.
    sixteen.push_back(body(0, geometry(3, 1)));
    EXPECT_EQ(model(sixteen, 17).error(), mesh::MSG_TOO_MANY_BODIES);
    // A repeated id is found only after the body itself passed.
    EXPECT_EQ(model({body(1, geometry(3, 1)), body(1, geometry(3, 1))}, 2).error(), mesh::MSG_REPEATED_BODY_ID);
    EXPECT_EQ(model({body(1, geometry(3, 1)), body(0, geometry(3, 1))}, 2).error(), mesh::MSG_BODY_IDENTITY);
    EXPECT_EQ(model({body(5, geometry(3, 1))}, 5).error(), mesh::MSG_NEXT_ID);
    // Totals at the model limits pass; one more vertex or face does not,
    // though each geometry is within its own limit.
    EXPECT_TRUE(model({body(1, geometry(25'000, 50'000)), body(2, geometry(25'000, 50'000))}, 3));
    EXPECT_EQ(model({body(1, geometry(25'000, 50'000)), body(2, geometry(25'001, 50'000))}, 3).error(),
              mesh::MSG_MODEL_BUDGET);
    EXPECT_EQ(model({body(1, geometry(25'000, 50'000)), body(2, geometry(25'000, 50'001))}, 3).error(),
              mesh::MSG_MODEL_BUDGET);
    const auto big = source(mesh::MAX_ORIGINAL_BYTES);
    EXPECT_TRUE(model({body(1, geometry(3, 1), big)}, 2));
    EXPECT_EQ(model({body(1, geometry(3, 1), big), body(2, geometry(3, 1), big)}, 3).error(), mesh::MSG_MODEL_BUDGET);
}

TEST(MeshValidation, StorageAccounting) {
    const auto b = body(1, geometry(3, 1), source(10, "s.stl"));
    const MeshGeometry& g = *b->geometry;
    const OriginalSource& s = **b->original;
    EXPECT_EQ(*mesh::storage_size(*b), b->name.capacity() + 104 + 32 * g.vertices.capacity() + 32 * g.faces.capacity() +
                                           s.name.capacity() + 48 + 10);
    mesh::Budget budget;
    ASSERT_TRUE(budget.add(*b));
    EXPECT_EQ(budget.vertices, 3u);
    EXPECT_EQ(budget.triangles, 1u);
    EXPECT_EQ(budget.original_bytes, 10u);
    EXPECT_EQ(budget.storage_bytes, *mesh::storage_size(*b));
    budget.storage_bytes = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(budget.add(*b).error(), mesh::MSG_STORAGE_OVERFLOW);
}

TEST(MeshSource, CreateChecksNameThenSize) {
    using mesh::SourceUnits;
    EXPECT_EQ(OriginalSource::create("a/b", SourceUnits::Mm, {}).error(), mesh::MSG_SOURCE_NAME);
    EXPECT_EQ(OriginalSource::create("a.stl", SourceUnits::Mm, {}).error(), mesh::MSG_SOURCE_SIZE);
    EXPECT_EQ(OriginalSource::create("a.stl", SourceUnits::Mm, std::vector<std::uint8_t>(8'388'609)).error(),
              mesh::MSG_SOURCE_SIZE);
    for (const char* bad : {"", "  ", "a\\b", "a\tb", "a\xc2\x9f", "a\x7f"})
        EXPECT_EQ(OriginalSource::create(bad, SourceUnits::Mm, {1}).error(), mesh::MSG_SOURCE_NAME) << bad;
    EXPECT_EQ(OriginalSource::create(std::string(256, 'n'), SourceUnits::Mm, {1}).error(), mesh::MSG_SOURCE_NAME);
    auto ok = OriginalSource::create(" scan 1.stl", SourceUnits::In, {1, 2});
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->name, " scan 1.stl");
    EXPECT_EQ(mesh::to_string(ok->units), "In");
}

TEST(MeshModel, EqualityByValue) {
    const auto shared = source(5);
    const auto a = body(1, geometry(3, 1), shared);
    EXPECT_EQ(*a, *body(1, geometry(3, 1), shared));
    // Separately made copies of one file compare by their bytes.
    EXPECT_EQ(*a, *body(1, geometry(3, 1), source(5)));
    EXPECT_NE(*a, *body(1, geometry(3, 1), source(6)));
    EXPECT_NE(*a, *body(1, geometry(3, 1)));
    EXPECT_NE(*a, *body(2, geometry(3, 1), shared));

    MeshGeometry zero = geometry(3, 1), negative_zero = geometry(3, 1);
    zero.vertices[0].point_mm[0] = 0.0;
    negative_zero.vertices[0].point_mm[0] = -0.0;
    EXPECT_EQ(*body(1, zero), *body(1, negative_zero));
    MeshGeometry turned = geometry(3, 1);
    turned.faces[0].vertices = {2, 1, 3};
    EXPECT_NE(*body(1, geometry(3, 1)), *body(1, turned));
    MeshGeometry with_nan = geometry(3, 1);
    with_nan.vertices[0].point_mm[1] = std::nan("");
    EXPECT_NE(*body(1, with_nan), *body(1, with_nan));

    Model m1, m2;
    m1.bodies = {a};
    m2.bodies = {body(1, geometry(3, 1), source(5))};
    EXPECT_EQ(m1, m2);
    m2.next_id = 2;
    EXPECT_NE(m1, m2);
}

}  // namespace mesh_test
