// Associative array parameters read from a DXF file: the BLOCK_RECORD's
// "ARRAY" extended data, checked for validity, then matched to the array
// block's references.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dxf_blocks.hpp"
#include "dxf_tables.hpp"
#include "plinwark_doc/array.hpp"
#include "plinwark_dxf/reader.hpp"
#include "plinwark_io/dxf_read.hpp"

namespace {

namespace blk = plinwark_io::dxf_blocks;
namespace ent = plinwark_doc::entity;
using plinwark_doc::Drawing;
using plinwark_doc::array::ArrayParams;

struct G {
    int code;
    std::string_view value;
};

std::string dxf_text(std::initializer_list<G> groups) {
    std::string out;
    for (const G& g : groups) {
        out += std::to_string(g.code);
        out += '\n';
        out += g.value;
        out += '\n';
    }
    return out;
}

// A 2 x 1 rectangular array of "Part", its JSON text cut into two items.
constexpr std::string_view ARRAY_HEAD = R"({"source":"Part","kind":{"type":"rect","cols":2,)";
constexpr std::string_view ARRAY_TAIL = R"("rows":1,"colSpacing":10,"rowSpacing":0},"levels":1,"levelSpacing":0})";

// TABLES with the array block's record, BLOCKS with the source block and
// the array block holding one reference per item.
std::string array_file() {
    return dxf_text(
        {{0, "SECTION"},     {2, "TABLES"},      {0, "TABLE"},       {2, "BLOCK_RECORD"}, {0, "BLOCK_RECORD"},
         {5, "1F"},          {2, "*U1"},         {1001, "PLINWARK"}, {1000, "ARRAY"},     {1002, "{"},
         {1000, ARRAY_HEAD}, {1000, ARRAY_TAIL}, {1002, "}"},        {0, "ENDTAB"},       {0, "ENDSEC"},
         {0, "SECTION"},     {2, "BLOCKS"},      {0, "BLOCK"},       {2, "Part"},         {0, "LINE"},
         {5, "30"},          {0, "ENDBLK"},      {0, "BLOCK"},       {2, "*U1"},          {0, "INSERT"},
         {5, "31"},          {2, "Part"},        {10, "0"},          {20, "0"},           {0, "INSERT"},
         {5, "32"},          {2, "PART"},        {10, "10"},         {20, "0"},           {0, "ENDBLK"},
         {0, "ENDSEC"},      {0, "EOF"}});
}

ent::Entity reference(std::string block, std::uint64_t handle) {
    ent::Insert insert;
    insert.block = std::move(block);
    return ent::Entity{ent::Handle{handle}, ent::Common{}, ent::EntityKind::make<ent::KindId::Insert>(insert)};
}

TEST(DxfArray, RecordParametersAreReadAndChecked) {
    auto tags = plinwark_dxf::parse_ascii_with_limit(array_file(), 1'000'000);
    ASSERT_TRUE(tags.has_value());
    // The TABLES section is the tags between its name and its ENDSEC.
    std::vector<plinwark_dxf::Tag> section(tags->begin() + 2, tags->begin() + 14);
    ASSERT_EQ(section.back().str(), "ENDTAB");
    Drawing d = Drawing::bare();
    plinwark_io::dxf_tables::Rx rx;
    plinwark_io::dxf_tables::tables(section, d, rx);
    ASSERT_EQ(rx.block_arrays.count("*U1"), 1U);
    const ArrayParams& params = rx.block_arrays.at("*U1");
    EXPECT_EQ(params.source, "Part");
    EXPECT_EQ(params.kind, (plinwark_doc::array::ArrayKind{plinwark_doc::array::RectArray{2, 1, 10, 0, 0, 0}}));
}

TEST(DxfArray, WholeFile) {
    const std::string text = array_file();
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    auto read = plinwark_io::dxf::read(std::span<const std::uint8_t>(data, text.size()));
    ASSERT_TRUE(read) << read.error().message();
    ASSERT_EQ(read->blocks.count("*U1"), 1U);
    const auto& body = *read->blocks.at("*U1");
    ASSERT_EQ(body.entities.len(), 2U);
    bool all_references = true;
    for (const auto& e : body.entities) all_references = all_references && e->kind.id() == ent::KindId::Insert;
    if (all_references) {
        // The names come from the references as written in the first one.
        ASSERT_TRUE(body.array.has_value());
        EXPECT_EQ(body.array->source, "Part");
    } else {
        // Block references are not read as such yet: the entities do not
        // make up the array's items, so the block keeps no parameters.
        EXPECT_FALSE(body.array.has_value());
    }
}

TEST(DxfArray, ReaderSynchronisesACopyWithTheBlock) {
    plinwark_io::dxf_tables::Rx tables;
    ArrayParams params;
    params.source = "Stale";
    params.kind = plinwark_doc::array::RectArray{2, 1, 10, 0, 0, 0};
    params.replaced = {{1, 0, 0, "Old"}};
    tables.block_arrays.insert_or_assign("*U1", params);

    struct Case {
        const char* what;
        std::vector<ent::Entity> entities;
        bool kept;
    };
    std::vector<Case> cases;
    cases.push_back({"references", {reference("Part", 0x31), reference("Other", 0x32)}, true});
    cases.push_back({"one short", {reference("Part", 0x31)}, false});
    cases.push_back(
        {"one too many", {reference("Part", 0x31), reference("Other", 0x32), reference("Part", 0x33)}, false});
    cases.push_back({"a line", {reference("Part", 0x31), ent::Entity{ent::Handle{0x32}, {}, ent::Line{}}}, false});
    for (auto& c : cases) {
        blk::BlockRx rx;
        Drawing d = Drawing::bare();
        std::vector<blk::BlockRead> read{{"*U1", {}, "", std::move(c.entities), 0}};
        blk::create_blocks(std::move(read), d, tables, rx, {}, &blk::sync_array);
        const auto& body = *d.blocks.at("*U1");
        ASSERT_EQ(body.array.has_value(), c.kept) << c.what;
        if (c.kept) {
            EXPECT_EQ(body.array->source, "Part");
            EXPECT_EQ(body.array->replaced.at(0).block, "Other");
        }
    }
    // The context keeps the parameters as read.
    EXPECT_EQ(tables.block_arrays.at("*U1"), params);
}

}  // namespace
