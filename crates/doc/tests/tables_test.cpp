#include "plinwark_doc/tables.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plinwark_support/json.hpp"
#include "tables_codec.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace tables_test {

namespace json = plinwark_support::json;
namespace tables = plinwark_doc::tables;
using plinwark_color::Color;
using plinwark_doc::entity::Handle;
using plinwark_doc::entity::Lineweight;
using tables::Block;
using tables::DashElement;
using tables::Group;
using tables::Layer;
using tables::LayerState;
using tables::Layout;
using tables::Linetype;
using tables::MLeaderStyle;
using tables::NamedView;
using tables::PageSetup;
using tables::TextStyle;
using tables::Ucs;
using tables::VportConfig;
using tables::XrefStatus;

namespace {

constexpr std::string_view DEFAULT_LAYER_TEXT =
    R"({"name":"0","color":{"kind":"index","value":7},"linetype":"Continuous","lineweight":"default",)"
    R"("on":true,"frozen":false,"locked":false,"plot":true,"transparency":0,"description":"",)"
    R"("plotStyle":"Normal","vpFreezeNew":false})";

constexpr std::string_view DEFAULT_PAGE_TEXT =
    R"j({"device":"None","paper":"ANSI A (8.50 x 11.00 Inches)","widthMm":215.9,"heightMm":279.4,)j"
    R"("marginsMm":[6.35,6.35,6.35,6.35],"landscape":true,"plotArea":"layout","scaleToFit":false,"scale":1.0,)"
    R"("plotStyleTable":"","center":false,"lineweights":true,"showPlotStyles":false,"plotTransparency":false})";

// Reads `text` as T and expects the refusal `message` (without position).
template <class T>
void expect_refused(std::string_view text, std::string_view message) {
    auto r = json::from_text<T>(text);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().text(), message) << text;
}

struct Refusal {
    const char* text;
    const char* message;
};

}  // namespace

// ------------------------------------------------------------------ layers

TEST(LayerTable, DefaultLayerAndItsJson) {
    EXPECT_EQ(json::to_text(Layer{}), DEFAULT_LAYER_TEXT);
    auto empty = json::from_text<Layer>("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, Layer{});

    const Layer walls = Layer::make("Walls");
    EXPECT_EQ(walls.name, "Walls");
    Layer renamed = Layer{};
    renamed.name = "Walls";
    EXPECT_EQ(walls, renamed);
    auto named = json::from_text<Layer>(R"({"name":"Walls"})");
    ASSERT_TRUE(named);
    EXPECT_EQ(*named, walls);
    auto back = json::from_text<Layer>(json::to_text(walls));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, walls);
    // The array form fills the members missing at its end from the default.
    auto short_array = json::from_text<Layer>(R"(["Walls",{"kind":"byLayer"}])");
    ASSERT_TRUE(short_array) << short_array.error().message();
    EXPECT_EQ(short_array->color, Color::by_layer());
    EXPECT_EQ(short_array->plotStyle, "Normal");
}

TEST(LayerTable, EqualityComparesEveryMember) {
    EXPECT_NE(Layer::make("walls"), Layer::make("Walls"));
    Layer a = Layer::make("L");
    Layer b = a;
    a.lineweight = Lineweight::width(25);
    b.lineweight = Lineweight::width(35);
    EXPECT_NE(a, b);
    a.lineweight = Lineweight::by_layer();
    b.lineweight = Lineweight::by_layer();
    EXPECT_EQ(a, b);
    b.vpFreezeNew = true;
    EXPECT_NE(a, b);
}

TEST(LayerTable, ReaderRefusalsAndSkippedKeys) {
    const Refusal cases[] = {
        {R"({"name":"x","on":null})", "invalid type: null, expected a boolean"},
        {R"({"transparency":256})", "invalid value: integer `256`, expected u8"},
        {R"({"transparency":1.0})", "invalid type: floating point `1.0`, expected u8"},
        {R"({"name":null})", "invalid type: null, expected a string"},
        {R"({"lineweight":"thin"})",
         "unknown variant `thin`, expected one of `byLayer`, `byBlock`, `default`, `mm100`"},
        {R"({"name":"a","name":"b"})", "duplicate field `name`"},
        {R"(["a",{"kind":"byLayer"},"Continuous","default",true,true,true,true,0,"","Normal",false,1])",
         "trailing characters"},
    };
    for (const auto& c : cases) expect_refused<Layer>(c.text, c.message);

    auto skipped = json::from_text<Layer>(R"({"plot":false,"extra":[1,{"deep":[null]}],"lineweight":{"mm100":35}})");
    ASSERT_TRUE(skipped) << skipped.error().message();
    EXPECT_FALSE(skipped->plot);
    EXPECT_EQ(skipped->lineweight, Lineweight::width(35));
}

TEST(LayerTable, LayerStates) {
    expect_refused<LayerState>(R"({"name":"S"})", "missing field `layers`");
    expect_refused<LayerState>(R"({"layers":[]})", "missing field `name`");
    auto empty = json::from_text<LayerState>(R"({"name":"S","layers":[]})");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->layers.empty());
    auto one = json::from_text<LayerState>(R"({"name":"S","layers":[{}]})");
    ASSERT_TRUE(one);
    ASSERT_EQ(one->layers.size(), 1u);
    EXPECT_EQ(one->layers[0], Layer{});
    EXPECT_EQ(json::to_text(*one), std::string(R"({"name":"S","layers":[)") + std::string(DEFAULT_LAYER_TEXT) + "]}");
}

// --------------------------------------------------------------- linetypes

TEST(LinetypeTable, SimplePatterns) {
    const double lengths[] = {0.5, -0.25, 0.0, -0.25};
    const Linetype lt = Linetype::simple("DASHDOT", "__ . __", lengths);
    EXPECT_EQ(lt.name, "DASHDOT");
    EXPECT_EQ(lt.description, "__ . __");
    ASSERT_EQ(lt.pattern.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const DashElement& e = lt.pattern[i];
        EXPECT_EQ(e.length, lengths[i]);
        EXPECT_FALSE(e.text || e.shape || e.style);
        EXPECT_EQ(e.scale, 1.0);
        EXPECT_EQ(e.rotation, 0.0);
        EXPECT_EQ(e.offset, (plinwark_geom::Vec2{0, 0}));
        EXPECT_FALSE(e.absolute);
    }
    EXPECT_EQ(json::to_text(lt.pattern[0]),
              R"({"length":0.5,"text":null,"shape":null,"style":null,"scale":1.0,"rotation":0.0,)"
              R"("offset":{"x":0.0,"y":0.0},"absolute":false})");
    EXPECT_EQ(json::to_text(Linetype::simple("Continuous", "Solid line", {})),
              R"({"name":"Continuous","description":"Solid line","pattern":[]})");
}

TEST(LinetypeTable, DashElementsRoundTrip) {
    DashElement e;
    e.length = -0.1;
    e.text = "GAS";
    e.style = "Standard";
    e.scale = 0.1;
    e.rotation = 1.5;
    e.offset = {-0.1, -0.05};
    e.absolute = true;
    DashElement s;
    s.length = 0.0;
    s.shape = 132;
    for (const DashElement& d : {e, s, DashElement{}}) {
        const std::string text = json::to_text(d);
        auto back = json::from_text<DashElement>(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(json::to_text(*back), text);
        EXPECT_EQ(back->text, d.text);
        EXPECT_EQ(back->shape, d.shape);
        EXPECT_EQ(back->style, d.style);
    }
}

TEST(LinetypeTable, ReaderDefaultsAndRefusals) {
    // Absent members read as zero, not as the plain element's scale 1.
    for (const char* text : {R"({"length":1})", R"({"length":1,"text":null,"shape":null,"style":null})"}) {
        auto e = json::from_text<DashElement>(text);
        ASSERT_TRUE(e) << text << ": " << e.error().message();
        EXPECT_EQ(e->length, 1.0);
        EXPECT_EQ(e->scale, 0.0);
        EXPECT_EQ(e->rotation, 0.0);
        EXPECT_EQ(e->offset, (plinwark_geom::Vec2{0, 0}));
        EXPECT_FALSE(e->text || e->shape || e->style || e->absolute);
    }
    auto shaped = json::from_text<DashElement>(R"({"length":1,"shape":12})");
    ASSERT_TRUE(shaped);
    EXPECT_EQ(shaped->shape, 12);

    const Refusal elements[] = {
        {R"({"scale":1})", "missing field `length`"},
        {R"({"length":1,"shape":70000})", "invalid value: integer `70000`, expected u16"},
        {R"({"length":1,"offset":{"x":1}})", "missing field `y`"},
        {R"({"length":"1"})", "invalid type: string \"1\", expected f64"},
    };
    for (const auto& c : elements) expect_refused<DashElement>(c.text, c.message);

    const Refusal linetypes[] = {
        {"{}", "missing field `name`"},
        {R"({"name":"L","pattern":[]})", "missing field `description`"},
        {R"(["L",""])", "invalid length 2, expected struct Linetype with 3 elements"},
        {R"({"name":"L","description":"","pattern":[{"length":1},{}]})", "missing field `length`"},
    };
    for (const auto& c : linetypes) expect_refused<Linetype>(c.text, c.message);
}

// ------------------------------------------------------------ text styles

TEST(StyleTables, DefaultTextAndMultileaderStyles) {
    EXPECT_EQ(json::to_text(TextStyle{}),
              R"({"name":"Standard","font":"Plinwark Stroke","bigFont":"","height":0.0,"widthFactor":1.0,)"
              R"("oblique":0.0,"backwards":false,"upsideDown":false,"vertical":false,"annotative":false})");
    EXPECT_EQ(json::to_text(MLeaderStyle{}),
              R"({"name":"Standard","arrowSize":0.18,"textHeight":0.18,"landingGap":0.09,"dogleg":0.36,)"
              R"("textStyle":"Standard","annotative":false})");

    auto ts = json::from_text<TextStyle>("{}");
    ASSERT_TRUE(ts);
    EXPECT_EQ(json::to_text(*ts), json::to_text(TextStyle{}));
    auto named = json::from_text<TextStyle>(R"({"name":"Notes"})");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->widthFactor, 1.0);
    EXPECT_EQ(named->height, 0.0);
    EXPECT_EQ(named->font, "Plinwark Stroke");
    auto two = json::from_text<TextStyle>(R"({"height":2})");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->height, 2.0);

    const std::string slanted = R"({"oblique":0.2617993877991494})";
    auto s = json::from_text<TextStyle>(slanted);
    ASSERT_TRUE(s);
    EXPECT_NE(json::to_text(*s).find(R"("oblique":0.2617993877991494,)"), std::string::npos);

    auto ml = json::from_text<MLeaderStyle>("{}");
    ASSERT_TRUE(ml);
    EXPECT_EQ(ml->arrowSize, 0.18);
    EXPECT_EQ(ml->dogleg, 0.36);

    expect_refused<TextStyle>(R"({"height":"2.5"})", "invalid type: string \"2.5\", expected f64");
    expect_refused<TextStyle>(R"({"vertical":0})", "invalid type: integer `0`, expected a boolean");
    expect_refused<MLeaderStyle>(R"({"textStyle":null})", "invalid type: null, expected a string");
}

// ----------------------------------------------------------------- blocks

TEST(BlockTable, NewBlocks) {
    EXPECT_TRUE(Block::make("*U12").anonymous);
    EXPECT_FALSE(Block::make("Door").anonymous);
    EXPECT_FALSE(Block::make("").anonymous);
    EXPECT_FALSE(Block::make("x*").anonymous);
    const Block b = Block::make("Door");
    EXPECT_TRUE(b.explodable);
    EXPECT_EQ(b.xrefStatus, XrefStatus::NotLoaded);
    EXPECT_EQ(json::to_text(b), R"({"name":"Door","annotative":false,"base":{"x":0.0,"y":0.0,"z":0.0},"entities":[],)"
                                R"("description":"","xrefOverlay":false,"xrefStatus":"notLoaded","anonymous":false,)"
                                R"("xrefPath":null,"explodable":true,"units":0})");
}

TEST(BlockTable, ReaderDefaults) {
    auto b = json::from_text<Block>(R"({"name":"*U1","base":{"x":1,"y":2,"z":3}})");
    ASSERT_TRUE(b) << b.error().message();
    EXPECT_EQ(b->name, "*U1");
    EXPECT_EQ(b->base, (plinwark_geom::Vec3{1, 2, 3}));
    // Absent members read as off, explodable included; the name does not
    // make the block anonymous.
    EXPECT_FALSE(b->explodable);
    EXPECT_FALSE(b->anonymous);
    EXPECT_FALSE(b->annotative);
    EXPECT_FALSE(b->xrefOverlay);
    EXPECT_EQ(b->xrefStatus, XrefStatus::NotLoaded);
    EXPECT_EQ(b->units, 0);
    EXPECT_EQ(b->entities.len(), 0u);
    EXPECT_FALSE(b->xrefPath);
    EXPECT_FALSE(b->array);

    auto with_null_array = json::from_text<Block>(R"({"name":"B","base":[0,0,0],"array":null,"xrefPath":null})");
    ASSERT_TRUE(with_null_array) << with_null_array.error().message();
    EXPECT_FALSE(with_null_array->array);
    EXPECT_EQ(json::to_text(*with_null_array).find("\"array\""), std::string::npos);
}

TEST(BlockTable, RoundTripWithEntitiesXrefAndArray) {
    Block b = Block::make("Ref");
    b.xrefPath = "parts/ref.dwg";
    b.xrefStatus = XrefStatus::NotFound;
    b.xrefOverlay = true;
    b.units = 4;
    b.explodable = false;
    plinwark_doc::entity::Entity line;
    line.handle = Handle(0x2A);
    line.kind = plinwark_doc::entity::Line{{0, 0, 0}, {10, 5, 0}};
    b.entities.push(line);
    plinwark_doc::array::ArrayParams params;
    params.source = "S";
    params.kind = plinwark_doc::array::RectArray{3, 2, 1.5, 2.0, 0.0, 0.0};
    b.array = params;

    const std::string text = json::to_text(b);
    EXPECT_NE(text.find(R"("xrefStatus":"notFound","anonymous":false,"xrefPath":"parts/ref.dwg",)"
                        R"("explodable":false,"units":4,"array":{"source":"S","kind":{"type":"rect","cols":3,)"
                        R"("rows":2,"colSpacing":1.5,"rowSpacing":2.0,"axisAngle":0.0,"rowElevation":0.0},)"
                        R"("levels":1,"levelSpacing":0.0}})"),
              std::string::npos)
        << text;
    auto back = json::from_text<Block>(text);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(json::to_text(*back), text);
    EXPECT_TRUE(back->entities == b.entities);
    ASSERT_TRUE(back->array);
    EXPECT_EQ(*back->array, params);
}

TEST(BlockTable, ReaderRefusals) {
    const Refusal cases[] = {
        {R"({"name":"B"})", "missing field `base`"},
        {R"({"base":{"x":0,"y":0,"z":0}})", "missing field `name`"},
        {R"({"name":"B","base":{"x":0,"y":0,"z":0},"xrefStatus":"Loaded"})",
         "unknown variant `Loaded`, expected one of `notLoaded`, `loaded`, `unloaded`, `notFound`, `unresolved`"},
        {R"({"name":"B","base":{"x":0,"y":0,"z":0},"units":256})", "invalid value: integer `256`, expected u8"},
        {R"({"name":"B","base":{"x":0,"y":0,"z":0},"array":5})",
         "invalid type: integer `5`, expected struct ArrayParams"},
        {R"(["B"])", "invalid length 2, expected struct Block with 12 elements"},
    };
    for (const auto& c : cases) expect_refused<Block>(c.text, c.message);
}

TEST(BlockTable, XrefStatusNames) {
    const std::pair<XrefStatus, const char*> names[] = {{XrefStatus::NotLoaded, "notLoaded"},
                                                        {XrefStatus::Loaded, "loaded"},
                                                        {XrefStatus::Unloaded, "unloaded"},
                                                        {XrefStatus::NotFound, "notFound"},
                                                        {XrefStatus::Unresolved, "unresolved"}};
    for (const auto& [status, name] : names) {
        const std::string quoted = std::string("\"") + name + "\"";
        EXPECT_EQ(json::to_text(status), quoted);
        EXPECT_EQ(json::from_text<XrefStatus>(quoted), status);
        EXPECT_EQ(json::from_text<XrefStatus>(std::string("{") + quoted + ":null}"), status);
    }
    expect_refused<XrefStatus>(R"("")",
                               "unknown variant ``, expected one of `notLoaded`, `loaded`, `unloaded`, "
                               "`notFound`, `unresolved`");
    expect_refused<XrefStatus>("2", "invalid type: integer `2`, expected string or map");
}

// ---------------------------------------------------------------- layouts

TEST(LayoutTable, PageSetups) {
    EXPECT_EQ(json::to_text(PageSetup{}), DEFAULT_PAGE_TEXT);
    auto empty = json::from_text<PageSetup>("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(json::to_text(*empty), DEFAULT_PAGE_TEXT);
    auto portrait = json::from_text<PageSetup>(R"({"landscape":false})");
    ASSERT_TRUE(portrait);
    EXPECT_FALSE(portrait->landscape);
    EXPECT_EQ(portrait->paper, "ANSI A (8.50 x 11.00 Inches)");
    EXPECT_EQ(portrait->widthMm, 215.9);
    EXPECT_EQ(portrait->heightMm, 279.4);
    auto margins = json::from_text<PageSetup>(R"({"marginsMm":[1,2,3,4.5]})");
    ASSERT_TRUE(margins);
    EXPECT_EQ(margins->marginsMm, (std::array<double, 4>{1, 2, 3, 4.5}));

    expect_refused<PageSetup>(R"({"marginsMm":[1,2,3]})", "invalid length 3, expected an array of length 4");
    expect_refused<PageSetup>(R"({"marginsMm":[1,2,3,4,5]})", "trailing characters");
    expect_refused<PageSetup>(R"({"scale":"1:1"})", "invalid type: string \"1:1\", expected f64");
}

TEST(LayoutTable, Layouts) {
    const Layout l = Layout::make("Layout1", 1);
    EXPECT_EQ(json::to_text(l), std::string(R"({"name":"Layout1","tabOrder":1,"page":)") +
                                    std::string(DEFAULT_PAGE_TEXT) + R"(,"entities":[],"view":null})");

    auto no_entities = json::from_text<Layout>(R"({"name":"A","tabOrder":4294967295,"page":{}})");
    ASSERT_TRUE(no_entities) << no_entities.error().message();
    EXPECT_EQ(no_entities->tabOrder, 4294967295u);
    EXPECT_EQ(no_entities->entities.len(), 0u);
    EXPECT_FALSE(no_entities->view);

    auto viewed = json::from_text<Layout>(R"({"name":"A","tabOrder":2,"page":{},"view":[{"x":0,"y":0},10]})");
    ASSERT_TRUE(viewed) << viewed.error().message();
    ASSERT_TRUE(viewed->view);
    EXPECT_EQ(viewed->view->first, (plinwark_geom::Vec2{0, 0}));
    EXPECT_EQ(viewed->view->second, 10.0);
    EXPECT_NE(json::to_text(*viewed).find(R"("view":[{"x":0.0,"y":0.0},10.0]})"), std::string::npos);

    const Refusal cases[] = {
        {R"({"name":"A","page":{}})", "missing field `tabOrder`"},
        {R"({"name":"A","tabOrder":1})", "missing field `page`"},
        {R"({"name":"A","tabOrder":-1,"page":{}})", "invalid value: integer `-1`, expected u32"},
        {R"({"name":"A","tabOrder":4294967296,"page":{}})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"name":"A","tabOrder":1,"page":{},"view":[{"x":0,"y":0}]})",
         "invalid length 1, expected a tuple of size 2"},
        {R"({"name":"A","tabOrder":1,"page":{},"view":{"x":0,"y":0}})",
         "invalid type: map, expected a tuple of size 2"},
    };
    for (const auto& c : cases) expect_refused<Layout>(c.text, c.message);
}

// ------------------------------------- views, coordinate systems, groups

TEST(SmallTables, NamedViews) {
    auto v = json::from_text<NamedView>(R"({"name":"V","center":{"x":1,"y":2},"height":10,"width":20})");
    ASSERT_TRUE(v) << v.error().message();
    EXPECT_EQ(v->twist, 0.0);
    EXPECT_FALSE(v->layerState);
    EXPECT_FALSE(v->layout);
    EXPECT_EQ(json::to_text(*v), R"({"name":"V","center":{"x":1.0,"y":2.0},"height":10.0,"width":20.0,)"
                                 R"("layerState":null,"twist":0.0,"layout":null})");
    auto full = json::from_text<NamedView>(
        R"({"name":"V","center":[1,2],"height":1,"width":2,"layerState":"S","twist":0.5,"layout":"Layout1"})");
    ASSERT_TRUE(full) << full.error().message();
    EXPECT_EQ(full->layerState, "S");
    EXPECT_EQ(full->layout, "Layout1");
    expect_refused<NamedView>(R"({"name":"V","center":{"x":1,"y":2},"height":10})", "missing field `width`");
}

TEST(SmallTables, CoordinateSystemsAndViewportConfigurations) {
    const std::string ucs_text = R"({"name":"U","origin":{"x":1.0,"y":2.0,"z":3.0},"xAxis":{"x":0.0,"y":1.0,"z":0.0},)"
                                 R"("yAxis":{"x":-1.0,"y":0.0,"z":0.0}})";
    auto ucs = json::from_text<Ucs>(ucs_text);
    ASSERT_TRUE(ucs) << ucs.error().message();
    EXPECT_EQ(json::to_text(*ucs), ucs_text);
    expect_refused<Ucs>(R"({"name":"U","origin":{"x":1,"y":2,"z":3},"yAxis":{"x":0,"y":1,"z":0}})",
                        "missing field `xAxis`");

    auto cfg = json::from_text<VportConfig>(
        R"({"name":"*Active","tiles":[{"min":{"x":0,"y":0},"max":{"x":0.5,"y":1},"center":{"x":5,"y":5},"height":10}]})");
    ASSERT_TRUE(cfg) << cfg.error().message();
    ASSERT_EQ(cfg->tiles.size(), 1u);
    EXPECT_EQ(cfg->tiles[0].aspect, 0.0);
    EXPECT_EQ(json::to_text(*cfg), R"({"name":"*Active","tiles":[{"min":{"x":0.0,"y":0.0},"max":{"x":0.5,"y":1.0},)"
                                   R"("center":{"x":5.0,"y":5.0},"height":10.0,"aspect":0.0}]})");
    expect_refused<VportConfig>(R"({"name":"C","tiles":[{"min":{"x":0,"y":0},"max":{"x":1,"y":1},"height":10}]})",
                                "missing field `center`");
    expect_refused<VportConfig>(R"({"name":"C"})", "missing field `tiles`");
}

TEST(SmallTables, Groups) {
    const std::string text = R"({"name":"G","description":"","selectable":true,"members":[256,4095]})";
    auto g = json::from_text<Group>(text);
    ASSERT_TRUE(g) << g.error().message();
    EXPECT_EQ(g->members, (std::vector<Handle>{Handle(256), Handle(4095)}));
    EXPECT_EQ(json::to_text(*g), text);

    Group big{"B", "d", false, {Handle(18446744073709551615ull), Handle(9007199254740993ull)}};
    auto back = json::from_text<Group>(json::to_text(big));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->members, big.members);

    auto empty = json::from_text<Group>(R"({"name":"G","description":"","selectable":false,"members":[]})");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->members.empty());

    const Refusal cases[] = {
        {R"({"name":"G","description":"","members":[]})", "missing field `selectable`"},
        {R"({"name":"G","description":"","selectable":true,"members":[-1]})",
         "invalid value: integer `-1`, expected u64"},
        {R"({"name":"G","description":"","selectable":true,"members":[1.0]})",
         "invalid type: floating point `1.0`, expected u64"},
        {R"({"name":"G","description":"","selectable":true,"members":["2A"]})",
         "invalid type: string \"2A\", expected u64"},
    };
    for (const auto& c : cases) expect_refused<Group>(c.text, c.message);
}

}  // namespace tables_test
