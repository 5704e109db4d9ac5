#include "dxf_header.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plinwark_dxf/reader.hpp"
#include "plinwark_support/fs.hpp"

#include "corpus.hpp"
#include "tag_builders.hpp"

namespace {

using namespace plinwark_io::dxf_header;
using plinwark_doc::Drawing;
using plinwark_doc::header::Header;
using plinwark_doc::header::HVal;
using plinwark_dxf::Section;
using plinwark_dxf::Tag;
using plinwark_geom::Vec3;

using io_test::Groups;
using io_test::tags_of;

Header read(const Groups& groups) {
    Header h;
    read_header(tags_of(groups), h);
    return h;
}

struct ValueCase {
    const char* label;
    Groups groups;
    const char* name;
    std::optional<HVal> expected;
};

TEST(DxfHeader, ReadsEachValueForm) {
    const std::vector<ValueCase> cases = {
        {"name with two dollars", {{9, "$$ACADVER"}, {1, "AC1015"}}, "ACADVER", HVal::str("AC1015")},
        {"name without dollar", {{9, "ACADVER"}, {1, "AC1015"}}, "ACADVER", HVal::str("AC1015")},
        {"lower-case name", {{9, "$acadver"}, {1, "AC1015"}}, "ACADVER", HVal::str("AC1015")},
        {"real", {{9, "$LTSCALE"}, {40, "2.5"}}, "LTSCALE", HVal::real(2.5)},
        {"integer", {{9, "$INSUNITS"}, {70, "4"}}, "INSUNITS", HVal::integer(4)},
        {"flag", {{9, "$XCLIPFRAME"}, {290, "1"}}, "XCLIPFRAME", HVal::integer(1)},
        {"binary chunk", {{9, "$BLOB"}, {310, "0A1B"}}, "BLOB", HVal::str("0A1B")},
        {"text kept untrimmed", {{9, "$CLAYER"}, {8, " Tavolo 3 "}}, "CLAYER", HVal::str(" Tavolo 3 ")},
        {"three-tag point", {{9, "$EXTMIN"}, {10, "1"}, {20, "2"}, {30, "3"}}, "EXTMIN", HVal::point(Vec3{1, 2, 3})},
        {"two-tag point", {{9, "$LIMMIN"}, {10, "1"}, {20, "2"}}, "LIMMIN", HVal::point(Vec3{1, 2, 0})},
        {"point codes after the first taken by position",
         {{9, "$P"}, {10, "1"}, {40, "2"}, {70, "3"}},
         "P",
         HVal::point(Vec3{1, 2, 3})},
        {"two reals not starting with 10", {{9, "$P"}, {40, "1"}, {40, "2"}}, "P", std::nullopt},
        {"three tags not starting with 10", {{9, "$P"}, {20, "1"}, {10, "2"}, {30, "3"}}, "P", std::nullopt},
        {"no value tags", {{9, "$P"}}, "P", std::nullopt},
        {"four value tags", {{9, "$P"}, {10, "1"}, {20, "2"}, {30, "3"}, {40, "4"}}, "P", std::nullopt},
        {"jog angle in radians", {{9, "$DIMJOGANG"}, {40, "0.785398163397448"}}, "DIMJOGANG", HVal::real(45.0)},
        {"jog angle rounded to nine decimals", {{9, "$DIMJOGANG"}, {40, "1"}}, "DIMJOGANG", HVal::real(57.295779513)},
        {"jog angle as integer", {{9, "$DIMJOGANG"}, {70, "45"}}, "DIMJOGANG", HVal::integer(45)},
        {"separator comma", {{9, "$DIMDSEP"}, {70, "44"}}, "DIMDSEP", HVal::str(",")},
        {"separator beyond ASCII", {{9, "$DIMDSEP"}, {70, "183"}}, "DIMDSEP", HVal::str("\u00B7")},
        {"separator zero", {{9, "$DIMDSEP"}, {70, "0"}}, "DIMDSEP", std::nullopt},
        {"separator carriage return", {{9, "$DIMDSEP"}, {70, "13"}}, "DIMDSEP", std::nullopt},
        {"separator delete", {{9, "$DIMDSEP"}, {70, "127"}}, "DIMDSEP", std::nullopt},
        {"separator C1 control", {{9, "$DIMDSEP"}, {70, "159"}}, "DIMDSEP", std::nullopt},
        {"separator negative", {{9, "$DIMDSEP"}, {70, "-44"}}, "DIMDSEP", std::nullopt},
        {"separator surrogate", {{9, "$DIMDSEP"}, {90, "55296"}}, "DIMDSEP", std::nullopt},
        {"separator beyond Unicode", {{9, "$DIMDSEP"}, {90, "1114112"}}, "DIMDSEP", std::nullopt},
        {"separator as text", {{9, "$DIMDSEP"}, {1, "."}}, "DIMDSEP", HVal::str(".")},
        {"snap unit zero x", {{9, "$SNAPUNIT"}, {10, "0"}, {20, "0.5"}}, "SNAPUNIT", std::nullopt},
        {"grid unit zero x", {{9, "$GRIDUNIT"}, {10, "0"}, {20, "0.5"}}, "GRIDUNIT", HVal::point(Vec3{0, 0.5, 0})},
        {"grid unit negative", {{9, "$GRIDUNIT"}, {10, "-1"}, {20, "0.5"}}, "GRIDUNIT", std::nullopt},
        {"snap unit positive", {{9, "$SNAPUNIT"}, {10, "2"}, {20, "3"}}, "SNAPUNIT", HVal::point(Vec3{2, 3, 0})},
        {"snap unit from first 10 and 20 in any order and count",
         {{9, "$SNAPUNIT"}, {40, "9"}, {20, "3"}, {10, "2"}, {20, "7"}, {10, "8"}},
         "SNAPUNIT",
         HVal::point(Vec3{2, 3, 0})},
        {"snap unit missing y", {{9, "$SNAPUNIT"}, {10, "2"}}, "SNAPUNIT", std::nullopt},
    };
    for (const auto& c : cases) {
        const Header h = read(c.groups);
        const HVal* got = h.get(c.name);
        if (c.expected) {
            ASSERT_NE(got, nullptr) << c.label;
            EXPECT_EQ(*got, *c.expected) << c.label;
        } else {
            EXPECT_EQ(got, nullptr) << c.label;
            EXPECT_TRUE(h.vars.empty()) << c.label;
        }
    }
}

TEST(DxfHeader, UnreadableVariableLeavesNeighboursAndDefaults) {
    Header h = Header::imperial();
    const HVal snap_before = *h.get("SNAPUNIT");
    read_header(tags_of({{1, "before any name"},
                         {9, "$EMPTY"},
                         {9, "$FOUR"},
                         {10, "1"},
                         {20, "2"},
                         {30, "3"},
                         {40, "4"},
                         {9, "$SNAPUNIT"},
                         {10, "0"},
                         {20, "0.5"},
                         {9, "$LTSCALE"},
                         {40, "3"}}),
                h);
    EXPECT_EQ(h.get("EMPTY"), nullptr);
    EXPECT_EQ(h.get("FOUR"), nullptr);
    EXPECT_EQ(*h.get("SNAPUNIT"), snap_before);
    EXPECT_EQ(*h.get("LTSCALE"), HVal::real(3.0));
    // A metric file is recognised only by what it sets; other defaults stay.
    EXPECT_EQ(*h.get("MEASUREMENT"), HVal::integer(0));
}

TEST(DxfHeader, LastOccurrenceWinsWithinAndAcrossSections) {
    Header h;
    read_header(tags_of({{9, "$CLAYER"}, {8, "A"}, {9, "$clayer"}, {70, "5"}}), h);
    EXPECT_EQ(*h.get("CLAYER"), HVal::integer(5));
    read_header(tags_of({{9, "$CLAYER"}, {8, "B"}}), h);
    EXPECT_EQ(*h.get("CLAYER"), HVal::str("B"));
}

Section section(std::string name, const Groups& groups) { return Section{std::move(name), tags_of(groups)}; }

TEST(DxfHeader, SeedPassesEveryHandleOfTheFile) {
    // Largest handle 1A0, header seed 1B0: both scanned, the seed passes 1B0.
    const std::vector<Section> file = {
        section("HEADER", {{9, "$HANDSEED"}, {5, "1B0"}}),
        section("ENTITIES", {{0, "LINE"}, {5, " 1a0 "}, {0, "LINE"}, {5, "zz"}, {0, "LINE"}, {105, "12"}}),
    };
    Drawing d = Drawing::bare();
    EXPECT_FALSE(prepare_seed(plinwark_dxf::views(file), d));
    EXPECT_EQ(d.handseed, 0x1B1u);

    Header h;
    read_header(file[0].tags, h);
    EXPECT_EQ(settle_seed(d.handseed, std::nullopt, h), 0x1B1u);
}

TEST(DxfHeader, SeedRecordReplacesTheScan) {
    const std::vector<Section> file = {
        section("HEADER", {{9, "$HANDSEED"}, {5, "100"}}),
        section("ENTITIES", {{0, "LINE"}, {5, "2A0"}, {0, "LINE"}, {5, "2B0"}}),
        section("OBJECTS", {{0, "DICTIONARY"}, {5, "C"}, {3, SEED_RECORD.data()}, {350, "2C0"}}),
    };
    Drawing d = Drawing::bare();
    EXPECT_TRUE(prepare_seed(plinwark_dxf::views(file), d));
    EXPECT_EQ(d.handseed, Drawing::FIRST_HANDLE);

    const auto record = seed_record_value(" 2f0 ");
    ASSERT_TRUE(record.has_value());
    Header h;
    read_header(file[0].tags, h);
    EXPECT_EQ(settle_seed(d.handseed, record, h), 0x2F0u);
    // The seed is never lowered.
    EXPECT_EQ(settle_seed(0x400, record, h), 0x400u);
    EXPECT_EQ(seed_record_value("not hex"), std::nullopt);
}

TEST(DxfHeader, SeedRecordMarkerIsExact) {
    const std::vector<std::pair<Section, bool>> cases = {
        {section("OBJECTS", {{3, "PLINWARK_HANDSEED"}}), true},
        {section("OBJECTS", {{3, "plinwark_handseed"}}), false},
        {section("OBJECTS", {{1, "PLINWARK_HANDSEED"}}), false},
        {section("ENTITIES", {{3, "PLINWARK_HANDSEED"}}), false},
    };
    for (const auto& [s, expected] : cases) {
        const std::vector<Section> file = {s};
        EXPECT_EQ(has_seed_record(plinwark_dxf::views(file)), expected) << s.name << " " << s.tags[0].str();
    }
}

TEST(DxfHeader, SeedWithoutHandlesAndAtTheLimit) {
    const std::vector<Section> none = {section("ENTITIES", {{0, "LINE"}, {8, "0"}})};
    Drawing d = Drawing::bare();
    EXPECT_FALSE(prepare_seed(plinwark_dxf::views(none), d));
    EXPECT_EQ(settle_seed(d.handseed, std::nullopt, Header{}), Drawing::FIRST_HANDLE);

    // A header seed that is no text is ignored when settling.
    Header numeric;
    numeric.set("HANDSEED", HVal::integer(0x500));
    EXPECT_EQ(settle_seed(256, std::nullopt, numeric), 256u);

    const std::vector<Section> top = {section("ENTITIES", {{5, "FFFFFFFFFFFFFFFF"}})};
    EXPECT_EQ(raise_past_handles(plinwark_dxf::views(top), 256), std::numeric_limits<std::uint64_t>::max());
}

// Values read once from these files with another DXF library.
TEST(DxfHeader, CorpusHeaders) {
    SKIP_WITHOUT_CORPUS();
    struct Expected {
        const char* file;
        const char* acadver;
        const char* handseed;
        const char* clayer;
        Vec3 extmax;
        std::optional<std::int64_t> measurement;
        std::optional<std::string> dimdsep;
        std::uint64_t seed_at_least;
    };
    const std::vector<Expected> cases = {
        {"example_2000.dxf", "AC1015", "CEC", "Tavolo 3", Vec3{860276.0217899826, 1053820.515069022, 215.9295327147615},
         1, ",", 0xCEC},
        {"example_r12.dxf", "AC1009", "2854", "TAVOLO_3", Vec3{860276.0217899826, 1053820.515069022, 299.289045082009},
         std::nullopt, std::nullopt, 0x2854},
    };
    for (const auto& c : cases) {
        const auto bytes = plinwark_support::fs::read_file(CORPUS_DIR + c.file, 64U << 20);
        ASSERT_TRUE(bytes.has_value()) << c.file;
        const auto tags = plinwark_dxf::parse_with_limit(*bytes, 50'000'000);
        ASSERT_TRUE(tags.has_value()) << c.file;
        const auto secs = plinwark_dxf::sections(*tags);
        Drawing d = Drawing::bare();
        d.header = Header::imperial();
        const bool has_record = prepare_seed(plinwark_dxf::views(secs), d);
        for (const Section& s : secs) {
            if (s.name == "HEADER") read_header(s.tags, d.header);
        }
        EXPECT_FALSE(has_record) << c.file;
        EXPECT_EQ(*d.header.get("ACADVER"), HVal::str(c.acadver)) << c.file;
        EXPECT_EQ(*d.header.get("HANDSEED"), HVal::str(c.handseed)) << c.file;
        EXPECT_EQ(*d.header.get("CLAYER"), HVal::str(c.clayer)) << c.file;
        EXPECT_EQ(*d.header.get("LIMMAX"), HVal::point(Vec3{420.0, 297.0, 0.0})) << c.file;
        const HVal* extmax = d.header.get("EXTMAX");
        ASSERT_NE(extmax, nullptr) << c.file;
        ASSERT_NE(extmax->if_point(), nullptr) << c.file;
        EXPECT_DOUBLE_EQ(extmax->if_point()->x, c.extmax.x) << c.file;
        EXPECT_DOUBLE_EQ(extmax->if_point()->y, c.extmax.y) << c.file;
        EXPECT_DOUBLE_EQ(extmax->if_point()->z, c.extmax.z) << c.file;
        // MEASUREMENT absent from the file keeps the imperial default.
        EXPECT_EQ(*d.header.get("MEASUREMENT"), HVal::integer(c.measurement.value_or(0))) << c.file;
        if (c.dimdsep) {
            EXPECT_EQ(*d.header.get("DIMDSEP"), HVal::str(*c.dimdsep)) << c.file;
        }
        const std::uint64_t seed = settle_seed(d.handseed, std::nullopt, d.header);
        EXPECT_GE(seed, c.seed_at_least) << c.file;
        EXPECT_GT(seed, Drawing::FIRST_HANDLE) << c.file;
    }
}

}  // namespace
