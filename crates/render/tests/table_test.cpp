#include <gtest/gtest.h>

#include <cmath>

#include "plinwark_doc/tables/tablebreak.hpp"
#include "plinwark_render/space.hpp"
#include "plinwark_render/table.hpp"
#include "test_drawings.hpp"

namespace {

using namespace plinwark_render;
using namespace plinwark_render::table;
namespace ent = plinwark_doc::entity;
using plinwark_doc::Drawing;
using plinwark_doc::header::HVal;
using plinwark_doc::tables::CellStyle;
using plinwark_doc::tables::TableStyle;

// A table of the given widths and heights at the origin, every cell holding
// its "row,col" as text.
ent::Table grid(std::vector<double> widths, std::vector<double> heights) {
    ent::Table t;
    t.colWidths = std::move(widths);
    t.rowHeights = std::move(heights);
    for (std::size_t r = 0; r < t.rowHeights.size(); ++r) {
        t.cells.emplace_back();
        for (std::size_t c = 0; c < t.colWidths.size(); ++c) {
            ent::TableCell cell;
            cell.text = std::to_string(r) + "," + std::to_string(c);
            t.cells.back().push_back(cell);
        }
    }
    return t;
}

// A "Data" cell style whose six borders carry the colour indexes 1 to 6:
// top, insideH, bottom, left, insideV, right.
CellStyle numbered_data() {
    CellStyle s;
    s.name = "Data";
    s.borders.top.color = Color::index(1);
    s.borders.insideH.color = Color::index(2);
    s.borders.bottom.color = Color::index(3);
    s.borders.left.color = Color::index(4);
    s.borders.insideV.color = Color::index(5);
    s.borders.right.color = Color::index(6);
    return s;
}

Drawing with_style(std::vector<CellStyle> cells) {
    Drawing d = Drawing::bare();
    TableStyle ts;
    ts.name = "Grid";
    ts.cellStyles = std::move(cells);
    d.table_styles.push_back(ts);
    return d;
}

TableLine line(Vec2 a, Vec2 b, int index) {
    return TableLine{a, b, Color::index(static_cast<std::uint8_t>(index)), Lineweight::by_block()};
}

TEST(Table, EdgesAndStyleLookup) {
    const std::vector<double> sizes{10, NAN, -2, 5};
    EXPECT_EQ(edges(sizes, 9), (std::vector<double>{0, 10, 10, 8, 13}));
    EXPECT_EQ(edges(sizes, 2), (std::vector<double>{0, 10, 10}));
    EXPECT_EQ(edges({}, 3), (std::vector<double>{0}));

    Drawing d = with_style({});
    ent::Table t;
    t.style = "gRID";
    EXPECT_EQ(table_style_of(d, t).name, "Grid");
    t.style = "Nowhere";
    const TableStyle fallback = table_style_of(d, t);
    EXPECT_EQ(fallback.name, "Standard");
    EXPECT_EQ(fallback.textHeight, 0.18);
    EXPECT_EQ(fallback.margin, 0.06);
    EXPECT_TRUE(fallback.title && fallback.header && fallback.cellStyles.empty());
}

TEST(Table, GridLinesJoinAlongEachBoundary) {
    Drawing d = with_style({numbered_data()});
    ent::Table t = grid({10, 20}, {5, 5});
    t.style = "Grid";
    const TableGeom g = layout(d, t);
    EXPECT_TRUE(g.fills.empty());
    const std::vector<TableLine> want{
        line({0, 0}, {30, 0}, 1),  line({0, -5}, {30, -5}, 2),  line({0, -10}, {30, -10}, 3),
        line({0, 0}, {0, -10}, 4), line({10, 0}, {10, -10}, 5), line({30, 0}, {30, -10}, 6),
    };
    EXPECT_EQ(g.lines, want);
    ASSERT_EQ(g.texts.size(), 4u);
    EXPECT_EQ(g.texts[3].text, "1,1");
    EXPECT_EQ(g.texts[3].row, 1u);
    EXPECT_EQ(g.texts[3].col, 1u);
}

TEST(Table, MergedCellsCoverTheirNeighbours) {
    Drawing d = with_style({numbered_data()});
    ent::Table t = grid({10, 20}, {5, 5});
    t.style = "Grid";
    t.cells[0][0].merged = std::pair<std::uint32_t, std::uint32_t>{1, 2};
    // A span of 0 counts as 1, and a span past the grid is cut at its edge.
    t.cells[1][0].merged = std::pair<std::uint32_t, std::uint32_t>{0, 1};
    EXPECT_EQ(table_covered(t), (std::vector<std::vector<bool>>{{false, true}, {false, false}}));
    t.cells[1][0].merged = std::pair<std::uint32_t, std::uint32_t>{7, 7};
    EXPECT_EQ(table_covered(t), (std::vector<std::vector<bool>>{{false, true}, {false, true}}));
    t.cells[1][0].merged.reset();

    const TableGeom g = layout(d, t);
    const std::vector<TableLine> want{
        line({0, 0}, {30, 0}, 1),  line({0, -5}, {30, -5}, 2),   line({0, -10}, {30, -10}, 3),
        line({0, 0}, {0, -10}, 4), line({10, -5}, {10, -10}, 5), line({30, 0}, {30, -10}, 6),
    };
    EXPECT_EQ(g.lines, want);
    ASSERT_EQ(g.texts.size(), 3u);
    for (const auto& text : g.texts) EXPECT_NE(text.text, "0,1");
    // The merged cell's centre anchor lies midway across both columns.
    CellStyle centred = numbered_data();
    centred.align = 5;
    d.table_styles.back().cellStyles = {centred};
    const TableGeom c = layout(d, t);
    EXPECT_EQ(c.texts[0].position, (Vec2{15, -2.5}));
}

TEST(Table, StyleNamesByRowAndCaseAndFills) {
    CellStyle title;
    title.name = "Title";
    title.textStyle = "T";
    CellStyle header;
    header.name = "Header";
    header.textStyle = "H";
    header.fill = Color::index(3);
    CellStyle data = numbered_data();
    data.textStyle = "D";
    Drawing d = with_style({title, header, data});
    ent::Table t = grid({10, 20}, {5, 5, 5});
    t.style = "Grid";
    t.header = true;
    const auto styles_of = [&](const ent::Table& table) {
        std::vector<std::string> out;
        for (const auto& text : layout(d, table).texts) out.push_back(text.text_style);
        return out;
    };
    EXPECT_EQ(styles_of(t), (std::vector<std::string>{"H", "H", "D", "D", "D", "D"}));
    t.title = true;
    EXPECT_EQ(styles_of(t), (std::vector<std::string>{"T", "T", "H", "H", "D", "D"}));
    // Row styles come before the position, the cell's own style (trimmed) before both.
    t.rowStyles = {"", " header "};
    t.cells[2][1].style = " title";
    EXPECT_EQ(styles_of(t), (std::vector<std::string>{"T", "T", "H", "H", "D", "T"}));

    // Fills: the header row, one quad per cell, lower-left first.
    const TableGeom g = layout(d, t);
    ASSERT_EQ(g.fills.size(), 2u);
    EXPECT_EQ(g.fills[1].corners, (std::array<Vec2, 4>{Vec2{10, -10}, Vec2{30, -10}, Vec2{30, -5}, Vec2{10, -5}}));
    EXPECT_EQ(g.fills[1].color, Color::index(3));

    // "data" in lower case shares the fallback's style: inside border between them.
    ent::Table plain = grid({10, 20}, {5});
    plain.style = "Grid";
    plain.cells[0][0].style = "data";
    const TableGeom p = layout(d, plain);
    ASSERT_EQ(p.lines.size(), 5u);
    EXPECT_EQ(p.lines[3], line({10, 0}, {10, -5}, 5));
}

TEST(Table, BordersBetweenDifferentStyles) {
    // A "Data" and an "Other" cell side by side: the right cell's left border,
    // shown only when both facing borders are.
    CellStyle other = numbered_data();
    other.name = "Other";
    other.borders.left.color = Color::index(40);
    for (const bool left_shows : {true, false}) {
        for (const bool right_shows : {true, false}) {
            CellStyle data = numbered_data();
            data.borders.right.visible = left_shows;
            CellStyle o = other;
            o.borders.left.visible = right_shows;
            Drawing d = with_style({data, o});
            ent::Table t = grid({10, 20}, {5});
            t.style = "Grid";
            t.cells[0][1].style = "Other";
            const TableGeom g = layout(d, t);
            bool found = false;
            for (const auto& l : g.lines) {
                if (l.from == Vec2{10, 0}) {
                    found = true;
                    EXPECT_EQ(l.color, Color::index(40));
                }
            }
            EXPECT_EQ(found, left_shows && right_shows) << left_shows << right_shows;
        }
    }
}

TEST(Table, TextPlacementScaleAndAlignment) {
    struct Case {
        std::uint8_t align;
        Vec2 at;
        std::uint8_t used;
    };
    // Widths (10, 20), heights (5, 5), scale 2: margins 0.12 and 0.24.
    const Case cases[] = {
        {0, {0.12, -0.24}, 1}, {1, {0.12, -0.24}, 1}, {2, {5, -0.24}, 2},     {3, {9.88, -0.24}, 3},
        {5, {5, -2.5}, 5},     {9, {9.88, -4.76}, 9}, {12, {9.88, -4.76}, 9},
    };
    for (const auto& c : cases) {
        CellStyle data;
        data.align = c.align;
        data.marginH = 0.06;
        data.marginV = 0.12;
        Drawing d = with_style({data});
        ent::Table t = grid({10, 20}, {5, 5});
        t.style = "Grid";
        t.textHeight = 0.36;
        t.cells[0][1].textHeight = 1.0;
        t.cells[1][0].textHeight = NAN;
        const TableGeom g = layout(d, t);
        ASSERT_EQ(g.texts.size(), 4u);
        EXPECT_NEAR(g.texts[0].position.x, c.at.x, 1e-12) << int(c.align);
        EXPECT_NEAR(g.texts[0].position.y, c.at.y, 1e-12) << int(c.align);
        EXPECT_EQ(g.texts[0].align, c.used);
        EXPECT_NEAR(g.texts[0].height, 0.36, 1e-12);
        EXPECT_NEAR(g.texts[1].height, 2.0, 1e-12);
        EXPECT_NEAR(g.texts[2].height, 0.36, 1e-12);
    }
}

TEST(Table, LimitsAndDamagedSizes) {
    Drawing d = Drawing::bare();
    ent::Table big;
    big.insert = {1, 2, 0};
    big.colWidths.assign(1001, 1.0);
    big.rowHeights.assign(1000, 2.0);
    const TableGeom g = layout(d, big);
    const auto bb = [](Vec2 a, Vec2 b) { return TableLine{a, b, Color::by_block(), Lineweight::by_block()}; };
    EXPECT_EQ(g.lines, (std::vector<TableLine>{bb({1, 2}, {1002, 2}), bb({1002, 2}, {1002, -1998}),
                                               bb({1002, -1998}, {1, -1998}), bb({1, -1998}, {1, 2})}));
    EXPECT_TRUE(g.fills.empty() && g.texts.empty());
    const auto covered = table_covered(big);
    ASSERT_EQ(covered.size(), 1000u);
    EXPECT_TRUE(covered[0].empty());

    // More than 10000 columns are cut to 10000 (here 10000 x 1 positions fit).
    ent::Table wide;
    wide.colWidths.assign(10'005, 1.0);
    wide.rowHeights = {1};
    EXPECT_EQ(table_covered(wide)[0].size(), 10'000u);
    const TableGeom w = layout(d, wide);
    ASSERT_FALSE(w.lines.empty());
    EXPECT_EQ(w.lines.front().to, (Vec2{10'000, 0}));

    ent::Table empty = grid({}, {1, 2});
    EXPECT_EQ(layout(d, empty), TableGeom{});
    // A NaN width repeats its edge; cells and rows beyond the grid are ignored.
    ent::Table nan = grid({10, NAN, 5}, {2});
    nan.cells.push_back(nan.cells[0]);
    ent::TableCell extra;
    extra.text = "extra";
    nan.cells[0].push_back(extra);
    const TableGeom n = layout(d, nan);
    ASSERT_EQ(n.texts.size(), 3u);
    EXPECT_EQ(n.lines.front(), bb({0, 0}, {15, 0}));
}

// Five rows of height 1 with a header row, broken downwards at height 3:
// parts show rows {0, 1, 2} and {0, 3, 4}.
ent::Table broken() {
    ent::Table t = grid({10}, {1, 1, 1, 1, 1});
    t.style = "Grid";
    t.header = true;
    ent::TableBreak b;
    b.enabled = true;
    b.direction = ent::BreakDirection::Down;
    b.height = 3;
    b.spacing = 0.5;
    t.breaks = b;
    return t;
}

TEST(Table, BrokenTablesJoinTheirParts) {
    CellStyle header;
    header.name = "Header";
    header.textStyle = "H";
    header.align = 1;
    header.marginH = 0;
    header.marginV = 0;
    Drawing d = with_style({header});
    ent::Table t = broken();
    const auto parts = plinwark_doc::tables::tablebreak::parts(t);
    ASSERT_EQ(parts.size(), 2u);
    ASSERT_EQ(parts[1].rows, (std::vector<std::size_t>{0, 3, 4}));

    const TableGeom g = table_geometry(d, t);
    std::vector<std::size_t> rows;
    for (const auto& text : g.texts) rows.push_back(text.row);
    EXPECT_EQ(rows, (std::vector<std::size_t>{0, 1, 2, 0, 3, 4}));
    // The repeated header keeps its style and sits at the second part's top.
    EXPECT_EQ(g.texts[3].text_style, "H");
    EXPECT_EQ(g.texts[3].text, "0,0");
    EXPECT_EQ(g.texts[3].position, (Vec2{0, -3.5}));

    // Without breaking, the geometry is the layout itself.
    t.breaks->enabled = false;
    EXPECT_EQ(table_geometry(d, t), layout(d, t));
}

TEST(Table, MergesAreCutAtPartBoundaries) {
    Drawing d = with_style({numbered_data()});
    ent::Table t = broken();
    // Rows 2 to 4 merged: row 2 ends the first part, rows 3 and 4 follow in the second.
    t.cells[2][0].merged = std::pair<std::uint32_t, std::uint32_t>{3, 1};
    const TableGeom g = table_geometry(d, t);
    std::vector<std::string> texts;
    for (const auto& text : g.texts) texts.push_back(text.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"0,0", "1,0", "2,0", "0,0", "3,0", "4,0"}));
    // The first part closes under row 2; the second has a border between rows 3 and 4.
    const auto has = [&](Vec2 a, Vec2 b) {
        for (const auto& l : g.lines) {
            if (l.from == a && l.to == b) return true;
        }
        return false;
    };
    EXPECT_TRUE(has({0, -3}, {10, -3}));
    EXPECT_TRUE(has({0, -5.5}, {10, -5.5}));

    // A header merged over rows 0 and 1: the repeated header in the second
    // part stands above row 3, which it must not cover.
    ent::Table h = broken();
    h.cells[0][0].merged = std::pair<std::uint32_t, std::uint32_t>{2, 1};
    texts.clear();
    for (const auto& text : table_geometry(d, h).texts) texts.push_back(text.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"0,0", "2,0", "0,0", "3,0", "4,0"}));
}

TEST(Table, DrawingColoursWidthsAndOptions) {
    struct Case {
        Lineweight lw;
        std::optional<std::int64_t> lwdefault;
        float mm;
    };
    const Case cases[] = {
        {Lineweight::default_width(), 35, 0.35f},    {Lineweight::default_width(), std::nullopt, 0.25f},
        {Lineweight::default_width(), 300, 0.25f},   {Lineweight::default_width(), -1, 0.25f},
        {Lineweight::width(50), std::nullopt, 0.5f}, {Lineweight::by_block(), std::nullopt, 0.3f},
    };
    for (const auto& c : cases) {
        CellStyle data;
        for (auto* b : {&data.borders.top, &data.borders.insideH, &data.borders.bottom, &data.borders.left,
                        &data.borders.insideV, &data.borders.right}) {
            b->lineweight = c.lw;
        }
        Drawing d = with_style({data});
        d.header.vars.erase("LWDEFAULT");
        if (c.lwdefault) d.header.set("LWDEFAULT", HVal::integer(*c.lwdefault));
        ent::Table t = grid({10}, {5});
        t.style = "Grid";
        t.cells.clear();
        ent::Common com;
        com.lineweight = Lineweight::width(30);
        plinwark_render::testing::add(d, t, com);
        Options o;
        o.lineweights = true;
        const DisplayList list = build_space(d, std::nullopt, o, false);
        std::size_t borders = 0;
        for (const DrawItem& it : list.items) {
            if (it.kind == DrawKind::Polyline && it.count == 2) {
                ++borders;
                EXPECT_FLOAT_EQ(it.width, c.mm);
            }
        }
        EXPECT_EQ(borders, 4u);
    }

    // Fills: ByLayer takes the entity's ink, index 7 is a contrast colour,
    // a true colour keeps its red, green and blue.
    const std::pair<Color, DrawItem> fills[] = {
        {Color::by_layer(), DrawItem{.r = 255, .g = 0, .b = 0, .kind = DrawKind::Fill}},
        {Color::index(7), DrawItem{.r = 255, .g = 255, .b = 255, .kind = DrawKind::Fill, .contrast = true}},
        {Color::true_color({1, 2, 3}), DrawItem{.r = 1, .g = 2, .b = 3, .kind = DrawKind::Fill}},
    };
    for (const auto& [fill, want] : fills) {
        CellStyle data;
        data.fill = fill;
        Drawing d = with_style({data});
        ent::Table t = grid({10}, {5});
        t.style = "Grid";
        ent::Common red;
        red.color = Color::index(1);
        plinwark_render::testing::add(d, t, red);
        const DisplayList all = build_space(d, std::nullopt, Options{}, false);
        std::size_t found = 0;
        for (const DrawItem& it : all.items) {
            if (it.kind != DrawKind::Fill) continue;
            ++found;
            EXPECT_EQ(it.count, 6u);
            EXPECT_EQ(it.r, want.r);
            EXPECT_EQ(it.g, want.g);
            EXPECT_EQ(it.b, want.b);
            EXPECT_EQ(it.contrast, want.contrast);
        }
        EXPECT_EQ(found, 1u);

        // Fill off: no triangles; text off: only the four borders.
        Options no_fill;
        no_fill.fill = false;
        const DisplayList nf = build_space(d, std::nullopt, no_fill, false);
        for (const DrawItem& it : nf.items) EXPECT_NE(it.kind, DrawKind::Fill);
        EXPECT_GT(nf.items.size(), 4u);
        Options no_text;
        no_text.fill = false;
        no_text.text = false;
        EXPECT_EQ(build_space(d, std::nullopt, no_text, false).items.size(), 4u);
    }
}

}  // namespace
