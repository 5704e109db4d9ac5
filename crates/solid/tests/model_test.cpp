#include "plinwark_solid/model.hpp"

#include <gtest/gtest.h>

#include <string>

#include "model_codec.hpp"

namespace json = plinwark_support::json;
using plinwark_solid::Body;
using plinwark_solid::Model;

namespace {

plinwark_support::Shared<Body> body(std::uint64_t id, std::string_view topology) {
    return plinwark_support::make_shared_value<Body>(Body{id, "Part", *json::parse(topology)});
}

}  // namespace

TEST(SolidModel, DefaultIsEmptyWithNextIdOne) {
    const Model m;
    EXPECT_TRUE(m.bodies.empty());
    EXPECT_EQ(m.next_id, 1u);
    EXPECT_EQ(json::to_text(m), R"({"bodies":[],"next_id":1})");
}

TEST(SolidModel, EmptyModelRoundTrips) {
    Model m;
    m.next_id = 18446744073709551615ull;
    const std::string text = json::to_text(m);
    EXPECT_EQ(text, R"({"bodies":[],"next_id":18446744073709551615})");
    auto from_text = json::from_text<Model>(text);
    ASSERT_TRUE(from_text) << from_text.error().message();
    EXPECT_EQ(*from_text, m);
    auto from_tree = json::from_value<Model>(json::to_value(m));
    ASSERT_TRUE(from_tree) << from_tree.error().message();
    EXPECT_EQ(*from_tree, m);
    // Members in either order, and the array form, read the same.
    EXPECT_EQ(*json::from_text<Model>(R"({"next_id":18446744073709551615,"bodies":[]})"), m);
    EXPECT_EQ(*json::from_text<Model>(R"([[],18446744073709551615])"), m);
}

TEST(SolidModel, ModelRecordRefusals) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"bodies":[]})", "missing field `next_id`"},
        {R"({"next_id":1})", "missing field `bodies`"},
        {R"({})", "missing field `bodies`"},
        {R"({"bodies":[],"next_id":1,"layer":0})", "unknown field `layer`, expected `bodies` or `next_id`"},
        {R"({"bodies":[],"next_id":1,"next_id":2})", "duplicate field `next_id`"},
        {R"({"bodies":{},"next_id":1})", "invalid type: map, expected a sequence"},
        {R"({"bodies":null,"next_id":1})", "invalid type: null, expected a sequence"},
        {R"({"bodies":[],"next_id":-1})", "invalid value: integer `-1`, expected u64"},
        {R"({"bodies":[],"next_id":1.0})", "invalid type: floating point `1.0`, expected u64"},
        {R"([[]])", "invalid length 1, expected struct Model with 2 elements"},
        {R"([[],1,2])", "trailing characters"},
        {R"("model")", "invalid type: string \"model\", expected struct Model"},
    };
    for (const auto& c : cases) {
        auto r = json::from_text<Model>(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error().text(), c.message) << c.text;
    }
}

TEST(SolidModel, BodiesAreReadBack) {
    const char* text = R"({"bodies":[{"id":1,"name":"A","topology":{},"feature":null}],"next_id":2})";
    auto r = json::from_text<Model>(text);
    ASSERT_TRUE(r) << r.error().message();
    ASSERT_EQ(r->bodies.size(), 1u);
    EXPECT_EQ(r->bodies[0]->id, 1u);
    EXPECT_EQ(json::to_text(*r), text);
    auto tree = json::from_value<Model>(*json::parse(text));
    ASSERT_TRUE(tree) << tree.error().message();
    EXPECT_EQ(*tree, *r);
}

TEST(SolidModel, BodyIsWrittenWithoutRecipePlacementOrMaterial) {
    Model m;
    m.bodies.push_back(body(7, R"({"solid":{"faces":[]},"schema":1,"kernel":"brevane-0.4.1"})"));
    m.next_id = 8;
    EXPECT_EQ(json::to_text(m), R"({"bodies":[{"id":7,"name":"Part","topology":{"kernel":"brevane-0.4.1","schema":1,)"
                                R"("solid":{"faces":[]}},"feature":null}],"next_id":8})");
    // The value tree keeps its members in key order.
    EXPECT_EQ(
        json::print(json::to_value(*m.bodies[0])),
        R"({"feature":null,"id":7,"name":"Part","topology":{"kernel":"brevane-0.4.1","schema":1,"solid":{"faces":[]}}})");
}

TEST(SolidModel, EqualityComparesBodiesByContent) {
    Model a, b;
    a.bodies.push_back(body(1, R"({"schema":1})"));
    b.bodies.push_back(body(1, R"({"schema":1})"));
    EXPECT_EQ(a, b);
    b.next_id = 2;
    EXPECT_NE(a, b);
    b.next_id = 1;
    // Numbers of different kinds differ in a stored topology.
    b.bodies[0] = body(1, R"({"schema":1.0})");
    EXPECT_NE(a, b);
    b.bodies[0] = body(2, R"({"schema":1})");
    EXPECT_NE(a, b);
}
