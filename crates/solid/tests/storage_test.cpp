#include <gtest/gtest.h>

#include <string>

#include "plinwark_solid/storage.hpp"
#include "support.hpp"

using namespace plinwark_solid;
using solid_test::outcome;
namespace json = plinwark_support::json;
using json::Value;

namespace {

Value topo(Value solid) {
    Value t = Value::object();
    t.set("schema", Value(1));
    t.set("kernel", Value("brevane-0.4.1"));
    t.set("solid", std::move(solid));
    return t;
}

Value parsed(std::string_view text) { return *json::parse(text); }

Value nulls(std::size_t n) { return Value(Value::Array(n)); }

Value nested(int levels) {
    Value v;
    for (int i = 0; i < levels; ++i) v = Value(Value::Array{std::move(v)});
    return v;
}

// Five arrays under solid holding `last` nulls in the fifth: 3 + 1 + 5 +
// 400,000 + last values in all.
Value wide(std::size_t last) {
    Value::Array parts(4, nulls(100'000));
    parts.push_back(nulls(last));
    return topo(Value(std::move(parts)));
}

}  // namespace

TEST(SolidStorage, CounterAndSizes) {
    StorageCounter c{0, 10, false};
    EXPECT_TRUE(c.write(nullptr, 10));
    EXPECT_TRUE(c.write(nullptr, 0));
    EXPECT_FALSE(c.write(nullptr, 1));
    EXPECT_TRUE(c.exceeded);
    EXPECT_EQ(c.count, 10u);
    const Value v = parsed(R"({"a":[1,2.5,"x",null,true],"b":{"c":-3}})");
    const std::string text = json::to_text(v);
    EXPECT_EQ(*serialized_size(v, 1'000, "too big"), text.size());
    EXPECT_EQ(*serialized_size(v, text.size(), "too big"), text.size());
    EXPECT_EQ(outcome(serialized_size(v, text.size() - 1, "too big")), "too big");
}

TEST(SolidStorage, TopologyVersionAndWalk) {
    const std::string version = "Unsupported or missing native solid topology version";
    const std::string complexity = "Solid topology exceeds complexity limits";
    const std::string numbers = "Solid topology contains non-finite or excessive geometry numbers";
    struct Case {
        const char* name;
        Value topology;
        std::string expected;
    } cases[] = {
        {"plain", topo(Value::object()), "ok"},
        {"schema 1.0", parsed(R"({"schema":1.0,"kernel":"brevane-0.4.1","solid":{}})"), version},
        {"schema 2", parsed(R"({"schema":2,"kernel":"brevane-0.4.1","solid":{}})"), version},
        {"schema text", parsed(R"({"schema":"1","kernel":"brevane-0.4.1","solid":{}})"), version},
        {"kernel case", parsed(R"({"schema":1,"kernel":"Brevane-0.4.1","solid":{}})"), version},
        {"kernel one off", parsed(R"({"schema":1,"kernel":"brevane-0.4.2","solid":{}})"), version},
        {"no solid", parsed(R"({"schema":1,"kernel":"brevane-0.4.1"})"), version},
        {"not an object", parsed("[1]"), version},
        {"500,000 values", wide(99'991), "ok"},
        {"500,001 values", wide(99'992), complexity},
        {"depth 64", topo(nested(63)), "ok"},
        {"depth 65", topo(nested(64)), complexity},
        {"1e12", topo(parsed("[1e12,-1e12]")), "ok"},
        {"1.0000001e12", topo(parsed("[1.0000001e12]")), numbers},
        {"integer 2e12", topo(parsed("[2000000000000]")), numbers},
        {"array 100,000", topo(nulls(100'000)), "ok"},
        {"array 100,001", topo(nulls(100'001)), "Solid topology array exceeds limits"},
        // The kernel's 13 bytes count among the string values too.
        {"text 16 MiB", topo(Value(std::string(16'777'216 - 13, 'a'))), "Solid topology exceeds the 16 MiB body limit"},
        {"text past 16 MiB", topo(Value(std::string(16'777'216 - 12, 'a'))), "Solid topology text exceeds limits"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(validate_topology(c.topology)), c.expected) << c.name;
    Value::Object members;
    for (int i = 0; i < 100'001; ++i) members.emplace_back("k" + std::to_string(i), Value());
    EXPECT_EQ(outcome(validate_topology(topo(Value(std::move(members))))), "Solid topology object exceeds limits");
}

TEST(SolidStorage, ControlGeometry) {
    auto curve = [](std::string_view points, std::string_view knots) {
        return topo(parsed("{\"control_points\":" + std::string(points) + ",\"knot_vec\":" + std::string(knots) + "}"));
    };
    auto nurbs = [](std::string_view points, std::string_view knots) {
        return topo(parsed("{\"NurbsCurve\":{\"control_points\":" + std::string(points) +
                           ",\"knot_vec\":" + std::string(knots) + "}}"));
    };
    const std::string k2 = "[0,0,1,1]";
    struct Case {
        const char* name;
        Value topology;
        std::string expected;
    } cases[] = {
        {"plain 2d points", curve("[[1,2],[3,4]]", k2), "ok"},
        {"rational 2d point", nurbs("[[1,2],[3,4]]", k2), "Missing NURBS control-point weight"},
        {"weight 0", curve("[[1,2,3,0],[3,4,5,1]]", k2), "Invalid NURBS control-point weight"},
        {"20,000,000 over 2", curve("[[20000000,0,0,2],[0,0,0,1]]", k2), "ok"},
        {"40,000,000 over 2", curve("[[40000000,0,0,2],[0,0,0,1]]", k2), "Control points exceed coordinate limits"},
        {"member q", curve(R"([{"x":1,"y":2,"q":3},[0,0]])", k2), "Invalid control-point coordinates"},
        {"only x", curve(R"([{"x":1},[0,0]])", k2), "Invalid control-point coordinates"},
        {"rational object without z", nurbs(R"([{"x":1,"y":2},[0,0,1]])", k2), "Invalid NURBS control-point weight"},
        {"flat knots", curve("[[1,2],[3,4]]", "[0,0,0,0]"), "Curve active knot domain must have positive length"},
        {"falling knots", curve("[[1,2],[3,4]]", "[0,1,0.5,1]"), "Curve knots must be non-decreasing"},
        {"no knots", topo(parsed(R"({"control_points":[[1,2],[3,4]]})")), "Missing curve knot vector"},
        {"no points", topo(parsed(R"({"control_points":[]})")), "Curve control-point count exceeds limits"},
        {"points not a list", topo(parsed(R"({"control_points":3})")), "Invalid curve control points"},
        {"nurbs without points", topo(parsed(R"({"NurbsSurface":{"knot_vecs":[]}})")), "Missing NURBS control points"},
        {"one number", curve("[[1],[3,4]]", k2), "Invalid control-point dimension"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(validate_topology(c.topology)), c.expected) << c.name;

    auto points = [](std::size_t n) {
        Value::Array a;
        for (std::size_t i = 0; i < n; ++i) a.push_back(Value(Value::Array{Value(0.0), Value(1.0)}));
        return Value(std::move(a));
    };
    auto knots = [](std::size_t k) {
        Value::Array a;
        for (std::size_t i = 0; i < k; ++i) a.push_back(Value(static_cast<double>(i)));
        return Value(std::move(a));
    };
    const Value ten = points(10);
    const Value k12 = knots(12), k27 = knots(27), k11 = knots(11), k28 = knots(28);
    const std::string degree = "Curve degree must be between 1 and 16";
    EXPECT_EQ(outcome(validate_control_geometry_kind(ten, &k12, nullptr, false)), "ok");
    // Degree 16 passes the degree test; ten points leave it no active domain.
    EXPECT_EQ(outcome(validate_control_geometry_kind(ten, &k27, nullptr, false)),
              "Curve active knot domain must have positive length");
    EXPECT_EQ(outcome(validate_control_geometry_kind(ten, &k11, nullptr, false)), degree);
    EXPECT_EQ(outcome(validate_control_geometry_kind(ten, &k28, nullptr, false)), degree);
    const Value k514 = knots(514), k515 = knots(515);
    EXPECT_EQ(outcome(validate_control_geometry_kind(points(512), &k514, nullptr, false)), "ok");
    EXPECT_EQ(outcome(validate_control_geometry_kind(points(513), &k515, nullptr, false)),
              "Curve control-point count exceeds limits");

    auto grid = [&](std::size_t rows, std::size_t cols) {
        Value::Array a;
        for (std::size_t i = 0; i < rows; ++i) a.push_back(points(cols));
        return Value(std::move(a));
    };
    const Value kv = Value(Value::Array{knots(130), knots(130)});
    EXPECT_EQ(outcome(validate_control_geometry_kind(grid(128, 128), nullptr, &kv, false)), "ok");
    EXPECT_EQ(outcome(validate_control_geometry_kind(grid(129, 2), nullptr, &kv, false)),
              "Too many surface control-point rows");
    EXPECT_EQ(outcome(validate_control_geometry_kind(grid(2, 129), nullptr, &kv, false)),
              "Too many surface control-point columns");
    Value ragged = grid(3, 3);
    ragged.as_array()[2] = points(2);
    EXPECT_EQ(outcome(validate_control_geometry_kind(ragged, nullptr, &kv, false)), "Ragged surface control points");
    EXPECT_EQ(outcome(validate_control_geometry_kind(grid(3, 3), nullptr, nullptr, false)),
              "Invalid surface knot vectors");
}
