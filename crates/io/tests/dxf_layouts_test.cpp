#include "dxf_layouts.hpp"
#include "tag_builders.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "corpus.hpp"
#include "plinwark_dxf/reader.hpp"
#include "plinwark_support/fs.hpp"

namespace {

using io_test::i;
using io_test::r;
using io_test::s;

namespace lay = plinwark_io::dxf_layouts;
using plinwark_doc::Drawing;
using plinwark_doc::entity::Common;
using plinwark_doc::entity::Entity;
using plinwark_doc::entity::EntityKind;
using plinwark_doc::entity::Handle;
using plinwark_doc::entity::Line;
using plinwark_doc::tables::PageSetup;
using plinwark_dxf::Tag;
using plinwark_dxf::Value;
using plinwark_io::dxf_tables::HandleNames;
using Tags = std::vector<Tag>;

Tags layout_object(std::string name, std::int64_t tab, std::string owner, Tags plot = {}) {
    Tags t{s(0, "LAYOUT"), s(5, "AA"), s(330, "1A"), s(100, "AcDbPlotSettings")};
    t.insert(t.end(), plot.begin(), plot.end());
    t.push_back(s(100, "AcDbLayout"));
    t.push_back(s(1, std::move(name)));
    t.push_back(i(71, tab));
    t.push_back(s(330, std::move(owner)));
    return t;
}

Drawing empty_drawing() {
    Drawing d = Drawing::bare();
    d.layouts.clear();
    return d;
}

std::vector<std::string> layout_names(const Drawing& d) {
    std::vector<std::string> out;
    for (const auto& l : d.layouts) out.push_back(l.name);
    return out;
}

Entity entity(std::uint64_t handle, std::string layer) {
    Common c;
    c.layer = std::move(layer);
    return Entity{Handle{handle}, std::move(c), EntityKind{Line{{0, 0, 0}, {1, 1, 0}}}};
}

std::vector<std::uint64_t> handles(const plinwark_doc::store::EntityStore& store) {
    std::vector<std::uint64_t> out;
    for (const auto& e : store) out.push_back(e->handle.value);
    return out;
}

bool has_layer(const Drawing& d, std::string_view name) {
    for (const auto& l : d.layers) {
        if (l.name == name) return true;
    }
    return false;
}

TEST(DxfLayouts, PageSetupGroups) {
    struct Case {
        const char* what;
        Tags tags;
        PageSetup want;
    };
    auto page = [](auto edit) {
        PageSetup p;
        edit(p);
        return p;
    };
    const std::vector<Case> cases{
        {"nothing given keeps defaults", {}, PageSetup{}},
        {"landscape paper, no rotation", {r(44, 297), r(45, 210), i(73, 0)}, page([](PageSetup& p) {
             p.widthMm = 210;
             p.heightMm = 297;
             p.landscape = true;
         })},
        {"landscape paper, rotated", {r(44, 297), r(45, 210), i(73, 1)}, page([](PageSetup& p) {
             p.widthMm = 210;
             p.heightMm = 297;
             p.landscape = false;
         })},
        {"portrait paper rotated 270", {r(44, 210), r(45, 297), i(73, 3)}, page([](PageSetup& p) {
             p.widthMm = 210;
             p.heightMm = 297;
             p.landscape = true;
         })},
        {"zero width keeps size, rotation alone", {r(44, 0), r(45, 210), i(73, 0)}, page([](PageSetup& p) {
             p.landscape = false;
         })},
        {"out-of-range size counts as zero", {r(44, 200'000), r(45, 210)}, PageSetup{}},
        {"margins in and out of range",
         {r(40, -1), r(41, 200'000), s(42, "abc"), r(43, 100'000)},
         page([](PageSetup& p) {
             p.marginsMm = {6.35, 6.35, 0.0, 100'000};
         })},
        {"device and paper texts",
         {s(2, "  None_Device "), s(4, "ISO_A4_(210.00_x_297.00_MM)")},
         page([](PageSetup& p) { p.paper = "ISO A4 (210.00 x 297.00 MM)"; })},
        {"blank device is None, empty paper ignored", {s(2, "   "), s(4, "")}, PageSetup{}},
        {"named device trimmed", {s(2, " DWG To PDF.pc3 ")}, page([](PageSetup& p) { p.device = "DWG To PDF.pc3"; })},
        {"flags", {i(70, 2 | 4 | 16), i(75, 0)}, page([](PageSetup& p) {
             p.showPlotStyles = true;
             p.center = true;
             p.lineweights = false;
             p.scaleToFit = true;
         })},
        {"fit flag needs a group 75 of zero", {i(70, 16 | 128), i(75, 16)}, PageSetup{}},
        {"fit flag without group 75", {i(70, 16 | 128)}, PageSetup{}},
        {"scale from quotient", {r(142, 1), r(143, 4), r(147, 9)}, page([](PageSetup& p) { p.scale = 0.25; })},
        {"zero denominator falls back to 147", {r(142, 1), r(143, 0), r(147, 2)}, page([](PageSetup& p) {
             p.scale = 2;
         })},
        {"zero denominator and no 147", {r(142, 1), r(143, 0)}, PageSetup{}},
        {"plot type extents", {i(74, 1)}, page([](PageSetup& p) { p.plotArea = "extents"; })},
        {"plot type window", {i(74, 4)}, page([](PageSetup& p) { p.plotArea = "window"; })},
        {"plot type display", {i(74, 0)}, page([](PageSetup& p) { p.plotArea = "display"; })},
        {"plot type limits", {i(74, 2)}, page([](PageSetup& p) { p.plotArea = "limits"; })},
        {"plot type named view", {i(74, 3)}, PageSetup{}},
        {"plot type layout information", {i(74, 5)}, PageSetup{}},
        {"plot style table", {s(7, "mono.ctb")}, page([](PageSetup& p) { p.plotStyleTable = "mono.ctb"; })},
    };
    for (const auto& c : cases) EXPECT_EQ(lay::page_setup(c.tags), c.want) << c.what;
}

TEST(DxfLayouts, ReadsLayoutObject) {
    const Tags tags = layout_object("Sheet", (std::int64_t{1} << 32) + 7, "5b", {s(4, "A3"), s(1, "not the name")});
    const auto read = lay::read_layout(std::span<const Tag>(tags).subspan(1));
    EXPECT_EQ(read.name, "Sheet");
    EXPECT_EQ(read.tab_order, 7U);
    EXPECT_EQ(read.owner, "5B");
    EXPECT_EQ(read.page.paper, "A3");

    // Without the marker: name from anywhere, page setup all defaults.
    const Tags bare{s(5, "AB"), s(4, "A3"), s(1, "Loose"), i(71, 4), s(330, "c1 ")};
    const auto loose = lay::read_layout(bare);
    EXPECT_EQ(loose.name, "Loose");
    EXPECT_EQ(loose.tab_order, 4U);
    EXPECT_EQ(loose.owner, "C1 ");
    EXPECT_EQ(loose.page, PageSetup{});
}

TEST(DxfLayouts, CreatesInTabOrderAndMapsBlocks) {
    Tags section;
    for (const Tags& t : {layout_object("Second", 2, "B2", {r(44, 297), r(45, 210)}), layout_object("Model", 0, "B0"),
                          layout_object("First", 1, "b1"), layout_object("Also2", 2, "B2")}) {
        section.insert(section.end(), t.begin(), t.end());
    }
    std::vector<lay::LayoutRead> read;
    lay::collect(section, read);
    ASSERT_EQ(read.size(), 4U);

    Drawing d = empty_drawing();
    const HandleNames blocks{{"B0", "*Model_Space"}, {"B1", "*Paper_Space"}, {"B2", "*Paper_Space0"}};
    const auto map = lay::create_layouts(read, d, blocks);
    EXPECT_EQ(layout_names(d), (std::vector<std::string>{"First", "Second", "Also2"}));
    EXPECT_EQ(d.layouts[1].tabOrder, 2U);
    EXPECT_EQ(d.layouts[1].page.widthMm, 210);
    EXPECT_EQ(map.default_name, "First");
    // The later layout with the same block record replaces the entry.
    EXPECT_EQ(map.by_block, (decltype(map.by_block){{"*PAPER_SPACE", "First"}, {"*PAPER_SPACE0", "Also2"}}));
}

TEST(DxfLayouts, NoLayoutObjectsGiveLayout1) {
    for (const auto& read : {std::vector<lay::LayoutRead>{}, std::vector<lay::LayoutRead>{{"MODEL", 0, "", {}}}}) {
        Drawing d = empty_drawing();
        const auto map = lay::create_layouts(read, d, {});
        ASSERT_EQ(layout_names(d), (std::vector<std::string>{"Layout1"}));
        EXPECT_EQ(d.layouts[0].tabOrder, 1U);
        EXPECT_EQ(map.default_name, "Layout1");
        EXPECT_EQ(map.by_block, (decltype(map.by_block){{"*PAPER_SPACE", "Layout1"}}));

        // Paper-space entities of a file without layouts land there.
        lay::place_entities({{entity(0x10, "P"), std::nullopt, true}}, d, map, {});
        EXPECT_EQ(d.layouts[0].entities.len(), 1U);
    }
}

TEST(DxfLayouts, PlacesEntities) {
    Drawing d = empty_drawing();
    d.layouts.push_back(plinwark_doc::tables::Layout::make("One", 1));
    d.layouts.push_back(plinwark_doc::tables::Layout::make("Two", 2));
    d.layouts.push_back(plinwark_doc::tables::Layout::make("Two", 3));
    lay::LayoutMap map;
    map.by_block = {{"*PAPER_SPACE", "One"}, {"*PAPER_SPACE3", "Two"}, {"*PAPER_SPACE9", "Gone"}};
    map.default_name = "One";
    const HandleNames blocks{{"A1", "*Paper_Space"},
                             {"A3", "*Paper_Space3"},
                             {"A9", "*Paper_Space9"},
                             {"B1", "Door"},
                             {"C0", "*Model_Space"}};

    lay::SectionEntities ents{
        {entity(0x1, "flag-no-owner"), std::nullopt, true}, {entity(0x2, "owner-of-two"), " a3 ", true},
        {entity(0x3, "owner-without-flag"), "A3", false},   {entity(0x4, "ordinary-block"), "B1", false},
        {entity(0x5, "unknown-owner"), "FFF", false},       {entity(0x6, "flag-unknown-owner"), "FFF", true},
        {entity(0x7, "missing-layout"), "A9", false},       {entity(0x8, "model-owner"), "C0", false},
    };
    lay::place_entities(std::move(ents), d, map, blocks);
    EXPECT_EQ(handles(d.model), (std::vector<std::uint64_t>{0x4, 0x5, 0x8}));
    EXPECT_EQ(handles(d.layouts[0].entities), (std::vector<std::uint64_t>{0x1, 0x6}));
    EXPECT_EQ(handles(d.layouts[1].entities), (std::vector<std::uint64_t>{0x2, 0x3}));
    EXPECT_EQ(d.layouts[2].entities.len(), 0U);
    // Every entity of the sections names a layer that now exists, even the
    // one whose layout is missing.
    for (const char* layer : {"flag-no-owner", "owner-of-two", "ordinary-block", "missing-layout"}) {
        EXPECT_TRUE(has_layer(d, layer)) << layer;
    }

    // Space blocks: model space creates layers, paper space does not.
    EXPECT_TRUE(lay::place_space_block("*model_SPACE", {entity(0x20, "from-model-block")}, d, map));
    EXPECT_TRUE(lay::place_space_block("*Paper_Space3", {entity(0x21, "from-paper-block")}, d, map));
    EXPECT_TRUE(lay::place_space_block("*Paper_Space77", {entity(0x22, "from-paper-block")}, d, map));
    EXPECT_FALSE(lay::place_space_block("Door", {entity(0x23, "from-door")}, d, map));
    EXPECT_TRUE(has_layer(d, "from-model-block"));
    EXPECT_FALSE(has_layer(d, "from-paper-block"));
    EXPECT_FALSE(has_layer(d, "from-door"));
    EXPECT_EQ(handles(d.model), (std::vector<std::uint64_t>{0x4, 0x5, 0x8, 0x20}));
    EXPECT_EQ(handles(d.layouts[1].entities), (std::vector<std::uint64_t>{0x2, 0x3, 0x21}));
    EXPECT_EQ(handles(d.layouts[0].entities), (std::vector<std::uint64_t>{0x1, 0x6, 0x22}));
}

TEST(DxfLayouts, AppliesDrawOrders) {
    Drawing d = empty_drawing();
    d.layouts.push_back(plinwark_doc::tables::Layout::make("One", 1));
    auto door = plinwark_doc::tables::Block::make("Door");
    auto other = plinwark_doc::tables::Block::make("Other");
    for (std::uint64_t h : {0x1, 0x2, 0x3}) {
        d.model.push(entity(h, "0"));
        d.layouts[0].entities.push(entity(h + 0x10, "0"));
        door.entities.push(entity(h + 0x20, "0"));
        other.entities.push(entity(h + 0x30, "0"));
    }
    d.blocks.insert_or_assign("Door",
                              plinwark_support::make_shared_value<plinwark_doc::tables::Block>(std::move(door)));
    d.blocks.insert_or_assign("Other",
                              plinwark_support::make_shared_value<plinwark_doc::tables::Block>(std::move(other)));
    const auto shared = d.blocks.at("Door");

    lay::LayoutMap map;
    map.default_name = "One";
    const HandleNames blocks{{"M", "*Model_Space"}, {"P", "*Paper_Space"}, {"D", "Door"}, {"N", "NoSuchBlock"}};
    auto table = [](std::string owner, std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs) {
        plinwark_io::dxf_objects::SortTable t;
        t.owner = std::move(owner);
        for (auto [e, k] : pairs) t.order.emplace(Handle{e}, Handle{k});
        return t;
    };
    const std::vector<plinwark_io::dxf_objects::SortTable> tables{
        table("M", {{0x1, 0x9}}),     // 2, 3, 1
        table("P", {{0x13, 0x0}}),    // 13, 11, 12
        table("D", {{0x21, 0x23}}),   // tie with 23 keeps order: 22, 21, 23
        table("N", {{0x1, 0x0}}),     // names no stored definition
        table("ZZ", {{0x31, 0xFF}}),  // names no block record
    };
    lay::apply_draw_orders(tables, d, map, blocks);
    EXPECT_EQ(handles(d.model), (std::vector<std::uint64_t>{0x2, 0x3, 0x1}));
    EXPECT_EQ(handles(d.layouts[0].entities), (std::vector<std::uint64_t>{0x13, 0x11, 0x12}));
    EXPECT_EQ(handles(d.blocks.at("Door")->entities), (std::vector<std::uint64_t>{0x22, 0x21, 0x23}));
    EXPECT_EQ(handles(d.blocks.at("Other")->entities), (std::vector<std::uint64_t>{0x31, 0x32, 0x33}));
    // The shared definition was copied, not changed under its other holder.
    EXPECT_EQ(handles(shared->entities), (std::vector<std::uint64_t>{0x21, 0x22, 0x23}));
}

// Layouts of real files, checked once against ezdxf's reading of the same
// LAYOUT objects.
TEST(DxfLayouts, RealFiles) {
    SKIP_WITHOUT_CORPUS();
    for (const char* file : {"example_2000.dxf", "example_2018.dxf"}) {
        const auto bytes = plinwark_support::fs::read_file(CORPUS_DIR + file, 64U << 20);
        ASSERT_TRUE(bytes.has_value()) << file;
        const auto tags = plinwark_dxf::parse_with_limit(*bytes, 50'000'000);
        ASSERT_TRUE(tags.has_value()) << file;
        Drawing d = empty_drawing();
        plinwark_io::dxf_tables::Rx rx;
        std::vector<lay::LayoutRead> read;
        for (const auto& section : plinwark_dxf::sections(*tags)) {
            if (section.name == "TABLES") plinwark_io::dxf_tables::tables(section.tags, d, rx);
            if (section.name == "OBJECTS") lay::collect(section.tags, read);
        }
        ASSERT_EQ(read.size(), 3U) << file;
        EXPECT_EQ(read[2].name, "Model");
        EXPECT_EQ(read[0].owner, "50");

        const auto map = lay::create_layouts(read, d, rx.block_names);
        ASSERT_EQ(layout_names(d), (std::vector<std::string>{"Layout1", "Layout2"})) << file;
        EXPECT_EQ(map.by_block, (decltype(map.by_block){{"*PAPER_SPACE", "Layout2"}, {"*PAPER_SPACE0", "Layout1"}}));
        EXPECT_EQ(map.default_name, "Layout1");

        PageSetup want;
        want.paper = "Letter (8.50 x 11.00 Inches)";
        want.widthMm = 215.8999938964844;
        want.heightMm = 279.3999938964844;
        want.marginsMm = {6.349999904632568, 6.349999904632568, 6.350006103515625, 6.350006103515625};
        for (const auto& l : d.layouts) {
            EXPECT_EQ(l.page.device, want.device) << file;
            EXPECT_EQ(l.page.paper, want.paper) << file;
            EXPECT_DOUBLE_EQ(l.page.widthMm, want.widthMm) << file;
            EXPECT_DOUBLE_EQ(l.page.heightMm, want.heightMm) << file;
            for (std::size_t k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(l.page.marginsMm[k], want.marginsMm[k]) << file;
            EXPECT_TRUE(l.page.landscape) << file;
            EXPECT_EQ(l.page.plotArea, "layout") << file;
            EXPECT_FALSE(l.page.scaleToFit) << file;
            EXPECT_TRUE(l.page.lineweights) << file;
            EXPECT_FALSE(l.page.center) << file;
            EXPECT_FALSE(l.page.showPlotStyles) << file;
            EXPECT_EQ(l.page.scale, 1.0) << file;
            EXPECT_EQ(l.page.plotStyleTable, "") << file;
        }
        // The model layout's own settings are read even though it makes no
        // layout.
        EXPECT_EQ(read[2].page.plotStyleTable, "Fill Patterns.ctb");
        EXPECT_NEAR(read[2].page.scale, 1.0 / 78.436453180766, 1e-12);
        EXPECT_EQ(read[2].page.plotArea, "display");
    }
}

}  // namespace
