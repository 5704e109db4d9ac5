#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "brevane_core/bounding_box.hpp"
#include "brevane_core/content_hash.hpp"
#include "brevane_core/entry_map.hpp"
#include "brevane_core/format.hpp"
#include "brevane_core/id.hpp"
#include "brevane_core/step_holders.hpp"

namespace {

using namespace brevane_core;
using content_hash::ContentHasher;

std::vector<std::uint8_t> le64(std::uint64_t v) {
    std::vector<std::uint8_t> b(8);
    for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    return b;
}

TEST(ContentHash, EncodingsAndStreaming) {
    const auto zero = content_hash::digest(vec3(0, 0, 0));
    const auto negzero = content_hash::digest(vec3(-0.0, 0, 0));
    EXPECT_NE(zero, negzero);
    // The checked-in digests of the documented byte streams, as `xxhsum -H3`
    // computed them (data/make_hash_digests.sh).
    std::ifstream in("data/hash_digests.txt");
    ASSERT_TRUE(in.good());
    std::map<std::string, std::pair<std::string, std::uint64_t>> table;
    std::string name, hex, digest;
    while (in >> name >> hex >> digest) table[name] = {hex, std::stoull(digest, nullptr, 16)};
    auto check = [&](const std::string& key, auto&& value) {
        ASSERT_TRUE(table.count(key)) << key;
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i + 1 < table[key].first.size(); i += 2)
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(table[key].first.substr(i, 2), nullptr, 16)));
        EXPECT_EQ(content_hash::xxh3_64(bytes), table[key].second) << key;
        EXPECT_EQ(content_hash::digest(value), table[key].second) << key;
    };
    check("point_zero", vec3(0, 0, 0));
    check("point_negative_zero", vec3(-0.0, 0, 0));
    check("empty_sequence", std::vector<Vector3>{});
    check("absent_optional", std::optional<double>{});
    check("sequence_of_two_points", std::vector<Vector3>{vec3(1, 2, 3), vec3(4, 5, 6)});

    ContentHasher h;
    content_hash::content_hash(std::vector<Vector3>{}, h);
    EXPECT_EQ(h.finish(), content_hash::xxh3_64(le64(0)));

    ContentHasher o;
    content_hash::content_hash(std::optional<double>{}, o);
    const std::uint8_t z = 0;
    EXPECT_EQ(o.finish(), content_hash::xxh3_64(std::span<const std::uint8_t>(&z, 1)));

    const std::vector<Vector3> two{vec3(1, 2, 3), vec3(4, 5, 6)};
    ContentHasher bare;
    for (const auto& p : two) content_hash::content_hash(p, bare);
    EXPECT_NE(content_hash::digest(two), bare.finish());

    // Many writes, one write and the one-shot hash agree.
    std::vector<std::uint8_t> bytes = le64(2);
    for (double d : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) {
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        auto b = le64(bits);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    ContentHasher one;
    one.write(bytes);
    EXPECT_EQ(one.finish(), content_hash::digest(two));
    EXPECT_EQ(one.finish(), content_hash::xxh3_64(bytes));
}

TEST(HashGen, DeterministicInUnitSquare) {
    for (auto p : {vec3(0, 0, 0), vec3(1.5, -2.25, 1e6), vec3(-0.1, 0.2, 0.3)}) {
        auto a = hash::HashGen::hash2(p);
        auto b = hash::HashGen::hash2(p);
        EXPECT_EQ(a, b);
        for (double x : a) {
            EXPECT_GE(x, 0.0);
            EXPECT_LT(x, 1.0);
        }
    }
}

TEST(BoundingBox, PointsEmptyAndNan) {
    using Box = bounding_box::BoundingBox<3>;
    auto one = Box::from_points(std::vector<Vector3>{vec3(1, -2, 3)});
    EXPECT_EQ(one.min, vec3(1, -2, 3));
    EXPECT_EQ(one.max, vec3(1, -2, 3));
    const double inf = std::numeric_limits<double>::infinity();
    auto empty = Box::from_points(std::vector<Vector3>{});
    EXPECT_EQ(empty.min, vec3(inf, inf, inf));
    EXPECT_EQ(empty.max, vec3(-inf, -inf, -inf));
    auto nan = Box::from_points(std::vector<Vector3>{vec3(1, 1, 1), vec3(std::nan(""), 5, -5)});
    EXPECT_EQ(nan.min, vec3(1, 1, -5));
    EXPECT_EQ(nan.max, vec3(1, 5, 1));
}

TEST(Ids, StableIdAllocatorJson) {
    auto v = id::to_json(id::StableIdAllocator{42});
    ASSERT_TRUE(v.is_object());
    ASSERT_EQ(v.as_object().size(), 1u);
    EXPECT_EQ(v.find("next")->as_uint(), 42u);
    EXPECT_EQ(*id::stable_id_allocator_from_json(v), id::StableIdAllocator{42});
    EXPECT_FALSE(id::stable_id_allocator_from_json(plinwark_support::json::Value(1)).has_value());
}

TEST(EntryMap, ConvertsEachIdentityOnce) {
    struct Vertex {
        Vector3 p;
    };
    std::vector<Vertex> src{{vec3(1, 1, 1)}, {vec3(1, 1, 1)}};
    int calls = 0;
    Matrix4 m = Matrix4::identity();
    m.cols[3] = vec4(0, 0, 0, 2);  // projective: divides by 2
    auto map = entry_map::make_entry_map<id::Id<Vertex>, Vector3>([](const Vertex& v) { return id::Id<Vertex>(&v); },
                                                                  [&](const Vertex& v) {
                                                                      ++calls;
                                                                      return transform_point(m, v.p);
                                                                  });
    Vector3* first = &map.entry_or_insert(src[0]);
    EXPECT_EQ(&map.entry_or_insert(src[0]), first);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(*first, vec3(0.5, 0.5, 0.5));
    EXPECT_NE(&map.entry_or_insert(src[1]), first);
    EXPECT_EQ(map.size(), 2u);
}

TEST(Format, DisplayAndDebugNumbers) {
    struct C {
        double v;
        const char* display;
        const char* debug;
    };
    for (auto c : {C{1.0, "1", "1.0"}, C{1.5, "1.5", "1.5"}, C{0.5, "0.5", "0.5"}, C{1e-7, "0.0000001", "1e-7"},
                   C{-2.0, "-2", "-2.0"}, C{1e16, "10000000000000000", "1e16"}, C{123.25, "123.25", "123.25"}}) {
        EXPECT_EQ(format::display_f64(c.v), c.display);
        EXPECT_EQ(format::debug_f64(c.v), c.debug);
    }
}

}  // namespace

namespace {

TEST(Iwasawa, FactorsMultiplyBackAndSingularMatricesHaveNone) {
    using brevane_core::Matrix4;
    Matrix4 m = Matrix4::identity();
    m.cols[0] = brevane_core::vec4(2, 1, 0, 0);
    m.cols[1] = brevane_core::vec4(0, 3, 1, 0);
    m.cols[2] = brevane_core::vec4(1, 0, 4, 0);
    m.cols[3] = brevane_core::vec4(5, 6, 7, 1);
    const auto d = brevane_core::iwasawa_decomposition(m);
    ASSERT_TRUE(d.has_value());
    const Matrix4 back = d->k * d->a * d->n;
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j) {
            EXPECT_NEAR(back.at(i, j), m.at(i, j), 1e-12);
            if (i > j) {
                EXPECT_EQ(d->n.at(i, j), 0.0);
            }
            if (i != j) {
                EXPECT_EQ(d->a.at(i, j), 0.0);
            }
        }
    for (std::size_t j = 0; j < 4; ++j) {
        EXPECT_EQ(d->n.at(j, j), 1.0);
        EXPECT_GT(d->a.at(j, j), 0.0);
    }
    // A uniform scale by 2: the first three lengths are 2, the fourth 1.
    Matrix4 s = Matrix4::identity();
    for (std::size_t j = 0; j < 3; ++j) s.at(j, j) = 2.0;
    const auto ds = brevane_core::iwasawa_decomposition(s);
    ASSERT_TRUE(ds.has_value());
    EXPECT_EQ(ds->a.at(0, 0), 2.0);
    EXPECT_EQ(ds->a.at(3, 3), 1.0);
    EXPECT_FALSE(brevane_core::iwasawa_decomposition(Matrix4{}).has_value());
}

}  // namespace

namespace {

TEST(StepHolders, ExpectationTexts) {
    namespace sh = brevane_core::step_holders;
    EXPECT_EQ(*sh::expectation("CartesianPointHolder"),
              "PlaceHolder<brevane_io::step::load::step_types::placement::CartesianPointHolder>");
    EXPECT_EQ(*sh::expectation("DummyHolder"), "PlaceHolder<brevane_io::step::load::step_types::DummyHolder>");
    EXPECT_EQ(*sh::expectation("VertexPointHolder"),
              "PlaceHolder<brevane_io::step::load::step_types::topology::VertexPointHolder>");
    EXPECT_FALSE(sh::expectation("LineHolder").has_value());
    std::set<std::string_view> names;
    for (const auto& h : sh::HOLDERS) names.insert(h.name);
    EXPECT_EQ(names.size(), sh::HOLDERS.size());
}

}  // namespace
