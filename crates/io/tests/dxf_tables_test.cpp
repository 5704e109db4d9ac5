#include "dxf_tables.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "plinwark_dxf/reader.hpp"
#include "plinwark_support/fs.hpp"

#include "corpus.hpp"
#include "tag_builders.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace dxf_tables_test {

namespace {

using namespace plinwark_io::dxf_tables;
using plinwark_color::Color;
using plinwark_color::Rgb;
using plinwark_doc::Drawing;
using plinwark_doc::header::HVal;
using plinwark_doc::tables::Lineweight;
using plinwark_dxf::Tag;
using plinwark_geom::Vec2;
using plinwark_geom::Vec3;

using io_test::Groups;
using io_test::tags_of;

Groups cat(std::initializer_list<Groups> parts) {
    Groups out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Read {
    Drawing drawing = Drawing::bare();
    Rx rx;
};

Read read(const Groups& groups, Rx rx = {}) {
    Read out;
    out.rx = std::move(rx);
    tables(tags_of(groups), out.drawing, out.rx);
    return out;
}

template <class T>
const T* find(const std::vector<T>& list, std::string_view name) {
    auto it = std::find_if(list.begin(), list.end(), [&](const T& e) { return e.name == name; });
    return it != list.end() ? &*it : nullptr;
}

// ------------------------------------------------------------- the section

TEST(DxfTables, EmptySectionChangesNothing) {
    const Read r = read({{0, "TABLE"}, {2, "LAYER"}, {0, "ENDTAB"}});
    const Drawing bare = Drawing::bare();
    EXPECT_EQ(r.drawing.layers, bare.layers);
    EXPECT_EQ(r.drawing.linetypes, bare.linetypes);
    EXPECT_EQ(r.drawing.text_styles, bare.text_styles);
    EXPECT_EQ(r.drawing.dim_styles, bare.dim_styles);
    EXPECT_EQ(r.drawing.vports, bare.vports);
    EXPECT_EQ(r.drawing.header.vars, bare.header.vars);
    EXPECT_TRUE(r.rx.layer_names.empty());
    EXPECT_TRUE(r.rx.block_names.empty());
    EXPECT_TRUE(r.rx.block_settings.empty());
}

TEST(DxfTables, HandleMapsAndUnknownRecords) {
    const Read r = read({{0, "LAYER"},
                         {5, " 1a "},
                         {2, "Walls"},  // handle key trimmed, upper-cased
                         {0, "LAYER"},
                         {2, "NoHandle"},  // a layer, but no handle entry
                         {0, "LTYPE"},
                         {5, "1b"},
                         {2, "DOTS"},
                         {0, "STYLE"},
                         {5, "1c"},
                         {2, "Notes"},
                         {3, "arial.ttf"},
                         {0, "APPID"},
                         {5, "1d"},
                         {2, "ACAD"},
                         {0, "FOO"},
                         {5, "1e"},
                         {2, "Bar"}});
    EXPECT_EQ(r.rx.layer_names, (HandleNames{{"1A", "Walls"}}));
    EXPECT_EQ(r.rx.linetype_names, (HandleNames{{"1B", "DOTS"}}));
    EXPECT_EQ(r.rx.style_names, (HandleNames{{"1C", "Notes"}}));
    EXPECT_NE(find(r.drawing.layers, "NoHandle"), nullptr);
    EXPECT_NE(find(r.drawing.layers, "Walls"), nullptr);
    EXPECT_EQ(r.drawing.layers.size(), 4U);
}

// ------------------------------------------------------------ block records

TEST(DxfTables, BlockRecordSettings) {
    const Read r = read({{0, "BLOCK_RECORD"}, {5, "10"},    {2, "big"},          {70, "300"},     {0, "BLOCK_RECORD"},
                         {5, "11"},           {2, "neg"},   {70, "-1"},          {280, "0"},      {0, "BLOCK_RECORD"},
                         {5, "12"},           {2, "Mm"},    {70, "4"},           {280, "1"},      {0, "BLOCK_RECORD"},
                         {5, "13"},           {2, "plain"}, {0, "BLOCK_RECORD"}, {2, "nohandle"}, {70, "4"},
                         {280, "0"}});
    const std::map<std::string, BlockSettings, std::less<>> want{
        {"BIG", {0, true}}, {"NEG", {0, false}}, {"MM", {4, true}}, {"PLAIN", {0, true}}};
    EXPECT_EQ(r.rx.block_settings, want);
    EXPECT_EQ(r.rx.block_names, (HandleNames{{"10", "big"}, {"11", "neg"}, {"12", "Mm"}, {"13", "plain"}}));
}

Groups block_with_array(std::string_view name, const std::vector<std::string>& chunks, std::size_t padding = 0) {
    Groups g{{0, "BLOCK_RECORD"}, {5, "20"}, {2, std::string(name)}, {1001, "PLINWARK"}, {1000, "ARRAY"}, {1002, "{"}};
    for (std::size_t i = 0; i < padding; ++i) g.emplace_back(1070, "0");
    for (const auto& c : chunks) g.emplace_back(1000, c);
    g.emplace_back(1002, "}");
    return g;
}

TEST(DxfTables, BlockArrayParameters) {
    const std::string kind = R"("kind":{"type":"rect","cols":2,"rows":1,"colSpacing":5,"rowSpacing":5})";
    // Joined across items before parsing.
    const Read joined = read(block_with_array("Arr", {"{\"source\":", "\"A\",", kind + "}"}));
    ASSERT_EQ(joined.rx.block_arrays.count("ARR"), 1U);
    const auto& params = joined.rx.block_arrays.at("ARR");
    EXPECT_EQ(params.source, "A");
    EXPECT_EQ(std::get<plinwark_doc::array::RectArray>(params.kind).cols, 2U);

    // The closing part stands past the 4,096th item: the text does not parse.
    const Read cut = read(block_with_array("Arr", {"{\"source\":", "\"A\"," + kind + "}"}, 4095));
    EXPECT_TRUE(cut.rx.block_arrays.empty());
    const Read whole = read(block_with_array("Arr", {"{\"source\":", "\"A\"," + kind + "}"}, 4094));
    EXPECT_EQ(whole.rx.block_arrays.size(), 1U);

    // White space may follow the value; anything else drops it, as do text
    // that is no JSON, parameters of the wrong form and unusable ones.
    EXPECT_EQ(read(block_with_array("Arr", {"{\"source\":\"A\"," + kind + "} \t"})).rx.block_arrays.size(), 1U);
    const std::vector<std::string> dropped{
        "{\"source\":\"A\"," + kind + "}x",
        "{\"source\":\"A\"," + kind + "}{}",
        "{\"source\":",
        "{}",
        R"({"source":"A","kind":{"type":"rect","cols":0,"rows":1,"colSpacing":5,"rowSpacing":5}})",
        R"({"source":" ","kind":{"type":"rect","cols":2,"rows":1,"colSpacing":5,"rowSpacing":5}})",
    };
    for (const auto& text : dropped) EXPECT_TRUE(read(block_with_array("Arr", {text})).rx.block_arrays.empty()) << text;

    // No handle: nothing at all.
    Groups no_handle = block_with_array("Arr", {"{}"});
    no_handle.erase(no_handle.begin() + 1);
    const Read none = read(no_handle);
    EXPECT_TRUE(none.rx.block_arrays.empty());
    EXPECT_TRUE(none.rx.block_settings.empty());
    EXPECT_TRUE(none.rx.block_names.empty());
}

// ------------------------------------------------------------------ layers

TEST(DxfTables, LayerGroups) {
    struct Case {
        const char* what;
        Groups extra;
        Color color;
        bool on;
    };
    const std::vector<Case> cases{
        {"no colour", {}, Color::index(7), true},
        {"negative is off", {{62, "-5"}}, Color::index(5), false},
        {"zero", {{62, "0"}}, Color::index(1), true},
        {"capped", {{62, "300"}}, Color::index(255), true},
        {"true colour", {{62, "-3"}, {420, "16711680"}}, Color::true_color(Rgb{255, 0, 0}), false},
        {"true colour mix", {{420, "66051"}}, Color::true_color(Rgb{1, 2, 3}), true},
    };
    for (const Case& c : cases) {
        const Read r = read(cat({{{0, "LAYER"}, {2, "L"}}, c.extra}));
        const auto* layer = find(r.drawing.layers, "L");
        ASSERT_NE(layer, nullptr) << c.what;
        EXPECT_EQ(layer->color, c.color) << c.what;
        EXPECT_EQ(layer->on, c.on) << c.what;
    }
}

TEST(DxfTables, LayerLineweights) {
    const std::vector<std::pair<const char*, Lineweight>> cases{
        {"-3", Lineweight::default_width()}, {"-2", Lineweight::by_block()},  {"-1", Lineweight::by_layer()},
        {"0", Lineweight::width(0)},         {"211", Lineweight::width(211)}, {"212", Lineweight::by_layer()},
        {"65561", Lineweight::width(25)},
    };
    for (const auto& [value, want] : cases) {
        const Read r = read({{0, "LAYER"}, {2, "L"}, {370, value}});
        EXPECT_EQ(find(r.drawing.layers, "L")->lineweight, want) << value;
    }
    EXPECT_EQ(find(read({{0, "LAYER"}, {2, "L"}}).drawing.layers, "L")->lineweight, Lineweight::default_width());
}

TEST(DxfTables, LayerFlagsAndDefaults) {
    Rx rx;
    rx.plot_style_names = {{"3F", "Thin"}};
    const Read r = read({{0, "LAYER"},
                         {2, "A"},
                         {70, "7"},
                         {6, "DASHED"},
                         {290, "0"},
                         {390, "3f"},
                         {0, "LAYER"},
                         {2, "B"},
                         {390, "40"},
                         {0, "LAYER"},
                         {2, ""}},
                        std::move(rx));
    const auto* a = find(r.drawing.layers, "A");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->frozen);
    EXPECT_TRUE(a->locked);
    EXPECT_TRUE(a->vpFreezeNew);
    EXPECT_EQ(a->linetype, "DASHED");
    EXPECT_FALSE(a->plot);
    EXPECT_EQ(a->plotStyle, "Thin");
    const auto* b = find(r.drawing.layers, "B");
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->frozen || b->locked || b->vpFreezeNew);
    EXPECT_EQ(b->linetype, "Continuous");
    EXPECT_TRUE(b->plot);
    EXPECT_EQ(b->plotStyle, "Normal");       // the handle is unknown
    EXPECT_EQ(r.drawing.layers.size(), 4U);  // the unnamed record is skipped
}

TEST(DxfTables, LayerTransparencyAndDescription) {
    const std::vector<std::pair<const char*, int>> cases{
        {"33554559", 50},  // 0x0200007F: alpha 127
        {"33554432", 90},  // 0x02000000: alpha 0, 100 capped to 90
        {"33554687", 0},   // 0x020000FF: opaque
        {"16777343", 0},   // 0x0100007F: not given by value
    };
    for (const auto& [value, want] : cases) {
        const Read r = read({{0, "LAYER"}, {2, "L"}, {1001, "AcCmTransparency"}, {1071, value}});
        EXPECT_EQ(find(r.drawing.layers, "L")->transparency, want) << value;
    }
    const Read r = read({{0, "LAYER"},
                         {2, "L"},
                         {1001, "AcAecLayerStandard"},
                         {1000, ""},
                         {1000, "Outer walls"},
                         {0, "LAYER"},
                         {2, "M"},
                         {1001, "AcAecLayerStandard"},
                         {1000, "only one"}});
    EXPECT_EQ(find(r.drawing.layers, "L")->description, "Outer walls");
    EXPECT_EQ(find(r.drawing.layers, "M")->description, "");
}

TEST(DxfTables, DuplicateNames) {
    const Read r =
        read({{0, "LAYER"},  {2, "Walls"}, {62, "1"},    {0, "LAYER"},      {2, "WALLS"}, {62, "3"},     {0, "LAYER"},
              {2, "0"},      {62, "2"},    {0, "LTYPE"}, {2, "DASHED"},     {49, "0.5"},  {49, "-0.25"}, {0, "LTYPE"},
              {2, "dashed"}, {49, "1.0"},  {0, "LTYPE"}, {2, "CONTINUOUS"}, {49, "1.0"},  {49, "-1.0"}});
    const auto& layers = r.drawing.layers;
    ASSERT_EQ(layers.size(), 3U);
    EXPECT_EQ(layers[0].name, "0");  // the built-in layer replaced in place
    EXPECT_EQ(layers[0].color, Color::index(2));
    EXPECT_EQ(layers[2].name, "WALLS");
    EXPECT_EQ(layers[2].color, Color::index(3));

    const auto& types = r.drawing.linetypes;
    ASSERT_EQ(types.size(), 4U);
    EXPECT_EQ(types[2].name, "Continuous");
    EXPECT_TRUE(types[2].pattern.empty());
    EXPECT_EQ(types[3].name, "DASHED");
    ASSERT_EQ(types[3].pattern.size(), 2U);
    EXPECT_DOUBLE_EQ(types[3].pattern[1].length, -0.25);
}

// --------------------------------------------------------------- linetypes

TEST(DxfTables, LinetypePatterns) {
    const Read r =
        read({{0, "STYLE"}, {5, "A1"},           {2, "GasStyle"}, {3, "simplex.shx"}, {0, "STYLE"}, {5, "A2"},
              {2, " "},     {3, "ltypeshp.shx"}, {0, "STYLE"},    {5, "A3"},          {2, ""},      {0, "LTYPE"},
              {2, "GAS"},   {3, "Gas line"},     {72, "65"},      {73, "3"},          {40, "1.5"},  {49, "0.5"},
              {74, "2"},    {75, "3"},           {340, "a1"},     {9, "GAS"},         {44, "0.1"},  {45, "-0.05"},
              {46, "0.2"},  {50, "30"},          {49, "-0.2"},    {74, "4"},          {340, "A2"},  {49, "-0.2"},
              {74, "5"},    {75, "70000"},       {340, "A3"},     {49, "0.3"},        {74, "6"},    {75, "9"},
              {49, "0.25"}, {44, "1"},           {45, "1"},       {46, "3"},          {50, "10"},   {9, "X"},
              {340, "A1"},  {1001, "PLINWARK"},  {49, "7"}});
    const auto* gas = find(r.drawing.linetypes, "GAS");
    ASSERT_NE(gas, nullptr);
    EXPECT_EQ(gas->description, "Gas line");
    const auto& p = gas->pattern;
    ASSERT_EQ(p.size(), 5U);  // 72, 73, 40 of the header and the 49 after the XDATA start are not read

    EXPECT_DOUBLE_EQ(p[0].length, 0.5);
    EXPECT_EQ(p[0].text, "GAS");
    EXPECT_FALSE(p[0].shape.has_value());
    EXPECT_EQ(p[0].style, "GasStyle");
    EXPECT_FALSE(p[0].absolute);
    EXPECT_DOUBLE_EQ(p[0].scale, 0.2);
    EXPECT_DOUBLE_EQ(p[0].rotation, 30.0);  // as written
    EXPECT_EQ(p[0].offset, (Vec2{0.1, -0.05}));

    EXPECT_EQ(p[1].shape, 0);  // 74 = 4 without 75
    EXPECT_FALSE(p[1].text.has_value());
    EXPECT_EQ(p[1].style, "ltypeshp.shx");  // a blank style name gives the font file

    EXPECT_EQ(p[2].shape, 0);  // 75 out of range
    EXPECT_TRUE(p[2].absolute);
    EXPECT_FALSE(p[2].style.has_value());  // the style resolves to nothing

    EXPECT_EQ(p[3].text, "");  // 74 = 6: text wins over shape
    EXPECT_FALSE(p[3].shape.has_value());

    // A plain dash ignores decoration groups.
    plinwark_doc::tables::DashElement plain;
    plain.length = 0.25;
    EXPECT_EQ(p[4], plain);
}

// ------------------------------------------------------------- text styles

TEST(DxfTables, TextStyleFonts) {
    struct Case {
        const char* what;
        Groups extra;
        const char* font;
    };
    const std::vector<Case> cases{
        {"program font behind txt",
         {{3, "txt"}, {1001, "PLINWARK"}, {1000, "FONT"}, {1000, "Plinwark Stroke"}},
         "Plinwark Stroke"},
        {"program font behind TXT.SHX", {{3, " TXT.SHX "}, {1001, "PLINWARK"}, {1000, "FONT"}, {1000, "Mono"}}, "Mono"},
        {"other font kept",
         {{3, "romans.shx"}, {1001, "PLINWARK"}, {1000, "FONT"}, {1000, "Plinwark Stroke"}},
         "romans.shx"},
        {"ACAD font name",
         {{3, ""}, {1001, "ACAD"}, {1000, " Arial "}, {1001, "PLINWARK"}, {1000, "FONT"}, {1000, "Mono"}},
         "Arial"},
        {"FONT before 1070 passed over",
         {{3, "txt"}, {1001, "PLINWARK"}, {1000, "FONT"}, {1070, "1"}, {1000, "FONT"}, {1000, "Second"}},
         "Second"},
        {"blank program font", {{3, "txt"}, {1001, "PLINWARK"}, {1000, "FONT"}, {1000, "  "}}, "txt"},
        {"no group 3", {}, ""},
    };
    for (const Case& c : cases) {
        const Read r = read(cat({{{0, "STYLE"}, {2, "S"}}, c.extra}));
        const auto* s = find(r.drawing.text_styles, "S");
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ(s->font, c.font) << c.what;
    }
}

TEST(DxfTables, TextStyleGroups) {
    const Read r = read({{0, "STYLE"},
                         {2, "A"},
                         {4, "big.shx"},
                         {40, "2.5"},
                         {50, "15"},
                         {70, "4"},
                         {71, "6"},
                         {1001, "AcadAnnotative"},
                         {1000, "AnnotativeData"},
                         {1002, "{"},
                         {1070, "1"},
                         {1070, "1"},
                         {1002, "}"},
                         {0, "STYLE"},
                         {2, "B"},
                         {41, "abc"},
                         {50, "375"},
                         {1001, "AcadAnnotative"},
                         {1000, "AnnotativeData"},
                         {1002, "{"},
                         {1070, "1"},
                         {1070, "0"},
                         {1002, "}"},
                         {0, "STYLE"},
                         {2, "C"},
                         {1001, "AcadAnnotative"},
                         {1000, "AnnotativeData"},
                         {1002, "{"},
                         {1070, "1"},
                         {1002, "}"},
                         {0, "STYLE"},
                         {2, "standard"},
                         {3, "isocp.shx"}});
    const auto* a = find(r.drawing.text_styles, "A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->bigFont, "big.shx");
    EXPECT_DOUBLE_EQ(a->height, 2.5);
    EXPECT_DOUBLE_EQ(a->widthFactor, 1.0);
    EXPECT_DOUBLE_EQ(a->oblique, 0.2617993877991494);
    EXPECT_TRUE(a->vertical && a->backwards && a->upsideDown && a->annotative);
    const auto* b = find(r.drawing.text_styles, "B");
    ASSERT_NE(b, nullptr);
    EXPECT_DOUBLE_EQ(b->widthFactor, 0.0);
    EXPECT_DOUBLE_EQ(b->oblique, 375.0 * 0.017453292519943295);
    EXPECT_FALSE(b->vertical || b->backwards || b->upsideDown || b->annotative);
    EXPECT_FALSE(find(r.drawing.text_styles, "C")->annotative);
    ASSERT_EQ(r.drawing.text_styles.size(), 4U);
    EXPECT_EQ(r.drawing.text_styles[0].name, "standard");  // the built-in style replaced in place
    EXPECT_EQ(r.drawing.text_styles[0].font, "isocp.shx");
}

// -------------------------------------------------------- dimension styles

TEST(DxfTables, DimStyleVariables) {
    const Read r = read({{0, "TABLE"},       {2, "DIMSTYLE"},   {0, "DIMSTYLE"}, {105, "30"},  {2, "standard"},
                         {140, "3.5"},       {140, "4.5"},      {340, "2a"},     {49, "2"},    {49, "3"},
                         {1001, "PLINWARK"}, {1000, "DIMVARS"}, {1002, "{"},     {1070, "49"}, {1040, "7"},
                         {1002, "}"},        {41, "9"},  // after the XDATA start: not a variable
                         {0, "ENDTAB"},      {0, "TABLE"},      {2, "STYLE"},    {0, "STYLE"}, {5, "2A"},
                         {2, "DimText"},     {3, "arial.ttf"},  {0, "ENDTAB"}});
    ASSERT_EQ(r.drawing.dim_styles.size(), 1U);
    const auto& d = r.drawing.dim_styles[0];
    EXPECT_EQ(d.name, "standard");
    EXPECT_DOUBLE_EQ(d.textHeight, 4.5);
    EXPECT_EQ(d.textStyle, "DimText");  // the STYLE record comes later in the file
    EXPECT_DOUBLE_EQ(d.fixedExtLength, 7.0);
    EXPECT_DOUBLE_EQ(d.arrowSize, plinwark_doc::tables::DimStyle{}.arrowSize);
    EXPECT_FALSE(d.annotative);

    const Read two = read({{0, "DIMSTYLE"},
                           {2, "Arch"},
                           {1001, "AcadAnnotative"},
                           {1000, "AnnotativeData"},
                           {1002, "{"},
                           {1070, "1"},
                           {1070, "1"},
                           {1002, "}"},
                           {0, "DIMSTYLE"},
                           {2, ""},
                           {140, "1"}});
    ASSERT_EQ(two.drawing.dim_styles.size(), 2U);
    EXPECT_EQ(two.drawing.dim_styles[1].name, "Arch");
    EXPECT_TRUE(two.drawing.dim_styles[1].annotative);
}

// ---------------------------------------------------- views and UCS records

TEST(DxfTables, Views) {
    const Read r = read({{0, "VIEW"},
                         {2, "Neg"},
                         {40, "1"},
                         {41, "1"},
                         {50, "-30"},
                         {10, "3"},
                         {20, "4"},
                         {0, "VIEW"},
                         {2, "Full"},
                         {40, "1"},
                         {41, "1"},
                         {50, "720"},
                         {0, "VIEW"},
                         {2, "Paper"},
                         {40, "1"},
                         {41, "1"},
                         {70, "1"},
                         {1001, "PLINWARK"},
                         {1000, "LAYERSTATE"},
                         {1000, "Plan"},
                         {1000, "LAYOUT"},
                         {1000, "Layout1"},
                         {0, "VIEW"},
                         {2, "Model"},
                         {40, "1"},
                         {41, "1"},
                         {70, "0"},
                         {1001, "PLINWARK"},
                         {1000, "LAYOUT"},
                         {1000, "Layout1"},
                         {0, "VIEW"},
                         {2, "Broken"},
                         {40, "1"},
                         {41, "1"},
                         {70, "1"},
                         {1001, "PLINWARK"},
                         {1000, "LAYOUT"},
                         {1070, "3"},
                         {1000, "LAYOUT"},
                         {1000, "Layout2"},
                         {0, "VIEW"},
                         {2, "Flat"},
                         {40, "0"},
                         {41, "1"},
                         {0, "VIEW"},
                         {2, "Thin"},
                         {40, "1"},
                         {41, "-1"},
                         {0, "VIEW"},
                         {2, "NEG"},
                         {40, "2"},
                         {41, "5"}});
    const auto& views = r.drawing.views;
    ASSERT_EQ(views.size(), 5U);
    EXPECT_EQ(views[0].name, "NEG");  // replaced in place, no centre given
    EXPECT_EQ(views[0].center, (Vec2{0, 0}));
    EXPECT_DOUBLE_EQ(views[0].width, 5.0);
    EXPECT_DOUBLE_EQ(views[0].twist, 0.0);
    EXPECT_DOUBLE_EQ(read({{0, "VIEW"}, {2, "V"}, {40, "1"}, {41, "1"}, {50, "-30"}}).drawing.views[0].twist,
                     5.759586531581287);
    EXPECT_DOUBLE_EQ(views[1].twist, 0.0);
    EXPECT_EQ(views[2].layout, "Layout1");
    EXPECT_EQ(views[2].layerState, "Plan");
    EXPECT_FALSE(views[3].layout.has_value());
    EXPECT_FALSE(views[4].layout.has_value());
}

TEST(DxfTables, Ucs) {
    const Read r = read({{0, "UCS"},
                         {2, "FRONT"},
                         {10, "1"},
                         {20, "2"},
                         {30, "3"},
                         {0, "UCS"},
                         {2, "Top"},
                         {11, "2"},
                         {22, "3"},
                         {0, "UCS"},
                         {2, "front"},
                         {11, "0"},
                         {21, "0"},
                         {31, "5"},
                         {12, "1"}});
    ASSERT_EQ(r.drawing.ucss.size(), 2U);
    EXPECT_EQ(r.drawing.ucss[0].name, "front");
    EXPECT_EQ(r.drawing.ucss[0].origin, (Vec3{0, 0, 0}));
    EXPECT_EQ(r.drawing.ucss[0].xAxis, (Vec3{0, 0, 5}));  // not normalised
    EXPECT_EQ(r.drawing.ucss[0].yAxis, (Vec3{1, 0, 0}));
    EXPECT_EQ(r.drawing.ucss[1].xAxis, (Vec3{2, 0, 0}));
    EXPECT_EQ(r.drawing.ucss[1].yAxis, (Vec3{0, 3, 0}));
}

// ---------------------------------------------------------------- viewports

Groups vport(std::string name, std::string max_x = "1", Groups extra = {}) {
    Groups g{{0, "VPORT"}, {2, std::move(name)}, {10, "0"}, {20, "0"}, {11, std::move(max_x)}, {21, "1"}, {40, "10"}};
    g.insert(g.end(), extra.begin(), extra.end());
    return g;
}

std::optional<HVal> header(const Drawing& d, std::string_view name) {
    const HVal* v = d.header.get(name);
    return v != nullptr ? std::optional<HVal>(*v) : std::nullopt;
}

TEST(DxfTables, ActiveViewportSetsHeader) {
    Drawing start = Drawing::bare();
    start.header.set("SNAPUNIT", HVal::point(Vec3{9, 9, 0}));
    Rx rx;
    const Groups groups =
        cat({vport("*ACTIVE", "1", {{14, "0.5"}, {24, "0.25"}, {15, "0"}, {25, "0"}, {13, "1"}, {23, "2"}, {50, "45"}}),
             vport(" *active ", "1", {{14, "7"}, {24, "7"}, {50, "10"}})});
    tables(tags_of(groups), start, rx);
    ASSERT_EQ(start.vports.size(), 1U);  // two tiles: the split screen stays
    EXPECT_EQ(start.vports[0].name, "*Active");
    EXPECT_EQ(start.vports[0].tiles.size(), 2U);
    EXPECT_EQ(header(start, "SNAPUNIT"), HVal::point(Vec3{0.5, 0.25, 0}));
    EXPECT_EQ(header(start, "GRIDUNIT"), HVal::point(Vec3{0, 0, 0}));
    EXPECT_EQ(header(start, "SNAPBASE"), HVal::point(Vec3{1, 2, 0}));
    EXPECT_EQ(header(start, "SNAPANG"), HVal::real(45.0));

    // One active tile is pruned, its settings stay; a failing snap test
    // leaves the old value.
    Read one;
    one.drawing.header.set("SNAPUNIT", HVal::point(Vec3{9, 9, 0}));
    tables(tags_of(vport("*Active", "1", {{14, "0.5"}, {24, "0"}, {15, "2"}, {25, "3"}})), one.drawing, one.rx);
    EXPECT_TRUE(one.drawing.vports.empty());
    EXPECT_EQ(header(one.drawing, "SNAPUNIT"), HVal::point(Vec3{9, 9, 0}));
    EXPECT_EQ(header(one.drawing, "GRIDUNIT"), HVal::point(Vec3{2, 3, 0}));

    // Settings apply even when the active tile is refused.
    Read refused;
    tables(tags_of(vport("*Active", "5", {{15, "4"}, {25, "4"}})), refused.drawing, refused.rx);
    EXPECT_TRUE(refused.drawing.vports.empty());
    EXPECT_EQ(header(refused.drawing, "GRIDUNIT"), HVal::point(Vec3{4, 4, 0}));
}

TEST(DxfTables, ViewportTiles) {
    Groups groups = cat({vport(" Two ", "1.0000000005", {{12, "3"}, {22, "4"}, {41, "-2"}}), vport("two", "0.5"),
                         vport("Far", "1.00001"), vport("Flat", "0.0000005"), vport("", "1"),
                         Groups{{0, "VPORT"}, {2, "NoHeight"}, {11, "1"}, {21, "1"}}});
    for (int i = 0; i < 65; ++i) groups = cat({groups, vport("Many", "1", {{41, "1.5"}})});
    const Read r = read(groups);
    ASSERT_EQ(r.drawing.vports.size(), 2U);
    const auto& two = r.drawing.vports[0];
    EXPECT_EQ(two.name, "Two");
    ASSERT_EQ(two.tiles.size(), 2U);
    EXPECT_EQ(two.tiles[0].max, (Vec2{1, 1}));
    EXPECT_EQ(two.tiles[0].center, (Vec2{3, 4}));
    EXPECT_DOUBLE_EQ(two.tiles[0].height, 10.0);
    EXPECT_DOUBLE_EQ(two.tiles[0].aspect, 0.0);
    EXPECT_EQ(r.drawing.vports[1].name, "Many");
    EXPECT_EQ(r.drawing.vports[1].tiles.size(), 64U);
    EXPECT_DOUBLE_EQ(r.drawing.vports[1].tiles[0].aspect, 1.5);
}

// ------------------------------------------------------------- real files

// Layers and linetypes of a few drawings as an independent DXF library lists
// them.
struct ExpectedLayer {
    const char* name;
    Color color;
    const char* linetype;
    bool frozen;
    bool locked;
};

struct CorpusCase {
    const char* file;
    std::vector<ExpectedLayer> layers;
    std::vector<const char*> linetypes;
};

std::vector<Tag> tables_section(const std::string& file) {
    const auto bytes = plinwark_support::fs::read_file(CORPUS_DIR + file, 64U << 20);
    EXPECT_TRUE(bytes.has_value()) << file;
    if (!bytes) return {};
    auto tags = plinwark_dxf::parse_with_limit(*bytes, 50'000'000);
    EXPECT_TRUE(tags.has_value()) << file;
    if (!tags) return {};
    for (auto& section : plinwark_dxf::sections(*tags)) {
        if (section.name == "TABLES") return std::move(section.tags);
    }
    ADD_FAILURE() << "no TABLES in " << file;
    return {};
}

TEST(DxfTables, RealFiles) {
    SKIP_WITHOUT_CORPUS();
    const std::vector<CorpusCase> cases{
        {"example_2000.dxf",
         {{"0", Color::index(7), "Continuous", false, false},
          {"Tavolo 2", Color::index(2), "Continuous", false, false},
          {"Tavolo 3", Color::index(4), "Continuous", false, false},
          {"Defpoints", Color::index(7), "Continuous", false, false},
          {"ADSK_SYSTEM_LIGHTS", Color::index(7), "Continuous", true, true}},
         {"ByBlock", "ByLayer", "Continuous"}},
        {"example_r12.dxf",
         {{"0", Color::index(7), "CONTINUOUS", false, false},
          {"TAVOLO_2", Color::index(2), "CONTINUOUS", false, false},
          {"TAVOLO_3", Color::index(4), "CONTINUOUS", false, false},
          {"DEFPOINTS", Color::index(7), "CONTINUOUS", false, false},
          {"ADSK_SYSTEM_LIGHTS", Color::index(7), "CONTINUOUS", true, true}},
         {"ByBlock", "ByLayer", "Continuous"}},
        {"example_2018.dxf",
         {{"0", Color::index(7), "Continuous", false, false},
          {"Tavolo 2", Color::index(2), "Continuous", false, false},
          {"Tavolo 3", Color::index(4), "Continuous", false, false},
          {"Defpoints", Color::index(7), "Continuous", false, false},
          {"*ADSK_SYSTEM_LIGHTS", Color::index(7), "Continuous", false, false}},
         {"ByBlock", "ByLayer", "Continuous"}},
        {"r12_Leader.dxf",
         {{"0", Color::index(7), "CONTINUOUS", false, false}},
         {"ByBlock", "ByLayer", "Continuous", "ACAD_ISO02W100"}},
    };
    for (const CorpusCase& c : cases) {
        Read r;
        tables(tables_section(c.file), r.drawing, r.rx);
        for (const ExpectedLayer& want : c.layers) {
            const auto* layer = find(r.drawing.layers, want.name);
            ASSERT_NE(layer, nullptr) << c.file << ": " << want.name;
            EXPECT_EQ(layer->color, want.color) << c.file << ": " << want.name;
            EXPECT_TRUE(layer->on) << c.file << ": " << want.name;
            EXPECT_EQ(layer->linetype, want.linetype) << c.file << ": " << want.name;
            EXPECT_EQ(layer->frozen, want.frozen) << c.file << ": " << want.name;
            EXPECT_EQ(layer->locked, want.locked) << c.file << ": " << want.name;
        }
        std::vector<std::string> names;
        for (const auto& l : r.drawing.linetypes) names.push_back(l.name);
        EXPECT_EQ(names, std::vector<std::string>(c.linetypes.begin(), c.linetypes.end())) << c.file;
        // A single active viewport is the unsplit screen.
        EXPECT_TRUE(r.drawing.vports.empty()) << c.file;
    }

    Read leader;
    tables(tables_section("r12_Leader.dxf"), leader.drawing, leader.rx);
    const auto* iso = find(leader.drawing.linetypes, "ACAD_ISO02W100");
    ASSERT_NE(iso, nullptr);
    ASSERT_EQ(iso->pattern.size(), 2U);
    EXPECT_DOUBLE_EQ(iso->pattern[0].length, 12.0);
    EXPECT_DOUBLE_EQ(iso->pattern[1].length, -3.0);
    EXPECT_NE(find(leader.drawing.text_styles, "ANNOTATIVE"), nullptr);
    EXPECT_NE(find(leader.drawing.dim_styles, "ANNOTATIVE"), nullptr);
}

}  // namespace

}  // namespace dxf_tables_test
