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
namespace entity_records_json_test {

namespace json = plinwark_support::json;
using namespace plinwark_doc::entity;
using namespace entity_json_fixture;

TEST(EntityJson, CurveKindMembers) {
    EXPECT_EQ(
        kind_text(EntityKind{LwPolyline{}}),
        R"({"type":"lwPolyline","vertices":[],"closed":false,"const_width":0.0,"elevation":0.0,"plinegen":false})");
    EXPECT_EQ(kind_text(EntityKind{Polyline3d{}}), R"({"type":"polyline3d","points":[],"closed":false})");
    Spline s;
    s.degree = 1;
    s.knots = {0, 0, 1, 1};
    s.control = {{0, 0}, {1, 1}};
    EXPECT_EQ(
        kind_text(EntityKind{s}),
        R"({"type":"spline","degree":1,"knots":[0.0,0.0,1.0,1.0],"control":[{"x":0.0,"y":0.0},{"x":1.0,"y":1.0}],)"
        R"("weights":[],"fit":[],"closed":false,"fit_opts":{"knots":"Chord","start_tangent":null,)"
        R"("end_tangent":null,"tolerance":0.0}})");
    EXPECT_EQ(read_kind(R"({"type":"spline","degree":1,"knots":[0,0,1,1],"control":[[0,0],[1,1]]})"), EntityKind{s});

    const LwPolyline lw = *read_kind(R"({"type":"lwPolyline","vertices":[{"p":{"x":1,"y":2}}],"closed":true})")
                               .get_if<KindId::LwPolyline>();
    EXPECT_EQ(lw, (LwPolyline{{PolyVertex{{1, 2}, 0, 0, 0}}, true, 0, 0, false}));
    EXPECT_EQ(kind_error(R"({"type":"lwPolyline","vertices":[]})"), "missing field `closed`");

    const Point p = *read_kind(std::string(R"({"type":"point","p":)") + ORIGIN + "}").get_if<KindId::Point>();
    EXPECT_EQ(p.angle, 0.0);

    const Helix h = *read_kind(std::string(R"({"type":"helix","center":)") + ORIGIN +
                               R"(,"baseRadius":1,"topRadius":1,"height":5,"turns":2})")
                         .get_if<KindId::Helix>();
    EXPECT_EQ(h.startAngle, 0.0);
    EXPECT_TRUE(h.ccw);
    EXPECT_EQ(h.constrain, HelixConstrain::Height);
    EXPECT_EQ(kind_error(std::string(R"({"type":"helix","center":)") + ORIGIN +
                         R"(,"baseRadius":1,"topRadius":1,"height":5})"),
              "missing field `turns`");
    EXPECT_EQ(kind_error(std::string(R"({"type":"helix","center":)") + ORIGIN +
                         R"(,"baseRadius":1,"topRadius":1,"height":5,"turns":1,"constrain":"Height"})"),
              "unknown variant `Height`, expected one of `turnHeight`, `turns`, `height`");
}

TEST(EntityJson, TextAndAttributeRecords) {
    Text t;
    t.insert = {1, 2, 0};
    t.height = 2.5;
    t.value = "v";
    EXPECT_EQ(
        kind_text(EntityKind{t}),
        R"({"type":"text","insert":{"x":1.0,"y":2.0,"z":0.0},"alignPt":null,"height":2.5,"value":"v",)"
        R"("rotation":0.0,"widthFactor":1.0,"oblique":0.0,"style":"Standard","halign":"left","valign":"baseline"})");
    EXPECT_EQ(read_kind(R"({"type":"text","insert":{"x":1,"y":2,"z":0},"height":2.5,"value":"v"})"), EntityKind{t});
    EXPECT_EQ(read_kind(R"({"type":"text","insert":{"x":1,"y":2,"z":0},"alignPt":null,"height":2.5,"value":"v"})"),
              EntityKind{t});
    EXPECT_EQ(read_ok<Text>(R"([{"x":1,"y":2,"z":0},null,2.5,"v"])"), t);
    EXPECT_EQ(read_error<Text>(R"([{"x":1,"y":2,"z":0}])"), "invalid length 1, expected struct Text with 10 elements");
    EXPECT_EQ(read_error<Text>(R"({"insert":{"x":1,"y":2,"z":0},"height":"2","value":"v"})"),
              "invalid type: string \"2\", expected f64");
    EXPECT_EQ(read_error<Text>(R"({"insert":{"x":1,"y":2,"z":0},"height":2,"value":"v","halign":"Left"})"),
              "unknown variant `Left`, expected one of `left`, `center`, `right`, `aligned`, `middle`, `fit`");
    EXPECT_EQ(read_ok<Text>(R"({"insert":{"x":1,"y":2,"z":0},"height":2,"value":"v","halign":{"center":null}})").halign,
              HAlign::Center);

    MText m;
    m.insert = {0, 0, 0};
    m.height = 1.0;
    m.contents = "x";
    EXPECT_EQ(kind_text(EntityKind{m}).find("columns"), std::string::npos);
    const MText read = *read_kind(R"({"type":"mText","insert":{"x":0,"y":0,"z":0},"height":1,"contents":"x"})")
                            .get_if<KindId::MText>();
    EXPECT_EQ(read, m);
    EXPECT_EQ(read.attach, 1);
    EXPECT_EQ(read.lineSpacing, 1.0);
    EXPECT_EQ(read.style, "Standard");

    MTextColumns cols;
    EXPECT_EQ(json::to_text(cols),
              R"({"type":"static","count":0,"gutter":0.0,"height":0.0,"autoHeight":false,"flowReversed":false})");
    EXPECT_EQ(read_ok<MTextColumns>("{}"), cols);
    EXPECT_EQ(read_ok<MTextColumns>("[]"), cols);
    EXPECT_EQ(read_error<MTextColumns>(R"({"type":"columns"})"),
              "unknown variant `columns`, expected `static` or `dynamic`");

    Attrib a;
    a.tag = "T";
    a.text = t;
    const std::string bare = json::to_text(a);
    EXPECT_EQ(bare, R"({"tag":"T","text":)" + json::to_text(t) + R"(,"invisible":false,"constant":false,"prompt":""})");
    EXPECT_EQ(kind_text(EntityKind{a}), R"({"type":"attDef",)" + bare.substr(1));
    EXPECT_EQ(read_ok<Attrib>(R"({"tag":"T","text":)" + json::to_text(t) + "}"), a);
    EXPECT_EQ(read_error<Attrib>(R"({"text":)" + json::to_text(t) + "}"), "missing field `tag`");

    a.props.color = Color::index(1);
    a.modes.lockPosition = true;
    const std::string set = json::to_text(a);
    EXPECT_NE(set.find(R"("props":{"color":{"kind":"index","value":1}})"), std::string::npos) << set;
    EXPECT_NE(set.find(R"("modes":{"verify":false,"preset":false,"lockPosition":true})"), std::string::npos) << set;
    EXPECT_EQ(read_ok<Attrib>(set), a);
}

TEST(EntityJson, BlockReferenceHatchAndTableCellRecords) {
    Insert i;
    i.block = "B";
    const std::string text = json::to_text(i);
    EXPECT_EQ(text, R"({"block":"B","insert":{"x":0.0,"y":0.0,"z":0.0},"scale":{"x":1.0,"y":1.0,"z":1.0},)"
                    R"("rotation":0.0,"attribs":[],"cols":1,"rows":1,"colSpacing":0.0,"rowSpacing":0.0})");
    EXPECT_EQ(read_ok<Insert>(R"({"block":"B","insert":{"x":0,"y":0,"z":0}})"), i);
    i.insert = {1, 2, 0};
    EXPECT_EQ(read_ok<Insert>(R"(["B",{"x":1,"y":2,"z":0}])"), i);
    EXPECT_EQ(read_error<Insert>(R"(["B"])"), "invalid length 1, expected struct Insert with 9 elements");
    EXPECT_EQ(read_error<Insert>(R"({"block":"B"})"), "missing field `insert`");
    EXPECT_EQ(read_error<Insert>(R"({"block":"B","insert":{"x":0,"y":0,"z":0},"cols":-1})"),
              "invalid value: integer `-1`, expected u32");

    HatchLoop loop{{PolyVertex{{0, 0}, 0, 0, 0}}, false, {}};
    EXPECT_EQ(json::to_text(loop).find("sources"), std::string::npos);
    loop.sources = {Handle(42), Handle(43)};
    EXPECT_TRUE(json::to_text(loop).ends_with(R"(,"sources":[42,43]})"));
    EXPECT_EQ(read_ok<HatchLoop>(R"({"vertices":[]})"), HatchLoop{});

    EXPECT_EQ(read_ok<Gradient>(R"({"name":"G","color1":{"kind":"byLayer"},"color2":{"kind":"index","value":3}})"),
              (Gradient{"G", Color::by_layer(), Color::index(3), 0.0, false}));
    EXPECT_EQ(read_error<Gradient>(R"({"name":"G","color1":{"kind":"byLayer"}})"), "missing field `color2`");

    const TableCell plain{"A", std::nullopt, "", std::nullopt, std::nullopt};
    EXPECT_EQ(json::to_text(plain), R"({"text":"A","merged":null})");
    EXPECT_EQ(read_ok<TableCell>(R"({"text":"A"})"), plain);
    const TableCell merged{"A", std::pair<std::uint32_t, std::uint32_t>{2, 3}, "S", "=1", 2.0};
    EXPECT_EQ(json::to_text(merged), R"({"text":"A","merged":[2,3],"style":"S","formula":"=1","textHeight":2.0})");
    EXPECT_EQ(read_error<TableCell>(R"({"text":"A","merged":[2]})"), "invalid length 1, expected a tuple of size 2");
    EXPECT_EQ(read_error<TableCell>(R"({"text":"A","merged":[2,3,4]})"), "trailing characters");
    EXPECT_EQ(read_error<TableCell>(R"({"text":"A","merged":[-1,2]})"), "invalid value: integer `-1`, expected u32");

    Hatch h;
    h.pattern = "SOLID";
    h.solid = true;
    const std::string hatch = kind_text(EntityKind{h});
    EXPECT_NE(hatch.find(R"("gradient":null)"), std::string::npos);
    EXPECT_NE(hatch.find(R"("background":null)"), std::string::npos);
    EXPECT_EQ(hatch.find("patternLines"), std::string::npos);
    EXPECT_EQ(read_kind(R"({"type":"hatch","pattern":"SOLID","solid":true,"loops":[]})"), EntityKind{h});
    EXPECT_EQ(kind_error(R"({"type":"hatch","pattern":"P","solid":false,"loops":[],"patternLines":[)"
                         R"({"angle":0,"origin":{"x":0,"y":0},"delta":[0,1],"dashes":[]}]})"),
              "invalid type: map, expected an array of length 2");
    EXPECT_EQ(kind_error(R"({"type":"hatch","pattern":"P","solid":false,"loops":[],"patternLines":[[0,[0,0]]]})"),
              "invalid length 2, expected struct PatternLine with 4 elements");
}

}  // namespace entity_records_json_test
