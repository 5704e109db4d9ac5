// The DXF writer's tables with their "*T" blocks, the associations of
// dimensions with the entities they measure (extension dictionary and
// DIMASSOC object), and the moment generated block entities take their
// handles. The renderer's geometry comes in through the installable
// sources; here small stand-ins give fixed geometry.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_dxf/writer.hpp"
#include "plinwark_io/dxf_read.hpp"
#include "plinwark_io/dxf_write.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace dxf_write_table_assoc_test {

namespace {

namespace dw = plinwark_io::dxf_write;
namespace ent = plinwark_doc::entity;
using plinwark_doc::Drawing;
using plinwark_dxf::Tag;
using Tags = std::vector<Tag>;

struct Record {
    std::string type;
    Tags tags;
};

std::vector<Record> records(const Tags& tags) {
    std::vector<Record> out;
    for (const auto& t : tags) {
        if (t.code == 0) {
            out.push_back(Record{t.str(), {}});
        } else if (!out.empty()) {
            out.back().tags.push_back(t);
        }
    }
    return out;
}

std::vector<Tags> records_of(const Tags& tags, std::string_view type) {
    std::vector<Tags> out;
    for (auto& r : records(tags)) {
        if (r.type == type) out.push_back(std::move(r.tags));
    }
    return out;
}

std::vector<std::string> values(const Tags& rec, int code) {
    std::vector<std::string> out;
    for (const auto& t : rec) {
        if (t.code == code) out.push_back(t.str());
    }
    return out;
}

std::string first(const Tags& rec, int code) {
    const auto v = values(rec, code);
    return v.empty() ? std::string() : v.front();
}

// The (code, text) pairs of a record, for comparing runs of groups.
std::vector<std::pair<int, std::string>> pairs(const Tags& rec) {
    std::vector<std::pair<int, std::string>> out;
    for (const auto& t : rec) out.emplace_back(t.code, t.str());
    return out;
}

std::uint64_t num(const std::string& hex) { return std::stoull(hex, nullptr, 16); }

Drawing read_back(const std::string& bytes) {
    auto d = plinwark_io::dxf::read(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_TRUE(d.has_value()) << (d ? "" : d.error().message());
    return d ? std::move(*d) : Drawing{};
}

// Geometry standing in for the renderer's: one fill around the table's
// first cell, one border piece, one text per non-empty cell (in a style the
// drawing lacks), and a cell covered right of a cell that spans columns.
std::optional<dw::TableGeometry> fake_table(const Drawing&, const ent::Table& t) {
    dw::TableGeometry g;
    const double x = t.insert.x;
    const double y = t.insert.y;
    g.fills.push_back(
        dw::TableFill{{{{x, y}, {x + 4, y}, {x + 4, y - 1}, {x, y - 1}}}, plinwark_color::Color::index(3)});
    g.lines.push_back(dw::TableLine{{x, y}, {x + 4, y}});
    for (const auto& row : t.cells) {
        for (const auto& cell : row) {
            g.texts.push_back(
                dw::TableText{"NoSuchStyle", cell.text, {x + 1, y - 0.5}, 0.25, plinwark_color::Color::index(5), 5});
        }
    }
    g.covered.resize(t.rowHeights.size(), std::vector<bool>(t.colWidths.size(), false));
    for (std::size_t r = 0; r < t.cells.size() && r < g.covered.size(); ++r) {
        for (std::size_t c = 0; c < t.cells[r].size(); ++c) {
            const auto& m = t.cells[r][c].merged;
            if (!m) continue;
            for (std::size_t k = 1; k < m->second && c + k < g.covered[r].size(); ++k) g.covered[r][c + k] = true;
        }
    }
    return g;
}

// Dimension geometry standing in for the renderer's: two lines and a text.
std::optional<dw::DimGeometry> fake_dimension(const Drawing&, const ent::Dimension&, dw::DimGeometryUse) {
    dw::DimGeometry g;
    g.measurement = 10.0;
    g.polylines = {{{0, 0}, {10, 0}}, {{0, 1}, {10, 1}}};
    g.text = "10";
    g.text_height = 2.5;
    return g;
}

// Installs the stand-in sources for one test and removes them after it.
struct Sources {
    Sources() {
        dw::set_table_geometry_source(&fake_table);
        dw::set_dim_geometry_source(&fake_dimension);
    }
    ~Sources() {
        dw::set_table_geometry_source(nullptr);
        dw::set_dim_geometry_source(nullptr);
    }
    Sources(const Sources&) = delete;
    Sources& operator=(const Sources&) = delete;
};

// A table of the given rows and columns, 1 by 4 units a cell, its cell
// (0, 0) spanning `span` columns.
ent::Table grid(std::size_t rows, std::size_t cols, std::uint32_t span) {
    ent::Table t;
    t.insert = {100, 50, 0};
    t.rowHeights.assign(rows, 1.0);
    t.colWidths.assign(cols, 4.0);
    t.cells.assign(rows, std::vector<ent::TableCell>(cols));
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < cols; ++c) t.cells[r][c].text = "r" + std::to_string(r) + "c" + std::to_string(c);
    }
    if (span > 1) t.cells[0][0].merged = std::pair<std::uint32_t, std::uint32_t>{1, span};
    t.title = true;
    t.textHeight = 0.25;
    return t;
}

Drawing with_entities(const std::vector<ent::EntityKind>& kinds) {
    Drawing d = Drawing::new_metric();
    for (const auto& k : kinds) EXPECT_TRUE(d.add(plinwark_doc::Space::model(), {}, k).has_value());
    return d;
}

// The cells of an ACAD_TABLE record, each as its groups from 171 on.
std::vector<Tags> cells_of(const Tags& rec) {
    std::vector<Tags> out;
    for (const auto& t : rec) {
        if (t.code >= 1000) break;
        if (t.code == 171) out.emplace_back();
        if (!out.empty()) out.back().push_back(t);
    }
    return out;
}

}  // namespace

TEST(DxfWriteTable, CellsSpansAndCoveredCells) {
    const Sources sources;
    const Drawing d = with_entities({ent::EntityKind::make<ent::KindId::Table>(grid(3, 2, 2))});
    const Tags tags = dw::tags_for(d, dw::R2018, dw::R2018);
    const auto tables = records_of(tags, "ACAD_TABLE");
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(first(tables[0], 91), "3");
    EXPECT_EQ(first(tables[0], 92), "2");
    const auto cells = cells_of(tables[0]);
    ASSERT_EQ(cells.size(), 6u);
    struct Case {
        std::size_t cell;
        const char* flag;
        const char* cols;
        const char* rows;
    };
    // (0,0) spans two columns; (0,1) is under it; the others are plain.
    for (const Case& c : {Case{0, "1", "2", "1"}, Case{1, "1", "0", "0"}, Case{2, "0", "1", "1"},
                          Case{3, "0", "1", "1"}, Case{4, "0", "1", "1"}, Case{5, "0", "1", "1"}}) {
        EXPECT_EQ(first(cells[c.cell], 173), c.flag) << c.cell;
        EXPECT_EQ(first(cells[c.cell], 175), c.cols) << c.cell;
        EXPECT_EQ(first(cells[c.cell], 176), c.rows) << c.cell;
    }
    EXPECT_EQ(values(cells[3], 1), std::vector<std::string>{"r1c1"});
}

TEST(DxfWriteTable, LongTextsAndLargeGrids) {
    const Sources sources;
    ent::Table text = grid(1, 1, 1);
    text.cells[0][0].text = std::string(600, 'x');
    text.cells[0][0].textHeight = 0.5;
    ent::Table tall = grid(20'000, 1, 1);
    ent::Table empty = grid(1, 1, 1);
    empty.cells[0][0].text.clear();
    const Drawing d =
        with_entities({ent::EntityKind::make<ent::KindId::Table>(text), ent::EntityKind::make<ent::KindId::Table>(tall),
                       ent::EntityKind::make<ent::KindId::Table>(empty)});
    const auto tables = records_of(dw::tags_for(d, dw::R2018, dw::R2018), "ACAD_TABLE");
    ASSERT_EQ(tables.size(), 3u);
    // 600 characters: 250 and 250 under group 2, the last 100 under group 1.
    const auto cell = cells_of(tables[0]).at(0);
    const auto twos = values(cell, 2);
    ASSERT_EQ(twos.size(), 2u);
    EXPECT_EQ(twos[0].size(), 250u);
    EXPECT_EQ(twos[1].size(), 250u);
    EXPECT_EQ(values(cell, 1), std::vector<std::string>{std::string(100, 'x')});
    EXPECT_EQ(values(cell, 140), std::vector<std::string>{"0.5"});
    EXPECT_EQ(first(tables[1], 91), "10000");
    EXPECT_EQ(values(tables[1], 141).size(), 10'000u);
    EXPECT_EQ(cells_of(tables[1]).size(), 10'000u);
    EXPECT_EQ(values(cells_of(tables[2]).at(0), 1), std::vector<std::string>{""});
    EXPECT_TRUE(values(cells_of(tables[2]).at(0), 140).empty());
}

TEST(DxfWriteTable, BlocksNamedAfterTheDrawingsOwnAndDrawnRelativeToTheTable) {
    const Sources sources;
    Drawing d = with_entities({ent::EntityKind::make<ent::KindId::Table>(grid(1, 1, 1)),
                               ent::EntityKind::make<ent::KindId::Table>(grid(1, 2, 1))});
    // The drawing has a block *T1 of its own (referenced, so it is written).
    auto own = plinwark_doc::tables::Block::make("*T1");
    d.blocks.emplace("*T1", plinwark_support::make_shared_value<plinwark_doc::tables::Block>(std::move(own)));
    ent::Insert ins;
    ins.block = "*T1";
    ASSERT_TRUE(d.add(plinwark_doc::Space::model(), {}, ent::EntityKind{ins}));
    const Tags tags = dw::tags_for(d, dw::R2018, dw::R2018);
    const auto tables = records_of(tags, "ACAD_TABLE");
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(first(tables[0], 2), "*T2");
    EXPECT_EQ(first(tables[1], 2), "*T3");
    // Group 343 names the block's record; the block is anonymous.
    std::map<std::string, std::string> record_of;
    for (const auto& r : records_of(tags, "BLOCK_RECORD")) record_of[first(r, 2)] = first(r, 5);
    EXPECT_EQ(first(tables[0], 343), record_of.at("*T2"));
    EXPECT_EQ(first(tables[1], 343), record_of.at("*T3"));

    // The block's entities: the fill as a SOLID (corners first, second,
    // fourth, third), the border as a LINE, the text as an MTEXT in the
    // Standard style, all relative to the insertion point (100, 50).
    std::vector<Record> block;
    bool in = false;
    for (auto& r : records(tags)) {
        if (r.type == "BLOCK") in = first(r.tags, 2) == "*T2";
        if (in && r.type == "BLOCK") {
            EXPECT_EQ(first(r.tags, 70), "1");
        }
        if (r.type == "ENDBLK") in = false;
        if (in && r.type != "BLOCK") block.push_back(std::move(r));
    }
    ASSERT_EQ(block.size(), 3u);
    EXPECT_EQ(block[0].type, "SOLID");
    EXPECT_EQ(values(block[0].tags, 10), std::vector<std::string>{"0.0"});
    EXPECT_EQ(values(block[0].tags, 11), std::vector<std::string>{"4.0"});
    EXPECT_EQ(values(block[0].tags, 12), std::vector<std::string>{"0.0"});
    EXPECT_EQ(values(block[0].tags, 22), std::vector<std::string>{"-1.0"});
    EXPECT_EQ(values(block[0].tags, 13), std::vector<std::string>{"4.0"});
    EXPECT_EQ(first(block[0].tags, 62), "3");
    EXPECT_EQ(block[1].type, "LINE");
    EXPECT_EQ(first(block[1].tags, 62), "0");
    EXPECT_EQ(block[2].type, "MTEXT");
    EXPECT_EQ(first(block[2].tags, 7), "Standard");
    EXPECT_EQ(first(block[2].tags, 71), "5");
    EXPECT_EQ(first(block[2].tags, 62), "5");
    EXPECT_EQ(first(block[2].tags, 10), "1.0");
}

TEST(DxfWriteTable, WithoutGeometryTheBlockIsEmptyAndTheTableReadsBack) {
    ent::Table t = grid(2, 3, 2);
    t.header = true;
    t.style = "Standard";
    const Drawing d = with_entities({ent::EntityKind::make<ent::KindId::Table>(t)});
    EXPECT_TRUE(dw::left_out(d).empty());
    const Tags tags = dw::tags_for(d, dw::R2018, dw::R2018);
    bool in = false;
    std::size_t inside = 0;
    for (const auto& r : records(tags)) {
        if (r.type == "BLOCK") in = first(r.tags, 2) == "*T1";
        if (in && r.type != "BLOCK" && r.type != "ENDBLK") ++inside;
        if (r.type == "ENDBLK") in = false;
    }
    EXPECT_EQ(inside, 0u);
    for (const std::uint8_t v : {dw::R2000, dw::R2018}) {
        for (const bool binary : {false, true}) {
            const Drawing back = read_back(binary ? dw::write_binary(d, v) : dw::write_ascii(d, v));
            ASSERT_EQ(back.model.len(), 1u);
            const auto* got = (*back.model.begin())->kind.get_if<ent::KindId::Table>();
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(*got, t) << int(v) << binary;
            // The "*T" block is the table's, not a block of the drawing.
            EXPECT_TRUE(back.blocks.empty());
        }
    }
}

namespace {

using S = ent::AssocSnap;
using Groups = std::vector<std::pair<int, std::string>>;

// One expected point reference: osnap type, target index, geometry
// parameter, definition point (13 or 14), second target index or -1.
struct Ref {
    const char* osnap;
    int target;
    const char* param;
    int point;
    int second;
};

struct AssocCase {
    const char* name;
    ent::DimKind kind;
    // (point, target index, snap); target -1 names an entity that does not
    // exist, an intersection's second entity is target `other`.
    std::vector<std::tuple<std::string, int, S>> assoc;
    // Empty: no association is written.
    std::string mask;
    std::vector<Ref> refs;
};

}  // namespace

TEST(DxfWriteDimAssoc, PointReferencesByKindAndSnap) {
    using DK = ent::DimKind::Kind;
    // Targets: 0 a line, 1 a circle, 2 a point; 9 names nothing.
    const std::vector<AssocCase> cases{
        // The list's order does not matter: p13 comes first.
        {"linear end and mid",
         ent::DimKind::linear(0.0),
         {{"p14", 0, S::plain(S::Kind::Mid)}, {"p13", 0, S::plain(S::Kind::End)}},
         "3",
         {{"1", 0, "0.0", 13, -1}, {"2", 0, "0.0", 14, -1}}},
        {"aligned p14 only",
         ent::DimKind::plain(DK::Aligned),
         {{"p14", 1, S::plain(S::Kind::Center)}},
         "2",
         {{"3", 1, "0.0", 14, -1}}},
        {"centre of a point",
         ent::DimKind::plain(DK::Aligned),
         {{"p13", 2, S::plain(S::Kind::Center)}},
         "1",
         {{"4", 2, "0.0", 13, -1}}},
        {"on a circle", ent::DimKind::linear(0.0), {{"p13", 1, S::on_circle(1.5)}}, "1", {{"10", 1, "1.5", 13, -1}}},
        {"intersection", ent::DimKind::linear(0.0), {{"p13", 0, S::intersection(1)}}, "1", {{"6", 0, "0.0", 13, 1}}},
        {"intersection with nothing", ent::DimKind::linear(0.0), {{"p13", 0, S::intersection(9)}}, "", {}},
        {"ordinate p13",
         ent::DimKind::ordinate(false),
         {{"p13", 0, S::plain(S::Kind::Vertex)}},
         "1",
         {{"1", 0, "0.0", 13, -1}}},
        {"ordinate p14", ent::DimKind::ordinate(false), {{"p14", 0, S::plain(S::Kind::End)}}, "", {}},
        {"radius", ent::DimKind::plain(DK::Radius), {{"p13", 0, S::plain(S::Kind::End)}}, "", {}},
        {"erased entity", ent::DimKind::linear(0.0), {{"p13", 9, S::plain(S::Kind::End)}}, "", {}},
    };
    for (const auto& c : cases) {
        Drawing d = Drawing::new_metric();
        std::vector<ent::Handle> targets;
        for (const auto& k :
             {ent::EntityKind{ent::Line{{1, 2, 0}, {7, 2, 0}}}, ent::EntityKind{ent::Circle{{0, 0, 0}, 1}},
              ent::EntityKind{ent::Point{{5, 5, 0}, 0.0}}}) {
            targets.push_back(*d.add(plinwark_doc::Space::model(), {}, k));
        }
        const auto target = [&targets](int k) { return k < 3 ? targets[k] : ent::Handle{0xFFFF0}; };
        ent::Dimension dim;
        dim.kind = c.kind;
        dim.p13 = {1, 2, 0};
        dim.p14 = {7, 2, 0};
        for (const auto& [point, t, snap] : c.assoc) {
            S s = snap;
            if (s.kind == S::Kind::Intersection) s.other = target(static_cast<int>(s.other)).value;
            dim.assoc.push_back(ent::DimAssoc{point, target(t), s});
        }
        const auto h = *d.add(plinwark_doc::Space::model(), {}, ent::EntityKind::make<ent::KindId::Dimension>(dim));
        const Tags tags = dw::tags_for(d, dw::R2018, dw::R2018);
        const auto assocs = records_of(tags, "DIMASSOC");
        const auto dimension = records_of(tags, "DIMENSION").at(0);
        if (c.mask.empty()) {
            EXPECT_TRUE(assocs.empty()) << c.name;
            EXPECT_TRUE(values(dimension, 360).empty()) << c.name;
            continue;
        }
        ASSERT_EQ(assocs.size(), 1u) << c.name;
        const Tags& a = assocs[0];
        EXPECT_EQ(first(a, 90), c.mask) << c.name;
        Groups want;
        for (const Ref& r : c.refs) {
            const Groups block{{1, "AcDbOsnapPointRef"},
                               {72, r.osnap},
                               {331, target(r.target).hex()},
                               {73, "0"},
                               {91, "0"},
                               {301, ""},
                               {40, r.param}};
            want.insert(want.end(), block.begin(), block.end());
            const double x = r.point == 13 ? 1.0 : 7.0;
            want.insert(want.end(), {{10, x == 1.0 ? "1.0" : "7.0"}, {20, "2.0"}, {30, "0.0"}});
            if (r.second >= 0)
                want.insert(want.end(), {{332, target(r.second).hex()}, {74, "0"}, {92, "0"}, {302, ""}});
            want.emplace_back(75, "0");
        }
        const auto all = pairs(a);
        const auto from = std::find(all.begin(), all.end(), std::pair<int, std::string>{1, "AcDbOsnapPointRef"});
        EXPECT_EQ(Groups(from, all.end()), want) << c.name;
        // The dimension names the DIMASSOC as a reactor and its dictionary
        // as extension dictionary; the dictionary, owned by the dimension,
        // holds the DIMASSOC.
        const std::string assoc_handle = first(a, 5);
        const std::string dict_handle = first(dimension, 360);
        const auto dim_groups = pairs(dimension);
        ASSERT_GE(dim_groups.size(), 8u);
        EXPECT_EQ(Groups(dim_groups.begin(), dim_groups.begin() + 7), (Groups{{5, h.hex()},
                                                                              {102, "{ACAD_REACTORS"},
                                                                              {330, assoc_handle},
                                                                              {102, "}"},
                                                                              {102, "{ACAD_XDICTIONARY"},
                                                                              {360, dict_handle},
                                                                              {102, "}"}}))
            << c.name;
        std::size_t dictionaries = 0;
        for (const auto& dict : records_of(tags, "DICTIONARY")) {
            if (first(dict, 5) != dict_handle) continue;
            ++dictionaries;
            EXPECT_EQ(pairs(dict), (Groups{{5, dict_handle},
                                           {102, "{ACAD_REACTORS"},
                                           {330, h.hex()},
                                           {102, "}"},
                                           {330, h.hex()},
                                           {100, "AcDbDictionary"},
                                           {280, "1"},
                                           {281, "1"},
                                           {3, "ACAD_DIMASSOC"},
                                           {360, assoc_handle}}));
        }
        EXPECT_EQ(dictionaries, 1u) << c.name;
        EXPECT_EQ(values(a, 330), (std::vector<std::string>{dict_handle, dict_handle, h.hex()})) << c.name;
    }
}

TEST(DxfWriteDimAssoc, WrittenInHandleOrderAndReadBack) {
    Drawing d = Drawing::new_metric();
    const auto line = *d.add(plinwark_doc::Space::model(), {}, ent::EntityKind{ent::Line{{0, 0, 0}, {6, 0, 0}}});
    const auto put = [&d, line](std::uint64_t handle) {
        ent::Dimension dim;
        dim.kind = ent::DimKind::plain(ent::DimKind::Kind::Aligned);
        dim.p14 = {6, 0, 0};
        dim.assoc = {ent::DimAssoc{"p13", line, S::plain(S::Kind::Start)},
                     ent::DimAssoc{"p14", line, S::plain(S::Kind::End)}};
        d.model.push(ent::Entity{ent::Handle{handle}, {}, ent::EntityKind::make<ent::KindId::Dimension>(dim)});
    };
    put(0x100);
    put(0x1F);
    d.handseed = 0x200;
    const Tags tags = dw::tags_for(d, dw::R2018, dw::R2018);
    const auto assocs = records_of(tags, "DIMASSOC");
    ASSERT_EQ(assocs.size(), 2u);
    EXPECT_EQ(values(assocs[0], 330).back(), "1F");
    EXPECT_EQ(values(assocs[1], 330).back(), "100");
    // Both ways through our reader: the associations come back.
    const Drawing back = read_back(dw::write_ascii(d, dw::R2018));
    std::size_t dims = 0;
    for (const auto& e : back.model) {
        if (const auto* dim = e->kind.get_if<ent::KindId::Dimension>()) {
            ++dims;
            EXPECT_EQ(dim->assoc, d.model.get(e->handle)->get()->kind.get_if<ent::KindId::Dimension>()->assoc);
        }
    }
    EXPECT_EQ(dims, 2u);
}

TEST(DxfWriteClasses, ClassesOfTablesAssociationsAndImagesWithTheirCounts) {
    Drawing d = Drawing::new_metric();
    const auto line = *d.add(plinwark_doc::Space::model(), {}, ent::EntityKind{ent::Line{{0, 0, 0}, {6, 0, 0}}});
    ent::Dimension dim;
    dim.p14 = {6, 0, 0};
    dim.assoc = {ent::DimAssoc{"p13", line, S::plain(S::Kind::Start)}};
    ent::Image image;
    image.path = "a.png";
    for (const auto& k : {ent::EntityKind::make<ent::KindId::Table>(grid(1, 1, 1)),
                          ent::EntityKind::make<ent::KindId::Table>(grid(1, 1, 1)),
                          ent::EntityKind::make<ent::KindId::Dimension>(dim), ent::EntityKind{image}}) {
        ASSERT_TRUE(d.add(plinwark_doc::Space::model(), {}, k));
    }
    // Each class with its instance count (the new drawing's scale list has 17
    // scales).
    std::vector<std::pair<std::string, std::string>> classes;
    for (const auto& c : records_of(dw::tags_for(d, dw::R2018, dw::R2018), "CLASS")) {
        classes.emplace_back(first(c, 1), first(c, 91));
    }
    EXPECT_EQ(classes, (std::vector<std::pair<std::string, std::string>>{{"TABLESTYLE", "1"},
                                                                         {"MLEADERSTYLE", "1"},
                                                                         {"ACDBDICTIONARYWDFLT", "1"},
                                                                         {"ACDBPLACEHOLDER", "1"},
                                                                         {"ACAD_TABLE", "2"},
                                                                         {"DIMASSOC", "1"},
                                                                         {"IMAGE", "1"},
                                                                         {"IMAGEDEF", "1"},
                                                                         {"IMAGEDEF_REACTOR", "1"},
                                                                         {"RASTERVARIABLES", "1"},
                                                                         {"SCALE", "17"}}));
}

TEST(DxfWriteGeneratedBlocks, EntitiesTakeTheirHandlesJustBeforeTheGeneratedBlocks) {
    const Sources sources;
    Drawing d = Drawing::new_metric();
    auto own = plinwark_doc::tables::Block::make("OWN");
    own.entities.push(ent::Entity{ent::Handle{0x9000}, {}, ent::EntityKind{ent::Circle{{0, 0, 0}, 1.0}}});
    d.blocks.emplace("OWN", plinwark_support::make_shared_value<plinwark_doc::tables::Block>(std::move(own)));
    d.handseed = 0x9001;
    ent::Insert ins;
    ins.block = "OWN";
    ASSERT_TRUE(d.add(plinwark_doc::Space::model(), {}, ent::EntityKind{ins}));
    ent::Dimension dim;
    dim.p14 = {10, 0, 0};
    ASSERT_TRUE(d.add(plinwark_doc::Space::model(), {}, ent::EntityKind::make<ent::KindId::Dimension>(dim)));
    ASSERT_TRUE(d.add(plinwark_doc::Space::model(), {}, ent::EntityKind::make<ent::KindId::Table>(grid(1, 1, 1))));
    const Tags tags = dw::tags_for(d, dw::R2018, dw::R2018);
    // In the BLOCKS section: the user block's ENDBLK, then the generated
    // blocks, whose entities hold the handles right after that ENDBLK, in
    // block order, while each BLOCK and ENDBLK draws its own as written.
    std::vector<std::pair<std::string, std::uint64_t>> seq;
    std::string block;
    for (const auto& r : records(tags)) {
        if (r.type == "BLOCK") block = first(r.tags, 2);
        if (block != "OWN" && !block.starts_with("*D") && !block.starts_with("*T")) continue;
        if (r.type == "ENDSEC") break;
        seq.emplace_back(r.type == "BLOCK" || r.type == "ENDBLK" ? r.type + " " + block : r.type,
                         num(first(r.tags, 5)));
    }
    ASSERT_GE(seq.size(), 9u);
    EXPECT_EQ(seq[0].first, "BLOCK OWN");
    EXPECT_EQ(seq[1], (std::pair<std::string, std::uint64_t>{"CIRCLE", 0x9000}));
    EXPECT_EQ(seq[2].first, "ENDBLK OWN");
    const std::uint64_t base = seq[2].second;
    // *D1: two lines and a text; *T1: a solid, a line and a text.
    const std::vector<std::string> order{"BLOCK *D1", "LINE",  "LINE", "MTEXT", "ENDBLK *D1",
                                         "BLOCK *T1", "SOLID", "LINE", "MTEXT", "ENDBLK *T1"};
    ASSERT_EQ(seq.size(), 3 + order.size());
    std::uint64_t next_entity = base + 1;
    std::uint64_t next_frame = base + 7;
    for (std::size_t k = 0; k < order.size(); ++k) {
        EXPECT_EQ(seq[3 + k].first, order[k]);
        const bool frame = order[k].starts_with("BLOCK") || order[k].starts_with("ENDBLK");
        EXPECT_EQ(seq[3 + k].second, frame ? next_frame++ : next_entity++) << order[k];
    }
}

}  // namespace dxf_write_table_assoc_test
