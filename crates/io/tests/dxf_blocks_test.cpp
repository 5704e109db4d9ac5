#include "dxf_blocks.hpp"
#include "tag_builders.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "corpus.hpp"
#include "plinwark_dxf/reader.hpp"
#include "plinwark_support/fs.hpp"

namespace {

using io_test::i;
using io_test::join;
using io_test::r;
using io_test::s;

namespace blk = plinwark_io::dxf_blocks;
namespace lay = plinwark_io::dxf_layouts;
using plinwark_doc::Drawing;
using plinwark_doc::entity::Common;
using plinwark_doc::entity::Entity;
using plinwark_doc::entity::EntityKind;
using plinwark_doc::entity::Handle;
using plinwark_doc::entity::Line;
using plinwark_doc::tables::XrefStatus;
using plinwark_dxf::Section;
using plinwark_dxf::Tag;
using plinwark_dxf::Value;
using Tags = std::vector<Tag>;

Tags block(std::string name, Tags more = {}) {
    Tags t{s(0, "BLOCK"), s(5, "10"), s(8, "0"), s(2, std::move(name))};
    t.insert(t.end(), more.begin(), more.end());
    return t;
}
Tags endblk() { return {s(0, "ENDBLK"), s(5, "11")}; }
// An entity record the stand-in parser turns into a line with this handle.
Tags line(std::string handle) { return {s(0, "LINE"), s(5, std::move(handle)), s(8, "L")}; }
Tags other(std::string type) { return {s(0, std::move(type)), s(5, "99")}; }

// Stands in for the entity stream: LINE records become lines with their
// group 5 as handle; every other record is passed over and counted.
std::vector<Entity> parse_lines(std::span<const plinwark_dxf::SectionView> records, std::uint64_t& skipped) {
    std::vector<Entity> out;
    for (const plinwark_dxf::SectionView& rec : records) {
        if (rec.name != "LINE") {
            ++skipped;
            continue;
        }
        const auto handle = std::stoull(rec.tags[0].str(), nullptr, 16);
        out.push_back(Entity{Handle{handle}, Common{}, EntityKind{Line{{0, 0, 0}, {1, 1, 0}}}});
    }
    return out;
}

std::vector<std::uint64_t> handles(const std::vector<Entity>& entities) {
    std::vector<std::uint64_t> out;
    for (const auto& e : entities) out.push_back(e.handle.value);
    return out;
}
std::vector<std::uint64_t> handles(const plinwark_doc::store::EntityStore& store) {
    std::vector<std::uint64_t> out;
    for (const auto& e : store) out.push_back(e->handle.value);
    return out;
}

TEST(DxfBlocks, WalkCutsDefinitionsAndCounts) {
    const Tags tags = join({other("JUNK"), endblk(), block("A", {r(10, 1.5), s(20, " 2 "), s(4, "desc")}), line("1A"),
                            other("UNKNOWN"), line("1B"), endblk(), other("BETWEEN"), other("BETWEEN"), endblk(),
                            block("B"), endblk(), block("Open"), line("2A"), line("2B"), other("NOTHING")});
    blk::BlockRx rx;
    std::vector<blk::BlockRead> read;
    const std::uint64_t skipped = blk::read_blocks(tags, parse_lines, rx, read);
    // JUNK, two BETWEEN, plus UNKNOWN and NOTHING passed over by the parser;
    // the stray ENDBLKs count nothing.
    EXPECT_EQ(skipped, 5U);
    ASSERT_EQ(read.size(), 3U);
    EXPECT_EQ(read[0].name, "A");
    EXPECT_EQ(read[0].base, (plinwark_doc::tables::Vec3{1.5, 2.0, 0.0}));
    EXPECT_EQ(read[0].description, "desc");
    EXPECT_EQ(handles(read[0].entities), (std::vector<std::uint64_t>{0x1A, 0x1B}));
    EXPECT_TRUE(read[1].entities.empty());
    // A BLOCK without ENDBLK takes the rest of the section.
    EXPECT_EQ(read[2].name, "Open");
    EXPECT_EQ(handles(read[2].entities), (std::vector<std::uint64_t>{0x2A, 0x2B}));
    EXPECT_TRUE(rx.xref_paths.empty());
}

TEST(DxfBlocks, ExternalReferences) {
    const Tags tags = join({block("Ref", {i(70, 4), s(1, "C:\\plans\\site.dwg")}), line("1"), endblk(),
                            block("Over", {i(70, 12 | 1), s(1, "over.dwg")}), line("2"), endblk(),
                            block("NoPath", {i(70, 4)}), endblk(), block("Plain", {i(70, 2), s(1, "ignored")}),
                            line("3"), endblk(), block("ref", {i(70, 4), s(1, "later.dwg")}), endblk()});
    blk::BlockRx rx;
    std::vector<blk::BlockRead> read;
    EXPECT_EQ(blk::read_blocks(tags, parse_lines, rx, read), 0U);
    // The later record under the same key replaces the path.
    EXPECT_EQ(rx.xref_paths, (decltype(rx.xref_paths){{"REF", "later.dwg"}, {"OVER", "over.dwg"}, {"NOPATH", ""}}));
    EXPECT_EQ(read[1].xref_flags, 12);
    EXPECT_EQ(read[3].xref_flags, 0);

    Drawing d = Drawing::bare();
    blk::create_blocks(std::move(read), d, {}, rx, {}, {});
    const auto& ref = *d.blocks.at("Ref");
    ASSERT_TRUE(ref.xrefPath.has_value());
    EXPECT_EQ(*ref.xrefPath, "later.dwg");
    EXPECT_FALSE(ref.xrefOverlay);
    EXPECT_EQ(ref.xrefStatus, XrefStatus::NotLoaded);
    EXPECT_EQ(ref.entities.len(), 0U);
    // "ref" finds its path already taken by "Ref" and keeps the empty one.
    EXPECT_EQ(d.blocks.at("ref")->xrefPath, std::optional<std::string>(""));
    EXPECT_EQ(d.blocks.at("Over")->xrefPath, std::optional<std::string>("over.dwg"));
    EXPECT_TRUE(d.blocks.at("Over")->xrefOverlay);
    EXPECT_EQ(d.blocks.at("NoPath")->xrefPath, std::optional<std::string>(""));
    EXPECT_EQ(d.blocks.at("Plain")->xrefPath, std::nullopt);
    EXPECT_EQ(handles(d.blocks.at("Plain")->entities), (std::vector<std::uint64_t>{0x3}));
    EXPECT_TRUE(rx.xref_paths.empty());
}

TEST(DxfBlocks, WhichDefinitionsAreMade) {
    struct Case {
        const char* name;
        bool inserted;
        bool superseded;
        bool defined;
    };
    const std::vector<Case> cases{
        {"_OPEN30", false, false, false},     {"_OPEN30", true, false, true},
        {"_Open30x", false, false, true},     {"_ClosedFilled", false, false, false},
        {"_None", true, false, true},         {"Table1", true, true, false},
        {"_Dot", true, true, false},          {"*Model_Space", false, false, false},
        {"*MODEL_space", true, false, false}, {"*Paper_Space0", false, false, false},
        {"*U3", false, false, true},          {"", false, false, true},
    };
    for (const auto& c : cases) {
        blk::BlockRx rx;
        std::string upper = c.name;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (c.inserted) rx.inserted_blocks.insert(upper);
        if (c.superseded) rx.superseded_blocks.insert(upper);
        std::vector<blk::BlockRead> read{{c.name, {}, "", {}, 0}};
        read[0].entities.push_back(Entity{Handle{0x5}, Common{}, EntityKind{Line{{0, 0, 0}, {1, 1, 0}}}});

        Drawing d = Drawing::bare();
        d.blocks.clear();
        blk::create_blocks(std::move(read), d, {}, rx, {}, {});
        ASSERT_EQ(d.blocks.contains(c.name), c.defined) << c.name;
        if (!c.defined) continue;
        const auto& b = *d.blocks.at(c.name);
        EXPECT_EQ(handles(b.entities), (std::vector<std::uint64_t>{0x5})) << c.name;
        EXPECT_EQ(b.anonymous, c.name[0] == '*') << c.name;
        EXPECT_TRUE(b.explodable) << c.name;
        EXPECT_EQ(b.units, 0) << c.name;
        EXPECT_FALSE(b.annotative) << c.name;
        EXPECT_FALSE(b.array.has_value()) << c.name;
    }
}

TEST(DxfBlocks, SpaceBlocksArePlaced) {
    Drawing d = Drawing::bare();
    d.layouts.clear();
    d.layouts.push_back(plinwark_doc::tables::Layout::make("Sheet", 1));
    lay::LayoutMap map;
    map.default_name = "Sheet";
    std::vector<blk::BlockRead> read{{"*Model_Space", {}, "", {}, 0}, {"*Paper_Space7", {}, "", {}, 0}};
    read[0].entities.push_back(Entity{Handle{0x1}, Common{}, EntityKind{Line{{0, 0, 0}, {1, 1, 0}}}});
    read[1].entities.push_back(Entity{Handle{0x2}, Common{}, EntityKind{Line{{0, 0, 0}, {1, 1, 0}}}});
    blk::BlockRx rx;
    const auto before = d.blocks.size();
    blk::create_blocks(std::move(read), d, {}, rx, map, {});
    EXPECT_EQ(d.blocks.size(), before);
    EXPECT_EQ(handles(d.model), (std::vector<std::uint64_t>{0x1}));
    EXPECT_EQ(handles(d.layouts[0].entities), (std::vector<std::uint64_t>{0x2}));
}

TEST(DxfBlocks, SettingsAndArraysAreSharedByCase) {
    plinwark_io::dxf_tables::Rx tables;
    tables.block_settings.insert_or_assign("A", plinwark_io::dxf_tables::BlockSettings{4, false});
    tables.block_arrays.insert_or_assign("A", plinwark_doc::array::ArrayParams{});
    std::vector<blk::BlockRead> read{
        {"A", {}, "", {}, 0}, {"a", {}, "", {}, 0}, {"A", plinwark_doc::tables::Vec3{1, 2, 3}, "", {}, 0}};
    std::vector<std::uint64_t> synced_lengths;
    const blk::ArraySync sync =
        [&](plinwark_doc::array::ArrayParams params,
            const plinwark_doc::store::EntityStore& store) -> std::optional<plinwark_doc::array::ArrayParams> {
        synced_lengths.push_back(store.len());
        return params;
    };
    blk::BlockRx rx;
    Drawing d = Drawing::bare();
    d.blocks.clear();
    blk::create_blocks(std::move(read), d, tables, rx, {}, sync);
    ASSERT_EQ(d.blocks.size(), 2U);
    for (const char* name : {"A", "a"}) {
        const auto& b = *d.blocks.at(name);
        EXPECT_EQ(b.units, 4) << name;
        EXPECT_FALSE(b.explodable) << name;
        EXPECT_TRUE(b.array.has_value()) << name;
    }
    // The later "A" replaced the first.
    EXPECT_EQ(d.blocks.at("A")->base, (plinwark_doc::tables::Vec3{1, 2, 3}));
    EXPECT_EQ(synced_lengths.size(), 3U);

    // A refused synchronisation leaves the block without parameters.
    Drawing refused = Drawing::bare();
    blk::create_blocks({{"A", {}, "", {}, 0}}, refused, tables, rx, {},
                       [](auto, const auto&) { return std::optional<plinwark_doc::array::ArrayParams>{}; });
    EXPECT_FALSE(refused.blocks.at("A")->array.has_value());
}

// Block records of a real file, checked once against ezdxf's list of the
// file's blocks.
TEST(DxfBlocks, RealFile) {
    SKIP_WITHOUT_CORPUS();
    const auto bytes = plinwark_support::fs::read_file(CORPUS_DIR + "example_2018.dxf", 64U << 20);
    ASSERT_TRUE(bytes.has_value());
    const auto tags = plinwark_dxf::parse_with_limit(*bytes, 50'000'000);
    ASSERT_TRUE(tags.has_value());
    blk::BlockRx rx;
    std::vector<blk::BlockRead> read;
    for (const auto& section : plinwark_dxf::sections(*tags)) {
        if (section.name == "BLOCKS") {
            EXPECT_EQ(blk::read_blocks(section.tags, {}, rx, read), 0U);
        }
    }
    std::vector<std::string> names;
    for (const auto& b : read) names.push_back(b.name);
    EXPECT_EQ(names, (std::vector<std::string>{"*Model_Space", "*Paper_Space", "*Paper_Space0", "bloko",
                                               "CIRKLO_PUNKTOJ", "*D4", "*D5", "*D6", "*D7", "*D8", "*D9", "*D10",
                                               "*D11", "*D12", "*D13", "*T14"}));
    for (const auto& b : read) {
        EXPECT_EQ(b.base, (plinwark_doc::tables::Vec3{0, 0, 0})) << b.name;
        EXPECT_EQ(b.xref_flags, 0) << b.name;
    }

    Drawing d = Drawing::bare();
    d.blocks.clear();
    lay::LayoutMap map;
    map.default_name = d.layouts.front().name;
    blk::create_blocks(std::move(read), d, {}, rx, map, {});
    EXPECT_EQ(d.blocks.size(), 13U);
    EXPECT_FALSE(d.blocks.at("bloko")->anonymous);
    EXPECT_TRUE(d.blocks.at("*T14")->anonymous);
}

}  // namespace
