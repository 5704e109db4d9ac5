#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plinwark_doc/plotstyle.hpp"
#include "plinwark_support/json.hpp"
#include "plotstyle_codec.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace plotstyle_test {

namespace {

namespace json = plinwark_support::json;
using namespace plinwark_doc::plotstyle;

std::vector<std::string> names_of(const PlotStyleTable& t) {
    std::vector<std::string> out;
    for (const PlotStyle& s : t.styles) out.push_back(s.name);
    return out;
}

PlotStyle style(std::string name) { return PlotStyle::object(std::move(name)); }

// A file holding one named table with the given styles (JSON objects).
std::string named_file(const std::string& styles) {
    return R"({"plinwarkPlotStyleTable":1,"kind":"named","name":"t.stb","styles":[)" + styles + "]}";
}

TEST(PlotStyleJson, LeavesOutObjectValues) {
    EXPECT_EQ(json::to_text(PlotStyle::object("Normal")), R"({"name":"Normal"})");
    PlotStyle s = style("Ink");
    s.screening = 0;
    s.lineweight = 0;
    EXPECT_EQ(json::to_text(s), R"({"name":"Ink","screening":0,"lineweight":0})");
    s.screening = 100;
    s.lineweight.reset();
    EXPECT_EQ(json::to_text(s), R"({"name":"Ink"})");

    PlotStyle full = style("All");
    full.description = "every member";
    full.color = Rgb{255, 128, 0};
    full.grayscale = true;
    full.screening = 40;
    full.linetype = "DASHED";
    full.lineweight = 211;
    full.end = EndStyle::Butt;
    full.join = JoinStyle::Miter;
    full.fill = FillStyle::HorizontalBars;
    const std::string text = json::to_text(full);
    EXPECT_EQ(text, R"({"name":"All","description":"every member","color":"#ff8000","grayscale":true,"screening":40,)"
                    R"("linetype":"DASHED","lineweight":211,"end":"butt","join":"miter","fill":"horizontalBars"})");
    const auto back = json::from_text<PlotStyle>(text);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, full);
}

TEST(PlotStyleJson, ReadsEveryMemberAsOptional) {
    const auto empty = json::from_text<PlotStyle>("{}");
    ASSERT_TRUE(empty) << empty.error().message();
    EXPECT_EQ(*empty, PlotStyle::object(""));

    const auto nulls = json::from_text<PlotStyle>(
        R"({"color":null,"linetype":null,"lineweight":null,"end":{"round":null},"fill":"squareDots","x":[{}]})");
    ASSERT_TRUE(nulls) << nulls.error().message();
    EXPECT_FALSE(nulls->color.has_value());
    EXPECT_FALSE(nulls->linetype.has_value());
    EXPECT_FALSE(nulls->lineweight.has_value());
    EXPECT_EQ(nulls->end, EndStyle::Round);
    EXPECT_EQ(nulls->fill, FillStyle::SquareDots);

    const auto butt = json::from_text<PlotStyle>(R"({"end":"butt","screening":250,"lineweight":65535})");
    ASSERT_TRUE(butt) << butt.error().message();
    EXPECT_EQ(butt->end, EndStyle::Butt);
    EXPECT_EQ(butt->screening, 250);
    EXPECT_EQ(butt->lineweight, 65535);
}

TEST(PlotStyleJson, ColourCodec) {
    struct Case {
        const char* json;
        Rgb rgb;
    };
    const Case accepted[] = {
        {R"(" #00ff7f ")", {0, 255, 127}}, {R"("#FF8000")", {255, 128, 0}},  {R"("ff8000")", {255, 128, 0}},
        {R"("##ff8000")", {255, 128, 0}},  {R"("# ff8000")", {255, 128, 0}}, {"[255,128,0]", {255, 128, 0}},
    };
    for (const Case& c : accepted) {
        const auto got = json::from_text<PlotStyle>(std::string(R"({"color":)") + c.json + "}");
        ASSERT_TRUE(got) << c.json << ": " << got.error().message();
        EXPECT_EQ(got->color, c.rgb) << c.json;
        EXPECT_EQ(json::to_text(*got), R"({"name":"","color":")" + c.rgb.hex() + R"("})");
    }
    struct Refusal {
        const char* json;
        std::string_view message;
    };
    const Refusal refused[] = {
        {R"("#fff")", rgb_hex::BAD_TEXT},      {R"("#ff800")", rgb_hex::BAD_TEXT}, {R"("#ff800g")", rgb_hex::BAD_TEXT},
        {R"("#ff8000 x")", rgb_hex::BAD_TEXT}, {"[1,2]", rgb_hex::NO_VARIANT},     {"5", rgb_hex::NO_VARIANT},
        {"[1,2,300]", rgb_hex::NO_VARIANT},    {"[1,2,3,4]", rgb_hex::NO_VARIANT}, {"[1.0,2,3]", rgb_hex::NO_VARIANT},
        {R"({"r":1})", rgb_hex::NO_VARIANT},   {"true", rgb_hex::NO_VARIANT},
    };
    for (const Refusal& r : refused) {
        const auto got = json::from_text<PlotStyle>(std::string(R"({"color":)") + r.json + "}");
        ASSERT_FALSE(got) << r.json;
        EXPECT_EQ(got.error().text(), r.message) << r.json;
    }
    EXPECT_EQ(rgb_hex::BAD_TEXT, R"(colour must be "#rrggbb")");
}

TEST(PlotStyleJson, RefusesBadValues) {
    struct Refusal {
        const char* json;
        const char* message;
    };
    const Refusal refused[] = {
        {R"({"end":"Butt"})", "unknown variant `Butt`, expected one of `object`, `butt`, `square`, `round`, `diamond`"},
        {R"({"screening":300})", "invalid value: integer `300`, expected u8"},
        {R"({"lineweight":65536})", "invalid value: integer `65536`, expected u16"},
        {R"({"grayscale":1})", "invalid type: integer `1`, expected a boolean"},
        {R"({"name":"a","name":"b"})", "duplicate field `name`"},
    };
    for (const Refusal& r : refused) {
        const auto got = json::from_text<PlotStyle>(r.json);
        ASSERT_FALSE(got) << r.json;
        EXPECT_EQ(got.error().text(), r.message) << r.json;
    }
}

TEST(PlotStyleTable, BuiltinLookupByName) {
    const auto mono = PlotStyleTable::builtin("  MONOCHROME  ");
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->name, "monochrome.ctb");
    EXPECT_EQ(mono->kind, PlotStyleKind::ColorDependent);
    const auto mono_stb = PlotStyleTable::builtin("Monochrome.STB");
    ASSERT_TRUE(mono_stb);
    EXPECT_EQ(mono_stb->name, "monochrome.stb");
    EXPECT_EQ(mono_stb->kind, PlotStyleKind::Named);
    EXPECT_FALSE(PlotStyleTable::builtin("default.pdf"));
    EXPECT_FALSE(PlotStyleTable::builtin(""));
    EXPECT_FALSE(PlotStyleTable::builtin("none"));

    for (std::string_view name : BUILTIN_TABLE_NAMES) {
        const auto t = PlotStyleTable::builtin(name);
        ASSERT_TRUE(t) << name;
        EXPECT_EQ(t->name, name);
        EXPECT_EQ(*t, t->sanitized()) << name;
    }
}

TEST(PlotStyleTable, BuiltinTablesHoldTheirStyles) {
    const auto mono = *PlotStyleTable::builtin("monochrome.ctb");
    EXPECT_EQ(mono.description, "Every colour prints black");
    ASSERT_EQ(mono.styles.size(), 255u);
    EXPECT_EQ(mono.styles[0].name, "Color_1");
    EXPECT_EQ(mono.styles[9].name, "Color_10");
    EXPECT_EQ(mono.styles[254].name, "Color_255");
    for (std::size_t n = 1; n <= 255; ++n) {
        const PlotStyle& s = mono.styles[n - 1];
        PlotStyle expected = style("Color_" + std::to_string(n));
        expected.color = Rgb{0, 0, 0};
        ASSERT_EQ(s, expected);
        ASSERT_EQ(s, monochrome_color_style(static_cast<std::uint8_t>(n)));
    }

    const auto def = *PlotStyleTable::builtin("default.ctb");
    EXPECT_EQ(def.description, "Object colours, linetypes and lineweights");
    ASSERT_EQ(def.styles.size(), 255u);
    EXPECT_EQ(def.styles[41], style("Color_42"));

    const auto grey = *PlotStyleTable::builtin("grayscale.ctb");
    EXPECT_EQ(grey.description, "Every colour prints as the grey of its luminance");
    ASSERT_EQ(grey.styles.size(), 255u);
    PlotStyle grey7 = style("Color_7");
    grey7.grayscale = true;
    EXPECT_EQ(grey.styles[6], grey7);

    const auto def_stb = *PlotStyleTable::builtin("default.stb");
    EXPECT_EQ(def_stb.description, "Normal keeps object properties; Black, Screened 50% and Thick");
    PlotStyle black = style("Black");
    black.color = Rgb{0, 0, 0};
    PlotStyle screened = style("Screened 50%");
    screened.screening = 50;
    PlotStyle thick = style("Thick");
    thick.lineweight = 50;
    EXPECT_EQ(def_stb.styles, (std::vector<PlotStyle>{style("Normal"), black, screened, thick}));
}

TEST(PlotStyleTable, MonochromeStbFileText) {
    const std::string expected = R"({
  "description": "Normal prints black; Screened 50% prints grey",
  "kind": "named",
  "name": "monochrome.stb",
  "plinwarkPlotStyleTable": 1,
  "styles": [
    {
      "color": "#000000",
      "name": "Normal"
    },
    {
      "color": "#000000",
      "name": "Screened 50%",
      "screening": 50
    }
  ]
})";
    EXPECT_EQ(PlotStyleTable::builtin("monochrome.stb")->to_file_text(), expected);
}

TEST(PlotStyleTable, FileTextRoundTrips) {
    std::vector<PlotStyleTable> tables;
    for (std::string_view name : BUILTIN_TABLE_NAMES) tables.push_back(*PlotStyleTable::builtin(name));
    PlotStyle odd = style("Quote \" and \\ and \u00e9\t");
    odd.description = "line\nbreak";
    odd.linetype = "HIDDEN2";
    odd.end = EndStyle::Diamond;
    odd.join = JoinStyle::Bevel;
    odd.fill = FillStyle::VerticalBars;
    tables.push_back(PlotStyleTable::named("mine.stb", "", {odd}));
    tables.push_back(PlotStyleTable{"empty", "", PlotStyleKind::Named, {}}.sanitized());
    for (const PlotStyleTable& t : tables) {
        const std::string text = t.to_file_text();
        EXPECT_NE(text.back(), '\n');
        const auto back = PlotStyleTable::from_file_text(text);
        ASSERT_TRUE(back) << t.name << ": " << back.error();
        EXPECT_EQ(*back, t) << t.name;
    }
}

TEST(PlotStyleTable, FileRefusals) {
    struct Refusal {
        std::string text;
        std::string message;
    };
    const std::string no_key = "not a TARKO Brenk plot style table (no `plinwarkPlotStyleTable`)";
    const Refusal refused[] = {
        {std::string(4'194'305, ' '), "the plot style table file is too large"},
        {R"({"plinwarkPlotStyleTable":2})", "plot style table format version 2 is newer than this TARKO Brenk reads"},
        {R"({"plinwarkPlotStyleTable":"1"})", no_key},
        {R"({"plinwarkPlotStyleTable":-1})", no_key},
        {R"({"plinwarkPlotStyleTable":1.0})", no_key},
        {R"({"plinwarkPlotStyleTable":1e0})", no_key},
        {R"({"name":"x"})", no_key},
        {"[1]", no_key},
        {R"({"plinwarkPlotStyleTable":1,"kind":"Named"})",
         "bad plot style table: unknown variant `Named`, expected `colorDependent` or `named`"},
        {named_file(R"({"name":"A","color":"#fff"})"), R"(bad plot style table: colour must be "#rrggbb")"},
        {named_file(R"({"name":"A","color":[1,2]})"),
         "bad plot style table: data did not match any variant of untagged enum Any"},
        {named_file(R"({"screening":300})"), "bad plot style table: invalid value: integer `300`, expected u8"},
    };
    for (const Refusal& r : refused) {
        const auto got = PlotStyleTable::from_file_text(r.text);
        ASSERT_FALSE(got) << r.text.substr(0, 80);
        EXPECT_EQ(got.error(), r.message) << r.text.substr(0, 80);
    }
    const auto syntax = PlotStyleTable::from_file_text(R"({"plinwarkPlotStyleTable":1,})");
    ASSERT_FALSE(syntax);
    EXPECT_TRUE(syntax.error().starts_with("not a TARKO Brenk plot style table: ")) << syntax.error();
    const auto trailing = PlotStyleTable::from_file_text(R"({"plinwarkPlotStyleTable":1} x)");
    ASSERT_FALSE(trailing);
    EXPECT_TRUE(trailing.error().starts_with("not a TARKO Brenk plot style table: ")) << trailing.error();

    // Exactly the largest size is read (white space around the value).
    std::string largest = R"({"plinwarkPlotStyleTable":1})";
    largest.resize(MAX_FILE_BYTES, ' ');
    EXPECT_TRUE(PlotStyleTable::from_file_text(largest));
}

TEST(PlotStyleTable, FileWithOnlyTheFormatKeyIsAPlainColourTable) {
    const auto t = PlotStyleTable::from_file_text(R"(  {"plinwarkPlotStyleTable":1}  )");
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ(t->name, "");
    EXPECT_EQ(t->description, "");
    EXPECT_EQ(t->kind, PlotStyleKind::ColorDependent);
    ASSERT_EQ(t->styles.size(), COLOR_STYLES);
    for (std::size_t n = 1; n <= 255; ++n) ASSERT_EQ(t->styles[n - 1], style("Color_" + std::to_string(n)));
}

TEST(PlotStyleTable, ColourTablesHoldExactly255Styles) {
    PlotStyleTable many{"many.ctb", "", PlotStyleKind::ColorDependent, {}};
    for (int k = 0; k < 300; ++k) {
        PlotStyle s = style("S" + std::to_string(k));
        s.screening = static_cast<std::uint8_t>(k % 100);
        many.styles.push_back(s);
    }
    const auto from_file = PlotStyleTable::from_file_text(many.to_file_text());
    ASSERT_TRUE(from_file) << from_file.error();
    ASSERT_EQ(from_file->styles.size(), 255u);
    EXPECT_EQ(from_file->styles[254].name, "Color_255");
    EXPECT_EQ(from_file->styles[254].screening, 254 % 100);

    PlotStyleTable few{"few.ctb", "", PlotStyleKind::ColorDependent, {style("a"), style("b"), style("c")}};
    few.styles[1].grayscale = true;
    const PlotStyleTable fixed = few.sanitized();
    ASSERT_EQ(fixed.styles.size(), 255u);
    EXPECT_EQ(fixed.styles[0], style("Color_1"));
    EXPECT_TRUE(fixed.styles[1].grayscale);
    EXPECT_EQ(fixed.styles[1].name, "Color_2");
    EXPECT_EQ(fixed.styles[200], style("Color_201"));
}

TEST(PlotStyleTable, NamedTablesKeepDistinctNamesWithNormalFirst) {
    const auto t = PlotStyleTable::from_file_text(
        named_file(R"({"name":"A"},{"name":"a","screening":10},{"name":""},{"name":" normal ","screening":40})"));
    ASSERT_TRUE(t) << t.error();
    ASSERT_EQ(names_of(*t), (std::vector<std::string>{"Normal", "A"}));
    EXPECT_EQ(t->styles[0].screening, 40);
    EXPECT_EQ(t->styles[1].screening, 100);

    // Duplicates are found with full Unicode lower-casing.
    PlotStyleTable unicode{"u.stb", "", PlotStyleKind::Named, {style("\u00c4rger"), style("\u00e4rger")}};
    EXPECT_EQ(names_of(unicode.sanitized()), (std::vector<std::string>{"Normal", "\u00c4rger"}));

    // A style found under NORMAL is moved to the front and renamed.
    PlotStyleTable shouting{"s.stb", "", PlotStyleKind::Named, {style("X"), style("NORMAL"), style("Y")}};
    EXPECT_EQ(names_of(shouting.sanitized()), (std::vector<std::string>{"Normal", "X", "Y"}));
}

TEST(PlotStyleTable, NamedTablesHoldAtMost1024Styles) {
    PlotStyleTable full{"full.stb", "", PlotStyleKind::Named, {}};
    for (int k = 0; k < 1024; ++k) full.styles.push_back(style("S" + std::to_string(k)));
    const PlotStyleTable fixed = full.sanitized();
    ASSERT_EQ(fixed.styles.size(), MAX_NAMED_STYLES);
    EXPECT_EQ(fixed.styles.front(), style("Normal"));
    EXPECT_EQ(fixed.styles.back().name, "S1022");

    // 1024 kept, Normal among them: nothing is dropped but the surplus.
    PlotStyleTable over{"over.stb", "", PlotStyleKind::Named, {}};
    for (int k = 0; k < 1100; ++k) over.styles.push_back(style("S" + std::to_string(k)));
    over.styles[500].name = "normal";
    const PlotStyleTable cut = over.sanitized();
    ASSERT_EQ(cut.styles.size(), 1024u);
    EXPECT_EQ(cut.styles[0].name, "Normal");
    EXPECT_EQ(cut.styles[1].name, "S0");
    EXPECT_EQ(cut.styles.back().name, "S1023");
}

TEST(PlotStyleTable, SanitizingClampsAndTrims) {
    const auto t = PlotStyleTable::from_file_text(
        named_file(R"({"name":"Wide","screening":250,"lineweight":500,"linetype":"   ","description":"  d  "},)"
                   R"({"name":"Dash","linetype":" DASHED ","lineweight":211})"));
    ASSERT_TRUE(t) << t.error();
    ASSERT_EQ(t->styles.size(), 3u);
    const PlotStyle& wide = t->styles[1];
    EXPECT_EQ(wide.screening, 100);
    EXPECT_EQ(wide.lineweight, 211);
    EXPECT_FALSE(wide.linetype.has_value());
    EXPECT_EQ(wide.description, "d");
    EXPECT_EQ(t->styles[2].linetype, "DASHED");
    EXPECT_EQ(t->styles[2].lineweight, 211);

    std::string long_name;
    for (int k = 0; k < 300; ++k) long_name += "\xe2\x82\xac";  // euro sign, three bytes
    PlotStyleTable named{"  " + long_name + "  ", "\t desc \n", PlotStyleKind::Named, {style(long_name)}};
    const PlotStyleTable fixed = named.sanitized();
    EXPECT_EQ(fixed.name, long_name.substr(0, 3 * 255));
    EXPECT_EQ(fixed.description, "desc");
    EXPECT_EQ(fixed.styles[1].name, long_name.substr(0, 3 * 255));

    // A blank left at the end by the cut goes too, so the table reads back
    // from its file unchanged.
    PlotStyle cut = style(std::string(254, 'c') + " d");
    cut.description = std::string(254, 'e') + "\u3000f";
    const PlotStyleTable trimmed = PlotStyleTable::named(std::string(254, 'n') + " x", "", {cut});
    EXPECT_EQ(trimmed.name, std::string(254, 'n'));
    EXPECT_EQ(trimmed.styles[1].name, std::string(254, 'c'));
    EXPECT_EQ(trimmed.styles[1].description, std::string(254, 'e'));
    EXPECT_EQ(PlotStyleTable::from_file_text(trimmed.to_file_text()), trimmed);
}

TEST(PlotStyleTable, NamedPutsAPlainNormalFirst) {
    PlotStyle red = style("NORMAL");
    red.color = Rgb{255, 0, 0};
    const PlotStyleTable t = PlotStyleTable::named("x.stb", "", {red});
    EXPECT_EQ(t.styles, std::vector<PlotStyle>{style("Normal")});
    EXPECT_EQ(t.kind, PlotStyleKind::Named);
}

TEST(PlotStyleTable, DuplicateKeysDependOnThePath) {
    const std::string object = R"({"name":"a","name":"b","kind":"named"})";
    const auto stream = json::from_text<PlotStyleTable>(object);
    ASSERT_FALSE(stream);
    EXPECT_EQ(stream.error().text(), "duplicate field `name`");
    const auto file = PlotStyleTable::from_file_text(R"({"plinwarkPlotStyleTable":1,"name":"a","name":"b"})");
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->name, "b");

    // In the project the members keep their declared order.
    EXPECT_EQ(json::to_text(PlotStyleTable::named("n", "", {})),
              R"({"name":"n","description":"","kind":"named","styles":[{"name":"Normal"}]})");
}

TEST(PlotStyleTable, LookupPrefersTheDrawingsOwnTables) {
    const std::vector<PlotStyleTable> none;
    EXPECT_EQ(plot_style_table_names(none), (std::vector<std::string>{"default.ctb", "monochrome.ctb", "grayscale.ctb",
                                                                      "default.stb", "monochrome.stb"}));

    std::vector<PlotStyleTable> own{PlotStyleTable::named("DEFAULT.CTB", "mine", {})};
    EXPECT_EQ(plot_style_table_names(own), (std::vector<std::string>{"DEFAULT.CTB", "monochrome.ctb", "grayscale.ctb",
                                                                     "default.stb", "monochrome.stb"}));
    const auto hidden = plot_style_table(own, " default.ctb ");
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->description, "mine");
    // No extension is added for the drawing's own tables.
    EXPECT_EQ(plot_style_table(own, "default")->kind, PlotStyleKind::ColorDependent);
    EXPECT_EQ(plot_style_table(own, "default")->name, "default.ctb");

    own.push_back(PlotStyleTable::named("none", "", {}));
    own.push_back(PlotStyleTable::named("monochrome", "own", {}));
    EXPECT_FALSE(plot_style_table(own, " None "));
    EXPECT_FALSE(plot_style_table(own, ""));
    EXPECT_FALSE(plot_style_table(own, "   "));
    EXPECT_FALSE(plot_style_table(own, "unknown.ctb"));
    EXPECT_EQ(plot_style_table(own, "Monochrome")->description, "own");
    EXPECT_EQ(plot_style_table(own, "Monochrome.ctb")->name, "monochrome.ctb");
}

}  // namespace

}  // namespace plotstyle_test
