#include "plinwark_io/dxf_read.hpp"
#include "read_helpers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_doc/anno.hpp"
#include "plinwark_doc/entity/kind.hpp"
#include "plinwark_doc/header.hpp"

namespace {

using io_test::dxf_text;
using io_test::handles;
using io_test::has_layer;
using plinwark_doc::Drawing;

std::expected<Drawing, plinwark_io::IoError> read_text(std::string_view text) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    return plinwark_io::dxf::read(std::span<const std::uint8_t>(data, text.size()));
}

Drawing read_ok(std::string_view text) {
    auto result = read_text(text);
    if (!result) ADD_FAILURE() << result.error().message();
    return result ? std::move(*result) : Drawing::bare();
}

TEST(DxfRead, FailuresCarryTheirMessages) {
    const struct {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"empty input", "", "not a DXF file"},
        {"tags without a section", dxf_text({{999, "made by hand"}, {0, "LINE"}, {8, "0"}, {0, "EOF"}}),
         "no sections found"},
        {"only an end of file", dxf_text({{0, "EOF"}}), "no sections found"},
        {"a bad group code", "abc\nSECTION\n", "line 1: bad group code `abc`"},
    };
    for (const auto& c : cases) {
        const auto result = read_text(c.text);
        ASSERT_FALSE(result.has_value()) << c.what;
        EXPECT_EQ(result.error().message(), c.message) << c.what;
        EXPECT_EQ(result.error().kind(), plinwark_io::IoError::Kind::Message) << c.what;
    }
}

TEST(DxfRead, OnlyAHeaderGivesTheImperialDrawingWithOneLayout) {
    const Drawing d = read_ok(dxf_text({{0, "SECTION"},
                                        {2, "HEADER"},
                                        {9, "$ACADVER"},
                                        {1, "AC1015"},
                                        {9, "$MEASUREMENT"},
                                        {70, "1"},
                                        {9, "$EXTMIN"},
                                        {10, "1.5"},
                                        {20, "2.5"},
                                        {30, "0.0"},
                                        {0, "ENDSEC"},
                                        {0, "EOF"}}));
    const auto imperial = plinwark_doc::header::Header::imperial();
    ASSERT_NE(d.header.get("ACADVER"), nullptr);
    EXPECT_EQ(*d.header.get("ACADVER"), plinwark_doc::header::HVal::str("AC1015"));
    ASSERT_NE(d.header.get("MEASUREMENT"), nullptr);
    EXPECT_EQ(*d.header.get("MEASUREMENT"), plinwark_doc::header::HVal::integer(1));
    // A variable the file leaves alone keeps its imperial default.
    ASSERT_NE(imperial.get("LUNITS"), nullptr);
    ASSERT_NE(d.header.get("LUNITS"), nullptr);
    EXPECT_EQ(*d.header.get("LUNITS"), *imperial.get("LUNITS"));

    const Drawing bare = Drawing::bare();
    EXPECT_EQ(d.layers, bare.layers);
    EXPECT_EQ(d.linetypes, bare.linetypes);
    EXPECT_EQ(d.text_styles, bare.text_styles);
    EXPECT_EQ(d.dim_styles, bare.dim_styles);
    ASSERT_EQ(d.layouts.size(), 1U);
    EXPECT_EQ(d.layouts[0].name, "Layout1");
    EXPECT_EQ(d.layouts[0].tabOrder, 1U);
    EXPECT_EQ(d.model.len(), 0U);
    EXPECT_TRUE(d.blocks.empty());
    // MEASUREMENT 1 without scale objects puts the metric scale list in place.
    EXPECT_EQ(d.scales, plinwark_doc::anno::metric_scales());
    EXPECT_TRUE(d.read_notes.empty());
    EXPECT_TRUE(d.skipped_records.empty());
    EXPECT_EQ(d.handseed, Drawing::FIRST_HANDLE);
}

TEST(DxfRead, CountsRecordsOutsideSectionsAndPassesOtherSectionsOver) {
    const Drawing d = read_ok(dxf_text({{0, "LINE"},  // ahead of every section
                                        {8, "0"},          {0, "SECTION"},
                                        {2, "CLASSES"},    {0, "CLASS"},
                                        {1, "SOMETHING"},  {0, "ENDSEC"},
                                        {0, "ENDSEC"},  // a stray ENDSEC is no record
                                        {0, "SECTION"},    {2, "THUMBNAILIMAGE"},
                                        {90, "0"},         {0, "ENDSEC"},
                                        {0, "SECTION"},    {2, "ACDSDATA"},
                                        {0, "ACDSRECORD"}, {0, "ENDSEC"},
                                        {0, "SECTION"},    {2, "entities"},  // names are compared exactly
                                        {0, "LINE"},       {8, "lower"},
                                        {0, "ENDSEC"},     {0, "CIRCLE"},  // after the last ENDSEC
                                        {0, "ARC"},        {0, "EOF"}}));
    EXPECT_EQ(d.skipped_records, (std::map<std::string, std::uint64_t>{{"(no section)", 3}}));
    EXPECT_EQ(d.model.len(), 0U);
    EXPECT_FALSE(has_layer(d, "lower"));
    EXPECT_TRUE(d.read_notes.empty());
}

TEST(DxfRead, ReadsRepeatedSectionsInFileOrder) {
    const Drawing d = read_ok(
        dxf_text({{0, "SECTION"},  {2, "HEADER"},    {9, "$INSUNITS"}, {70, "1"},     {0, "ENDSEC"},  {0, "SECTION"},
                  {2, "ENTITIES"}, {0, "LINE"},      {5, "1A0"},       {8, "First"},  {0, "VERTEX"},  {8, "0"},
                  {0, "ENDSEC"},   {0, "SECTION"},   {2, "BLOCKS"},    {0, "BLOCK"},  {2, "B"},       {0, "LINE"},
                  {5, "1B1"},      {0, "ENDBLK"},    {0, "POINT"},     {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"},
                  {0, "CIRCLE"},   {5, "120"},       {8, "Second"},    {40, "2.0"},   {0, "ENDSEC"},  {0, "SECTION"},
                  {2, "HEADER"},   {9, "$INSUNITS"}, {70, "4"},        {0, "ENDSEC"}, {0, "EOF"}}));
    EXPECT_EQ(handles(d.model), (std::vector<std::uint64_t>{0x1A0, 0x120}));
    EXPECT_TRUE(has_layer(d, "First"));
    EXPECT_TRUE(has_layer(d, "Second"));
    ASSERT_EQ(d.blocks.count("B"), 1U);
    EXPECT_EQ(d.blocks.at("B")->entities.len(), 1U);
    // The later HEADER wins.
    ASSERT_NE(d.header.get("INSUNITS"), nullptr);
    EXPECT_EQ(*d.header.get("INSUNITS"), plinwark_doc::header::HVal::integer(4));
    // The stray VERTEX and the POINT between ENDBLK and ENDSEC.
    EXPECT_EQ(d.skipped_records, (std::map<std::string, std::uint64_t>{{"BLOCKS", 1}, {"ENTITIES", 1}}));
    EXPECT_EQ(d.handseed, 0x1B2U);
}

TEST(DxfRead, RecordsPassedOverAreNotedOncePerSection) {
    struct Case {
        std::string text;
        std::vector<std::string> notes;
    };
    const std::vector<Case> cases = {
        {dxf_text({{0, "SECTION"},
                   {2, "ENTITIES"},
                   {0, "VERTEX"},
                   {8, "0"},
                   {0, "VERTEX"},
                   {8, "0"},
                   {0, "ENDSEC"},
                   {0, "EOF"}}),
         {"2 records in the ENTITIES section could not be read and were left out of the drawing"}},
        {dxf_text({{0, "SECTION"},
                   {2, "BLOCKS"},
                   {0, "POINT"},
                   {0, "ENDSEC"},
                   {0, "SECTION"},
                   {2, "ENTITIES"},
                   {0, "VERTEX"},
                   {0, "ENDSEC"},
                   {0, "EOF"}}),
         {"1 record in the BLOCKS section could not be read and was left out of the drawing",
          "1 record in the ENTITIES section could not be read and was left out of the drawing"}},
        // Records outside every section are no part of the drawing.
        {dxf_text({{0, "LINE"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}, {0, "EOF"}}), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(read_ok(c.text).read_notes, c.notes) << c.text;
}

TEST(DxfRead, AHandleClaimedTwiceStaysWithTheFirstEntity) {
    // The same handle in a block definition and in two ENTITIES sections: no
    // entity replaces another, and no two entities share a handle.
    const Drawing d =
        read_ok(dxf_text({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"},  {2, "B"},       {0, "LINE"},     {5, "1A0"},
                          {8, "InBlock"}, {0, "ENDBLK"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"},
                          {5, "1A0"},     {8, "First"},  {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"},
                          {5, "1A0"},     {8, "Second"}, {0, "ENDSEC"}, {0, "EOF"}}));
    ASSERT_EQ(d.blocks.count("B"), 1U);
    EXPECT_EQ(handles(d.blocks.at("B")->entities), (std::vector<std::uint64_t>{0x1A0}));
    EXPECT_EQ(handles(d.model), (std::vector<std::uint64_t>{0x1A1, 0x1A2}));
    std::vector<std::string> layers;
    for (const auto& e : d.model) layers.push_back(e->common.layer);
    EXPECT_EQ(layers, (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(d.handseed, 0x1A3U);
}

// An ENTITIES section long enough to be read in several pieces: runs of
// records (a POLYLINE with its vertices, an INSERT with its attributes)
// that straddle where a piece could end stay whole, handle-less entities
// take seeds in file order and a repeated handle takes one after all of
// them, as when the section is read at once.
TEST(DxfRead, ALongEntitySectionReadsAsOneRun) {
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    const auto group = [&text](int code, const std::string& value) {
        text += std::to_string(code) + "\n" + value + "\n";
    };
    const auto hex = [](std::uint64_t v) {
        static constexpr char DIGITS[] = "0123456789ABCDEF";
        std::string out;
        do {
            out.insert(out.begin(), DIGITS[v % 16]);
            v /= 16;
        } while (v != 0);
        return out;
    };
    const auto line = [&](std::optional<std::uint64_t> handle) {
        group(0, "LINE");
        if (handle) group(5, hex(*handle));
        group(8, "0");
        group(11, "1.0");
    };
    std::vector<std::uint64_t> want;
    for (std::uint64_t h = 0x100; h < 0x100 + 254; ++h) {
        line(h);
        want.push_back(h);
    }
    // Records 254 to 261: the vertices cross record 256.
    group(0, "POLYLINE");
    group(5, "300");
    group(8, "0");
    group(66, "1");
    want.push_back(0x300);
    for (std::uint64_t v = 0; v < 6; ++v) {
        group(0, "VERTEX");
        group(5, hex(0x301 + v));
        group(10, std::to_string(v) + ".0");
    }
    group(0, "SEQEND");
    group(5, "307");
    for (std::uint64_t h = 0x400; h < 0x400 + 248; ++h) {
        line(h);
        want.push_back(h);
    }
    // Records 510 to 523: the attributes cross record 512.
    group(0, "INSERT");
    group(5, "600");
    group(8, "0");
    group(66, "1");
    group(2, "B");
    want.push_back(0x600);
    for (std::uint64_t a = 0; a < 12; ++a) {
        group(0, "ATTRIB");
        group(5, hex(0x601 + a));
    }
    group(0, "SEQEND");
    // After the largest handle, 60C: the seed is 60D.
    line(std::nullopt);
    want.push_back(0x60D);
    line(0x100);
    want.push_back(0x60E);
    text += "0\nENDSEC\n0\nEOF\n";

    const Drawing d = read_ok(text);
    EXPECT_EQ(handles(d.model), want);
    // No vertex or attribute was met outside its run.
    EXPECT_TRUE(d.skipped_records.empty());
    ASSERT_NE(d.model.get(plinwark_doc::entity::Handle{0x300}), nullptr);
    const auto& polyline = **d.model.get(plinwark_doc::entity::Handle{0x300});
    EXPECT_NE(polyline.kind.id(), plinwark_doc::entity::KindId::Unknown);
    EXPECT_EQ(d.handseed, 0x60FU);
}

TEST(DxfRead, ExhaustedHandlesStillEndTheRead) {
    const auto result = read_text(dxf_text({{0, "SECTION"},
                                            {2, "ENTITIES"},
                                            {0, "LINE"},
                                            {5, "FFFFFFFFFFFFFFFF"},
                                            {0, "ENDSEC"},
                                            {0, "SECTION"},
                                            {2, "ENTITIES"},
                                            {0, "LINE"},
                                            {5, "FFFFFFFFFFFFFFFF"},
                                            {0, "ENDSEC"},
                                            {0, "EOF"}}));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->handseed, std::numeric_limits<std::uint64_t>::max());
}

TEST(DxfRead, PlacesPaperSpaceEntitiesInTheOnlyLayout) {
    const Drawing d = read_ok(dxf_text({{0, "SECTION"},
                                        {2, "ENTITIES"},
                                        {0, "LINE"},
                                        {5, "40"},
                                        {67, "1"},
                                        {8, "Paper"},
                                        {0, "LINE"},
                                        {5, "41"},
                                        {0, "ENDSEC"},
                                        {0, "EOF"}}));
    ASSERT_EQ(d.layouts.size(), 1U);
    EXPECT_EQ(handles(d.layouts[0].entities), (std::vector<std::uint64_t>{0x40}));
    EXPECT_EQ(handles(d.model), (std::vector<std::uint64_t>{0x41}));
    EXPECT_TRUE(has_layer(d, "Paper"));
}

TEST(DxfRead, SettlesTheHandleSeed) {
    // Without the program's record every handle is scanned, $HANDSEED too.
    const Drawing scanned = read_ok(dxf_text({{0, "SECTION"},
                                              {2, "HEADER"},
                                              {9, "$HANDSEED"},
                                              {5, "1B0"},
                                              {0, "ENDSEC"},
                                              {0, "SECTION"},
                                              {2, "ENTITIES"},
                                              {0, "LINE"},
                                              {5, "1A0"},
                                              {0, "ENDSEC"},
                                              {0, "EOF"}}));
    EXPECT_EQ(scanned.handseed, 0x1B1U);

    // With it, the record's value is taken and the other handles are not
    // scanned beforehand.
    const Drawing recorded = read_ok(dxf_text({{0, "SECTION"},
                                               {2, "ENTITIES"},
                                               {0, "LINE"},
                                               {5, "30"},
                                               {0, "ENDSEC"},
                                               {0, "SECTION"},
                                               {2, "OBJECTS"},
                                               {0, "DICTIONARY"},
                                               {5, "C"},
                                               {3, "PLINWARK_HANDSEED"},
                                               {350, "1F"},
                                               {0, "XRECORD"},
                                               {5, "1F"},
                                               {1, "2F0"},
                                               {0, "ENDSEC"},
                                               {0, "EOF"}}));
    EXPECT_EQ(recorded.handseed, 0x2F0U);
}

}  // namespace
