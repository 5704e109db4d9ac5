// Writing entity kind records into every sink: the text forms of numbers
// and strings, the same members in every sink, the finite-number check and
// the project's 64 MiB bound.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "entity_json_fixture.hpp"
#include "plinwark_doc/entity.hpp"
#include "plinwark_doc/entity/json_records.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace entity_kind_writing_test {

namespace json = plinwark_support::json;
using namespace plinwark_doc::entity;
using namespace entity_json_fixture;

namespace {

// Replaces every floating-point number of a value tree by a random finite
// one, of any magnitude and sign.
void randomize_floats(json::Value& v, std::mt19937_64& rng) {
    switch (v.type()) {
        case json::Value::Type::Float: {
            std::uniform_int_distribution<int> shape(0, 3);
            std::uniform_real_distribution<double> unit(-1.0, 1.0);
            std::uniform_int_distribution<int> exponent(-300, 300);
            switch (shape(rng)) {
                case 0:
                    v = json::Value(unit(rng) * 1000.0);
                    break;
                case 1:
                    v = json::Value(std::ldexp(unit(rng), exponent(rng)));
                    break;
                case 2:
                    v = json::Value(std::round(unit(rng) * 1e6));
                    break;
                default:
                    v = json::Value(std::ldexp(unit(rng), exponent(rng) / 10));
                    break;
            }
            return;
        }
        case json::Value::Type::Array:
            for (auto& e : v.as_array()) randomize_floats(e, rng);
            return;
        case json::Value::Type::Object:
            for (auto& [key, e] : v.as_object()) randomize_floats(e, rng);
            return;
        default:
            return;
    }
}

std::vector<EntityKind> random_kinds(std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::vector<EntityKind> out;
    for (const Entity& e : one_of_each_kind()) {
        json::Value tree = json::to_value(e.kind);
        randomize_floats(tree, rng);
        auto k = json::from_value<EntityKind>(tree);
        EXPECT_TRUE(k) << k.error().message();
        if (k) out.push_back(std::move(*k));
    }
    return out;
}

std::string radius_text(double r) {
    const std::string text = kind_text(EntityKind{Circle{{0, 0, 0}, r}});
    const std::size_t at = text.find("\"radius\":");
    return text.substr(at + 9, text.size() - at - 9 - 1);
}

}  // namespace

TEST(EntityKindWriting, NumberAndStringForms) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1.0, "1.0"},
        {100.0, "100.0"},
        {0.5, "0.5"},
        {0.00001, "0.00001"},
        {0.000001, "1e-6"},
        {0.0000015, "1.5e-6"},
        {1.5e-7, "1.5e-7"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e+16"},
        {1.5e20, "1.5e+20"},
        {2.5e300, "2.5e+300"},
        {-2.5, "-2.5"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(radius_text(c.value), c.text) << c.value;

    Text t;
    t.value = "a\nb\"c\\d\x01\t/\xc3\xa9";
    const std::string text = kind_text(EntityKind{t});
    EXPECT_NE(text.find(R"("value":"a\nb\"c\\d\u0001\t/é")"), std::string::npos) << text;
    EXPECT_EQ(read_kind(text), EntityKind{t});

    EXPECT_EQ(kind_text(EntityKind{Unknown{"X", {{-3, "x"}}}}),
              R"({"type":"unknown","dxf_type":"X","tags":[{"code":-3,"value":"x"}]})");
}

TEST(EntityKindWriting, TagFirstAndOnceAbsentMembersNullOverridesInByteOrder) {
    for (const Entity& e : one_of_each_kind()) {
        SCOPED_TRACE(std::string(e.kind.tag()));
        const std::string text = kind_text(e.kind);
        const std::string head = "{\"type\":\"" + std::string(e.kind.tag()) + "\",";
        EXPECT_TRUE(text.starts_with(head)) << text;
        EXPECT_EQ(text.find(head, 1), std::string::npos) << text;
        // In the tree the members stand in key order, "type" among them.
        const json::Value tree = json::to_value(e.kind);
        ASSERT_NE(tree.find("type"), nullptr);
        EXPECT_EQ(tree.find("type")->as_string(), e.kind.tag());
        const auto& members = tree.as_object();
        for (std::size_t i = 1; i < members.size(); ++i) EXPECT_LT(members[i - 1].first, members[i].first);
    }

    Hatch h;
    h.pattern = "SOLID";
    h.solid = true;
    const std::string hatch = kind_text(EntityKind{h});
    EXPECT_TRUE(hatch.ends_with(R"("gradient":null,"origin":{"x":0.0,"y":0.0},"background":null})")) << hatch;
    EXPECT_NE(kind_text(EntityKind{Text{}}).find(R"("alignPt":null)"), std::string::npos);
    EXPECT_TRUE(json::to_value(EntityKind{h}).find("gradient")->is_null());

    Dimension d;
    d.overrides.emplace("b", json::Value(1));
    d.overrides.emplace("a", json::Value(2));
    d.overrides.emplace("B", json::Value(3));
    d.overrides.emplace("_x", json::Value(4));
    EXPECT_NE(kind_text(EntityKind{d}).find(R"("overrides":{"B":3,"_x":4,"a":2,"b":1})"), std::string::npos);

    // Not finite: null in the text and in the tree.
    const EntityKind nan{Helix{{0, 0, 0}, 1, 1, 1, std::nan(""), 0, true, HelixConstrain::Height}};
    EXPECT_NE(kind_text(nan).find(R"("turns":null)"), std::string::npos);
    EXPECT_TRUE(json::to_value(nan).find("turns")->is_null());
    EXPECT_EQ(kind_error(kind_text(nan)), "invalid type: null, expected f64");
}

// Every kind with random finite numbers: the text, the byte count, the
// bounded buffer, the tree and the shape check see the same members, and
// the text and the tree read back equal.
TEST(EntityKindWriting, RandomKindsThroughEverySink) {
    for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        for (const EntityKind& k : random_kinds(seed)) {
            SCOPED_TRACE(std::string(k.tag()) + " seed " + std::to_string(seed));
            const std::string text = kind_text(k);
            json::ByteCount count;
            ASSERT_TRUE(json::write_text(k, count));
            EXPECT_EQ(count.count(), text.size());
            json::BoundedBytes bytes;
            ASSERT_TRUE(json::write_text(k, bytes));
            EXPECT_EQ(bytes.bytes(), text);
            json::shape::State shape(1'000'000);
            EXPECT_TRUE(json::check_shape(k, shape));
            json::FiniteCheck finite;
            json::Codec<EntityKind>::write(finite, k);
            EXPECT_FALSE(finite.failed());

            const json::Value tree = json::to_value(k);
            EXPECT_EQ(json::print(tree), json::print(*json::parse(text)));
            auto from_text = json::from_text<EntityKind>(text);
            ASSERT_TRUE(from_text) << from_text.error().message() << "\n" << text;
            EXPECT_EQ(*from_text, k);
            auto from_tree = json::from_value<EntityKind>(tree);
            ASSERT_TRUE(from_tree) << from_tree.error().message();
            EXPECT_EQ(*from_tree, k);
        }
    }
}

// The system's own JSON readers take every written kind: python3 reads
// each line and writes it back (floats in their shortest round-trip form),
// which reads into the same tree; jq accepts the lines too.
TEST(EntityKindWriting, OutsideReadersTakeTheText) {
    const std::string dir = ::testing::TempDir();
    const std::string in = dir + "/entity_kinds.jsonl";
    const std::string out = dir + "/entity_kinds_python.jsonl";
    std::vector<std::string> lines;
    for (std::uint64_t seed : {7u, 8u})
        for (const EntityKind& k : random_kinds(seed)) lines.push_back(kind_text(k));
    {
        std::ofstream f(in, std::ios::binary);
        for (const auto& l : lines) f << l << '\n';
    }
    const std::string python =
        "/usr/bin/python3 -c \"import json,sys\nfor line in open(sys.argv[1], encoding='utf-8'):"
        "\n    print(json.dumps(json.loads(line), ensure_ascii=False, separators=(',', ':')))\" " +
        in + " > " + out;
    ASSERT_EQ(std::system(python.c_str()), 0);
    std::ifstream f(out, std::ios::binary);
    std::string line;
    std::size_t i = 0;
    while (std::getline(f, line)) {
        ASSERT_LT(i, lines.size());
        EXPECT_EQ(json::print(*json::parse(line)), json::print(*json::parse(lines[i]))) << lines[i];
        ++i;
    }
    EXPECT_EQ(i, lines.size());
    if (std::system("command -v jq > /dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("jq -c . " + in + " > /dev/null").c_str()), 0);
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
}

// The finite check visits the numbers in written order: of two failing
// numbers the first decides, and the magnitude bound passes 1e12 itself.
TEST(EntityKindWriting, FiniteCheckOrderAndBound) {
    const auto verdict = [](const EntityKind& k, bool bounded) -> std::string {
        json::FiniteCheck check = bounded ? json::FiniteCheck(1e12) : json::FiniteCheck();
        json::Codec<EntityKind>::write(check, k);
        return check.failed() ? check.error().text() : "passes";
    };
    MLine m;
    m.style = "S";
    m.def.elements[0].offset = 2e12;
    m.scale = std::nan("");
    const EntityKind mline{m};
    EXPECT_EQ(verdict(mline, true), "native project numeric magnitude exceeds 1e12 drawing units");
    EXPECT_EQ(verdict(mline, false), "non-finite number");

    Helix h{{0, 0, 0}, 1, 1, 1, 1e12, 0, true, HelixConstrain::Turns};
    EXPECT_EQ(verdict(EntityKind{h}, true), "passes");
    h.turns = 2e12;
    EXPECT_EQ(verdict(EntityKind{h}, true), "native project numeric magnitude exceeds 1e12 drawing units");
    EXPECT_EQ(verdict(EntityKind{h}, false), "passes");
    h.startAngle = -std::numeric_limits<double>::infinity();
    EXPECT_EQ(verdict(EntityKind{h}, false), "non-finite number");

    // Numbers of optional members that are present are checked too.
    Spline s;
    s.fit_opts.end_tangent = Vec2{std::nan(""), 0};
    EXPECT_EQ(verdict(EntityKind{s}, false), "non-finite number");
}

TEST(EntityKindWriting, BoundedSinksStopPast64MiB) {
    constexpr std::size_t LIMIT = 67'108'864;
    Entity e = with_kind(EntityKind{Unknown{"", {}}});
    const std::size_t frame = json::to_text(e).size();
    e.kind.get_if<KindId::Unknown>()->dxf_type.assign(LIMIT - frame, 'x');

    json::ByteCount count;
    ASSERT_TRUE(json::write_text(e, count));
    EXPECT_EQ(count.count(), LIMIT);
    json::BoundedBytes bytes;
    ASSERT_TRUE(json::write_text(e, bytes));
    EXPECT_EQ(bytes.bytes().size(), LIMIT);

    e.kind.get_if<KindId::Unknown>()->dxf_type.push_back('x');
    json::ByteCount over_count;
    auto counted = json::write_text(e, over_count);
    ASSERT_FALSE(counted);
    EXPECT_EQ(counted.error().text(), "native project exceeds 64 MiB");
    json::BoundedBytes over;
    auto written = json::write_text(e, over);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().text(), "native project exceeds 64 MiB");
}

}  // namespace entity_kind_writing_test
