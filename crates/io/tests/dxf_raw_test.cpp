// Round trip of content the model does not hold: handle texts and the
// handle map, the capture at read time, the merge at write time, and a
// file of foreign content made by ezdxf read, written and read again.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "corpus.hpp"
#include "dxf_raw/raw.hpp"
#include "plinwark_doc/drawing_json.hpp"
#include "plinwark_dxf/writer.hpp"
#include "plinwark_io/dxf_read.hpp"
#include "plinwark_io/dxf_write.hpp"
#include "plinwark_io/exact_cut/vector_boundary.hpp"
#include "plinwark_io/project.hpp"
#include "plinwark_support/json.hpp"
#include "tag_builders.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace dxf_raw_test {

namespace {

namespace raw = plinwark_io::dxf_raw;
namespace dw = plinwark_io::dxf_write;
namespace ent = plinwark_doc::entity;
using ent::RawTag;
using io_test::i;
using io_test::r;
using io_test::s;
using io_test::Tags;
using plinwark_doc::Drawing;
using plinwark_doc::foreign::Foreign;
using plinwark_doc::foreign::ForeignObject;
using plinwark_dxf::Tag;
using plinwark_dxf::Value;

std::expected<Drawing, plinwark_io::IoError> read_text(const std::string& text) {
    return plinwark_io::dxf::read(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// ------------------------------------------------------------------ map

TEST(DxfRawMap, NormalForms) {
    const std::pair<std::string, std::string> cases[] = {
        {"+1f", "1F"},
        {"-1", "-1"},
        {" 00a3f ", "A3F"},
        {"000", "0"},
        {"abc-x", "ABC-X"},
        {"  ", ""},
        {"", ""},
        {"1ffffffffffffffff", "1FFFFFFFFFFFFFFFF"},
        {"00000000000000001", "1"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(raw::norm(in), want) << in;
}

TEST(DxfRawMap, StoredTagsAreTypedByTheirCode) {
    const std::pair<RawTag, Tag> cases[] = {
        {{40, "abc"}, s(40, "abc")},
        {{70, " 12 "}, i(70, 12)},
        {{290, "2"}, Tag{290, Value{Value::Bool{true}}}},
        {{1040, "1e400"}, s(1040, "1e400")},
        {{1040, "2.5"}, r(1040, 2.5)},
        {{310, " 0A1B "}, Tag{310, Value{Value::Binary{"0A1B"}}}},
        {{1, " x "}, s(1, " x ")},
        {{90, "99999999999999999999"}, s(90, "99999999999999999999")},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(raw::tag(in), want) << in.code << " " << in.value;
}

TEST(DxfRawMap, Heads) {
    const auto h = raw::head(Tags{s(102, "{ACAD_REACTORS"), s(330, "1a"), s(102, "}"), s(330, "2"), s(5, "10")});
    EXPECT_EQ(h.reactors, std::vector<std::string>{"1A"});
    EXPECT_EQ(h.owner, "2");
    EXPECT_EQ(h.handle, "10");
    EXPECT_TRUE(h.reactors_group);
    const auto empty = raw::head(Tags{s(102, "{ACAD_REACTORS"), s(102, "}")});
    EXPECT_TRUE(empty.reactors.empty());
    EXPECT_TRUE(empty.reactors_group);
    EXPECT_FALSE(raw::head(Tags{s(1001, "APP"), s(5, "10")}).handle);
    EXPECT_EQ(raw::head(Tags{s(102, "{ACAD_XDICTIONARY"), s(360, "3f"), s(102, "}")}).xdict, "3F");
}

TEST(DxfRawMap, HandlesInPreservedData) {
    Foreign f;
    raw::Map map;
    map.foreign = &f;
    map.objects = {"20", "21"};
    map.remap = {{"21", "500"}};
    map.live = {0x40};
    EXPECT_EQ(map.get(""), "0");
    EXPECT_EQ(map.get("0"), "0");
    EXPECT_EQ(map.get("00"), "0");
    EXPECT_EQ(map.get("20"), std::nullopt);
    EXPECT_EQ(map.get("21"), "500");
    EXPECT_EQ(map.get("40"), "40");
    EXPECT_EQ(map.get("41"), std::nullopt);
    EXPECT_EQ(map.get("xyz"), std::nullopt);
    std::vector<Tag> out;
    const std::vector<std::string> gone{"20", "0", "41"};
    map.handle_group(out, "ACAD_REACTORS", 330, gone);
    EXPECT_TRUE(out.empty());
    const std::vector<std::string> some{"20", "21"};
    map.handle_group(out, "ACAD_REACTORS", 330, some);
    EXPECT_EQ(out, (Tags{s(102, "{ACAD_REACTORS"), s(330, "500"), s(102, "}")}));
}

TEST(DxfRawMap, DictionaryEntries) {
    const auto list =
        raw::entries(Tags{s(350, "9"), s(3, "A"), s(3, "B"), s(350, "1f"), s(1001, "X"), s(3, "C"), s(350, "2")});
    EXPECT_EQ(list, (std::vector<std::pair<std::string, std::string>>{{"B", "1F"}}));
}

// --------------------------------------------------------------- capture

// A whole file of groups (code, value), sections included.
std::string file_of(const io_test::Groups& groups) {
    std::string text;
    for (const auto& [code, value] : groups) text += std::to_string(code) + "\n" + value + "\n";
    return text + "0\nEOF\n";
}

// An OBJECTS section: a root dictionary C with the entries given, then the
// records given.
io_test::Groups objects(const io_test::Groups& root_entries, const io_test::Groups& records) {
    io_test::Groups g{{0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}};
    g.insert(g.end(), root_entries.begin(), root_entries.end());
    g.insert(g.end(), records.begin(), records.end());
    g.push_back({0, "ENDSEC"});
    return g;
}

std::vector<std::string> kept_kinds(const Drawing& d) {
    std::vector<std::string> out;
    for (const auto& o : d.foreign->objects) out.push_back(o.kind + ":" + o.handle.hex());
    return out;
}

TEST(DxfRawCapture, KeptObjectRaisesTheSeed) {
    Drawing d = Drawing::bare();
    d.handseed = 0x100;
    const auto sections = plinwark_dxf::sections(io_test::tags_of(objects(
        {{3, "ACAD_MATERIAL"}, {350, "FFFF"}}, {{0, "DICTIONARY"}, {5, "FFFF"}, {330, "C"}, {100, "AcDbDictionary"}})));
    raw::read(sections, d);
    EXPECT_EQ(d.handseed, 0x10000u);
    EXPECT_EQ(kept_kinds(d), std::vector<std::string>{"DICTIONARY:FFFF"});
    EXPECT_EQ(d.foreign->dictionary.size(), 1u);

    Drawing low = Drawing::bare();
    low.handseed = 0x20000;
    raw::read(sections, low);
    EXPECT_EQ(low.handseed, 0x20000u);
}

TEST(DxfRawCapture, NothingPreservedLeavesForeignAsItWas) {
    Drawing d = Drawing::bare();
    Foreign before;
    before.data_store.push_back(RawTag{1, "marker"});
    d.foreign = plinwark_support::make_shared_value<Foreign>(before);
    const Foreign* was = &*d.foreign;
    const auto sections = plinwark_dxf::sections(
        io_test::tags_of(objects({{3, "ACAD_GROUP"}, {350, "D"}}, {{0, "DICTIONARY"}, {5, "D"}, {330, "C"}})));
    raw::read(sections, d);
    EXPECT_EQ(&*d.foreign, was);
}

TEST(DxfRawCapture, RootEntriesKeepWhatLiesBelowThem) {
    // Materials and visual styles are kept with their children; groups,
    // layouts and the program's own records are not.
    const auto sections = plinwark_dxf::sections(io_test::tags_of(objects(
        {{3, "ACAD_MATERIAL"},
         {350, "20"},
         {3, "ACAD_VISUALSTYLE"},
         {350, "30"},
         {3, "ACAD_GROUP"},
         {350, "40"},
         {3, "PLINWARK_HANDSEED"},
         {350, "50"}},
        {{0, "DICTIONARY"}, {5, "20"},      {330, "C"},         {3, "Global"},     {350, "21"},  {0, "MATERIAL"},
         {5, "21"},         {330, "20"},    {1, "Global"},      {0, "DICTIONARY"}, {5, "30"},    {330, "C"},
         {3, "Basic"},      {350, "31"},    {0, "VISUALSTYLE"}, {5, "31"},         {330, "30"},  {0, "DICTIONARY"},
         {5, "40"},         {330, "C"},     {3, "*A1"},         {350, "41"},       {0, "GROUP"}, {5, "41"},
         {330, "40"},       {0, "XRECORD"}, {5, "50"},          {330, "C"}})));
    Drawing d = Drawing::bare();
    raw::read(sections, d);
    EXPECT_EQ(kept_kinds(d),
              (std::vector<std::string>{"DICTIONARY:20", "MATERIAL:21", "DICTIONARY:30", "VISUALSTYLE:31"}));
    ASSERT_EQ(d.foreign->dictionary.size(), 2u);
    EXPECT_EQ(d.foreign->dictionary[0].first, "ACAD_MATERIAL");
}

TEST(DxfRawCapture, OwnerChainsDeeperThan64AreDropped) {
    for (const int depth : {63, 64, 65}) {
        // XRECORDs 100, 101, ... each owned by the one before; 100 by a root
        // entry.
        io_test::Groups records;
        for (int k = 0; k < depth; ++k) {
            records.push_back({0, "XRECORD"});
            records.push_back({5, raw::hex(0x100 + static_cast<std::uint64_t>(k))});
            records.push_back({330, k == 0 ? "C" : raw::hex(0xFF + static_cast<std::uint64_t>(k))});
        }
        // The deepest record is decided first, from the end of the list.
        std::vector<io_test::Groups> recs;
        for (std::size_t k = 0; k < records.size(); k += 3)
            recs.push_back({records[k], records[k + 1], records[k + 2]});
        io_test::Groups reversed;
        for (auto it = recs.rbegin(); it != recs.rend(); ++it) reversed.insert(reversed.end(), it->begin(), it->end());
        Drawing d = Drawing::bare();
        raw::read(plinwark_dxf::sections(io_test::tags_of(objects({{3, "MYAPP"}, {350, "100"}}, reversed))), d);
        // A chain from the deepest object holds every object below the root
        // entry: 64 are followed, a 65th is not.
        const bool deepest_kept = std::any_of(d.foreign->objects.begin(), d.foreign->objects.end(), [&](const auto& o) {
            return o.handle.value == 0xFFu + static_cast<std::uint64_t>(depth);
        });
        EXPECT_EQ(deepest_kept, depth <= 64) << depth;
    }
}

TEST(DxfRawCapture, ExtendedDataGroupsWithinTheRecordLimit) {
    Tags tags{s(5, "30"), s(100, "AcDbEntity")};
    const auto group = [&tags](const std::string& app, std::size_t n) {
        tags.push_back(s(1001, app));
        for (std::size_t k = 1; k < n; ++k) tags.push_back(i(1070, static_cast<std::int64_t>(k)));
    };
    group("FIRST", 10'000);
    group("SECOND", 10'000);
    group("THIRD", 6'000);
    group("PLINWARK", 2);
    const auto e = raw::extra("LINE", tags, true, false, {});
    ASSERT_EQ(e.xdata.size(), 16'000u);
    EXPECT_EQ(e.xdata.front(), (RawTag{1001, "FIRST"}));
    EXPECT_EQ(e.xdata[10'000], (RawTag{1001, "THIRD"}));

    // ACAD groups are the model's own on dimensions; a badly braced group
    // and one with a group code below 1000 are left out.
    const Tags dim{s(1001, "ACAD"), s(1000, "DSTYLE"), s(1001, "BAD"), s(1002, "}"),   s(1002, "{"),
                   s(1001, "LOW"),  s(1000, "x"),      i(70, 1),       s(1001, "LONE")};
    EXPECT_EQ(raw::extra("DIMENSION", dim, true, false, {}).xdata, (std::vector<RawTag>{{1001, "LONE"}}));
    EXPECT_EQ(raw::extra("LINE", dim, true, false, {}).xdata.size(), 3u);
}

// ----------------------------------------------------------------- merge

Tags written_of(const Drawing& d, std::uint8_t version) { return dw::tags_for(d, version, version); }

TEST(DxfRawMerge, DrawingWithNothingPreservedIsUnchanged) {
    Drawing d = Drawing::bare();
    ASSERT_TRUE(d.add(plinwark_doc::Space::model(), {}, ent::EntityKind{ent::Line{{0, 0, 0}, {1, 1, 0}}}).has_value());
    // The writer with and without the merge.
    const Tags before = written_of(d, dw::R2018);
    Tags after = before;
    EXPECT_EQ(raw::finish(after, d), raw::MergeReport{});
    EXPECT_EQ(after, before);
}

TEST(DxfRawMerge, HandleSeedLiesAboveEveryHandle) {
    const auto seeded = [](std::string seed) {
        return Tags{s(9, "$HANDSEED"), s(5, std::move(seed)), s(0, "LINE"), s(5, "30"), s(0, "EOF")};
    };
    const std::pair<std::string, std::string> cases[] = {{"1F", "31"}, {"40", "40"}, {"xyz", "31"}};
    for (const auto& [seed, want] : cases) {
        Tags tags = seeded(seed);
        raw::detail::register_appids_and_seed(tags);
        EXPECT_EQ(tags[1], s(5, want)) << seed;
    }
    Tags lower{s(9, "$handseed"), s(5, "1"), s(0, "LINE"), s(5, "30")};
    raw::detail::register_appids_and_seed(lower);
    EXPECT_EQ(lower[1], s(5, "1"));
}

TEST(DxfRawMerge, OneApplicationIdPerNameWhateverItsCase) {
    Tags tags{s(0, "SECTION"),   s(2, "TABLES"),   s(0, "TABLE"),    s(2, "APPID"),    s(5, "9"),
              i(70, 1),          s(0, "APPID"),    s(5, "12"),       s(2, "ACAD"),     i(70, 0),
              s(0, "ENDTAB"),    s(0, "ENDSEC"),   s(0, "SECTION"),  s(2, "ENTITIES"), s(0, "LINE"),
              s(5, "40"),        s(1001, "MyApp"), s(1000, "a"),     s(0, "LINE"),     s(5, "41"),
              s(1001, "MYAPP "), s(1001, "acad"),  s(1001, "Other"), s(0, "ENDSEC"),   s(0, "EOF")};
    raw::detail::register_appids_and_seed(tags);
    std::vector<std::string> names;
    std::vector<std::string> handles;
    for (const auto& rec : plinwark_dxf::record_views(tags)) {
        if (rec.name != "APPID") continue;
        std::string name;
        std::string owner;
        for (const auto& t : rec.tags) {
            if (t.code == 2) name = t.str();
            if (t.code == 330) owner = t.str();
        }
        names.push_back(name);
        if (!owner.empty()) handles.push_back(rec.tags[0].str() + "/" + owner);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ACAD", "MYAPP", "Other"}));
    EXPECT_EQ(handles, (std::vector<std::string>{"42/9", "43/9"}));
    EXPECT_EQ(tags[5], i(70, 3));
}

// A drawing as read from a file of foreign content.
Drawing foreign_drawing() {
    std::ifstream in("data/foreign_content.dxf", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto d = read_text(text);
    EXPECT_TRUE(d.has_value()) << (d ? "" : d.error().message());
    return d ? std::move(*d) : Drawing::bare();
}

TEST(DxfRawMerge, UnknownEntityInPaperSpace) {
    Drawing d = Drawing::bare();
    ent::Common c;
    c.layer = "Notes";
    const auto h = d.add(plinwark_doc::Space::paper(d.layouts.front().name), c,
                         ent::EntityKind{ent::Unknown{"MYTHING", {{100, "AcDbEntity"}, {8, "Old"}, {10, "1.5"}}}});
    ASSERT_TRUE(h.has_value());
    const Tags tags = written_of(d, dw::R2018);
    const auto recs = plinwark_dxf::record_views(tags);
    const auto it = std::find_if(recs.begin(), recs.end(), [](const auto& rec) { return rec.name == "MYTHING"; });
    ASSERT_NE(it, recs.end());
    const Tags body(it->tags.begin(), it->tags.end());
    ASSERT_EQ(body.size(), 6u);
    EXPECT_EQ(body[0], s(5, h->hex()));
    EXPECT_EQ(body[2], s(100, "AcDbEntity"));
    EXPECT_EQ(body[3], i(67, 1));
    EXPECT_EQ(body[4], s(8, "Notes"));
    EXPECT_EQ(body[5], r(10, 1.5));
    EXPECT_EQ(dw::preserved_left_out(d, dw::R2018), dw::PreservedLeftOut{});
}

TEST(DxfRawMerge, KeptObjectsNumberedAboveEveryWrittenHandle) {
    // A written list whose root dictionary is C0, and three kept objects
    // of the source: 10 under the source root C, 11 and 12 under 10.
    Tags tags{s(0, "SECTION"),    s(2, "HEADER"),  s(9, "$HANDSEED"),  s(5, "50"), s(0, "ENDSEC"),
              s(0, "SECTION"),    s(2, "OBJECTS"), s(0, "DICTIONARY"), s(5, "C0"), s(330, "0"),
              s(3, "ACAD_GROUP"), s(350, "C1"),    s(0, "DICTIONARY"), s(5, "C1"), s(330, "C0"),
              s(0, "ENDSEC"),     s(0, "EOF")};
    Foreign f;
    f.objects = {ForeignObject{ent::Handle{0x10}, "XRECORD", {{5, "10"}, {330, "C"}, {340, "11"}}},
                 ForeignObject{ent::Handle{0x11}, "XRECORD", {{5, "11"}, {330, "10"}, {340, "99"}}},
                 ForeignObject{ent::Handle{0x12}, "XRECORD", {{5, "12"}, {330, "10"}}}};
    f.dictionary = {{"MyApp_Data", ent::Handle{0x10}}};
    f.targets = {{0xC, {"NOD", ""}}};
    Drawing d = Drawing::bare();
    d.foreign = plinwark_support::make_shared_value<Foreign>(f);
    EXPECT_EQ(raw::finish(tags, d), raw::MergeReport{});
    EXPECT_EQ(tags, (Tags{s(0, "SECTION"),    s(2, "HEADER"),  s(9, "$HANDSEED"),  s(5, "C5"),     s(0, "ENDSEC"),
                          s(0, "SECTION"),    s(2, "OBJECTS"), s(0, "DICTIONARY"), s(5, "C0"),     s(330, "0"),
                          s(3, "ACAD_GROUP"), s(350, "C1"),    s(3, "MyApp_Data"), s(350, "C2"),   s(0, "DICTIONARY"),
                          s(5, "C1"),         s(330, "C0"),    s(0, "XRECORD"),    s(5, "C2"),     s(330, "C0"),
                          s(340, "C3"),       s(0, "XRECORD"), s(5, "C3"),         s(330, "C2"),   s(340, "0"),
                          s(0, "XRECORD"),    s(5, "C4"),      s(330, "C2"),       s(0, "ENDSEC"), s(0, "EOF")}));

    // An entry the written root dictionary has already, in any letter
    // case, keeps nothing of the source's below it.
    f.dictionary = {{" acad_group ", ent::Handle{0x10}}};
    d.foreign = plinwark_support::make_shared_value<Foreign>(f);
    Tags again{s(0, "SECTION"),    s(2, "OBJECTS"), s(0, "DICTIONARY"), s(5, "C0"), s(330, "0"),
               s(3, "ACAD_GROUP"), s(350, "C1"),    s(0, "ENDSEC"),     s(0, "EOF")};
    EXPECT_EQ(raw::finish(again, d).objects_dropped, 3u);
    EXPECT_EQ(again.size(), 9u);
}

TEST(DxfRawMerge, ObjectsBelowAnEntityLeftOutAreCarried) {
    // The extension dictionary of an entity, a record in it and an object
    // below that record. A table keeps all three (here the written list
    // holds no table record, so the dictionary has no owner); a line, which
    // the writer writes without them, keeps none.
    for (const bool table : {true, false}) {
        Drawing d = Drawing::bare();
        const auto h = d.add(plinwark_doc::Space::model(), ent::Common{},
                             table ? ent::EntityKind::make<ent::KindId::Table>(ent::Table{})
                                   : ent::EntityKind::make<ent::KindId::Line>(ent::Line{}));
        ASSERT_TRUE(h.has_value());
        Foreign f;
        f.objects = {ForeignObject{
                         ent::Handle{0x1000}, "DICTIONARY", {{5, "1000"}, {330, h->hex()}, {3, "DATA"}, {360, "1001"}}},
                     ForeignObject{ent::Handle{0x1001}, "XRECORD", {{5, "1001"}, {330, "1000"}}},
                     ForeignObject{ent::Handle{0x1002}, "TABLECONTENT", {{5, "1002"}, {330, "1001"}}}};
        d.foreign = plinwark_support::make_shared_value<Foreign>(f);
        Tags tags{s(0, "SECTION"), s(2, "OBJECTS"), s(0, "DICTIONARY"), s(5, "C0"),
                  s(330, "0"),     s(0, "ENDSEC"),  s(0, "EOF")};
        const auto report = raw::finish(tags, d);
        EXPECT_EQ(report.objects_dropped, table ? 0u : 3u);
        const auto recs = plinwark_dxf::record_views(tags);
        const auto content =
            std::find_if(recs.begin(), recs.end(), [](const auto& rec) { return rec.name == "TABLECONTENT"; });
        EXPECT_EQ(content != recs.end(), table);
        const auto dict = std::find_if(recs.begin(), recs.end(), [](const auto& rec) {
            return rec.name == "DICTIONARY" && rec.tags.size() > 1 && rec.tags[0] != s(5, "C0") &&
                   rec.tags[1] == s(330, "0");
        });
        EXPECT_EQ(dict != recs.end(), table);
    }
}

TEST(DxfRawMerge, DataStoreOnlyAfter2010) {
    Drawing d = Drawing::bare();
    const auto h = d.add(plinwark_doc::Space::model(), {}, ent::EntityKind{ent::Line{{0, 0, 0}, {1, 1, 0}}});
    ASSERT_TRUE(h.has_value());
    Foreign f;
    f.data_store = {{0, "ACDSSCHEMA"}, {90, "0"},       {0, "ACDSRECORD"}, {90, "0"}, {2, "AcDbDs::ID"},
                    {280, "10"},       {320, h->hex()}, {0, "ACDSRECORD"}, {90, "1"}};
    d.foreign = plinwark_support::make_shared_value<Foreign>(f);
    const auto has_store = [](const Tags& tags) {
        return std::any_of(tags.begin(), tags.end(), [](const Tag& t) { return t.code == 2 && t.str() == "ACDSDATA"; });
    };
    EXPECT_FALSE(has_store(written_of(d, dw::R2010)));
    const Tags later = written_of(d, dw::R2013);
    ASSERT_TRUE(has_store(later));
    // The schema and the record of the written line, not the one without
    // a 320 group; the section lies right before EOF.
    const auto at = std::find_if(later.begin(), later.end(), [](const Tag& t) { return t.str() == "ACDSDATA"; });
    const Tags section(at + 1, later.end());
    EXPECT_EQ(section, (Tags{s(0, "ACDSSCHEMA"), i(90, 0), s(0, "ACDSRECORD"), i(90, 0), s(2, "AcDbDs::ID"), i(280, 10),
                             s(320, h->hex()), s(0, "ENDSEC"), s(0, "EOF")}));
}

// ------------------------------------------------------------ round trip

// What a drawing's round trip must keep of the foreign fixture.
void expect_foreign_content(const Drawing& d, const std::string& label) {
    const auto* line = d.model.get(ent::Handle{0x30});
    ASSERT_NE(line, nullptr) << label;
    EXPECT_EQ((*line)->common.xdata(),
              (std::vector<RawTag>{{1001, "MYAPP"}, {1000, "kept text"}, {1040, "2.5"}, {1070, "7"}}))
        << label;
    const auto extra = d.foreign->entities.find((*line)->handle.value);
    ASSERT_NE(extra, d.foreign->entities.end()) << label;
    ASSERT_TRUE(extra->second.xdict) << label;
    // The line's dictionary holds the note, an XRECORD with its texts.
    const auto& objects = d.foreign->objects;
    const auto dict = std::find_if(objects.begin(), objects.end(),
                                   [&](const ForeignObject& o) { return o.handle == *extra->second.xdict; });
    ASSERT_NE(dict, objects.end()) << label;
    const auto note_entry = raw::entries([&] {
        Tags t;
        for (const auto& rt : dict->tags) t.push_back(raw::tag(rt));
        return t;
    }());
    ASSERT_EQ(note_entry.size(), 1u) << label;
    EXPECT_EQ(note_entry[0].first, "MYAPP_NOTE") << label;
    const auto has_text = [&objects](std::string_view text) {
        return std::any_of(objects.begin(), objects.end(), [&](const ForeignObject& o) {
            return o.kind == "XRECORD" && std::any_of(o.tags.begin(), o.tags.end(),
                                                      [&](const RawTag& t) { return t.code == 1 && t.value == text; });
        });
    };
    EXPECT_TRUE(has_text("note on the line")) << label;
    EXPECT_TRUE(has_text("setting")) << label;
    const auto named = std::find_if(d.foreign->dictionary.begin(), d.foreign->dictionary.end(),
                                    [](const auto& e) { return e.first == "MYAPP_SETTINGS"; });
    EXPECT_NE(named, d.foreign->dictionary.end()) << label;
    std::vector<std::string> unknown;
    for (const auto& e : d.model) {
        if (const auto* u = e->kind.get_if<ent::KindId::Unknown>()) unknown.push_back(u->dxf_type);
    }
    std::sort(unknown.begin(), unknown.end());
    EXPECT_EQ(unknown, (std::vector<std::string>{"MESH", "SHAPE"})) << label;
}

TEST(DxfRawRoundTrip, ForeignContentSurvivesWritesAndTheJsonForm) {
    const Drawing first = foreign_drawing();
    expect_foreign_content(first, "as read");
    EXPECT_TRUE(plinwark_io::exact_cut::vector_boundary::require_clear(first).has_value());
    // Through the drawing's JSON form, and through a saved and reopened
    // project file.
    auto via_json = plinwark_support::json::from_text<Drawing>(plinwark_support::json::to_text(first));
    ASSERT_TRUE(via_json.has_value());
    const auto project = plinwark_io::project::write(first);
    ASSERT_TRUE(project.has_value()) << project.error().message();
    auto via_project = plinwark_io::project::read(*project);
    ASSERT_TRUE(via_project.has_value()) << via_project.error().message();
    expect_foreign_content(*via_project, "project");
    for (const Drawing* d : {&first, static_cast<const Drawing*>(&*via_json),
                             static_cast<const Drawing*>(&*via_project)}) {
        for (const std::uint8_t v : {dw::R2000, dw::R2018}) {
            for (const bool binary : {false, true}) {
                const std::string route = d == &first ? "" : d == &*via_json ? "json " : "project ";
                const std::string label = route + std::string(dw::version_text(v)) + (binary ? " binary" : "");
                const std::string bytes = binary ? dw::write_binary(*d, v) : dw::write_ascii(*d, v);
                const auto again = read_text(bytes);
                ASSERT_TRUE(again.has_value()) << label;
                expect_foreign_content(*again, label);
                EXPECT_EQ(dw::preserved_left_out(*d, v), dw::PreservedLeftOut{}) << label;
            }
        }
    }
}

TEST(DxfRawRoundTrip, ExactCutLinksAreRefused) {
    const std::pair<std::string, bool> cases[] = {
        {"TARKO_PHYSICAL_MATERIALS_1", false},
        {"tarko_material_workspace_A", false},
        {"Tarko_Exact_Cut_Profiles_V1", false},
        {"TARKO_EXACT_CUT_PROFILES_V12", true},
        {"TARKO_NATIVE_2D_ASSOCIATIONS_X", false},
        {"TARKO_IDENTIFIED_2D_", false},
        {"TARKO_OTHER", true},
    };
    for (const auto& [name, clear] : cases) {
        const std::string text = file_of(objects({{3, name}, {350, "20"}}, {{0, "XRECORD"}, {5, "20"}, {330, "C"}}));
        const auto d = read_text(text);
        EXPECT_EQ(d.has_value(), clear) << name;
        if (!d) {
            EXPECT_EQ(d.error().message(), plinwark_io::exact_cut::vector_boundary::REFUSAL) << name;
        }
    }
}

}  // namespace

namespace {

TEST(DxfRawRoundTrip, CorpusFilesLeaveOutNothingPreserved) {
    SKIP_WITHOUT_CORPUS();
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(CORPUS_DIR)) {
        if (e.path().extension() == ".dxf") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    // Entities of unknown types that find no place: 3DLINE (r10) and
    // REPEAT and ENDREP (r2.10), which no file of release 2000 holds.
    const std::map<std::string, std::uint64_t> unplaced = {{"r10_entities.dxf", 1}, {"r2.10_entities.dxf", 2}};
    // Objects left out of a release 2000 write: the extension dictionary of
    // a multileader and its round-trip record (example_2000), which a 2000
    // file holds as the leader, text and block that show it.
    const std::map<std::string, std::uint64_t> dropped_2000 = {{"example_2000.dxf", 2}};
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto d = read_text(text);
        ASSERT_TRUE(d.has_value()) << path;
        dw::PreservedLeftOut want;
        if (const auto it = unplaced.find(path.filename().string()); it != unplaced.end())
            want.unplaced_entities = it->second;
        for (const std::uint8_t v : {dw::R2000, dw::R2018}) {
            want.objects_dropped = 0;
            if (const auto it = dropped_2000.find(path.filename().string()); it != dropped_2000.end() && v < dw::R2007)
                want.objects_dropped = it->second;
            const auto report = dw::preserved_left_out(*d, v);
            EXPECT_EQ(report, want) << path.filename() << " " << dw::version_text(v) << ": " << report.unplaced_entities
                                    << " entities, " << report.objects_dropped << " objects, " << report.unnamed_classes
                                    << " classes, " << report.wide_codes << " wide codes";
        }
    }
}

}  // namespace

}  // namespace dxf_raw_test
