#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plinwark_doc/tables/cellstyle.hpp"
#include "plinwark_doc/tables/cellstyle_json.hpp"
#include "plinwark_doc/tables/table_style.hpp"
#include "plinwark_doc/tables/table_style_json.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace cellstyle_test {

namespace {

namespace json = plinwark_support::json;
using plinwark_color::Color;
using plinwark_doc::tables::MAX_CELL_STYLES;
using plinwark_doc::tables::TableStyle;
using plinwark_doc::tables::cellstyle::CellFormat;
using plinwark_doc::tables::cellstyle::CellStyle;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

CellStyle named(std::string name, double text_height = 0.18) {
    CellStyle s;
    s.name = std::move(name);
    s.textHeight = text_height;
    return s;
}

std::vector<std::string> stored_names(const TableStyle& t) {
    std::vector<std::string> out;
    for (const CellStyle& s : t.cellStyles) out.push_back(s.name);
    return out;
}

TEST(TableStyle, BuiltInCellStylesDeriveFromTheTableStyle) {
    const TableStyle t;
    const CellStyle title = t.cell_style("title");
    EXPECT_EQ(title.name, "Title");
    EXPECT_DOUBLE_EQ(title.textHeight, 0.252);
    EXPECT_EQ(title.textHeight, 0.18 * 1.4);
    EXPECT_EQ(title.marginH, 0.06);
    EXPECT_EQ(title.marginV, 0.06);
    EXPECT_TRUE(title.merge);
    EXPECT_EQ(title.align, 5);

    const CellStyle header = t.cell_style("HEADER");
    EXPECT_EQ(header.name, "Header");
    EXPECT_EQ(header.textHeight, 0.18);
    EXPECT_EQ(header.align, 5);
    EXPECT_FALSE(header.merge);

    TableStyle big;
    big.textHeight = 0.5;
    big.margin = 0.1;
    const CellStyle data = big.cell_style("Data");
    CellStyle expected;
    expected.textHeight = 0.5;
    expected.marginH = 0.1;
    expected.marginV = 0.1;
    EXPECT_EQ(data, expected);
    EXPECT_FALSE(big.base_cell_style(" data").has_value());
    EXPECT_FALSE(big.base_cell_style("datas").has_value());
}

TEST(TableStyle, UnknownNamesFallBackToData) {
    TableStyle t;
    EXPECT_EQ(t.cell_style("Totals"), *t.base_cell_style("Data"));
    t.set_cell_style(named("data", 0.5));
    const CellStyle got = t.cell_style("Totals");
    EXPECT_EQ(got.name, "data");
    EXPECT_EQ(got.textHeight, 0.5);
    // A stored style is found by its own name, ASCII case ignored.
    t.set_cell_style(named("Totals", 0.3));
    EXPECT_EQ(t.cell_style("TOTALS").name, "Totals");
    EXPECT_EQ(t.cell_style("TOTALS").textHeight, 0.3);
}

TEST(TableStyle, StoringTheBuiltInStyleStoresNothing) {
    TableStyle t;
    CellStyle changed_title = *t.base_cell_style("Title");
    changed_title.name = "title";
    changed_title.align = 1;
    t.set_cell_style(changed_title);
    EXPECT_EQ(stored_names(t), std::vector<std::string>{"title"});
    EXPECT_EQ(t.cell_style("Title").align, 1);

    // Equal to the built-in "Title": the earlier stored "title" goes too.
    t.set_cell_style(*t.base_cell_style("Title"));
    EXPECT_TRUE(t.cellStyles.empty());
    EXPECT_EQ(t.cell_style("title"), *t.base_cell_style("Title"));

    // The comparison is with the built-in style of this table style.
    TableStyle tall;
    tall.textHeight = 0.25;
    const CellStyle tall_data = *tall.base_cell_style("Data");
    tall.set_cell_style(tall_data);
    EXPECT_TRUE(tall.cellStyles.empty());
    TableStyle standard;
    standard.set_cell_style(tall_data);
    EXPECT_EQ(stored_names(standard), std::vector<std::string>{"Data"});
}

TEST(TableStyle, StoresAtMostSixtyFourCellStyles) {
    TableStyle t;
    for (std::size_t k = 0; k < MAX_CELL_STYLES; ++k) t.set_cell_style(named("S" + std::to_string(k)));
    ASSERT_EQ(t.cellStyles.size(), 64u);
    t.set_cell_style(named("Extra"));
    EXPECT_EQ(t.cellStyles.size(), 64u);
    EXPECT_EQ(t.cell_style("Extra").name, "Data");

    // Redefining a stored name replaces it and moves it to the end.
    t.set_cell_style(named("s3", 0.7));
    ASSERT_EQ(t.cellStyles.size(), 64u);
    EXPECT_EQ(t.cellStyles.back().name, "s3");
    EXPECT_EQ(t.cellStyles.back().textHeight, 0.7);
    EXPECT_EQ(t.cellStyles[3].name, "S4");
}

TEST(TableStyle, CellStyleNamesListBuiltInsFirst) {
    TableStyle t;
    EXPECT_EQ(t.cell_style_names(), (std::vector<std::string>{"Title", "Header", "Data"}));
    t.set_cell_style(named("Data", 0.4));
    t.set_cell_style(named("Totals"));
    t.set_cell_style(named("title", 0.4));
    EXPECT_EQ(stored_names(t), (std::vector<std::string>{"Data", "Totals", "title"}));
    EXPECT_EQ(t.cell_style_names(), (std::vector<std::string>{"Title", "Header", "Data", "Totals"}));
}

TEST(CellStyle, IsBuiltinComparesWholeNamesIgnoringAsciiCase) {
    EXPECT_TRUE(CellStyle::is_builtin("data"));
    EXPECT_TRUE(CellStyle::is_builtin("TITLE"));
    EXPECT_TRUE(CellStyle::is_builtin("HeAdEr"));
    EXPECT_FALSE(CellStyle::is_builtin(" Data"));
    EXPECT_FALSE(CellStyle::is_builtin("Data "));
    EXPECT_FALSE(CellStyle::is_builtin("Totals"));
    EXPECT_FALSE(CellStyle::is_builtin(""));
}

TEST(CellStyle, SanitizedBringsMembersIntoRange) {
    struct Case {
        double height;
        double expected;
    };
    for (const Case& c :
         {Case{0.0, 0.18}, Case{-1.0, 0.18}, Case{NaN, 0.18}, Case{Inf, 0.18}, Case{5e9, 1e9}, Case{2.5, 2.5}}) {
        CellStyle s;
        s.textHeight = c.height;
        EXPECT_EQ(s.sanitized().textHeight, c.expected) << c.height;
    }
    struct Margin {
        double margin;
        double expected;
    };
    for (const Margin& c : {Margin{-0.5, 0.0}, Margin{NaN, 0.0}, Margin{Inf, 0.0}, Margin{0.0, 0.0}, Margin{2e9, 1e9},
                            Margin{0.25, 0.25}}) {
        CellStyle s;
        s.marginH = c.margin;
        s.marginV = c.margin;
        const CellStyle got = s.sanitized();
        EXPECT_EQ(got.marginH, c.expected) << c.margin;
        EXPECT_EQ(got.marginV, c.expected) << c.margin;
    }
    for (std::uint8_t align : {0, 12, 255}) {
        CellStyle s;
        s.align = align;
        EXPECT_EQ(s.sanitized().align, 4) << int(align);
    }
    CellStyle s;
    s.align = 9;
    s.precision = 200;
    s.name = "  Totals  ";
    s.textStyle = "   ";
    CellStyle got = s.sanitized();
    EXPECT_EQ(got.align, 9);
    EXPECT_EQ(got.precision, 8);
    EXPECT_EQ(got.name, "Totals");
    EXPECT_EQ(got.textStyle, "Standard");

    s.textStyle = " Bold ";
    s.name = "\u3000Wide\u00a0";
    got = s.sanitized();
    EXPECT_EQ(got.textStyle, " Bold ");
    EXPECT_EQ(got.name, "Wide");
}

TEST(CellStyle, SanitizedCutsNamesToCharactersNotBytes) {
    std::string name;
    for (int k = 0; k < 300; ++k) name += "\xc3\xa9";  // é
    CellStyle s;
    s.name = name;
    const CellStyle got = s.sanitized();
    EXPECT_EQ(got.name, name.substr(0, 2 * 255));
    s.name = std::string(300, 'x');
    EXPECT_EQ(s.sanitized().name, std::string(255, 'x'));
    // A blank left at the end by the cut goes too: the name stays trimmed.
    s.name = std::string(254, 'x') + " y";
    EXPECT_EQ(s.sanitized().name, std::string(254, 'x'));
}

TEST(CellStyle, FormatNumber) {
    struct Case {
        CellFormat format;
        std::uint8_t precision;
        double x;
        const char* text;
    };
    const Case cases[] = {
        {CellFormat::General, 2, 3.14159, "3.14"},
        {CellFormat::General, 2, 2.5, "2.5"},
        {CellFormat::General, 2, 2.0, "2"},
        {CellFormat::General, 2, -0.001, "0"},
        {CellFormat::General, 3, 1.2300, "1.23"},
        {CellFormat::General, 3, 1000.0, "1000"},
        {CellFormat::General, 3, -0.0004, "0"},
        {CellFormat::General, 0, 100.0, "100"},
        {CellFormat::General, 12, 1.0 / 3.0, "0.33333333"},
        {CellFormat::Text, 2, 1.50, "1.5"},
        {CellFormat::Decimal, 2, 2.0, "2.00"},
        {CellFormat::Decimal, 2, -0.001, "-0.00"},
        {CellFormat::Decimal, 0, 2.5, "2"},
        {CellFormat::Decimal, 0, 3.5, "4"},
        {CellFormat::Decimal, 2, 0.125, "0.12"},  // an exact tie goes to the even digit
        {CellFormat::Decimal, 2, 2.675, "2.67"},  // rounded from the binary value below 2.675
        {CellFormat::Decimal, 12, 0.5, "0.50000000"},
        {CellFormat::Decimal, 2, 1e20, "100000000000000000000.00"},
        {CellFormat::Percent, 2, 0.256, "25.60%"},
        {CellFormat::Percent, 0, -0.5, "-50%"},
    };
    for (const Case& c : cases) {
        CellStyle s;
        s.format = c.format;
        s.precision = c.precision;
        EXPECT_EQ(s.format_number(c.x), c.text) << c.x << " precision " << int(c.precision);
    }
    for (CellFormat f : {CellFormat::General, CellFormat::Decimal, CellFormat::Percent, CellFormat::Text}) {
        CellStyle s;
        s.format = f;
        EXPECT_EQ(s.format_number(Inf), "#NUM");
        EXPECT_EQ(s.format_number(-Inf), "#NUM");
        EXPECT_EQ(s.format_number(NaN), "#NUM");
    }
    // A percentage that overflows when scaled is not a number either.
    CellStyle percent;
    percent.format = CellFormat::Percent;
    EXPECT_EQ(percent.format_number(std::numeric_limits<double>::max()), "#NUM");
}

TEST(TableStyleJson, DefaultStyleLeavesOutEmptyCellStyles) {
    EXPECT_EQ(json::to_text(TableStyle{}),
              R"({"name":"Standard","textHeight":0.18,"margin":0.06,"title":true,"header":true})");
    const auto back = json::from_text<TableStyle>("{}");
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, TableStyle{});
}

TEST(TableStyleJson, CellStyleWritesAllMembers) {
    const std::string border = R"({"visible":true,"color":{"kind":"byBlock"},"lineweight":"byBlock"})";
    EXPECT_EQ(json::to_text(CellStyle{}),
              R"({"name":"Data","textStyle":"Standard","textHeight":0.18,"textColor":{"kind":"byBlock"},)"
              R"("fill":null,"align":4,"marginH":0.06,"marginV":0.06,"borders":{"top":)" +
                  border + R"(,"insideH":)" + border + R"(,"bottom":)" + border + R"(,"left":)" + border +
                  R"(,"insideV":)" + border + R"(,"right":)" + border +
                  R"(},"format":"general","precision":2,"merge":false})");
}

TEST(TableStyleJson, RoundTripsThroughTextAndTree) {
    TableStyle t;
    t.name = "Schedule";
    t.title = false;
    CellStyle s = named("Totals", 0.25);
    s.textColor = Color::index(3);
    s.fill = Color::true_color({255, 128, 0});
    s.format = CellFormat::Percent;
    s.precision = 0;
    s.merge = true;
    s.borders.insideV.visible = false;
    s.borders.bottom.lineweight = plinwark_doc::entity::Lineweight::width(35);
    t.cellStyles.push_back(s);
    t.cellStyles.push_back(named("Notes"));

    const auto text = json::from_text<TableStyle>(json::to_text(t));
    ASSERT_TRUE(text) << text.error().message();
    EXPECT_EQ(*text, t);
    const auto tree = json::from_value<TableStyle>(json::to_value(t));
    ASSERT_TRUE(tree) << tree.error().message();
    EXPECT_EQ(*tree, t);
}

TEST(TableStyleJson, ReadsCellStyleEdgeCases) {
    auto empty = json::from_text<CellStyle>("{}");
    ASSERT_TRUE(empty) << empty.error().message();
    EXPECT_EQ(*empty, CellStyle{});

    auto no_fill = json::from_text<CellStyle>(R"({"fill":null,"format":{"decimal":null},"align":0})");
    ASSERT_TRUE(no_fill) << no_fill.error().message();
    EXPECT_FALSE(no_fill->fill.has_value());
    EXPECT_EQ(no_fill->format, CellFormat::Decimal);
    EXPECT_EQ(no_fill->align, 0);  // reading does not sanitise

    auto partial = json::from_text<CellStyle>(R"({"borders":{"left":{"visible":false}},"unknown":[1,{"x":2}]})");
    ASSERT_TRUE(partial) << partial.error().message();
    CellStyle expected;
    expected.borders.left.visible = false;
    EXPECT_EQ(*partial, expected);

    struct Refusal {
        const char* text;
        const char* message;
    };
    const Refusal refusals[] = {
        {R"({"format":"Decimal"})",
         "unknown variant `Decimal`, expected one of `general`, `decimal`, `percent`, `text`"},
        {R"({"name":"a","name":"b"})", "duplicate field `name`"},
        {R"({"align":256})", "invalid value: integer `256`, expected u8"},
        {R"({"precision":2.0})", "invalid type: floating point `2.0`, expected u8"},
        {R"({"textHeight":null})", "invalid type: null, expected f64"},
    };
    for (const Refusal& r : refusals) {
        const auto got = json::from_text<CellStyle>(r.text);
        ASSERT_FALSE(got) << r.text;
        EXPECT_EQ(got.error().text(), r.message) << r.text;
    }
}

}  // namespace

}  // namespace cellstyle_test
