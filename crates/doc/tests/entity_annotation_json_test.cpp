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
namespace entity_annotation_json_test {

namespace json = plinwark_support::json;
using namespace plinwark_doc::entity;
using namespace entity_json_fixture;

TEST(EntityJson, DimensionRecords) {
    Dimension d;
    d.kind = DimKind::plain(DimKind::Kind::Aligned);
    const std::string minimal = kind_text(EntityKind{d});
    EXPECT_TRUE(minimal.ends_with(R"("userTextPos":false,"block":null})")) << minimal;
    EXPECT_NE(minimal.find(R"("kind":"aligned")"), std::string::npos);
    EXPECT_EQ(read_kind(std::string(R"({"type":"dimension","kind":"aligned","defpt":)") + ORIGIN + R"(,"textMid":)" +
                        ORIGIN + "}"),
              EntityKind{d});

    d.overrides.emplace("zeta", json::Value(1));
    d.overrides.emplace("alpha", json::Value("a"));
    const std::string with = kind_text(EntityKind{d});
    EXPECT_NE(with.find(R"("overrides":{"alpha":"a","zeta":1})"), std::string::npos) << with;

    d.marks.oblique = 0.5;
    EXPECT_NE(kind_text(EntityKind{d}).find(R"("marks":{"oblique":0.5}})"), std::string::npos);
    EXPECT_EQ(json::to_text(DimMarks{}), "{}");
    EXPECT_EQ(read_ok<DimMarks>("{}"), DimMarks{});

    EXPECT_EQ(json::to_text(DimKind::linear(0.5)), R"({"linear":{"rotation":0.5}})");
    EXPECT_EQ(json::to_text(DimKind::ordinate(true)), R"({"ordinate":{"x_type":true}})");
    EXPECT_EQ(json::to_text(AssocSnap::vertex(2)), R"({"vertex":{"index":2}})");
    EXPECT_EQ(json::to_text(AssocSnap::plain(AssocSnap::Kind::Center)), R"("center")");
    EXPECT_EQ(read_ok<DimKind>(R"({"linear":[0.5]})"), DimKind::linear(0.5));
    EXPECT_EQ(read_ok<DimKind>(R"({"aligned":null})"), DimKind::plain(DimKind::Kind::Aligned));
    EXPECT_EQ(read_ok<DimKind>(R"({"radius":{}})"), DimKind::plain(DimKind::Kind::Radius));
    EXPECT_EQ(read_ok<AssocSnap>(R"({"intersection":{"other":18446744073709551615}})"),
              AssocSnap::intersection(18446744073709551615ull));
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"("linear")", "invalid type: unit variant, expected struct variant"},
        {R"("Radius")",
         "unknown variant `Radius`, expected one of `linear`, `aligned`, `angular`, `angular3P`, "
         "`diameter`, `radius`, `ordinate`, `arcLength`"},
        {R"({"linear":[]})", "invalid length 0, expected struct variant DimKind::Linear with 1 element"},
        {R"({"ordinate":{}})", "missing field `x_type`"},
        {R"({"linear":5})", "invalid type: integer `5`, expected struct variant"},
        {"{}", "invalid value: map, expected map with a single key"},
        {R"({"aligned":null,"radius":null})", "invalid value: map, expected map with a single key"},
        {"7", "invalid type: integer `7`, expected string or map"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_error<DimKind>(c.text), c.message) << c.text;
    EXPECT_EQ(read_error<AssocSnap>(R"({"vertex":[]})"),
              "invalid length 0, expected struct variant AssocSnap::Vertex with 1 element");
    EXPECT_EQ(read_error<AssocSnap>(R"({"vertex":{"index":-2}})"), "invalid value: integer `-2`, expected u64");

    EXPECT_EQ(read_error<DimAssoc>(R"(["p13",4])"), "invalid length 2, expected struct DimAssoc with 3 elements");
    EXPECT_EQ(read_error<DimAssoc>(R"({"point":"p13","handle":4})"), "missing field `snap`");

    const Tolerance tol = read_ok<Tolerance>(std::string(R"({"insert":)") + ORIGIN + R"(,"text":"x"})");
    EXPECT_EQ(tol.dir, (Vec3{1, 0, 0}));
    EXPECT_EQ(tol.style, "Standard");
    EXPECT_EQ(read_error<Tolerance>(std::string("[") + ORIGIN + "]"),
              "invalid length 3, expected struct Tolerance with 4 elements");
    EXPECT_EQ(read_ok<Inspection>("{}"), Inspection{});
    EXPECT_EQ(read_ok<DimBreak>("[]"), DimBreak{});
    EXPECT_EQ(json::to_text(DimBreak{}), R"({"at":{"x":0.0,"y":0.0,"z":0.0},"size":0.0,"auto":false})");
}

TEST(EntityJson, AnnotationAndAreaKinds) {
    MLeader m;
    const std::string ml = kind_text(EntityKind{m});
    EXPECT_NE(ml.find(R"("leaders":[],)"), std::string::npos);
    EXPECT_NE(ml.find(R"("text":null)"), std::string::npos);
    EXPECT_TRUE(ml.ends_with(R"("spline":false,"block":null})")) << ml;
    EXPECT_EQ(read_kind(std::string(R"({"type":"mLeader","leaders":[],"landing":)") + ORIGIN + R"(,"dogleg":0})"),
              EntityKind{m});

    const Leader l = *read_kind(R"({"type":"leader","vertices":[]})").get_if<KindId::Leader>();
    EXPECT_TRUE(l.arrow);
    EXPECT_EQ(l.style, "Standard");

    Viewport v;
    const std::string vp = kind_text(EntityKind{v});
    EXPECT_NE(vp.find(R"("frozenLayers":[])"), std::string::npos);
    EXPECT_EQ(vp.find("layerColors"), std::string::npos);
    EXPECT_EQ(vp.find("clip"), std::string::npos);
    v.layerColors = {{"A", Color::index(2)}};
    v.clip = Handle(9);
    EXPECT_NE(kind_text(EntityKind{v}).find(R"("layerColors":[["A",{"kind":"index","value":2}]],"clip":9)"),
              std::string::npos);

    Image img;
    const std::string im = kind_text(EntityKind{img});
    EXPECT_EQ(im.find("name"), std::string::npos);
    EXPECT_EQ(im.find(R"("clip")"), std::string::npos);
    EXPECT_NE(im.find(R"("clipping":false,"display":7,"brightness":50,"contrast":50,"fade":0)"), std::string::npos);
    img.name = " ";
    EXPECT_NE(kind_text(EntityKind{img}).find(R"("name":" ")"), std::string::npos);

    const Table t = *read_kind(std::string(R"({"type":"table","insert":)") + ORIGIN +
                               R"(,"colWidths":[],"rowHeights":[],"cells":[[]]})")
                         .get_if<KindId::Table>();
    EXPECT_EQ(t.cells.size(), 1u);
    EXPECT_EQ(t.style, "Standard");
    EXPECT_EQ(t.textHeight, 0.18);
    const std::string table = kind_text(EntityKind{t});
    EXPECT_NE(table.find(R"("cells":[[]])"), std::string::npos);
    EXPECT_EQ(table.find("rowStyles"), std::string::npos);
    EXPECT_EQ(table.find("breaks"), std::string::npos);
    EXPECT_EQ(table.find("dataLink"), std::string::npos);

    EXPECT_EQ(read_ok<TableBreak>("{}"), TableBreak{});
    EXPECT_EQ(read_ok<TableBreak>("[]"), TableBreak{});
    TableBreak down;
    down.enabled = true;
    down.direction = BreakDirection::Down;
    EXPECT_EQ(read_ok<TableBreak>(R"([true,"down"])"), down);
    EXPECT_EQ(read_error<TableBreak>(R"({"direction":"Down"})"),
              "unknown variant `Down`, expected one of `right`, `left`, `down`");
    EXPECT_EQ(read_ok<DataLink>(R"(["x.csv"])"), (DataLink{"x.csv", 0}));
    EXPECT_EQ(read_error<DataLink>(R"({"startRow":-1})"), "invalid value: integer `-1`, expected u64");

    const Face3d f{{Vec3{}, Vec3{}, Vec3{}, Vec3{}}, 0};
    EXPECT_NE(kind_text(EntityKind{f}).find(R"("hidden_edges":0)"), std::string::npos);

    const Unknown u{"X", {{-5, "a"}}};
    EXPECT_EQ(kind_text(EntityKind{u}), R"({"type":"unknown","dxf_type":"X","tags":[{"code":-5,"value":"a"}]})");
    EXPECT_EQ(kind_text(EntityKind{Unknown{"X", {}}}), R"({"type":"unknown","dxf_type":"X","tags":[]})");
    EXPECT_EQ(kind_text(EntityKind{Region{}}), R"({"type":"region","loops":[]})");
    EXPECT_EQ(kind_error(R"({"type":"region"})"), "missing field `loops`");
    EXPECT_EQ(kind_text(EntityKind{Wipeout{}}), R"({"type":"wipeout","boundary":[]})");
}

TEST(EntityJson, MultilineRecords) {
    MLine m;
    m.style = "STANDARD";
    EXPECT_EQ(read_kind(R"({"type":"mLine","style":"STANDARD","vertices":[]})"), EntityKind{m});
    EXPECT_EQ(kind_error(R"({"type":"mLine","style":"S"})"), "missing field `vertices`");
    EXPECT_EQ(kind_error(R"({"type":"mLine","style":"S","vertices":[],"justification":"Top"})"),
              "unknown variant `Top`, expected one of `top`, `zero`, `bottom`");
    const MLine zero = *read_kind(R"({"type":"mLine","style":"S","vertices":[],"justification":{"zero":null}})")
                            .get_if<KindId::MLine>();
    EXPECT_EQ(zero.justification, MLineJust::Zero);

    const MLineVertex v{{1, 2, 0}, {}};
    EXPECT_EQ(json::to_text(v), R"({"p":{"x":1.0,"y":2.0,"z":0.0}})");
    const MLineVertex cut{{0, 0, 0}, {MLineCut{0, 1.5, 2.0}}};
    EXPECT_NE(json::to_text(cut).find(R"("cuts":[{"element":0,"start":1.5,"end":2.0}])"), std::string::npos);

    MLineStyle wall;
    wall.name = "WALL";
    EXPECT_EQ(read_ok<MLineStyle>(R"({"name":"WALL"})"), wall);
    EXPECT_EQ(read_ok<MLineStyle>("{}"), MLineStyle{});
    EXPECT_EQ(read_ok<MLineStyle>("[]"), MLineStyle{});
    EXPECT_NE(json::to_text(MLineStyle{}).find(R"("fill":null)"), std::string::npos);
    EXPECT_EQ(read_ok<MLineCaps>(R"({"angle":0.5})"), (MLineCaps{false, false, false, 0.5}));
    EXPECT_EQ(read_ok<MLineElement>("{}"), MLineElement{});
}

}  // namespace entity_annotation_json_test
