// Reading entity kind records from their buffered kind object: one table of
// refusals and one of equivalent forms per family of records.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entity_json_fixture.hpp"
#include "plinwark_doc/entity.hpp"
#include "plinwark_doc/entity/json_records.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace entity_kind_reading_test {

namespace json = plinwark_support::json;
using namespace plinwark_doc::entity;
using namespace entity_json_fixture;

namespace {

struct Refusal {
    std::string kind;     // the kind object or array
    std::string message;  // the error without its position
};

// Texts that must read into the same kind.
struct Same {
    std::string a;
    std::string b;
};

void expect_refusals(const std::vector<Refusal>& cases) {
    for (const auto& c : cases) EXPECT_EQ(kind_error(c.kind), c.message) << c.kind;
}

void expect_same(const std::vector<Same>& cases) {
    for (const auto& c : cases) {
        auto a = json::from_text<EntityKind>(c.a);
        auto b = json::from_text<EntityKind>(c.b);
        ASSERT_TRUE(a) << c.a << ": " << a.error().message();
        ASSERT_TRUE(b) << c.b << ": " << b.error().message();
        EXPECT_EQ(*a, *b) << c.a << "\n" << c.b;
    }
}

const std::string O = ORIGIN;
const std::string CORNERS = "[" + O + "," + O + "," + O + "," + O + "]";
const std::string TEXT = R"({"insert":)" + O + R"(,"height":2,"value":"v"})";
const std::string MTEXT = R"({"insert":)" + O + R"(,"height":1,"contents":"c"})";
const std::string VIEWPORT =
    R"({"type":"viewport","center":)" + O + R"(,"width":4,"height":3,"viewCenter":[0,0],"viewHeight":10)";
const std::string IMAGE =
    R"({"type":"image","insert":)" + O + R"(,"u":)" + O + R"(,"v":)" + O + R"(,"size":[640,480],"path":"a.png")";
const std::string HELIX = R"({"type":"helix","center":)" + O + R"(,"baseRadius":1,"topRadius":1,"height":5,"turns":2)";
const std::string HATCH = R"({"type":"hatch","pattern":"P","solid":false,"loops":[])";
const std::string DIM = R"({"type":"dimension","kind":"radius","defpt":)" + O + R"(,"textMid":)" + O;
const std::string TABLE = R"({"type":"table","insert":)" + O + R"(,"colWidths":[1],"rowHeights":[1],"cells":[])";
const std::string MLEADER = R"({"type":"mLeader","leaders":[],"landing":)" + O + R"(,"dogleg":1)";
const std::string MLINE = R"({"type":"mLine","style":"S","vertices":[])";

std::string with_member(const std::string& open, const std::string& member) { return open + "," + member + "}"; }

}  // namespace

TEST(EntityKindReading, TagDispatch) {
    expect_refusals({
        {"null", "invalid type: null, expected internally tagged enum EntityKind"},
        {"2.5", "invalid type: floating point `2.5`, expected internally tagged enum EntityKind"},
        {R"({"type":null,"a":[0,0,0]})", "invalid type: null, expected variant identifier"},
        {R"({"type":"LINE"})",
         "unknown variant `LINE`, expected one of `line`, `point`, `circle`, `arc`, `ellipse`, `lwPolyline`, "
         "`polyline3d`, `spline`, `helix`, `ray`, `xLine`, `text`, `mText`, `attDef`, `insert`, `dimension`, "
         "`mLine`, `leader`, `mLeader`, `hatch`, `solid`, `trace`, `face3d`, `region`, `viewport`, `image`, "
         "`wipeout`, `table`, `tolerance`, `unknown`"},
        {R"({"type":"face3d","corners":)" + CORNERS + R"(,"hidden_edges":2.0})",
         "invalid type: floating point `2.0`, expected u8"},
        {R"({"type":"face3d","corners":)" + CORNERS + R"(,"hidden_edges":256})",
         "invalid value: integer `256`, expected u8"},
        {R"({"type":"face3d","corners":)" + CORNERS + R"(,"hidden_edges":-1})",
         "invalid value: integer `-1`, expected u8"},
        {R"({"type":"line","a":[0,0,0],"b":[0,0,0],"type":"line"})", "duplicate field `type`"},
    });
    expect_same({
        // The tag's key may be written with escapes; the array form takes
        // the members in declared order.
        {R"({"typ\u0065":"line","a":[0,0,0],"b":[1,2,3]})", R"(["line",{"x":0,"y":0,"z":0},[1,2,3]])"},
        {R"({"a":[0,0,0],"type":"line","b":[1,2,3],"color":{"kind":"index","value":1}})",
         R"({"type":"line","b":{"x":1,"y":2,"z":3},"a":[0,0,0]})"},
        {R"({"type":"face3d","corners":)" + CORNERS + R"(,"hidden_edges":255})", R"(["face3d",)" + CORNERS + ",255]"},
    });
}

// The positions of the errors met while the kind object is read from text.
TEST(EntityKindReading, PositionsOfTagErrors) {
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        // A missing tag: just past the kind object's closing bracket.
        {R"({"a":[0,0,0],"b":[1,2,3]} )", "missing field `type` at line 1 column 25"},
        // A second tag: just past its key.
        {R"({"type":"line","type":"x"})", "duplicate field `type` at line 1 column 21"},
        // A bad or unknown tag: at its value (just past a scalar).
        {R"({"a":1,"type":7})", "invalid type: integer `7`, expected variant identifier at line 1 column 15"},
        {R"({"type":[1],"a":1})", "invalid type: sequence, expected variant identifier at line 1 column 9"},
    };
    for (const auto& c : cases) {
        auto r = json::from_text<EntityKind>(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error().message(), c.message) << c.text;
    }
    auto unknown = json::from_text<EntityKind>(R"({"type":"curve"})");
    ASSERT_FALSE(unknown);
    EXPECT_TRUE(unknown.error().message().ends_with("`unknown` at line 1 column 15")) << unknown.error().message();
}

TEST(EntityKindReading, SimpleGeometryRecords) {
    expect_refusals({
        {R"({"type":"line","a":[1,2],"b":[0,0,0]})", "invalid length 2, expected struct Vec3 with 3 elements"},
        {R"({"type":"line","a":{"x":1,"y":2},"b":[0,0,0]})", "missing field `z`"},
        {R"({"type":"line","a":{"x":1,"x":2,"y":0,"z":0},"b":[0,0,0]})", "duplicate field `x`"},
        {R"({"type":"line","a":{"x":"1","y":2,"z":3},"b":[0,0,0]})", "invalid type: string \"1\", expected f64"},
        {R"({"type":"line","a":"p","b":[0,0,0]})", "invalid type: string \"p\", expected struct Vec3"},
        {R"({"type":"line","a":[0,0,0]})", "missing field `b`"},
        {R"(["line",[0,0,0]])", "invalid length 1, expected struct Line with 2 elements"},
        {R"(["point"])", "invalid length 0, expected struct Point with 2 elements"},
        {R"(["arc",[0,0,0],1,0])", "invalid length 3, expected struct Arc with 4 elements"},
        {R"({"type":"ellipse","center":[0,0,0],"major":[1,0,0],"ratio":0.5,"start":0})", "missing field `end`"},
        {R"(["ray",[0,0,0]])", "invalid length 1, expected struct RayLine with 2 elements"},
        {R"(["solid"])", "invalid length 0, expected struct Solid with 1 element"},
        {R"(["face3d"])", "invalid length 0, expected struct Face3d with 2 elements"},
        {R"({"type":"face3d","corners":{}})", "invalid type: map, expected an array of length 4"},
        {R"({"type":"polyline3d","points":[]})", "missing field `closed`"},
        {R"({"type":"polyline3d","points":[],"closed":1})", "invalid type: integer `1`, expected a boolean"},
        {R"({"type":"polyline3d","points":{},"closed":true})", "invalid type: map, expected a sequence"},
        {R"(["polyline3d",[],true,1])", "invalid length 3, expected 2 elements in sequence"},
    });
    expect_same({
        {R"({"type":"line","a":[1,2,3],"b":{"z":3,"y":2,"x":1,"w":4}})",
         R"({"type":"line","a":{"x":1,"y":2,"z":3},"b":[1.0,2.0,3.0]})"},
        {R"({"type":"point","p":[0,0,0]})", R"(["point",[0,0,0]])"},
        {R"({"type":"point","p":[0,0,0]})", R"({"type":"point","p":[0,0,0],"angle":0})"},
        {R"({"type":"circle","center":[0,0,0],"radius":-2})", R"(["circle",[0,0,0],-2.0])"},
        {R"({"type":"polyline3d","points":[],"closed":false})", R"(["polyline3d",[],false])"},
        {R"({"type":"face3d","corners":)" + CORNERS + "}", R"(["face3d",)" + CORNERS + "]"},
    });
}

TEST(EntityKindReading, PolylineSplineHelixAndLeader) {
    expect_refusals({
        {R"(["lwPolyline",[]])", "invalid length 1, expected struct LwPolyline with 5 elements"},
        {R"(["lwPolyline",[],false,0,0,false,1])", "invalid length 6, expected 5 elements in sequence"},
        {R"({"type":"lwPolyline","vertices":[],"closed":0})", "invalid type: integer `0`, expected a boolean"},
        {R"({"type":"lwPolyline","closed":true})", "missing field `vertices`"},
        {R"({"type":"lwPolyline","vertices":[{"bulge":1}],"closed":true})", "missing field `p`"},
        {R"(["helix",[0,0,0],1,1,5])", "invalid length 4, expected struct Helix with 8 elements"},
        {R"(["helix"])", "invalid length 0, expected struct Helix with 8 elements"},
        {with_member(HELIX, R"("constrain":{"turns":1})"), "invalid type: integer `1`, expected unit"},
        {with_member(HELIX, R"("constrain":"Turns")"),
         "unknown variant `Turns`, expected one of `turnHeight`, `turns`, `height`"},
        {with_member(HELIX, R"("constrain":{})"), "invalid value: map, expected map with a single key"},
        {with_member(HELIX, R"("constrain":{"turns":null,"height":null})"),
         "invalid value: map, expected map with a single key"},
        {with_member(HELIX, R"("constrain":2)"), "invalid type: integer `2`, expected string or map"},
        {with_member(HELIX, R"("startAngle":null)"), "invalid type: null, expected f64"},
        {R"({"type":"helix","center":[0,0,0],"baseRadius":1,"topRadius":1,"turns":2})", "missing field `height`"},
        {R"(["leader"])", "invalid length 0, expected struct Leader with 4 elements"},
        {R"({"type":"leader","vertices":[],"arrow":true,"arrow":false})", "duplicate field `arrow`"},
        {R"({"type":"spline","degree":1,"knots":[],"control":[],"fit_opts":null})",
         "invalid type: null, expected struct FitOptions"},
        {R"({"type":"spline","degree":1,"knots":[],"control":[],"fit_opts":{"knots":"chord"}})",
         "unknown variant `chord`, expected one of `Chord`, `SqrtChord`, `Uniform`"},
        {R"({"type":"spline","knots":[],"control":[]})", "missing field `degree`"},
    });
    expect_same({
        {R"({"type":"lwPolyline","vertices":[],"closed":false})", R"(["lwPolyline",[],false])"},
        {R"({"type":"lwPolyline","vertices":[],"closed":false,"constWidth":3})",
         R"({"type":"lwPolyline","vertices":[],"closed":false,"const_width":0})"},
        {R"({"type":"lwPolyline","vertices":[[[1,2]]],"closed":true})",
         R"({"type":"lwPolyline","vertices":[{"p":{"x":1,"y":2},"bulge":0}],"closed":true})"},
        {HELIX + "}", R"(["helix",[0,0,0],1,1,5,2])"},
        {HELIX + "}", with_member(HELIX, R"("startAngle":0,"ccw":true,"constrain":"height")")},
        {with_member(HELIX, R"("constrain":"turns")"), with_member(HELIX, R"("constrain":{"turns":null})")},
        {with_member(HELIX, R"("constrain":"turns")"), with_member(HELIX, R"("constrain":{"turns":{}})")},
        {R"({"type":"leader","vertices":[]})", R"(["leader",[]])"},
        {R"({"type":"leader","vertices":[]})", R"({"type":"leader","vertices":[],"arrow":true,"style":"Standard"})"},
        {R"({"type":"spline","degree":1,"knots":[],"control":[]})",
         R"({"type":"spline","degree":1,"knots":[],"control":[],"fit_opts":{}})"},
        {R"({"type":"spline","degree":1,"knots":[],"control":[]})",
         R"({"type":"spline","degree":1,"knots":[],"control":[],"fit_opts":[]})"},
        {R"({"type":"spline","degree":1,"knots":[],"control":[]})",
         R"({"type":"spline","degree":1,"knots":[],"control":[],"fit_opts":{"start_tangent":null}})"},
    });
}

TEST(EntityKindReading, ViewportAndImage) {
    expect_refusals({
        {R"(["viewport",[0,0,0],4,3])", "invalid length 3, expected struct Viewport with 11 elements"},
        {R"({"type":"viewport","center":[0,0,0],"width":4,"height":3,"viewCenter":[0,0]})",
         "missing field `viewHeight`"},
        {with_member(VIEWPORT, R"("clip":-1)"), "invalid value: integer `-1`, expected u64"},
        {with_member(VIEWPORT, R"("clip":"1A")"), "invalid type: string \"1A\", expected u64"},
        {with_member(VIEWPORT, R"("clip":[])"), "invalid type: sequence, expected u64"},
        {with_member(VIEWPORT, R"("id":4294967296)"), "invalid value: integer `4294967296`, expected u32"},
        {with_member(VIEWPORT, R"("id":-1)"), "invalid value: integer `-1`, expected u32"},
        {with_member(VIEWPORT, R"("id":2.0)"), "invalid type: floating point `2.0`, expected u32"},
        {with_member(VIEWPORT, R"("layerColors":[["0"]])"), "invalid length 1, expected a tuple of size 2"},
        {with_member(VIEWPORT, R"("layerColors":{})"), "invalid type: map, expected a sequence"},
        {with_member(VIEWPORT, R"("on":true,"on":false)"), "duplicate field `on`"},
        {with_member(VIEWPORT, R"("viewCenter":null)"), "duplicate field `viewCenter`"},
        {R"(["image",[0,0,0],[0,0,0],[0,0,0],[1,1]])", "invalid length 4, expected struct Image with 14 elements"},
        {R"(["image",[0,0,0],[0,0,0],[0,0,0],[1,1],"p","",[],false,7,50,50,0,[1,1],0,1])",
         "invalid length 15, expected 14 elements in sequence"},
        {R"({"type":"image","insert":[0,0,0],"u":[0,0,0],"v":[0,0,0],"size":[1,1]})", "missing field `path`"},
        {with_member(IMAGE, R"("brightness":256)"), "invalid value: integer `256`, expected u8"},
        {with_member(IMAGE, R"("display":65536)"), "invalid value: integer `65536`, expected u16"},
        {with_member(IMAGE, R"("pixelSize":null)"), "invalid type: null, expected struct Vec2"},
        {with_member(IMAGE, R"("clipping":"no")"), "invalid type: string \"no\", expected a boolean"},
    });
    expect_same({
        {VIEWPORT + "}", R"(["viewport",[0,0,0],4,3,[0,0],10])"},
        {VIEWPORT + "}", with_member(VIEWPORT, R"("clip":null,"on":true,"id":0,"frozenLayers":[])")},
        {with_member(VIEWPORT, R"("id":4294967295)"), R"(["viewport",[0,0,0],4,3,[0,0],10,4294967295])"},
        {with_member(VIEWPORT, R"("clip":0,"layerColors":[["0",{"kind":"index","value":1}]])"),
         R"(["viewport",[0,0,0],4,3,[0,0],10,0,false,[],[["0",{"kind":"index","value":1}]],0])"},
        {IMAGE + "}", R"(["image",[0,0,0],[0,0,0],[0,0,0],[640,480],"a.png"])"},
        {IMAGE + "}", with_member(IMAGE, R"("name":"","clip":[],"display":7,"brightness":50,"pixelSize":[1,1])")},
        {with_member(IMAGE, R"("brightness":255,"display":65535)"),
         R"(["image",[0,0,0],[0,0,0],[0,0,0],[640,480],"a.png","",[],false,65535,255])"},
    });
}

TEST(EntityKindReading, HatchRegionAndWipeout) {
    expect_refusals({
        {R"(["hatch","P",false])", "invalid length 2, expected struct Hatch with 12 elements"},
        {R"(["hatch","P",false,[]])", "invalid length 8, expected struct Hatch with 12 elements"},
        {R"({"type":"hatch","pattern":"P"})", "missing field `solid`"},
        {with_member(HATCH, R"("style":256)"), "invalid value: integer `256`, expected u8"},
        {with_member(HATCH, R"("style":1.5)"), "invalid type: floating point `1.5`, expected u8"},
        {R"({"type":"hatch","pattern":"P","solid":1,"loops":[]})", "invalid type: integer `1`, expected a boolean"},
        {with_member(HATCH, R"("pattern":"P")"), "duplicate field `pattern`"},
        {R"({"type":"hatch","pattern":"P","solid":true,"loops":[{"outer":true,"sources":[4]}]})",
         "missing field `vertices`"},
        {R"({"type":"hatch","pattern":"P","solid":true,"loops":[{"vertices":[],"sources":[-4]}]})",
         "invalid value: integer `-4`, expected u64"},
        {with_member(HATCH, R"("gradient":{"name":"G","color1":{"kind":"byLayer"}})"), "missing field `color2`"},
        {with_member(HATCH, R"("gradient":["G",{"kind":"byLayer"}])"),
         "invalid length 2, expected struct Gradient with 5 elements"},
        {with_member(HATCH, R"("patternLines":[{"angle":0,"origin":[0,0],"delta":[0,1]}])"), "missing field `dashes`"},
        {R"({"type":"region"})", "missing field `loops`"},
        {R"(["region"])", "invalid length 0, expected struct Region with 1 element"},
        {R"({"type":"wipeout"})", "missing field `boundary`"},
        {R"(["wipeout",[],[]])", "invalid length 2, expected 1 element in sequence"},
        {R"({"type":"wipeout","boundary":[[0]]})", "invalid length 1, expected struct Vec2 with 2 elements"},
    });
    expect_same({
        {HATCH + "}", with_member(HATCH, R"("scale":1,"angle":0,"style":0,"gradient":null,"background":null)")},
        {HATCH + "}", with_member(HATCH, R"("origin":{"x":0,"y":0},"patternLines":[],"PatternLines":[1])")},
        {R"({"type":"hatch","pattern":"P","solid":false,"loops":[{"vertices":[]}]})",
         R"({"type":"hatch","pattern":"P","solid":false,"loops":[[[],false,[]]]})"},
        {R"({"type":"region","loops":[]})", R"(["region",[]])"},
        {R"({"type":"wipeout","boundary":[{"x":1,"y":2}]})", R"(["wipeout",[[1,2]]])"},
    });
}

TEST(EntityKindReading, TextMultilineTextAndTolerance) {
    expect_refusals({
        {R"(["mText",[0,0,0],1,0])", "invalid length 6, expected struct MText with 10 elements"},
        {R"(["text"])", "invalid length 0, expected struct Text with 10 elements"},
        {R"(["text",[0,0,0],null,1])", "invalid length 3, expected struct Text with 10 elements"},
        {R"(["text",[0,0,0],null,1,"v",0,1,0,"S","left","baseline",1,2])",
         "invalid length 12, expected 10 elements in sequence"},
        {R"({"type":"text","insert":[0,0,0]})", "missing field `height`"},
        {R"({"type":"text","insert":[0,0,0],"height":1,"value":"v","halign":{"fit":1}})",
         "invalid type: integer `1`, expected unit"},
        {R"({"type":"text","insert":[0,0,0],"height":1,"value":"v","halign":"Fit"})",
         "unknown variant `Fit`, expected one of `left`, `center`, `right`, `aligned`, `middle`, `fit`"},
        {R"({"type":"text","insert":[0,0,0],"height":1,"value":"v","valign":"center"})",
         "unknown variant `center`, expected one of `baseline`, `bottom`, `middle`, `top`"},
        {R"({"type":"text","insert":[0,0,0],"height":1,"value":"v","style":"a","style":"b"})",
         "duplicate field `style`"},
        {R"({"type":"mText","insert":[0,0,0],"height":1,"contents":"c","attach":256})",
         "invalid value: integer `256`, expected u8"},
        {R"({"type":"mText","insert":[0,0,0],"height":1,"contents":"c","attach":-1})",
         "invalid value: integer `-1`, expected u8"},
        {R"({"type":"mText","insert":[0,0,0],"height":1,"contents":"c","attach":9.0})",
         "invalid type: floating point `9.0`, expected u8"},
        {R"({"type":"mText","insert":[0,0,0],"height":1,"contents":"c","columns":{"count":65536}})",
         "invalid value: integer `65536`, expected u16"},
        {R"({"type":"mText","insert":[0,0,0],"height":1,"contents":"c","columns":{"heights":null}})",
         "invalid type: null, expected a sequence"},
        {R"({"type":"mText","insert":[0,0,0],"height":1,"contents":"c","columns":{"heights":["1"]}})",
         "invalid type: string \"1\", expected f64"},
        {R"({"type":"mText","insert":[0,0,0],"height":1,"contents":"c","columns":{"type":"auto"}})",
         "unknown variant `auto`, expected `static` or `dynamic`"},
        {R"({"type":"mText","insert":[0,0,0],"height":1,"contents":"c","columns":3})",
         "invalid type: integer `3`, expected struct MTextColumns"},
        {R"({"type":"mText","insert":[0,0,0],"height":1,"contents":"c","lineSpacingExact":1})",
         "invalid type: integer `1`, expected a boolean"},
        {R"({"type":"tolerance","insert":[0,0,0]})", "missing field `text`"},
        {R"(["tolerance",[0,0,0],[1,0,0],"S"])", "invalid length 3, expected struct Tolerance with 4 elements"},
    });
    expect_same({
        {R"({"type":"text","insert":[0,0,0],"height":2.5,"value":"A"})", R"(["text",[0,0,0],null,2.5,"A"])"},
        {R"({"type":"text","insert":[0,0,0],"height":2.5,"value":"A","halign":"fit"})",
         R"({"type":"text","insert":[0,0,0],"height":2.5,"value":"A","halign":{"fit":{}}})"},
        {R"({"type":"mText","insert":[0,0,0],"height":1,"contents":"c"})",
         R"({"type":"mText","insert":[0,0,0],"height":1,"contents":"c","columns":null,"attach":1})"},
        {R"({"type":"mText","insert":[0,0,0],"height":1,"contents":"c","columns":{}})",
         R"(["mText",[0,0,0],1,0,1,0,"Standard","c",1,false,["static",0,0,0,false,[],false]])"},
        {R"({"type":"tolerance","insert":[0,0,0],"text":"t"})", R"(["tolerance",[0,0,0],[1,0,0],"Standard","t"])"},
    });
}

TEST(EntityKindReading, AttributesAndBlockReferences) {
    const std::string attdef = R"({"type":"attDef","tag":"T","text":)" + TEXT;
    expect_refusals({
        {with_member(attdef, R"("props":null)"), "invalid type: null, expected struct AttribProps"},
        {with_member(attdef, R"("modes":null)"), "invalid type: null, expected struct AttribModes"},
        {with_member(attdef, R"("modes":{"verify":1})"), "invalid type: integer `1`, expected a boolean"},
        {with_member(attdef, R"("invisible":1)"), "invalid type: integer `1`, expected a boolean"},
        {with_member(attdef, R"("prompt":null)"), "invalid type: null, expected a string"},
        {with_member(attdef, R"("multiline":{"mtext":)" + MTEXT + "}"), "missing field `readAs`"},
        {with_member(attdef, R"("multiline":[)" + MTEXT + "]"),
         "invalid length 1, expected struct MultilineAttrib with 2 elements"},
        {with_member(attdef, R"("props":{"lineweight":{"byBlock":0}})"), "invalid type: integer `0`, expected unit"},
        {with_member(attdef, R"("props":{"lineweight":7})"), "invalid type: integer `7`, expected string or map"},
        {with_member(attdef, R"("props":{"lineweight":"ByBlock"})"),
         "unknown variant `ByBlock`, expected one of `byLayer`, `byBlock`, `default`, `mm100`"},
        {with_member(attdef, R"("props":{"lineweight":"mm100"})"),
         "invalid type: unit variant, expected newtype variant"},
        {with_member(attdef, R"("props":{"lineweight":{"mm100":65536}})"),
         "invalid value: integer `65536`, expected u16"},
        {with_member(attdef, R"("props":{"lineweight":{}})"), "invalid value: map, expected map with a single key"},
        {with_member(attdef, R"("modes":{"lockPosition":true,"lockPosition":true})"), "duplicate field `lockPosition`"},
        {R"(["attDef"])", "invalid length 0, expected struct Attrib with 8 elements"},
        {R"({"type":"attDef","text":)" + TEXT + "}", "missing field `tag`"},
        {R"({"type":"insert","block":"B","insert":[0,0,0],"attribs":[{"text":)" + TEXT + "}]}", "missing field `tag`"},
        {R"({"type":"insert","block":"B","insert":[0,0,0],"attribs":null})", "invalid type: null, expected a sequence"},
        {R"({"type":"insert","block":"B","insert":[0,0,0],"cols":2.5})",
         "invalid type: floating point `2.5`, expected u32"},
        {R"(["insert","B"])", "invalid length 1, expected struct Insert with 9 elements"},
        {R"(["insert","B",[0,0,0],[1,1,1],0,[],1,1,0,0,1])", "invalid length 10, expected 9 elements in sequence"},
        {R"({"type":"insert","insert":[0,0,0]})", "missing field `block`"},
    });
    expect_same({
        {attdef + "}", R"(["attDef","T",)" + TEXT + "]"},
        {attdef + "}", with_member(attdef, R"("multiline":null,"props":{},"modes":[],"invisible":false,"prompt":"")")},
        {attdef + "}", with_member(attdef, R"("props":[])")},
        {with_member(attdef, R"("props":["0",null,"DASHED"])"),
         with_member(attdef, R"("props":{"layer":"0","linetype":"DASHED","color":null})")},
        {with_member(attdef, R"("modes":[true])"), with_member(attdef, R"("modes":{"verify":true,"preset":false})")},
        {with_member(attdef, R"("props":{"lineweight":{"byBlock":null}})"),
         with_member(attdef, R"("props":{"lineweight":{"byBlock":{}}})")},
        {with_member(attdef, R"("props":{"lineweight":{"byBlock":null}})"),
         with_member(attdef, R"("props":{"lineweight":"byBlock"})")},
        {R"({"type":"insert","block":"A","insert":[0,0,0],"attribs":[{"type":"attDef","tag":"T","text":)" + TEXT +
             "}]}",
         R"({"type":"insert","block":"A","insert":[0,0,0],"attribs":[["T",)" + TEXT + "]]}"},
        {R"({"type":"insert","block":"A","insert":[0,0,0]})", R"(["insert","A",[0,0,0]])"},
        {R"({"type":"insert","block":"A","insert":[0,0,0],"cols":0,"rotation":1})",
         R"(["insert","A",[0,0,0],[1,1,1],1.0,[],0])"},
    });
}

TEST(EntityKindReading, UnknownRecords) {
    expect_refusals({
        {R"({"type":"unknown","dxf_type":"X"})", "missing field `tags`"},
        {R"({"type":"unknown"})", "missing field `dxf_type`"},
        {R"({"type":"unknown","dxfType":"X","tags":[]})", "missing field `dxf_type`"},
        {R"({"type":"unknown","dxf_type":"X","tags":[{"code":10,"value":1.5}]})",
         "invalid type: floating point `1.5`, expected a string"},
        {R"({"type":"unknown","dxf_type":"X","tags":[{"code":"10","value":"1.5"}]})",
         "invalid type: string \"10\", expected i32"},
        {R"({"type":"unknown","dxf_type":"X","tags":[{"code":2147483648,"value":"x"}]})",
         "invalid value: integer `2147483648`, expected i32"},
        {R"({"type":"unknown","dxf_type":"X","tags":[{"code":-2147483649,"value":"x"}]})",
         "invalid value: integer `-2147483649`, expected i32"},
        {R"({"type":"unknown","dxf_type":"X","tags":[{"code":10.0,"value":"x"}]})",
         "invalid type: floating point `10.0`, expected i32"},
        {R"({"type":"unknown","dxf_type":"X","tags":[{"code":1,"code":2,"value":"x"}]})", "duplicate field `code`"},
        {R"({"type":"unknown","dxf_type":"X","tags":[[]]})",
         "invalid length 0, expected struct RawTag with 2 elements"},
        {R"({"type":"unknown","dxf_type":"X","tags":[7]})", "invalid type: integer `7`, expected struct RawTag"},
        {R"(["unknown","X"])", "invalid length 1, expected struct Unknown with 2 elements"},
        {R"(["unknown","X",[],1])", "invalid length 3, expected 2 elements in sequence"},
    });
    expect_same({
        {R"({"type":"unknown","dxf_type":"X","tags":[[70,"1"],[-1,"x"],[2147483647,"y"],[70,"1"]]})",
         R"(["unknown","X",[{"code":70,"value":"1"},{"value":"x","code":-1},[2147483647,"y"],[70,"1"]]])"},
    });
}

TEST(EntityKindReading, DimensionsAndAssociations) {
    const auto assoc = [](const std::string& a) { return with_member(DIM, R"("assoc":[)" + a + "]"); };
    expect_refusals({
        {R"(["dimension","radius",[0,0,0]])", "invalid length 2, expected struct Dimension with 16 elements"},
        // "block" has no default: an array form must reach it, null for none.
        {R"(["dimension","radius",[0,0,0],[0,0,0]])", "invalid length 12, expected struct Dimension with 16 elements"},
        {R"(["dimension","radius",[0,0,0],[0,0,0],[0,0,0],[0,0,0],[0,0,0],[0,0,0],"","S",0,0,false,null,{},[],{},1])",
         "invalid length 17, expected 16 elements in sequence"},
        {R"({"type":"dimension","defpt":[0,0,0],"textMid":[0,0,0]})", "missing field `kind`"},
        {with_member(DIM, R"("text":null)"), "invalid type: null, expected a string"},
        {with_member(DIM, R"("overrides":null)"), "invalid type: null, expected a map"},
        {with_member(DIM, R"("overrides":[])"), "invalid type: sequence, expected a map"},
        {with_member(DIM, R"("marks":null)"), "invalid type: null, expected struct DimMarks"},
        {with_member(DIM, R"("marks":{"inspect":{"shape":300}})"), "invalid value: integer `300`, expected u8"},
        {with_member(DIM, R"("marks":{"inspect":{"shape":1.0}})"), "invalid type: floating point `1.0`, expected u8"},
        {with_member(DIM, R"("marks":{"breaks":null})"), "invalid type: null, expected a sequence"},
        {with_member(DIM, R"("marks":{"jogged":7})"), "invalid type: integer `7`, expected struct JoggedRadius"},
        {with_member(DIM, R"("kind":"radius")"), "duplicate field `kind`"},
        {R"({"type":"dimension","kind":{"radius":1},"defpt":[0,0,0],"textMid":[0,0,0]})",
         "invalid type: integer `1`, expected unit"},
        {R"({"type":"dimension","kind":{"linear":{}},"defpt":[0,0,0],"textMid":[0,0,0]})", "missing field `rotation`"},
        {R"({"type":"dimension","kind":{"linear":null},"defpt":[0,0,0],"textMid":[0,0,0]})",
         "invalid type: null, expected struct variant"},
        {R"({"type":"dimension","kind":{"linear":{"rotation":1,"rotation":2}},"defpt":[0,0,0],"textMid":[0,0,0]})",
         "duplicate field `rotation`"},
        {assoc(R"({"point":"p13","handle":-1,"snap":"end"})"), "invalid value: integer `-1`, expected u64"},
        {assoc(R"({"point":"p13","handle":42.0,"snap":"end"})"), "invalid type: floating point `42.0`, expected u64"},
        {assoc(R"({"point":13,"handle":42,"snap":"end"})"), "invalid type: integer `13`, expected a string"},
        {assoc(R"({"handle":42})"), "missing field `point`"},
        {assoc(R"(["p14",42])"), "invalid length 2, expected struct DimAssoc with 3 elements"},
        {assoc("null"), "invalid type: null, expected struct DimAssoc"},
        {assoc(R"(["p14",42,{"start":0}])"), "invalid type: integer `0`, expected unit"},
        {assoc(R"(["p14",42,{"start":{"a":1}}])"), "invalid type: map, expected unit"},
        {assoc(R"(["p14",42,{"onCircle":[]}])"),
         "invalid length 0, expected struct variant AssocSnap::OnCircle with 1 element"},
        {assoc(R"(["p14",42,{"intersection":[]}])"),
         "invalid length 0, expected struct variant AssocSnap::Intersection with 1 element"},
        {assoc(R"(["p14",42,{"onCircle":{}}])"), "missing field `angle`"},
        {assoc(R"(["p14",42,"onCircle"])"), "invalid type: unit variant, expected struct variant"},
        {assoc(R"(["p14",42,{"vertex":{"index":1,"index":2}}])"), "duplicate field `index`"},
        {assoc(R"(["p14",42,{}])"), "invalid value: map, expected map with a single key"},
        {assoc(R"(["p14",42,{"start":null,"end":null}])"), "invalid value: map, expected map with a single key"},
        {assoc(R"(["p14",42,3])"), "invalid type: integer `3`, expected string or map"},
        {assoc(R"(["p14",42,"Center"])"),
         "unknown variant `Center`, expected one of `start`, `end`, `mid`, `center`, `onCircle`, `intersection`, "
         "`vertex`"},
    });
    expect_same({
        {DIM + "}", with_member(DIM, R"("p13":[0,0,0],"style":"Standard","measurement":0,"block":null,"marks":{})")},
        {DIM + "}", R"({"type":"dimension","kind":{"radius":null},"defpt":[0,0,0],"textMid":[0,0,0],"overrides":{},)"
                    R"("assoc":[],"marks":[],"Style":3})"},
        {with_member(DIM, R"("overrides":{"b":1,"a":2,"b":3})"), with_member(DIM, R"("overrides":{"a":2,"b":3})")},
        {R"({"type":"dimension","kind":{"linear":[0.5]},"defpt":[0,0,0],"textMid":[0,0,0]})",
         R"({"type":"dimension","kind":{"linear":{"rotation":0.5,"x":1}},"defpt":[0,0,0],"textMid":[0,0,0]})"},
        {assoc(R"({"point":"p13","handle":42,"snap":"end"})"), assoc(R"(["p13",42,{"end":{}}])")},
        {assoc(R"({"point":"","handle":42,"snap":{"onCircle":{"angle":1}},"kind":5})"),
         assoc(R"(["",42,{"onCircle":[1.0]}])")},
        {assoc(R"(["p",7,{"intersection":{"other":7,"extra":true}}])"), assoc(R"(["p",7,{"intersection":[7]}])")},
        {with_member(DIM, R"("marks":{"breaks":[{}],"inspect":{}})"),
         with_member(DIM, R"("marks":[null,null,null,[[[0,0,0],0,false]],[0,"",""]])")},
    });
}

TEST(EntityKindReading, Tables) {
    expect_refusals({
        {R"(["table",[0,0,0],[],[]])", "invalid length 3, expected struct Table with 11 elements"},
        {R"(["table",[0,0,0],[],[],[],"S",1,false,false,[],null,null,1])",
         "invalid length 12, expected 11 elements in sequence"},
        {R"({"type":"table","insert":[0,0,0],"cells":[]})", "missing field `colWidths`"},
        {with_member(TABLE, R"("style":null)"), "invalid type: null, expected a string"},
        {with_member(TABLE, R"("textHeight":null)"), "invalid type: null, expected f64"},
        {with_member(TABLE, R"("rowHeights":null)"), "duplicate field `rowHeights`"},
        {R"({"type":"table","insert":[0,0,0],"colWidths":[1,"2"],"rowHeights":[],"cells":[]})",
         "invalid type: string \"2\", expected f64"},
        {R"({"type":"table","insert":[0,0,0],"colWidths":[],"rowHeights":null,"cells":[]})",
         "invalid type: null, expected a sequence"},
        {with_member(TABLE, R"("title":"true")"), "invalid type: string \"true\", expected a boolean"},
        {with_member(TABLE, R"("rowStyles":null)"), "invalid type: null, expected a sequence"},
        {R"({"type":"table","insert":[0,0,0],"colWidths":[],"rowHeights":[],"cells":[{}]})",
         "invalid type: map, expected a sequence"},
        {R"({"type":"table","insert":[0,0,0],"colWidths":[],"rowHeights":[],"cells":[[{}]]})", "missing field `text`"},
        {R"({"type":"table","insert":[0,0,0],"colWidths":[],"rowHeights":[],"cells":[[[]]]})",
         "invalid length 0, expected struct TableCell with 5 elements"},
        {R"({"type":"table","insert":[0,0,0],"colWidths":[],"rowHeights":[],"cells":[["A"]]})",
         "invalid type: string \"A\", expected struct TableCell"},
        {R"({"type":"table","insert":[0,0,0],"colWidths":[],"rowHeights":[],"cells":[[{"text":"A","merged":[2]}]]})",
         "invalid length 1, expected a tuple of size 2"},
        {R"({"type":"table","insert":[0,0,0],"colWidths":[],"rowHeights":[],"cells":[[{"text":"A","merged":[2.0,3]}]]})",
         "invalid type: floating point `2.0`, expected u32"},
        {R"({"type":"table","insert":[0,0,0],"colWidths":[],"rowHeights":[],"cells":[[{"text":"A","merged":{}}]]})",
         "invalid type: map, expected a tuple of size 2"},
        {with_member(TABLE, R"("dataLink":{"startRow":1.5})"), "invalid type: floating point `1.5`, expected u64"},
        {with_member(TABLE, R"("dataLink":"x")"), "invalid type: string \"x\", expected struct DataLink"},
        {with_member(TABLE, R"("breaks":{"direction":"up"})"),
         "unknown variant `up`, expected one of `right`, `left`, `down`"},
    });
    expect_same({
        {TABLE + "}", R"(["table",[0,0,0],[1],[1],[]])"},
        {TABLE + "}", with_member(TABLE, R"("breaks":null,"dataLink":null,"style":"Standard","textHeight":0.18)")},
        {with_member(TABLE, R"("dataLink":{})"), with_member(TABLE, R"("dataLink":["",0])")},
        {R"({"type":"table","insert":[0,0,0],"colWidths":[1,-2.5,0],"rowHeights":[],"cells":[[{"text":"A"}],[]]})",
         R"({"type":"table","insert":[0,0,0],"colWidths":[1,-2.5,0],"rowHeights":[],"cells":[[["A",null]],[]]})"},
        {R"j({"type":"table","insert":[0,0,0],"colWidths":[],"rowHeights":[],"cells":[[{"text":"A","merged":[2,3],"textHeight":null,"formula":"=Sum(A2:A5)"}]]})j",
         R"j({"type":"table","insert":[0,0,0],"colWidths":[],"rowHeights":[],"cells":[[["A",[2,3],"","=Sum(A2:A5)"]]]})j"},
    });
}

TEST(EntityKindReading, Multileaders) {
    expect_refusals({
        {R"(["mLeader",[],[0,0,0],1])", "invalid length 3, expected struct MLeader with 8 elements"},
        {R"(["mLeader",[],[0,0,0],1,null])", "invalid length 7, expected struct MLeader with 8 elements"},
        {R"(["mLeader",[],[0,0,0],1,null,"S",1,false,null,1])", "invalid length 9, expected 8 elements in sequence"},
        {R"({"type":"mLeader","landing":[0,0,0],"dogleg":1})", "missing field `leaders`"},
        {R"({"type":"mLeader","leaders":[[1,2,3]],"landing":[0,0,0],"dogleg":1})",
         "invalid type: integer `1`, expected struct Vec3"},
        {R"({"type":"mLeader","leaders":null,"landing":[0,0,0],"dogleg":1})",
         "invalid type: null, expected a sequence"},
        {with_member(MLEADER, R"("dogleg":"2")"), "duplicate field `dogleg`"},
        {R"({"type":"mLeader","leaders":[],"landing":[0,0,0],"dogleg":"2"})",
         "invalid type: string \"2\", expected f64"},
        {with_member(MLEADER, R"("text":{"insert":[0,0,0]})"), "missing field `height`"},
        {with_member(MLEADER, R"("block":{"block":"B"})"), "missing field `insert`"},
        {with_member(MLEADER, R"("spline":1)"), "invalid type: integer `1`, expected a boolean"},
        {with_member(MLEADER, R"("landing":[0,0,0])"), "duplicate field `landing`"},
    });
    expect_same({
        {MLEADER + "}", with_member(MLEADER, R"("text":null,"block":null,"style":"Standard","arrowSize":1)")},
        {R"({"type":"mLeader","leaders":[[],[[0,0,0]]],"landing":[0,0,0],"dogleg":1})",
         R"(["mLeader",[[],[[0,0,0]]],[0,0,0],1.0,null,"Standard",1,false,null])"},
        {with_member(MLEADER, R"("arrowSize":0,"content":[1],"Leaders":2)"),
         R"(["mLeader",[],[0,0,0],1,null,"Standard",0.0,false,null])"},
        {with_member(MLEADER, R"("text":)" + MTEXT + R"(,"block":{"block":"B","insert":[0,0,0]})"),
         R"(["mLeader",[],[0,0,0],1,)" + MTEXT + R"(,"Standard",1,false,["B",[0,0,0]]])"},
    });
}

TEST(EntityKindReading, Multilines) {
    const auto cut = [](const std::string& c) {
        return R"({"type":"mLine","style":"S","vertices":[{"p":[0,0,0],"cuts":[)" + c + "]}]}";
    };
    expect_refusals({
        {R"(["mLine","STANDARD"])", "invalid length 7, expected struct MLine with 8 elements"},
        {R"(["mLine"])", "invalid length 0, expected struct MLine with 8 elements"},
        {R"(["mLine","S",{},1,"top",false,false,false,[],1])", "invalid length 9, expected 8 elements in sequence"},
        {R"({"type":"mLine"})", "missing field `style`"},
        {with_member(MLINE, R"("def":null)"), "invalid type: null, expected struct MLineStyle"},
        {with_member(MLINE, R"("def":{"startCaps":{"innerArcs":true,"innerArcs":false}})"),
         "duplicate field `innerArcs`"},
        {with_member(MLINE, R"("def":{"elements":[7]})"), "invalid type: integer `7`, expected struct MLineElement"},
        {with_member(MLINE, R"("def":{"endCaps":"x"})"), "invalid type: string \"x\", expected struct MLineCaps"},
        {with_member(MLINE, R"("closed":1)"), "invalid type: integer `1`, expected a boolean"},
        {with_member(MLINE, R"("justification":"Top")"),
         "unknown variant `Top`, expected one of `top`, `zero`, `bottom`"},
        {with_member(MLINE, R"("justification":{"zero":1})"), "invalid type: integer `1`, expected unit"},
        {R"({"type":"mLine","style":"S","vertices":[{"p":[0,0,0],"cuts":null}]})",
         "invalid type: null, expected a sequence"},
        {R"({"type":"mLine","style":"S","vertices":[[]]})",
         "invalid length 0, expected struct MLineVertex with 2 elements"},
        {R"({"type":"mLine","style":"S","vertices":[{}]})", "missing field `p`"},
        {cut(R"({"start":0})"), "missing field `element`"},
        {cut(R"({"element":0,"end":1})"), "missing field `start`"},
        {cut(R"({"element":-1,"start":0,"end":1})"), "invalid value: integer `-1`, expected u64"},
        {cut("[0,1]"), "invalid length 2, expected struct MLineCut with 3 elements"},
        {cut("[]"), "invalid length 0, expected struct MLineCut with 3 elements"},
        {cut("null"), "invalid type: null, expected struct MLineCut"},
    });
    expect_same({
        {MLINE + "}", R"(["mLine","S",{},1,"top",false,false,false,[]])"},
        {MLINE + "}", with_member(MLINE, R"("def":[],"scale":1,"justification":{"top":{}})")},
        {with_member(MLINE, R"("def":{"name":"WIDE","elements":[{"offset":2}]})"),
         with_member(MLINE, R"("def":["WIDE","",[[2.0,{"kind":"byLayer"},"ByLayer"]],[],{},false,null])")},
        {with_member(MLINE, R"("def":{"elements":[],"fill":null})"), with_member(MLINE, R"("def":["STANDARD","",[]])")},
        {with_member(MLINE, R"("justification":"bottom")"), with_member(MLINE, R"("justification":{"bottom":null})")},
        {cut(R"({"element":7,"start":1.5,"end":0.5})"), cut("[7,1.5,0.5]")},
        {R"({"type":"mLine","style":"S","vertices":[{"p":[1,2,0]}]})",
         R"({"type":"mLine","style":"S","vertices":[[[1,2,0],[]]]})"},
    });
}

// The reader's budget of nesting levels counts the entity, the kind object
// and everything buffered in it; truncated text ends the reading.
TEST(EntityKindReading, NestingAndTruncation) {
    const auto nested = [](std::size_t levels) {
        return R"({"handle":1,"kind":{"type":"line","note":)" + std::string(levels, '[') + std::string(levels, ']') +
               R"(,"a":[0,0,0],"b":[0,0,0]}})";
    };
    EXPECT_EQ(read_error<Entity>(nested(125)), "read");
    EXPECT_EQ(read_error<Entity>(nested(126)), "recursion limit exceeded");
    EXPECT_EQ(read_error<Entity>(R"({"handle":1,"kind":{"type":"line","a":)"), "EOF while parsing a value");
    EXPECT_EQ(read_error<Entity>(R"({"handle":1,"kind":["line",)"), "EOF while parsing a value");
}

}  // namespace entity_kind_reading_test
