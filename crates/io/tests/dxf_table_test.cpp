// Table styles read back from TABLESTYLE groups, and the TABLEX and
// CELLSTYLES records of the PLINWARK extension data.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf_table.hpp"
#include "tag_builders.hpp"

namespace {

namespace dt = plinwark_io::dxf_table;
using io_test::i;
using io_test::r;
using io_test::s;
using io_test::Tags;
using plinwark_color::Color;
using plinwark_doc::entity::Lineweight;
using plinwark_doc::entity::Table;
using plinwark_doc::entity::TableCell;
using plinwark_doc::tables::CellStyle;
using plinwark_doc::tables::TableStyle;

Tags style_head(Tags header) {
    Tags out{s(0, "TABLESTYLE"), s(5, "2A"), s(100, "AcDbTableStyle")};
    out.insert(out.end(), header.begin(), header.end());
    return out;
}

Tags with(Tags base, const Tags& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

Tags section(const std::string& text_style, const Tags& groups) { return with({s(7, text_style)}, groups); }

TEST(DxfTableStyle, HeaderValues) {
    struct Case {
        const char* what;
        Tags tags;
        double height;
        double margin;
        bool title;
        bool header;
    };
    const Case cases[] = {
        {"no sections", style_head({}), 0.18, 0.06, true, true},
        {"height 0", with(style_head({}), section("Standard", {r(140, 0.0)})), 0.18, 0.06, true, true},
        {"height -1", with(style_head({}), section("Standard", {r(140, -1.0)})), 0.18, 0.06, true, true},
        {"height 2.5", with(style_head({}), section("Standard", {r(140, 2.5)})), 2.5, 0.06, true, true},
        {"margin -1", style_head({r(40, -1.0)}), 0.18, 0.06, true, true},
        {"margin 0", style_head({r(40, 0.0)}), 0.18, 0.0, true, true},
        {"title hidden", style_head({i(280, 1), i(281, 0)}), 0.18, 0.06, false, true},
        {"header hidden", style_head({i(280, 0), i(281, 1)}), 0.18, 0.06, true, false},
    };
    for (const auto& c : cases) {
        const TableStyle st = dt::read_table_style("T", c.tags);
        EXPECT_EQ(st.name, "T") << c.what;
        EXPECT_DOUBLE_EQ(st.textHeight, c.height) << c.what;
        EXPECT_DOUBLE_EQ(st.margin, c.margin) << c.what;
        EXPECT_EQ(st.title, c.title) << c.what;
        EXPECT_EQ(st.header, c.header) << c.what;
    }
}

TEST(DxfTableStyle, SectionGroups) {
    const Tags tags =
        with(style_head({}),
             section("Standard", {i(170, 12), i(62, -5), i(283, 1), i(274, 212), i(275, -3), i(276, 40), i(284, 0)}));
    const CellStyle data = dt::read_table_style("T", tags).cell_style("Data");
    const CellStyle base = *TableStyle{}.base_cell_style("Data");
    EXPECT_EQ(data.align, base.align);
    EXPECT_EQ(data.textColor, Color::by_layer());
    EXPECT_EQ(data.fill, Color::index(7));
    EXPECT_EQ(data.borders.top.lineweight, Lineweight::by_layer());
    EXPECT_EQ(data.borders.insideH.lineweight, Lineweight::default_width());
    EXPECT_EQ(data.borders.bottom.lineweight, Lineweight::width(40));
    EXPECT_FALSE(data.borders.top.visible);
    EXPECT_EQ(data.borders.right, base.borders.right);

    const Tags no_fill = with(style_head({}), section("Standard", {i(63, 3), i(283, 0)}));
    EXPECT_FALSE(dt::read_table_style("T", no_fill).cell_style("Data").fill.has_value());
}

TEST(DxfTableStyle, OnlyThreeSectionsCount) {
    Tags tags = style_head({});
    for (const char* style : {"A", "B", "C", "D"}) tags = with(tags, section(style, {i(170, 9)}));
    const TableStyle st = dt::read_table_style("T", tags);
    EXPECT_EQ(st.cell_style("Data").textStyle, "A");
    EXPECT_EQ(st.cell_style("Header").textStyle, "B");
    EXPECT_EQ(st.cell_style("Title").textStyle, "C");
    EXPECT_EQ(st.cellStyles.size(), 3u);
}

TEST(DxfTableStyle, WrittenSectionsReadBack) {
    TableStyle st;
    st.name = "Plan";
    st.textHeight = 0.25;
    st.margin = 0.1;
    st.title = false;
    CellStyle data = *st.base_cell_style("Data");
    data.align = 0;
    data.fill = Color::index(3);
    data.borders.left.lineweight = Lineweight::width(250);
    const auto written = dt::cell_type_tags(data, "Standard");
    EXPECT_EQ(written[2], i(170, 1));
    EXPECT_EQ(written[9], i(277, 211));

    Tags tags = style_head({r(40, st.margin), r(41, st.margin), i(280, 1), i(281, 0)});
    tags = with(tags, written);
    const TableStyle back = dt::read_table_style("Plan", tags);
    EXPECT_DOUBLE_EQ(back.textHeight, 0.25);
    EXPECT_FALSE(back.title);
    const CellStyle got = back.cell_style("Data");
    EXPECT_EQ(got.align, 1);
    EXPECT_EQ(got.fill, Color::index(3));
    EXPECT_EQ(got.borders.left.lineweight, Lineweight::width(211));
}

Tags ext(const std::vector<std::string>& strings) {
    Tags out{s(1001, "PLINWARK")};
    for (const auto& t : strings) out.push_back(s(1000, t));
    return out;
}

TEST(DxfTableStyle, CellStylesRecordReplacesTheSections) {
    TableStyle own;
    CellStyle note;
    note.name = "Note";
    note.textHeight = 0.5;
    own.set_cell_style(note);
    Tags tags = with(style_head({}), section("Standard", {i(170, 9)}));
    tags = with(tags, ext(dt::cell_styles_xdata(own)));
    const TableStyle back = dt::read_table_style("T", tags);
    ASSERT_EQ(back.cellStyles.size(), 1u);
    EXPECT_EQ(back.cellStyles[0].name, "Note");

    // Another version, or broken JSON, leaves the sections in effect.
    for (const std::string bad : {R"({"v":2,"styles":[]})", R"({"v":1,"styles":[)", R"({"styles":[]})"}) {
        const Tags t = with(with(style_head({}), section("Standard", {i(170, 9)})), ext({"CELLSTYLES", bad}));
        EXPECT_EQ(dt::read_table_style("T", t).cell_style("Data").align, 9) << bad;
    }
}

TEST(DxfTableRecords, PayloadMarker) {
    struct Case {
        Tags tags;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {ext({"TABLEX", "ab", "cd"}), "abcd"},
        {ext({"  TABLEX ", "ab"}), "ab"},
        {ext({"tablex", "ab"}), std::nullopt},
        {ext({"TABLEX2", "ab"}), std::nullopt},
        {with(ext({"TABLEX", "ab"}), {i(1070, 3), s(1000, "cd")}), "abcd"},
        {with(ext({"TABLEX", "ab"}), {s(1001, "OTHER"), s(1000, "cd")}), "ab"},
        {Tags{s(1001, "OTHER"), s(1000, "TABLEX"), s(1000, "ab")}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(dt::payload(c.tags, "TABLEX"), c.text);
}

Table three_rows() {
    Table t;
    t.cells.assign(3, std::vector<TableCell>(2));
    return t;
}

TEST(DxfTableRecords, TableWithNothingOfItsOwnWritesNoRecord) { EXPECT_TRUE(dt::table_xdata(three_rows()).empty()); }

TEST(DxfTableRecords, TableRecordRoundTrip) {
    Table t = three_rows();
    t.rowStyles = {"Title", "Header", "Data"};
    t.cells[1][1].style = "Money";
    t.cells[2][0].formula = "=A1+A2";
    plinwark_doc::entity::TableBreak b;
    b.enabled = true;
    b.heights = {1.5, 2.25};
    b.offsets = {{1.0, 2.0}};
    t.breaks = b;
    t.dataLink = plinwark_doc::entity::DataLink{"data.xlsx", 4};
    const auto strings = dt::table_xdata(t);
    ASSERT_GE(strings.size(), 2u);
    EXPECT_EQ(strings[0], "TABLEX");
    EXPECT_EQ(strings[1].substr(0, 7), R"({"v":1,)");

    Table back = three_rows();
    dt::read_table_xdata(ext(strings), back);
    EXPECT_EQ(back, t);
}

TEST(DxfTableRecords, TableRecordLimits) {
    const auto read = [](const std::string& json) {
        Table t = three_rows();
        t.rowStyles = {"Old"};
        t.cells[0][0].style = "Kept";
        dt::read_table_xdata(ext({"TABLEX", json}), t);
        return t;
    };
    // Too many rows keep the first ones; cells outside the table are passed over.
    Table t = read(R"({"v":1,"rows":["a","b","c","d"],"cells":[[5,0,"X",null],[0,1,"Y","=1"]]})");
    EXPECT_EQ(t.rowStyles, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(t.cells[0][0].style, "Kept");
    EXPECT_EQ(t.cells[0][1].style, "Y");
    EXPECT_EQ(t.cells[0][1].formula, "=1");
    // Another version, a broken cell entry or trailing text change nothing.
    for (const std::string bad : {R"({"v":2,"rows":["a"]})", R"({"v":1,"cells":[[0,0,"Y"]]})",
                                  R"({"v":1,"rows":["a"]}x)", R"({"rows":["a"]})"}) {
        EXPECT_EQ(read(bad).rowStyles, std::vector<std::string>{"Old"}) << bad;
    }
    // A blank link path gives no link; 1,500 break heights keep 1,000.
    std::string heights;
    for (int k = 0; k < 1500; ++k) heights += (k ? ",1" : "1");
    t = read(R"({"v":1,"link":{"path":"   ","startRow":0},"breaks":{"enabled":true,"direction":"down",)"
             R"("repeatTop":true,"repeatBottom":false,"height":0,"heights":[)" +
             heights + R"(],"spacing":0.5,"offsets":[]}})");
    EXPECT_FALSE(t.dataLink.has_value());
    ASSERT_TRUE(t.breaks.has_value());
    EXPECT_EQ(t.breaks->heights.size(), 1000u);
    EXPECT_TRUE(t.rowStyles.empty());
}

}  // namespace
