#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "entity_json_fixture.hpp"
#include "plinwark_doc/entity.hpp"
#include "plinwark_doc/entity/json_records.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace entity_json_test {

namespace json = plinwark_support::json;
using namespace plinwark_doc::entity;
using namespace entity_json_fixture;

TEST(EntityJson, EveryKindRoundTrips) {
    const auto entities = one_of_each_kind();
    ASSERT_EQ(entities.size(), KIND_COUNT);
    std::set<std::size_t> seen;
    for (const Entity& e : entities) {
        const std::size_t index = e.kind.index();
        seen.insert(index);
        SCOPED_TRACE(std::string(e.kind.tag()));
        const std::string text = json::to_text(e);
        const std::string head = "{\"handle\":" + std::to_string(e.handle.value) + ",\"common\":{";
        EXPECT_EQ(text.substr(0, head.size()), head);
        const std::string kind_head = "\"kind\":{\"type\":\"" + std::string(e.kind.tag()) + "\"";
        EXPECT_NE(text.find(kind_head), std::string::npos) << text;

        auto from_text = json::from_text<Entity>(text);
        ASSERT_TRUE(from_text) << from_text.error().message() << "\n" << text;
        EXPECT_EQ(*from_text, e);
        EXPECT_EQ(json::to_text(*from_text), text);

        const json::Value tree = json::to_value(e);
        auto from_tree = json::from_value<Entity>(tree);
        ASSERT_TRUE(from_tree) << from_tree.error().message();
        EXPECT_EQ(*from_tree, e);
        // The tree holds the same members, printed in key order.
        EXPECT_EQ(json::print(tree), json::print(*json::parse(text)));

        auto buffered = json::from_buffered<Entity>(*json::parse_buffered(text));
        ASSERT_TRUE(buffered) << buffered.error().message();
        EXPECT_EQ(*buffered, e);

        json::ByteCount count;
        ASSERT_TRUE(json::write_text(e, count));
        EXPECT_EQ(count.count(), text.size());
        json::shape::State shape(4'000'000);
        EXPECT_TRUE(json::check_shape(e, shape));
    }
    EXPECT_EQ(seen.size(), KIND_COUNT);
}

TEST(EntityJson, KindsReadFromTheirArrayForm) {
    // Each kind record also reads from the tag followed by its member values
    // (every sample writes all of its members, so positions line up).
    for (const Entity& e : one_of_each_kind()) {
        SCOPED_TRACE(std::string(e.kind.tag()));
        json::Value tree = *json::parse_buffered(kind_text(e.kind));
        json::Value array = json::Value::array();
        for (auto& [key, value] : tree.as_object()) array.push(std::move(value));
        const std::string text = json::print(array);
        auto back = json::from_text<EntityKind>(text);
        ASSERT_TRUE(back) << back.error().message() << "\n" << text;
        EXPECT_EQ(*back, e.kind);
    }
}

TEST(EntityJson, EnvelopeAndCommonProperties) {
    const Entity plain = with_kind(EntityKind{Line{{0, 0, 0}, {1, 0, 0}}});
    EXPECT_EQ(json::to_text(plain),
              R"({"handle":7,"common":{"layer":"0","color":{"kind":"byLayer"},"linetype":"ByLayer",)"
              R"("lineweight":"byLayer","ltscale":1.0,"transparency":"byLayer","visible":true,"thickness":0.0,)"
              R"("extrusion":{"x":0.0,"y":0.0,"z":1.0},"plotStyle":"ByLayer"},)"
              R"("kind":{"type":"line","a":{"x":0.0,"y":0.0,"z":0.0},"b":{"x":1.0,"y":0.0,"z":0.0}}})");
    Entity tagged = plain;
    tagged.common.set_xdata({{1000, "note"}});
    tagged.common.lineweight = Lineweight::width(25);
    tagged.common.transparency = Transparency::percentage(40);
    const std::string text = json::to_text(tagged);
    EXPECT_NE(text.find(R"("plotStyle":"ByLayer","xdata":[{"code":1000,"value":"note"}]})"), std::string::npos);
    EXPECT_NE(text.find(R"("lineweight":{"mm100":25})"), std::string::npos);
    EXPECT_NE(text.find(R"("transparency":{"percent":40})"), std::string::npos);
    EXPECT_EQ(text.find("annoScales"), std::string::npos);

    const std::string kind = kind_text(plain.kind);
    EXPECT_EQ(read_ok<Entity>(R"({"handle":7,"kind":)" + kind + "}"), plain);
    EXPECT_EQ(read_ok<Entity>(R"({"kind":)" + kind + R"(,"handle":7})"), plain);
    EXPECT_EQ(read_ok<Entity>(R"({"handle":7,"common":{},"extra":[1,{"a":2}],"kind":)" + kind + "}"), plain);
    EXPECT_EQ(read_ok<Entity>("[7,{}," + kind + "]"), plain);

    Entity layered = plain;
    layered.common.layer = "L1";
    EXPECT_EQ(read_ok<Entity>(R"({"handle":7,"common":{"layer":"L1","colour":5},"kind":)" + kind + "}"), layered);
}

TEST(EntityJson, EnvelopeErrors) {
    const std::string kind = kind_text(EntityKind{Line{}});
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {R"({"handle":"7","kind":)" + kind + "}", "invalid type: string \"7\", expected u64"},
        {R"({"handle":-1,"kind":)" + kind + "}", "invalid value: integer `-1`, expected u64"},
        {R"({"handle":1.5,"kind":)" + kind + "}", "invalid type: floating point `1.5`, expected u64"},
        {R"({"common":{},"kind":)" + kind + "}", "missing field `handle`"},
        {R"({"handle":7})", "missing field `kind`"},
        {R"({"handle":7,"handle":8,"kind":)" + kind + "}", "duplicate field `handle`"},
        {R"({"handle":7,"common":{},"common":{},"kind":)" + kind + "}", "duplicate field `common`"},
        {"[7]", "invalid length 2, expected struct Entity with 3 elements"},
        {"[7,{}]", "invalid length 2, expected struct Entity with 3 elements"},
        {"[]", "invalid length 0, expected struct Entity with 3 elements"},
        {"[7,{}," + kind + ",1]", "trailing characters"},
        {R"("x")", "invalid type: string \"x\", expected struct Entity"},
        {R"({"handle":7,"common":{"layer":null},"kind":)" + kind + "}", "invalid type: null, expected a string"},
        {R"({"handle":7,"common":{"visible":1},"kind":)" + kind + "}", "invalid type: integer `1`, expected a boolean"},
        {R"({"handle":7,"common":{"ltscale":null},"kind":)" + kind + "}", "invalid type: null, expected f64"},
        {R"({"handle":7,"common":{"layer":"a","layer":"b"},"kind":)" + kind + "}", "duplicate field `layer`"},
        {R"({"handle":7,"common":{"annoScales":[{"name":"1:2","paperUnits":1}]},"kind":)" + kind + "}",
         "missing field `drawingUnits`"},
        {R"({"handle":7,"common":{"xdata":[[1000]]},"kind":)" + kind + "}",
         "invalid length 1, expected struct RawTag with 2 elements"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_error<Entity>(c.text), c.message) << c.text;

    // The text path adds the position.
    auto r = json::from_text<Entity>("{\"handle\":7,\n\"kind\":{\"type\":\"line\"}}");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "missing field `a` at line 2 column 22");

    // A non-finite number is written as null and does not read back.
    Entity nan = with_kind(EntityKind{Line{}});
    nan.common.ltscale = std::numeric_limits<double>::infinity();
    const std::string text = json::to_text(nan);
    EXPECT_NE(text.find(R"("ltscale":null)"), std::string::npos);
    EXPECT_EQ(read_error<Entity>(text), "invalid type: null, expected f64");

    // Big handles are written exactly.
    const Entity big{Handle(18446744073709551615ull), Common{}, EntityKind{Line{}}};
    EXPECT_EQ(json::to_text(big).substr(0, 31), R"({"handle":18446744073709551615,)");
    EXPECT_EQ(read_ok<Entity>(json::to_text(big)), big);
}

TEST(EntityJson, LineweightAndTransparencyForms) {
    struct Case {
        const char* lineweight;
        const char* result;  // the name read, or the error
    } cases[] = {
        {R"({"mm100":25})", "0.25 mm"},
        {R"({"byLayer":null})", "ByLayer"},
        {R"("byBlock")", "ByBlock"},
        {R"("default")", "Default"},
        {R"({"mm100":65535})", "655.35 mm"},
        {R"("mm100")", "invalid type: unit variant, expected newtype variant"},
        {R"("ByLayer")", "unknown variant `ByLayer`, expected one of `byLayer`, `byBlock`, `default`, `mm100`"},
        {"25", "expected value"},
        {"null", "expected value"},
        {"{}", "expected value"},
        {R"({"mm100":25,"byLayer":null})", "expected value"},
        {R"({"mm100":65536})", "invalid value: integer `65536`, expected u16"},
        {R"({"mm100":-1})", "invalid value: integer `-1`, expected u16"},
        {R"({"mm100":2.5})", "invalid type: floating point `2.5`, expected u16"},
    };
    for (const auto& c : cases) {
        auto r = json::from_text<Lineweight>(c.lineweight);
        EXPECT_EQ(r ? r->name() : r.error().text(), c.result) << c.lineweight;
    }
    struct TCase {
        const char* transparency;
        const char* result;
    } tcases[] = {
        {R"({"percent":255})", "255"},
        {R"("byLayer")", "ByLayer"},
        {R"({"byBlock":null})", "ByBlock"},
        {R"({"percent":256})", "invalid value: integer `256`, expected u8"},
        {R"("percent")", "invalid type: unit variant, expected newtype variant"},
        {R"("default")", "unknown variant `default`, expected one of `byLayer`, `byBlock`, `percent`"},
    };
    for (const auto& c : tcases) {
        auto r = json::from_text<Transparency>(c.transparency);
        EXPECT_EQ(r ? r->name() : r.error().text(), c.result) << c.transparency;
    }
}

TEST(EntityJson, KindDispatch) {
    const std::string a = std::string(R"("a":)") + ORIGIN + R"(,"b":{"x":1,"y":2,"z":3})";
    const EntityKind line{Line{{0, 0, 0}, {1, 2, 3}}};
    EXPECT_EQ(read_kind(R"({"type":"line",)" + a + "}"), line);
    EXPECT_EQ(read_kind("{" + a + R"(,"type":"line"})"), line);
    EXPECT_EQ(read_kind(std::string(R"(["circle",)") + ORIGIN + ",2.5]"), (EntityKind{Circle{{0, 0, 0}, 2.5}}));
    EXPECT_EQ(read_kind(std::string(R"({"type":"circle","radius":2,"center":)") + ORIGIN + "}"),
              (EntityKind{Circle{{0, 0, 0}, 2.0}}));

    const std::string rayline = std::string(R"("base":)") + ORIGIN + R"(,"dir":{"x":1,"y":0,"z":0})";
    const EntityKind ray = read_kind(R"({"type":"ray",)" + rayline + "}");
    const EntityKind xline = read_kind(R"({"type":"xLine",)" + rayline + "}");
    EXPECT_EQ(ray.id(), KindId::Ray);
    EXPECT_EQ(xline.id(), KindId::XLine);
    EXPECT_EQ(*ray.get_if<KindId::Ray>(), *xline.get_if<KindId::XLine>());
    EXPECT_TRUE(kind_text(xline).starts_with(R"({"type":"xLine","base":)"));

    const std::string corners = std::string("[") + ORIGIN + "," + ORIGIN + "," + ORIGIN + "," + ORIGIN;
    EXPECT_EQ(read_kind(R"({"type":"solid","note":{"x":[1]},"corners":)" + corners + "]}").id(), KindId::Solid);
    EXPECT_EQ(read_kind(R"({"type":"trace","corners":)" + corners + "]}").id(), KindId::Trace);

    struct Case {
        std::string kind;
        const char* message;
    } cases[] = {
        {R"({"type":"Line",)" + a + "}",
         "unknown variant `Line`, expected one of `line`, `point`, `circle`, `arc`, `ellipse`, `lwPolyline`, "
         "`polyline3d`, `spline`, `helix`, `ray`, `xLine`, `text`, `mText`, `attDef`, `insert`, `dimension`, "
         "`mLine`, `leader`, `mLeader`, `hatch`, `solid`, `trace`, `face3d`, `region`, `viewport`, `image`, "
         "`wipeout`, `table`, `tolerance`, `unknown`"},
        {R"({"type":3,)" + a + "}", "invalid type: integer `3`, expected variant identifier"},
        {"{" + a + "}", "missing field `type`"},
        {"[]", "missing field `type`"},
        {"[3]", "invalid type: integer `3`, expected variant identifier"},
        {R"(["Circle"])",
         "unknown variant `Circle`, expected one of `line`, `point`, `circle`, `arc`, `ellipse`, "
         "`lwPolyline`, `polyline3d`, `spline`, `helix`, `ray`, `xLine`, `text`, `mText`, "
         "`attDef`, `insert`, `dimension`, `mLine`, `leader`, `mLeader`, `hatch`, `solid`, "
         "`trace`, `face3d`, `region`, `viewport`, `image`, `wipeout`, `table`, `tolerance`, "
         "`unknown`"},
        {std::string(R"(["circle",)") + ORIGIN + ",2.5,1]", "invalid length 3, expected 2 elements in sequence"},
        {std::string(R"(["region",[],[]])"), "invalid length 2, expected 1 element in sequence"},
        {std::string(R"(["circle",)") + ORIGIN + "]", "invalid length 1, expected struct Circle with 2 elements"},
        {R"({"type":"line","type":"line",)" + a + "}", "duplicate field `type`"},
        {R"({"type":"line","a":{"x":0,"y":0,"z":0},"a":{"x":0,"y":0,"z":0}})", "duplicate field `a`"},
        {R"({"type":"line","a":{"x":0,"y":0,"z":0}})", "missing field `b`"},
        {R"("line")", "invalid type: string \"line\", expected internally tagged enum EntityKind"},
        {R"({"type":"trace","corners":)" + corners + "," + ORIGIN + "]}",
         "invalid length 5, expected fewer elements in array"},
        {std::string(R"({"type":"solid","corners":[)") + ORIGIN + "," + ORIGIN + "," + ORIGIN + "]}",
         "invalid length 3, expected an array of length 4"},
        {R"({"type":"circle","center":{"x":0,"y":0,"z":0},"radius":"2"})", "invalid type: string \"2\", expected f64"},
    };
    for (const auto& c : cases) EXPECT_EQ(kind_error(c.kind), c.message) << c.kind;
}

TEST(EntityJson, MemberOrderInTextAndTree) {
    const EntityKind line{Line{{0, 0, 0}, {1, 0, 0}}};
    EXPECT_EQ(kind_text(line), R"({"type":"line","a":{"x":0.0,"y":0.0,"z":0.0},"b":{"x":1.0,"y":0.0,"z":0.0}})");
    EXPECT_EQ(json::print(json::to_value(line)),
              R"({"a":{"x":0.0,"y":0.0,"z":0.0},"b":{"x":1.0,"y":0.0,"z":0.0},"type":"line"})");
    const json::Value nan = json::to_value(EntityKind{Circle{{std::nan(""), 0, 0}, 1.0}});
    EXPECT_TRUE(nan.find("center")->find("x")->is_null());
}

}  // namespace entity_json_test
