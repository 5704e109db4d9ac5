// The stored forms of the drawing root and of the records of its tables,
// styles and foreign data: one table of texts read and written back (or
// refused with their message) per family of records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "array_codec.hpp"
#include "foreign_codec.hpp"
#include "plinwark_doc/constraint_json.hpp"
#include "plinwark_doc/dimstyle_json.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/drawing_json.hpp"
#include "plinwark_doc/entity/json_records.hpp"
#include "plinwark_doc/header_json.hpp"
#include "plinwark_doc/plotstyle_json.hpp"
#include "plinwark_doc/plotter_json.hpp"
#include "plinwark_doc/tables/cellstyle_json.hpp"
#include "plinwark_doc/tables/table_style_json.hpp"
#include "plinwark_doc/tables_json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace root_json_test {

namespace json = plinwark_support::json;
using plinwark_doc::Drawing;

namespace {

// Reads `text` as a T and writes it back; a refusal gives "error: " and the
// message without its position.
template <class T>
std::string rewritten(std::string_view text) {
    auto read = json::from_text<T>(text);
    if (!read) return "error: " + read.error().text();
    return json::to_text(*read);
}

struct Case {
    std::string (*run)(std::string_view);
    std::string_view input;
    std::string_view expected;
};

void run_cases(const std::vector<Case>& cases) {
    for (const auto& c : cases) EXPECT_EQ(c.run(c.input), c.expected) << c.input;
}

constexpr std::string_view DEFAULT_LAYER =
    R"({"name":"0","color":{"kind":"index","value":7},"linetype":"Continuous","lineweight":"default","on":true,)"
    R"("frozen":false,"locked":false,"plot":true,"transparency":0,"description":"","plotStyle":"Normal",)"
    R"("vpFreezeNew":false})";

}  // namespace

TEST(RootJson, HeaderValuesAndForeignData) {
    using plinwark_doc::foreign::Foreign;
    using plinwark_doc::foreign::ForeignExtra;
    using plinwark_doc::header::Header;
    constexpr std::string_view EMPTY_EXTRA = R"({"xdict":null,"reactors":[],"xdata":[],"color_book":null,"props":[]})";
    run_cases({
        {rewritten<Header>, R"({"vars":{"A":1,"B":1.0,"C":"1"}})", R"({"vars":{"A":1,"B":1.0,"C":"1"}})"},
        {rewritten<Header>, R"({"vars":{"BIG":9223372036854775808}})", R"({"vars":{"BIG":9.223372036854776e+18}})"},
        {rewritten<Header>, R"({"vars":{"P":[1,2,3]}})", R"({"vars":{"P":{"x":1.0,"y":2.0,"z":3.0}}})"},
        {rewritten<Header>, R"({"vars":{"P":{"x":1,"y":2,"z":3,"w":4}}})",
         R"({"vars":{"P":{"x":1.0,"y":2.0,"z":3.0}}})"},
        {rewritten<Header>, R"({"vars":{},"note":1})", R"({"vars":{}})"},
        {rewritten<Header>, R"({})", "error: missing field `vars`"},
        {rewritten<Header>, R"([])", "error: invalid length 0, expected struct Header with 1 element"},
        {rewritten<Header>, R"({"vars":{"A":true}})", "error: data did not match any variant of untagged enum HVal"},
        {rewritten<Header>, R"({"vars":{"A":null}})", "error: data did not match any variant of untagged enum HVal"},
        {rewritten<Header>, R"({"vars":{"A":[1,2]}})", "error: data did not match any variant of untagged enum HVal"},
        {rewritten<Header>, R"({"vars":{"A":{"x":1,"y":2}}})",
         "error: data did not match any variant of untagged enum HVal"},
        {rewritten<ForeignExtra>, R"({"reactors":[],"xdata":[],"props":[]})", EMPTY_EXTRA},
        {rewritten<ForeignExtra>, R"({"reactors":[],"props":[]})", "error: missing field `xdata`"},
        {rewritten<ForeignExtra>, R"([null,[],[],null])",
         "error: invalid length 4, expected struct ForeignExtra with 5 elements"},
        {rewritten<ForeignExtra>, R"([7,[1,2],[{"code":1000,"value":"x"}],["B","C"],[],1])",
         "error: trailing characters"},
        {rewritten<ForeignExtra>, R"({"reactors":[],"xdata":[],"props":[],"color_book":["B"]})",
         "error: invalid length 1, expected a tuple of size 2"},
        {rewritten<Foreign>,
         R"({"classes":[],"objects":[],"dictionary":[],"entities":{},"records":[],"targets":{},"data_store":[]})",
         R"({"classes":[],"objects":[],"dictionary":[],"entities":{},"records":[],"targets":{},"data_store":[]})"},
        {rewritten<Foreign>, R"({"classes":[],"objects":[],"dictionary":[],"entities":{},"records":[],"targets":{}})",
         "error: missing field `data_store`"},
        {rewritten<Foreign>, R"([[],[],[]])", "error: invalid length 3, expected struct Foreign with 7 elements"},
        {rewritten<Foreign>,
         R"({"classes":[],"objects":[],"dictionary":[],"entities":{"x":{}},"records":[],"targets":{},)"
         R"("data_store":[]})",
         "error: invalid value: expected key to be a number in quotes"},
        {rewritten<Foreign>,
         R"({"classes":[],"objects":[],"dictionary":[],"entities":{"42":{"reactors":[1],"xdata":[],"props":[]},)"
         R"("042":{}},"records":[],"targets":{},"data_store":[]})",
         "error: invalid number"},
        {rewritten<Foreign>,
         R"({"classes":[],"objects":[],"dictionary":[],"entities":{"4660":{"reactors":[1],"xdata":[],"props":[]},)"
         R"("4660":{"reactors":[2],"xdata":[],"props":[]}},"records":[],"targets":{"0":["NOD",""]},"data_store":[]})",
         R"({"classes":[],"objects":[],"dictionary":[],"entities":{"4660":{"xdict":null,"reactors":[2],"xdata":[],)"
         R"("color_book":null,"props":[]}},"records":[],"targets":{"0":["NOD",""]},"data_store":[]})"},
        {rewritten<Foreign>,
         R"({"classes":[],"objects":[],"dictionary":[],"entities":{},"records":[],"targets":{"4x":["a","b"]},)"
         R"("data_store":[]})",
         "error: expected `\"`"},
        {rewritten<Foreign>,
         R"({"classes":[],"objects":[],"dictionary":[],"entities":{},"records":[],"targets":{"-1":["a","b"]},)"
         R"("data_store":[]})",
         "error: invalid value: integer `-1`, expected u64"},
        {rewritten<Foreign>,
         R"({"classes":[],"objects":[{"handle":18446744073709551615,"kind":"XRECORD","tags":[]}],)"
         R"("dictionary":[["K",9007199254740993]],"entities":{},"records":[],)"
         R"("targets":{"18446744073709551615":["a","b"]},"data_store":[]})",
         R"({"classes":[],"objects":[{"handle":18446744073709551615,"kind":"XRECORD","tags":[]}],)"
         R"("dictionary":[["K",9007199254740993]],"entities":{},"records":[],)"
         R"("targets":{"18446744073709551615":["a","b"]},"data_store":[]})"},
        {rewritten<Foreign>,
         R"({"classes":[],"objects":[],"dictionary":[],"entities":{},"records":[[["a","b"],)" +
             std::string(EMPTY_EXTRA) + R"(],[["a","b"],)" + std::string(EMPTY_EXTRA) +
             R"(]],"targets":{},"data_store":[]})",
         "error: duplicate foreign record key"},
    });
}

TEST(RootJson, Layers) {
    using plinwark_doc::tables::Group;
    using plinwark_doc::tables::Layer;
    using plinwark_doc::tables::LayerState;
    run_cases({
        {rewritten<Layer>, "{}", DEFAULT_LAYER},
        {rewritten<Layer>, "[]", DEFAULT_LAYER},
        {rewritten<Layer>, R"({"transparency":255})",
         R"({"name":"0","color":{"kind":"index","value":7},"linetype":"Continuous","lineweight":"default",)"
         R"("on":true,"frozen":false,"locked":false,"plot":true,"transparency":255,"description":"",)"
         R"("plotStyle":"Normal","vpFreezeNew":false})"},
        {rewritten<Layer>, R"(["A",{"kind":"byLayer"}])",
         R"({"name":"A","color":{"kind":"byLayer"},"linetype":"Continuous","lineweight":"default","on":true,)"
         R"("frozen":false,"locked":false,"plot":true,"transparency":0,"description":"","plotStyle":"Normal",)"
         R"("vpFreezeNew":false})"},
        {rewritten<Layer>, R"({"transparency":256})", "error: invalid value: integer `256`, expected u8"},
        {rewritten<Layer>, R"({"transparency":-1})", "error: invalid value: integer `-1`, expected u8"},
        {rewritten<Layer>, R"({"on":1})", "error: invalid type: integer `1`, expected a boolean"},
        {rewritten<Layer>, R"({"name":"A","name":"B"})", "error: duplicate field `name`"},
        {rewritten<Layer>, R"({"note":{"deep":[1,{"x":null}]}})", DEFAULT_LAYER},
        {rewritten<LayerState>, R"({"name":"S","layers":[{}]})",
         R"({"name":"S","layers":[)" + std::string(DEFAULT_LAYER) + "]}"},
        {rewritten<LayerState>, R"({"name":"S"})", "error: missing field `layers`"},
        {rewritten<LayerState>, R"(["S"])", "error: invalid length 1, expected struct LayerState with 2 elements"},
        {rewritten<Group>, R"({"name":"G","description":"","selectable":true,"members":[5,5]})",
         R"({"name":"G","description":"","selectable":true,"members":[5,5]})"},
        {rewritten<Group>, R"({"name":"G","description":"","selectable":true})", "error: missing field `members`"},
        {rewritten<Group>, R"(["G","",true])", "error: invalid length 3, expected struct Group with 4 elements"},
    });
}

TEST(RootJson, LinetypesAndTextStyles) {
    using plinwark_doc::tables::DashElement;
    using plinwark_doc::tables::Linetype;
    using plinwark_doc::tables::TextStyle;
    constexpr std::string_view STANDARD =
        R"({"name":"Standard","font":"Plinwark Stroke","bigFont":"","height":0.0,"widthFactor":1.0,"oblique":0.0,)"
        R"("backwards":false,"upsideDown":false,"vertical":false,"annotative":false})";
    run_cases({
        {rewritten<DashElement>, R"({"length":0.5})",
         R"({"length":0.5,"text":null,"shape":null,"style":null,"scale":0.0,"rotation":0.0,)"
         R"("offset":{"x":0.0,"y":0.0},"absolute":false})"},
        {rewritten<DashElement>, R"([0.25])",
         R"({"length":0.25,"text":null,"shape":null,"style":null,"scale":0.0,"rotation":0.0,)"
         R"("offset":{"x":0.0,"y":0.0},"absolute":false})"},
        {rewritten<DashElement>, "[]", "error: invalid length 0, expected struct DashElement with 8 elements"},
        {rewritten<DashElement>, R"({"text":"x"})", "error: missing field `length`"},
        {rewritten<DashElement>, R"({"length":1,"shape":65535})",
         R"({"length":1.0,"text":null,"shape":65535,"style":null,"scale":0.0,"rotation":0.0,)"
         R"("offset":{"x":0.0,"y":0.0},"absolute":false})"},
        {rewritten<DashElement>, R"({"length":1,"shape":65536})",
         "error: invalid value: integer `65536`, expected u16"},
        {rewritten<DashElement>, R"({"length":1,"text":5})", "error: invalid type: integer `5`, expected a string"},
        {rewritten<DashElement>, R"({"length":1,"offset":{"x":1}})", "error: missing field `y`"},
        {rewritten<Linetype>, R"({"name":"L","description":"","pattern":[]})",
         R"({"name":"L","description":"","pattern":[]})"},
        {rewritten<Linetype>, R"({"name":"L","pattern":[]})", "error: missing field `description`"},
        {rewritten<Linetype>, "{}", "error: missing field `name`"},
        {rewritten<Linetype>, R"(["L",""])", "error: invalid length 2, expected struct Linetype with 3 elements"},
        {rewritten<TextStyle>, "{}", STANDARD},
        {rewritten<TextStyle>, "[]", STANDARD},
        {rewritten<TextStyle>, R"({"name":"Notes","height":2.5})",
         R"({"name":"Notes","font":"Plinwark Stroke","bigFont":"","height":2.5,"widthFactor":1.0,"oblique":0.0,)"
         R"("backwards":false,"upsideDown":false,"vertical":false,"annotative":false})"},
        {rewritten<TextStyle>, R"(["a","b","c",1,1,0,false,false,false,false,true])", "error: trailing characters"},
    });
}

TEST(RootJson, DimensionTableAndMultileaderStyles) {
    using plinwark_doc::tables::DimStyle;
    using plinwark_doc::tables::MLeaderStyle;
    using plinwark_doc::tables::TableStyle;
    using plinwark_doc::tables::cellstyle::CellStyle;
    const auto dim_start = [](std::string_view text) -> std::string { return rewritten<DimStyle>(text).substr(0, 40); };
    run_cases({
        {dim_start, R"(["A",2.0])", R"({"name":"A","scale":2.0,"arrowSize":0.18)"},
        {dim_start, "{}", R"({"name":"Standard","scale":1.0,"arrowSiz)"},
        {dim_start, R"({"DIMSCALE":3,"comment":{"any":[1,2]}})", R"({"name":"Standard","scale":1.0,"arrowSiz)"},
        {rewritten<DimStyle>, R"({"decimals":4.0})", "error: invalid type: floating point `4.0`, expected u8"},
        {rewritten<DimStyle>, R"({"decimals":256})", "error: invalid value: integer `256`, expected u8"},
        {rewritten<DimStyle>, R"({"dimLineweight":40000})", "error: invalid value: integer `40000`, expected i16"},
        {rewritten<DimStyle>, R"({"scale":null})", "error: invalid type: null, expected f64"},
        {rewritten<DimStyle>, R"({"scale":1,"scale":2})", "error: duplicate field `scale`"},
        {rewritten<DimStyle>, R"("ISO")", R"(error: invalid type: string "ISO", expected struct DimStyle)"},
        {rewritten<MLeaderStyle>, R"(["M",0.25])",
         R"({"name":"M","arrowSize":0.25,"textHeight":0.18,"landingGap":0.09,"dogleg":0.36,)"
         R"("textStyle":"Standard","annotative":false})"},
        {rewritten<TableStyle>, R"({"name":"T"})",
         R"({"name":"T","textHeight":0.18,"margin":0.06,"title":true,"header":true})"},
        {rewritten<TableStyle>, R"({"cellStyles":null})", "error: invalid type: null, expected a sequence"},
        {rewritten<CellStyle>, R"({"format":"Decimal"})",
         "error: unknown variant `Decimal`, expected one of `general`, `decimal`, `percent`, `text`"},
        {rewritten<CellStyle>, R"({"format":2})", "error: invalid type: integer `2`, expected string or map"},
        {rewritten<CellStyle>, R"({"format":{"text":null,"general":null}})",
         "error: invalid value: map, expected map with a single key"},
        {rewritten<CellStyle>, R"({"align":256})", "error: invalid value: integer `256`, expected u8"},
        {rewritten<CellStyle>, R"({"align":4.0})", "error: invalid type: floating point `4.0`, expected u8"},
    });
    // A cell style reads its format from a one-member object too.
    auto percent = json::from_text<CellStyle>(R"({"format":{"percent":null}})");
    ASSERT_TRUE(percent) << percent.error().message();
    EXPECT_EQ(percent->format, plinwark_doc::tables::cellstyle::CellFormat::Percent);
}

TEST(RootJson, LayoutsViewsViewportsAndCoordinateSystems) {
    using plinwark_doc::tables::Layout;
    using plinwark_doc::tables::NamedView;
    using plinwark_doc::tables::PageSetup;
    using plinwark_doc::tables::Ucs;
    using plinwark_doc::tables::VportConfig;
    constexpr std::string_view DEFAULT_PAGE =
        R"j({"device":"None","paper":"ANSI A (8.50 x 11.00 Inches)","widthMm":215.9,"heightMm":279.4,)j"
        R"("marginsMm":[6.35,6.35,6.35,6.35],"landscape":true,"plotArea":"layout","scaleToFit":false,"scale":1.0,)"
        R"("plotStyleTable":"","center":false,"lineweights":true,"showPlotStyles":false,"plotTransparency":false})";
    const std::string layout1 =
        R"({"name":"Layout1","tabOrder":1,"page":)" + std::string(DEFAULT_PAGE) + R"(,"entities":[],"view":null})";
    run_cases({
        {rewritten<PageSetup>, "{}", DEFAULT_PAGE},
        {rewritten<PageSetup>, "[]", DEFAULT_PAGE},
        {rewritten<PageSetup>, R"({"landscape":false,"landscape":true})", "error: duplicate field `landscape`"},
        {rewritten<PageSetup>, R"({"marginsMm":[5,5,5]})", "error: invalid length 3, expected an array of length 4"},
        {rewritten<PageSetup>, R"({"marginsMm":[5,5,5,5,5]})", "error: trailing characters"},
        {rewritten<Layout>, R"({"name":"Layout1","tabOrder":1,"page":{}})", layout1},
        {rewritten<Layout>, R"(["Layout1",1,[]])", layout1},
        {rewritten<Layout>, R"(["Layout1",1])", "error: invalid length 2, expected struct Layout with 5 elements"},
        {rewritten<Layout>, R"({"name":"Layout1","page":{}})", "error: missing field `tabOrder`"},
        {rewritten<Layout>, R"({"name":"L","tabOrder":-1,"page":{}})",
         "error: invalid value: integer `-1`, expected u32"},
        {rewritten<Layout>, R"({"name":"L","tabOrder":0,"page":{},"view":[[0,0],100]})",
         R"({"name":"L","tabOrder":0,"page":)" + std::string(DEFAULT_PAGE) +
             R"(,"entities":[],"view":[{"x":0.0,"y":0.0},100.0]})"},
        {rewritten<Layout>, R"({"name":"L","tabOrder":0,"page":{},"view":[[0,0]]})",
         "error: invalid length 1, expected a tuple of size 2"},
        {rewritten<NamedView>, R"({"name":"V1","center":{"x":0,"y":0},"height":10,"width":20})",
         R"({"name":"V1","center":{"x":0.0,"y":0.0},"height":10.0,"width":20.0,"layerState":null,"twist":0.0,)"
         R"("layout":null})"},
        {rewritten<NamedView>, R"(["V1",[0,0],10,20])",
         R"({"name":"V1","center":{"x":0.0,"y":0.0},"height":10.0,"width":20.0,"layerState":null,"twist":0.0,)"
         R"("layout":null})"},
        {rewritten<NamedView>, R"(["V1",[0,0],10])",
         "error: invalid length 3, expected struct NamedView with 7 elements"},
        {rewritten<NamedView>, R"({"name":"V","layerState":null,"layerState":null})",
         "error: duplicate field `layerState`"},
        {rewritten<NamedView>, R"({"name":"V","center":{"x":1,"y":2,"z":3},"height":1,"width":1,"Center":7})",
         R"({"name":"V","center":{"x":1.0,"y":2.0},"height":1.0,"width":1.0,"layerState":null,"twist":0.0,)"
         R"("layout":null})"},
        {rewritten<NamedView>, R"({"name":"V","center":[1,2,3],"height":1,"width":1})", "error: trailing characters"},
        {rewritten<NamedView>, R"({"name":"V","center":{"x":1},"height":1,"width":1})", "error: missing field `y`"},
        {rewritten<VportConfig>, R"({"name":"*Active","tiles":[]})", R"({"name":"*Active","tiles":[]})"},
        {rewritten<VportConfig>, R"({"name":"Two"})", "error: missing field `tiles`"},
        {rewritten<VportConfig>, R"({"tiles":[]})", "error: missing field `name`"},
        {rewritten<VportConfig>, R"(["T",[{"min":[0,0],"max":[0.5,1],"center":[10,5],"height":20,"name":"x"}]])",
         R"({"name":"T","tiles":[{"min":{"x":0.0,"y":0.0},"max":{"x":0.5,"y":1.0},"center":{"x":10.0,"y":5.0},)"
         R"("height":20.0,"aspect":0.0}]})"},
        {rewritten<VportConfig>, R"(["T",[[[0,0],[1,1],[5,5]]]])",
         "error: invalid length 3, expected struct VportTile with 5 elements"},
        {rewritten<VportConfig>, R"(["T",[[[0,0],[1,1],[5,5],10]]])",
         R"({"name":"T","tiles":[{"min":{"x":0.0,"y":0.0},"max":{"x":1.0,"y":1.0},"center":{"x":5.0,"y":5.0},)"
         R"("height":10.0,"aspect":0.0}]})"},
        {rewritten<Ucs>, R"({"name":"U","origin":{"x":0,"y":0,"z":0},"xAxis":{"x":1,"y":0,"z":0}})",
         "error: missing field `yAxis`"},
        {rewritten<Ucs>, R"(["U",[0,0,0],[1,0,0],[0,1,0]])",
         R"({"name":"U","origin":{"x":0.0,"y":0.0,"z":0.0},"xAxis":{"x":1.0,"y":0.0,"z":0.0},)"
         R"("yAxis":{"x":0.0,"y":1.0,"z":0.0}})"},
        {rewritten<Ucs>, R"({"name":"U","origin":[0,0,0],"xAxis":{"x":1,"y":0},"yAxis":[0,1,0]})",
         "error: missing field `z`"},
        {rewritten<Ucs>, R"(["U",[0,0,0]])", "error: invalid length 2, expected struct Ucs with 4 elements"},
    });
}

TEST(RootJson, PlotStyleTables) {
    using plinwark_doc::plotstyle::PlotStyleTable;
    const auto styles = [](std::string_view style) {
        return R"({"name":"T","description":"","kind":"named","styles":[)" + std::string(style) + "]}";
    };
    const std::string screened_100 = styles(R"({"name":"N","screening":100})");
    const std::string screened_99 = styles(R"({"name":"N","screening":99})");
    const std::string screened_150 = styles(R"({"name":"N","screening":150})");
    const std::string hex = styles(R"({"name":"N","color":"  ##FF0010 "})");
    const std::string channels = styles(R"({"name":"N","color":[255,0,16]})");
    const std::string short_hex = styles(R"({"name":"N","color":"#FF001"})");
    const std::string two_channels = styles(R"({"name":"N","color":[255,0]})");
    const std::string number = styles(R"({"name":"N","color":7})");
    const std::string butt = styles(R"({"name":"N","end":{"butt":null}})");
    const std::string capital = styles(R"({"name":"N","end":"Butt"})");
    run_cases({
        {rewritten<PlotStyleTable>, "{}", R"({"name":"","description":"","kind":"colorDependent","styles":[]})"},
        {rewritten<PlotStyleTable>, screened_100, styles(R"({"name":"N"})")},
        {rewritten<PlotStyleTable>, screened_99, screened_99},
        {rewritten<PlotStyleTable>, screened_150, styles(R"({"name":"N"})")},
        {rewritten<PlotStyleTable>, hex, styles(R"({"name":"N","color":"#ff0010"})")},
        {rewritten<PlotStyleTable>, channels, styles(R"({"name":"N","color":"#ff0010"})")},
        {rewritten<PlotStyleTable>, short_hex, R"(error: colour must be "#rrggbb")"},
        {rewritten<PlotStyleTable>, two_channels, "error: data did not match any variant of untagged enum Any"},
        {rewritten<PlotStyleTable>, number, "error: data did not match any variant of untagged enum Any"},
        {rewritten<PlotStyleTable>, butt, styles(R"({"name":"N","end":"butt"})")},
        {rewritten<PlotStyleTable>, capital,
         "error: unknown variant `Butt`, expected one of `object`, `butt`, `square`, `round`, `diamond`"},
    });
}

TEST(RootJson, BlocksArraysAndConstraints) {
    using plinwark_doc::array::ReplacedItem;
    using plinwark_doc::constraint::Constraint;
    using plinwark_doc::tables::Block;
    constexpr std::string_view BARE_BLOCK =
        R"({"name":"A","annotative":false,"base":{"x":0.0,"y":0.0,"z":0.0},"entities":[],"description":"",)"
        R"("xrefOverlay":false,"xrefStatus":"notLoaded","anonymous":false,"xrefPath":null,"explodable":false,)"
        R"("units":0})";
    run_cases({
        {rewritten<Block>, R"({"name":"A","base":{"x":0.0,"y":0.0,"z":0.0}})", BARE_BLOCK},
        {rewritten<Block>, R"(["A",false,[0,0,0]])", BARE_BLOCK},
        {rewritten<Block>, R"({"name":"A","base":[0,0,0],"xrefPath":null,"array":null})", BARE_BLOCK},
        {rewritten<Block>, R"(["A"])", "error: invalid length 2, expected struct Block with 12 elements"},
        {rewritten<Block>, R"([])", "error: invalid length 0, expected struct Block with 12 elements"},
        {rewritten<Block>, R"({"annotative":true})", "error: missing field `name`"},
        {rewritten<Block>, R"({"name":"A"})", "error: missing field `base`"},
        {rewritten<Block>, R"({"name":"A","base":[0,0,0],"units":256})",
         "error: invalid value: integer `256`, expected u8"},
        {rewritten<Block>, R"({"name":"A","base":[0,0,0],"xrefStatus":"notFound"})",
         R"({"name":"A","annotative":false,"base":{"x":0.0,"y":0.0,"z":0.0},"entities":[],"description":"",)"
         R"("xrefOverlay":false,"xrefStatus":"notFound","anonymous":false,"xrefPath":null,"explodable":false,)"
         R"("units":0})"},
        {rewritten<Block>, R"({"name":"A","base":[0,0,0],"xrefStatus":{"loaded":null}})",
         R"({"name":"A","annotative":false,"base":{"x":0.0,"y":0.0,"z":0.0},"entities":[],"description":"",)"
         R"("xrefOverlay":false,"xrefStatus":"loaded","anonymous":false,"xrefPath":null,"explodable":false,)"
         R"("units":0})"},
        {rewritten<Block>, R"({"name":"A","base":[0,0,0],"xrefStatus":"NotFound"})",
         "error: unknown variant `NotFound`, expected one of `notLoaded`, `loaded`, `unloaded`, `notFound`, "
         "`unresolved`"},
        {rewritten<ReplacedItem>, R"({"i":2,"j":0,"block":"B"})", R"({"i":2,"j":0,"level":0,"block":"B"})"},
        {rewritten<ReplacedItem>, R"([2,0,1,"B"])", R"({"i":2,"j":0,"level":1,"block":"B"})"},
        {rewritten<ReplacedItem>, R"({"i":2,"j":0})", "error: missing field `block`"},
        {rewritten<ReplacedItem>, R"([2,0])", "error: invalid length 3, expected struct ReplacedItem with 4 elements"},
        {rewritten<ReplacedItem>, R"([2])", "error: invalid length 1, expected struct ReplacedItem with 4 elements"},
        {rewritten<ReplacedItem>, R"({"i":4294967296,"j":0,"block":"B"})",
         "error: invalid value: integer `4294967296`, expected u32"},
        {rewritten<Constraint>, R"({"id":1,"kind":{"distance":"horizontal"},"refs":[]})",
         R"({"id":1,"kind":{"distance":"horizontal"},"refs":[],"name":"","expr":""})"},
        {rewritten<Constraint>, R"({"id":1,"kind":"distance","refs":[]})",
         "error: invalid type: unit variant, expected newtype variant"},
        {rewritten<Constraint>, R"({"id":1,"kind":{"distance":null},"refs":[]})",
         "error: invalid type: null, expected string or map"},
    });
}

TEST(RootJson, DrawingRoot) {
    const Drawing metric = Drawing::new_metric();
    const std::string text = json::to_text(metric);
    // The root as an array of its members in order, "web_source" null.
    const json::Value tree = json::to_value(metric);
    std::string array = "[null";
    for (const std::string_view key :
         {"solids",       "meshes",      "header",       "foreign",        "layers",
          "linetypes",    "text_styles", "dim_styles",   "mleader_styles", "table_styles",
          "mline_styles", "blocks",      "model",        "layouts",        "views",
          "vports",       "ucss",        "layer_states", "groups",         "plot_style_tables",
          "constraints",  "parametric",  "scales",       "handseed"}) {
        std::string member = R"({"bodies":[],"next_id":1})";
        for (const auto& [name, value] : tree.as_object())
            if (name == key) member = json::print(value);
        array += "," + member;
    }
    const std::string with_seed = [&] {
        std::string t = text;
        const auto at = t.rfind("\"handseed\":");
        return t.substr(0, at) + R"("handseed":18446744073709551615})";
    }();
    const auto seeded = json::from_text<Drawing>(with_seed);
    ASSERT_TRUE(seeded) << seeded.error().message();
    EXPECT_EQ(seeded->handseed, 18446744073709551615u);

    const auto with_handseed = [&](std::string_view seed) {
        return text.substr(0, text.rfind("\"handseed\":")) + "\"handseed\":" + std::string(seed) + "}";
    };
    const std::string minus_one = with_handseed("-1");
    const std::string fraction = with_handseed("1.5");
    const std::string commented = text.substr(0, text.size() - 1) + R"(,"comment":1})";
    const std::string more = array + ",1]";
    array += "]";
    run_cases({
        {rewritten<Drawing>, "{}", "error: missing field `solids`"},
        {rewritten<Drawing>, "[]", "error: invalid length 1, expected struct Drawing with 25 elements"},
        {rewritten<Drawing>, "[null]", "error: invalid length 1, expected struct Drawing with 25 elements"},
        {rewritten<Drawing>, array, text},
        {rewritten<Drawing>, more, "error: trailing characters"},
        {rewritten<Drawing>, minus_one, "error: invalid value: integer `-1`, expected u64"},
        {rewritten<Drawing>, fraction, "error: invalid type: floating point `1.5`, expected u64"},
        {rewritten<Drawing>, commented,
         "error: unknown field `comment`, expected one of `web_source`, `solids`, `meshes`, `header`, `foreign`, "
         "`layers`, `linetypes`, `text_styles`, `dim_styles`, `mleader_styles`, `table_styles`, `mline_styles`, "
         "`blocks`, `model`, `layouts`, `views`, `vports`, `ucss`, `layer_states`, `groups`, `plot_style_tables`, "
         "`constraints`, `parametric`, `scales`, `handseed`"},
    });

    // A block name given twice keeps the later block.
    const auto blocks_at = text.find(R"("blocks":{)") + 10;
    const std::string twice = text.substr(0, blocks_at) +
                              R"("A":{"name":"first","base":[0,0,0]},"A":{"name":"second","base":[0,0,0]})" +
                              (text[blocks_at] == '}' ? "" : ",") + text.substr(blocks_at);
    const auto kept = json::from_text<Drawing>(twice);
    ASSERT_TRUE(kept) << kept.error().message();
    ASSERT_TRUE(kept->blocks.contains("A"));
    EXPECT_EQ(kept->blocks.at("A")->name, "second");

    // A mesh model without bodies is left out only while its next id is 1.
    Drawing meshes = metric;
    meshes.meshes.next_id = 5;
    const std::string with_meshes = json::to_text(meshes);
    EXPECT_NE(with_meshes.find(R"("meshes":{"bodies":[],"next_id":5})"), std::string::npos);
    EXPECT_EQ(rewritten<Drawing>(with_meshes), with_meshes);
}

TEST(RootJson, PlotterConfigurations) {
    using plinwark_doc::plotter::DevicePaper;
    using plinwark_doc::plotter::PlotterConfig;
    // The tree path: the text parsed first, then read from the tree.
    const auto from_tree = [](std::string_view text) -> std::string {
        auto tree = json::parse(text);
        if (!tree) return "parse error: " + tree.error().message();
        auto read = json::from_value<PlotterConfig>(*tree);
        if (!read) return "error: " + read.error().message();
        return json::to_text(*read);
    };
    constexpr std::string_view DEFAULT_DEVICE =
        R"({"name":"","description":"","output":"pdf","resolution":300,"orientation":"landscape",)"
        R"("defaultPaper":"","papers":[]})";
    run_cases({
        {rewritten<PlotterConfig>, "{}", DEFAULT_DEVICE},
        {from_tree, "{}", DEFAULT_DEVICE},
        {from_tree, R"({"plinwarkPlotter":1})", DEFAULT_DEVICE},
        {rewritten<DevicePaper>, "{}", R"({"name":"","width":210.0,"height":297.0,"margins":[0.0,0.0,0.0,0.0]})"},
        {rewritten<PlotterConfig>, R"({"name":"P","papers":[{"name":"A4","margins":[1,2,3,4]}]})",
         R"({"name":"P","description":"","output":"pdf","resolution":300,"orientation":"landscape",)"
         R"("defaultPaper":"","papers":[{"name":"A4","width":210.0,"height":297.0,"margins":[1.0,2.0,3.0,4.0]}]})"},
        {from_tree, R"(["HP","Plotter"])",
         R"({"name":"HP","description":"Plotter","output":"pdf","resolution":300,"orientation":"landscape",)"
         R"("defaultPaper":"","papers":[]})"},
        {from_tree, R"(["HP","",{"svg":null},72,"portrait","A4",[],7])",
         "error: invalid length 8, expected fewer elements in array"},
        {rewritten<PlotterConfig>, R"(["HP","","png",72,"portrait","A4",[],7])", "error: trailing characters"},
        {rewritten<PlotterConfig>, R"({"output":"PDF"})",
         "error: unknown variant `PDF`, expected one of `pdf`, `png`, `svg`"},
        {rewritten<PlotterConfig>, R"({"orientation":"up"})",
         "error: unknown variant `up`, expected `portrait` or `landscape`"},
        {rewritten<PlotterConfig>, R"({"resolution":4294967296})",
         "error: invalid value: integer `4294967296`, expected u32"},
        {rewritten<PlotterConfig>, R"({"resolution":-1})", "error: invalid value: integer `-1`, expected u32"},
        {rewritten<PlotterConfig>, R"({"resolution":72.5})",
         "error: invalid type: floating point `72.5`, expected u32"},
        {rewritten<PlotterConfig>, R"({"name":"a","name":"b"})", "error: duplicate field `name`"},
        {from_tree, R"({"name":"a","name":"b"})",
         R"({"name":"b","description":"","output":"pdf","resolution":300,"orientation":"landscape",)"
         R"("defaultPaper":"","papers":[]})"},
        {rewritten<DevicePaper>, R"({"margins":[1,2,3]})", "error: invalid length 3, expected an array of length 4"},
        {rewritten<DevicePaper>, R"("A4")", R"(error: invalid type: string "A4", expected struct DevicePaper)"},
    });
    // Printed from the tree, the members come in key order.
    PlotterConfig device;
    device.name = "ISO A4";
    device.papers.push_back(DevicePaper{"ISO A4", 210.0, 297.0, {}});
    const std::string printed = json::print(json::to_value(device), json::Layout::Pretty);
    EXPECT_EQ(printed.rfind("{\n  \"defaultPaper\": \"\",\n  \"description\": \"\",\n", 0), 0u) << printed;
}

TEST(RootJson, TableBreaksAndDataLinks) {
    using plinwark_doc::entity::DataLink;
    using plinwark_doc::entity::TableBreak;
    // Buffered content: the value parsed whole first, as inside an entity.
    const auto buffered = [](std::string_view text) -> std::string {
        auto value = json::parse_buffered(text);
        if (!value) return "parse error: " + value.error().message();
        auto read = json::from_buffered<TableBreak>(*value);
        if (!read) return "error: " + read.error().text();
        return json::to_text(*read);
    };
    constexpr std::string_view DEFAULT_BREAK =
        R"({"enabled":false,"direction":"right","repeatTop":true,"repeatBottom":false,"height":0.0,"heights":[],)"
        R"("spacing":0.5,"offsets":[]})";
    constexpr std::string_view NINE = R"([true,"down",true,false,1,[],0.5,[],1])";
    run_cases({
        {rewritten<TableBreak>, "{}", DEFAULT_BREAK},
        {rewritten<TableBreak>, "[]", DEFAULT_BREAK},
        {buffered, "{}", DEFAULT_BREAK},
        {rewritten<TableBreak>, R"([true,"down"])",
         R"({"enabled":true,"direction":"down","repeatTop":true,"repeatBottom":false,"height":0.0,"heights":[],)"
         R"("spacing":0.5,"offsets":[]})"},
        {rewritten<TableBreak>, R"({"direction":{"left":null},"offsets":[{"x":1,"y":2}]})",
         R"({"enabled":false,"direction":"left","repeatTop":true,"repeatBottom":false,"height":0.0,"heights":[],)"
         R"("spacing":0.5,"offsets":[{"x":1.0,"y":2.0}]})"},
        {rewritten<TableBreak>, R"({"direction":"Down"})",
         "error: unknown variant `Down`, expected one of `right`, `left`, `down`"},
        {rewritten<TableBreak>, R"({"direction":1})", "error: invalid type: integer `1`, expected string or map"},
        {buffered, R"({"direction":1})", "error: invalid type: integer `1`, expected string or map"},
        {buffered, R"({"direction":{}})", "error: invalid value: map, expected map with a single key"},
        {rewritten<TableBreak>, R"({"height":null})", "error: invalid type: null, expected f64"},
        {rewritten<TableBreak>, NINE, "error: trailing characters"},
        {buffered, NINE, "error: invalid length 9, expected fewer elements in array"},
        {rewritten<DataLink>, R"({"path":"p.csv"})", R"({"path":"p.csv","startRow":0})"},
        {rewritten<DataLink>, R"(["p.csv"])", R"({"path":"p.csv","startRow":0})"},
        {rewritten<DataLink>, "{}", R"({"path":"","startRow":0})"},
        {rewritten<DataLink>, R"({"startRow":-1})", "error: invalid value: integer `-1`, expected u64"},
        {rewritten<DataLink>, R"(["p",1,2])", "error: trailing characters"},
    });
}

// The outside readers of the written texts: jq and the system Python's json
// module read a plot style table file and a drawing root as written.
TEST(RootJson, OutsideReadersTakeTheWrittenTexts) {
    if (std::system("command -v jq >/dev/null 2>&1") != 0 || !std::filesystem::exists("/usr/bin/python3"))
        GTEST_SKIP() << "jq or /usr/bin/python3 missing";
    const auto dir = std::filesystem::temp_directory_path() / ("root_json_peer_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    plinwark_doc::plotstyle::PlotStyleTable table;
    table.name = "peer.stb";
    table.kind = plinwark_doc::plotstyle::PlotStyleKind::Named;
    table.styles.push_back(plinwark_doc::plotstyle::PlotStyle::object("Normal"));
    const struct {
        std::string file;
        std::string text;
        std::string member;  // a top-level member both readers must find
    } files[] = {
        {"peer.stb", table.to_file_text(), "plinwarkPlotStyleTable"},
        {"drawing.json", json::to_text(Drawing::new_metric()), "handseed"},
    };
    for (const auto& f : files) {
        const auto path = (dir / f.file).string();
        std::ofstream(path, std::ios::binary) << f.text;
        EXPECT_EQ(std::system(("jq -e '.\"" + f.member + "\" != null' " + path + " >/dev/null").c_str()), 0) << f.file;
        EXPECT_EQ(std::system(("/usr/bin/python3 -c 'import json,sys; sys.exit(0 if \"" + f.member +
                               "\" in json.load(open(sys.argv[1])) else 1)' " + path)
                                  .c_str()),
                  0)
            << f.file;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace root_json_test
