#include "dxf_stream.hpp"
#include "tag_builders.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "corpus.hpp"
#include "plinwark_doc/entity/kind.hpp"
#include "plinwark_dxf/reader.hpp"
#include "plinwark_support/fs.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace dxf_stream_test {

namespace {

using io_test::i;
using io_test::r;
using io_test::s;

using plinwark_doc::entity::KindId;
using plinwark_dxf::Section;
using plinwark_dxf::Tag;
using plinwark_dxf::Value;
using plinwark_io::dxf_layouts::SectionEntity;
namespace stream = plinwark_io::dxf_stream;

using Tags = std::vector<Tag>;
using Records = std::vector<Section>;

Section line(Tags head) {
    Tags t = std::move(head);
    for (Tag x : {s(100, "AcDbEntity"), s(8, "0"), s(100, "AcDbLine"), r(10, 0), r(20, 0), r(30, 0), r(11, 1), r(21, 1),
                  r(31, 0)}) {
        t.push_back(std::move(x));
    }
    return Section{"LINE", std::move(t)};
}

struct Walk {
    plinwark_io::dxf_layouts::SectionEntities out;
    std::uint64_t seed = 0x10;
    std::uint64_t skipped = 0;
    plinwark_io::dxf_tables::Rx rx;

    void parse(const Records& records) {
        out = stream::parse_entities(plinwark_dxf::views(records), seed, rx, skipped);
    }
};

TEST(Stream, OwnerSkipsBraceGroupsAndStopsAtExtensionData) {
    struct Case {
        const char* what;
        Tags tags;
        std::optional<std::string> owner;
    };
    const std::vector<Case> cases = {
        {"reactors before the owner",
         {s(5, "A1"), s(102, "{ACAD_REACTORS"), s(330, "R1"), s(102, "}"), s(330, "1F ")},
         "1F "},
        {"brace group opened after leading blanks",
         {s(102, "  {ACAD_XDICTIONARY"), s(330, "D"), s(102, "}")},
         std::nullopt},
        {"owner only after extension data", {s(5, "A2"), s(1001, "APP"), s(330, "1F")}, std::nullopt},
        {"no owner", {s(5, "A3")}, std::nullopt},
    };
    for (const Case& c : cases) {
        Walk run;
        run.parse({line(c.tags)});
        ASSERT_EQ(run.out.size(), 1u) << c.what;
        EXPECT_EQ(run.out[0].owner, c.owner) << c.what;
    }
}

TEST(Stream, PaperSpaceFlagNeedsFirstGroup67EqualToOne) {
    Walk run;
    run.parse({line({i(67, 1)}), line({i(67, 0), i(67, 1)}), line({})});
    ASSERT_EQ(run.out.size(), 3u);
    EXPECT_TRUE(run.out[0].paper_space);
    EXPECT_FALSE(run.out[1].paper_space);
    EXPECT_FALSE(run.out[2].paper_space);
}

TEST(Stream, HandlesRaiseTheSeedAndMissingOnesTakeIt) {
    Walk run;
    run.parse({line({s(5, "1F")}), line({}), line({s(5, "not hex")}), line({s(5, "3")})});
    ASSERT_EQ(run.out.size(), 4u);
    EXPECT_EQ(run.out[0].entity->handle.value, 0x1Fu);
    EXPECT_EQ(run.out[1].entity->handle.value, 0x20u);
    EXPECT_EQ(run.out[2].entity->handle.value, 0x21u);
    // A handle below the seed is kept and leaves the seed alone.
    EXPECT_EQ(run.out[3].entity->handle.value, 0x3u);
    EXPECT_EQ(run.seed, 0x22u);
}

TEST(Stream, DuplicateHandlesInOneCallTakeTheSeed) {
    Walk run;
    run.parse({line({s(5, "40")}), line({s(5, "40")}), line({s(5, "41")})});
    ASSERT_EQ(run.out.size(), 3u);
    EXPECT_EQ(run.out[0].entity->handle.value, 0x40u);
    // The seed after the walk is 0x42; the duplicate takes it.
    EXPECT_EQ(run.out[1].entity->handle.value, 0x42u);
    EXPECT_EQ(run.out[2].entity->handle.value, 0x41u);
    EXPECT_EQ(run.seed, 0x43u);

    // Handles of an earlier call do not count as duplicates.
    Walk again;
    again.parse({line({s(5, "40")})});
    again.parse({line({s(5, "40")})});
    EXPECT_EQ(again.out[0].entity->handle.value, 0x40u);
}

TEST(Stream, SeedSaturatesAtTheLargestHandle) {
    Walk run;
    run.parse({line({s(5, "FFFFFFFFFFFFFFFF")}), line({})});
    ASSERT_EQ(run.out.size(), 2u);
    EXPECT_EQ(run.seed, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(run.out[1].entity->handle.value, std::numeric_limits<std::uint64_t>::max());
}

TEST(Stream, StrayRecordsAndUnknownTypes) {
    Walk run;
    const Section proxy{"ACAD_PROXY_ENTITY", {s(5, "77"), s(330, "1F"), s(100, "AcDbEntity"), s(8, "0")}};
    // The overall paper viewport the program writes gives no entity.
    const Section paper_view{"VIEWPORT",
                             {s(5, "78"), s(100, "AcDbEntity"), s(8, "0"), s(1001, "PLINWARK"), s(1000, "paperview")}};
    run.parse(
        {Section{"VERTEX", {r(10, 0)}}, Section{"SEQEND", {}}, Section{"ATTRIB", {s(2, "T")}}, proxy, paper_view});
    EXPECT_EQ(run.skipped, 2u);
    ASSERT_EQ(run.out.size(), 1u);
    const auto* unknown = run.out[0].entity->kind.get_if<KindId::Unknown>();
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->dxf_type, "ACAD_PROXY_ENTITY");
    EXPECT_EQ(run.out[0].entity->handle.value, 0x77u);
    EXPECT_EQ(run.out[0].owner, "1F");
}

Section insert(Tags extra) {
    Tags t{s(5, "50"), s(100, "AcDbEntity"), s(8, "0"), s(100, "AcDbBlockReference")};
    for (Tag& x : extra) t.push_back(std::move(x));
    t.push_back(s(2, "B"));
    return Section{"INSERT", std::move(t)};
}

TEST(Stream, AttributeRunsFollowTheirBlockReference) {
    const Section attrib{"ATTRIB", {s(100, "AcDbEntity"), s(8, "0"), s(2, "TAG"), s(1, "v")}};
    const Section seqend{"SEQEND", {}};
    struct Case {
        const char* what;
        Records records;
        std::uint64_t skipped;
    };
    const std::vector<Case> cases = {
        {"two attributes and the SEQEND consumed", {insert({i(66, 1)}), attrib, attrib, seqend, line({})}, 0},
        {"flag set but a LINE follows directly", {insert({i(66, 1)}), line({})}, 0},
        {"no flag: the ATTRIB is stray, the SEQEND dropped", {insert({}), attrib, seqend, line({})}, 1},
        {"flag other than 1", {insert({i(66, 0)}), attrib, line({})}, 1},
        {"run ended by the end of the records", {insert({i(66, 1)}), attrib}, 0},
    };
    for (const Case& c : cases) {
        Walk run;
        run.parse(c.records);
        EXPECT_EQ(run.skipped, c.skipped) << c.what;
        const bool ends_with_line = c.records.back().name == "LINE";
        ASSERT_EQ(run.out.size(), ends_with_line ? 2u : 1u) << c.what;
        EXPECT_EQ(run.out[0].entity->handle.value, 0x50u) << c.what;
        if (ends_with_line) {
            EXPECT_EQ(run.out[1].entity->kind.id(), KindId::Line) << c.what;
        }
    }
}

TEST(Stream, PlotStyleComesFromThe390InsideTheEntitySubclass) {
    struct Case {
        const char* what;
        Tags tags;
        bool named;
    };
    const std::vector<Case> cases = {
        {"inside the subclass", {s(100, "AcDbEntity"), s(390, " ab "), s(8, "0")}, true},
        {"before the subclass", {s(390, "AB"), s(100, "AcDbEntity"), s(8, "0")}, false},
        {"after the next subclass", {s(100, "AcDbEntity"), s(100, "AcDbLine"), s(390, "AB")}, false},
        {"key not known", {s(100, "AcDbEntity"), s(390, "AC")}, false},
    };
    for (const Case& c : cases) {
        Walk run;
        run.rx.plot_style_names["AB"] = "Heavy";
        const Section rec{"LINE", c.tags};
        run.parse({rec});
        ASSERT_EQ(run.out.size(), 1u) << c.what;
        const auto as_read = stream::entity_from_groups("LINE", rec.tags);
        ASSERT_TRUE(as_read.has_value());
        EXPECT_EQ(run.out[0].entity->common.plotStyle, c.named ? std::string("Heavy") : as_read->first.plotStyle.str())
            << c.what;
    }
}

TEST(Stream, PolyfaceMeshFacesFollowWithSeedHandles) {
    Walk run;
    const auto vertex = [](double x, double y) {
        return Section{"VERTEX", {i(70, 192), r(10, x), r(20, y), r(30, 0)}};
    };
    const auto face = [](std::int64_t a, std::int64_t b, std::int64_t c) {
        return Section{"VERTEX", {i(70, 128), i(71, a), i(72, b), i(73, c)}};
    };
    run.parse({Section{"POLYLINE",
                       {s(5, "60"), s(330, "1F"), i(67, 1), s(100, "AcDbEntity"), s(8, "Mesh"), i(66, 1), i(70, 64),
                        i(71, 4), i(72, 2)}},
               vertex(0, 0), vertex(1, 0), vertex(1, 1), vertex(0, 1), face(1, 2, 3), face(1, 3, 4),
               Section{"SEQEND", {}}, line({s(5, "61")})});
    EXPECT_EQ(run.skipped, 0u);
    ASSERT_EQ(run.out.size(), 3u);
    EXPECT_EQ(run.out[0].entity->handle.value, 0x60u);
    EXPECT_EQ(run.out[1].entity->handle.value, 0x61u);
    // The line's own 61 came later, so it is the duplicate.
    EXPECT_EQ(run.out[2].entity->handle.value, 0x62u);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(run.out[k].entity->kind.id(), KindId::Face3d);
        EXPECT_EQ(run.out[k].owner, "1F");
        EXPECT_TRUE(run.out[k].paper_space);
        EXPECT_EQ(run.out[k].entity->common.layer, "Mesh");
    }
    EXPECT_EQ(run.out[2].entity->kind.id(), KindId::Line);
}

TEST(Stream, EntityFromGroupsUpperCasesTheTypeName) {
    const Tags tags = line({}).tags;
    const auto lower = stream::entity_from_groups("line", tags);
    ASSERT_TRUE(lower.has_value());
    EXPECT_EQ(lower, stream::entity_from_groups("LINE", tags));
    EXPECT_EQ(lower->second.id(), KindId::Line);
}

TEST(Stream, BlockParserKeepsTheEntitiesAndSharesTheSeed) {
    std::uint64_t seed = 0x100;
    plinwark_io::dxf_tables::Rx rx;
    const plinwark_io::dxf_blocks::EntityParser parse = stream::block_parser(seed, rx);
    std::uint64_t skipped = 0;
    const Records records{line({}), Section{"VERTEX", {}}, line({s(5, "200")})};
    const auto entities = parse(plinwark_dxf::views(records), skipped);
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0].handle.value, 0x100u);
    EXPECT_EQ(entities[1].handle.value, 0x200u);
    EXPECT_EQ(seed, 0x201u);
    EXPECT_EQ(skipped, 1u);
}

// Handles and record types of the ENTITIES section of example_2000.dxf in
// file order, as an independent reader reports them.
struct Expected {
    const char* handle;
    const char* type;
};
constexpr Expected EXAMPLE_ENTITIES[] = {
    {"8B", "LINE"},           {"8C", "XLINE"},        {"8D", "LWPOLYLINE"},
    {"8E", "LWPOLYLINE"},     {"8F", "LWPOLYLINE"},   {"90", "ARC"},
    {"156", "LWPOLYLINE"},    {"16E", "SPLINE"},      {"16F", "LWPOLYLINE"},
    {"170", "ELLIPSE"},       {"176", "REGION"},      {"177", "POINT"},
    {"178", "ATTDEF"},        {"179", "MTEXT"},       {"17B", "TEXT"},
    {"185", "ATTDEF"},        {"190", "INSERT"},      {"193", "LWPOLYLINE"},
    {"1A6", "LWPOLYLINE"},    {"1A7", "LWPOLYLINE"},  {"1A8", "LWPOLYLINE"},
    {"1A9", "RAY"},           {"1C8", "INSERT"},      {"1D0", "INSERT"},
    {"1D1", "INSERT"},        {"1D2", "INSERT"},      {"1D3", "INSERT"},
    {"1D4", "INSERT"},        {"1D5", "INSERT"},      {"1D6", "INSERT"},
    {"24F", "HATCH"},         {"250", "LINE"},        {"251", "LINE"},
    {"252", "LINE"},          {"253", "LINE"},        {"254", "LINE"},
    {"255", "LINE"},          {"256", "LINE"},        {"258", "WIPEOUT"},
    {"2D6", "3DFACE"},        {"2D7", "3DFACE"},      {"2E1", "3DSOLID"},
    {"37D", "REGION"},        {"37E", "DIMENSION"},   {"398", "ARC"},
    {"399", "ARC_DIMENSION"}, {"419", "LWPOLYLINE"},  {"41A", "POLYLINE"},
    {"420", "DIMENSION"},     {"430", "DIMENSION"},   {"43B", "DIMENSION"},
    {"453", "DIMENSION"},     {"467", "DIMENSION"},   {"47F", "DIMENSION"},
    {"497", "DIMENSION"},     {"4AF", "DIMENSION"},   {"4E3", "TEXT"},
    {"4E4", "POLYLINE"},      {"4EF", "SOLID"},       {"4F1", "TOLERANCE"},
    {"4F2", "ACAD_TABLE"},    {"640", "MULTILEADER"}, {"756", "INSERT"},
    {"75A", "WIPEOUT"},       {"75B", "LWPOLYLINE"},  {"75C", "MLINE"},
    {"75E", "LIGHT"},         {"894", "SPLINE"},      {"88", "VIEWPORT"},
};
// Faces of the polyface mesh 4E4: the same reader lists three face records
// with 1, 2 and 4 vertex indices; only the last spans a face.
constexpr std::size_t MESH_FACES = 1;
constexpr std::uint64_t HANDSEED = 0xCEC;

// The kind each record type becomes; types missing here are kept as
// unknown records under their own name.
KindId kind_of(std::string_view type, std::string_view handle) {
    static const std::map<std::string_view, KindId> kinds = {
        {"LINE", KindId::Line},
        {"XLINE", KindId::XLine},
        {"LWPOLYLINE", KindId::LwPolyline},
        {"ARC", KindId::Arc},
        {"SPLINE", KindId::Spline},
        {"ELLIPSE", KindId::Ellipse},
        {"POINT", KindId::Point},
        {"ATTDEF", KindId::AttDef},
        {"MTEXT", KindId::MText},
        {"TEXT", KindId::Text},
        {"RAY", KindId::Ray},
        {"WIPEOUT", KindId::Wipeout},
        {"3DFACE", KindId::Face3d},
        {"SOLID", KindId::Solid},
        {"INSERT", KindId::Insert},
        {"HATCH", KindId::Hatch},
        {"DIMENSION", KindId::Dimension},
        {"LEADER", KindId::Leader},
        {"TOLERANCE", KindId::Tolerance},
        {"MLINE", KindId::MLine},
        {"VIEWPORT", KindId::Viewport},
        {"IMAGE", KindId::Image},
        {"ACAD_TABLE", KindId::Table},
        {"MULTILEADER", KindId::MLeader},
        {"HELIX", KindId::Helix},
    };
    if (type == "POLYLINE") return handle == "41A" ? KindId::Polyline3d : KindId::Face3d;
    const auto it = kinds.find(type);
    return it == kinds.end() ? KindId::Unknown : it->second;
}

TEST(Stream, ExampleFileEntities) {
    SKIP_WITHOUT_CORPUS();
    const auto bytes = plinwark_support::fs::read_file(CORPUS_DIR + "example_2000.dxf", 64U << 20);
    ASSERT_TRUE(bytes.has_value());
    const auto tags = plinwark_dxf::parse_with_limit(*bytes, 50'000'000);
    ASSERT_TRUE(tags.has_value());
    Records records;
    for (const auto& sec : plinwark_dxf::sections(*tags)) {
        if (sec.name == "ENTITIES") records = plinwark_dxf::records(sec.tags);
    }
    ASSERT_FALSE(records.empty());

    Walk run;
    run.seed = HANDSEED;
    run.parse(records);

    const std::size_t expected_count = std::size(EXAMPLE_ENTITIES) + MESH_FACES - 1;
    ASSERT_EQ(run.out.size(), expected_count);
    std::size_t k = 0;
    for (const Expected& e : EXAMPLE_ENTITIES) {
        const SectionEntity& got = run.out[k];
        EXPECT_EQ(got.entity->handle.hex(), e.handle) << e.type;
        const KindId want = kind_of(e.type, e.handle);
        EXPECT_EQ(got.entity->kind.id(), want) << e.handle << " " << e.type;
        if (const auto* u = got.entity->kind.get_if<KindId::Unknown>(); u != nullptr && want == KindId::Unknown) {
            EXPECT_EQ(u->dxf_type, e.type);
        }
        EXPECT_EQ(got.paper_space, std::string_view(e.type) == "VIEWPORT") << e.handle;
        ++k;
        if (std::string_view(e.handle) == "4E4") {
            for (std::size_t f = 1; f < MESH_FACES; ++f, ++k) {
                EXPECT_EQ(run.out[k].entity->kind.id(), KindId::Face3d);
                EXPECT_EQ(run.out[k].entity->handle.value, HANDSEED + f - 1);
                EXPECT_EQ(run.out[k].owner, got.owner);
            }
        }
    }
    // Both attribute records belong to the runs of their inserts.
    EXPECT_EQ(run.skipped, 0u);
    EXPECT_EQ(run.seed, HANDSEED + MESH_FACES - 1);
}

}  // namespace

}  // namespace dxf_stream_test
