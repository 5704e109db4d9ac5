#include "dxf_objects.hpp"
#include "tag_builders.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "corpus.hpp"
#include "plinwark_doc/tables.hpp"
#include "plinwark_dxf/reader.hpp"
#include "plinwark_support/fs.hpp"

namespace {

using io_test::i;
using io_test::join;
using io_test::r;
using io_test::s;

namespace obj = plinwark_io::dxf_objects;
using plinwark_doc::Drawing;
using plinwark_doc::Space;
using plinwark_doc::anno::AnnoScale;
using plinwark_doc::entity::Common;
using plinwark_doc::entity::Entity;
using plinwark_doc::entity::EntityKind;
using plinwark_doc::entity::Handle;
using plinwark_doc::entity::Line;
using plinwark_doc::header::HVal;
using plinwark_dxf::Section;
using plinwark_dxf::Tag;
using plinwark_dxf::Value;
using Tags = std::vector<Tag>;

Tags scale(std::string name, double paper, double drawing) {
    return {s(0, "SCALE"), s(100, "AcDbScale"), s(300, std::move(name)), r(140, paper), r(141, drawing)};
}

Tags dictionary(std::string handle, std::vector<std::pair<std::string, std::string>> entries) {
    Tags t{s(0, "DICTIONARY"), s(5, std::move(handle)), s(100, "AcDbDictionary")};
    for (auto& [name, h] : entries) {
        t.push_back(s(3, name));
        t.push_back(s(350, h));
    }
    return t;
}

obj::Objects collected(const Tags& tags) {
    obj::Objects o;
    obj::collect(tags, o);
    return o;
}

std::vector<std::string> scale_names(const std::vector<AnnoScale>& scales) {
    std::vector<std::string> out;
    for (const auto& sc : scales) out.push_back(sc.name);
    return out;
}

EntityKind a_line() { return EntityKind{Line{{0, 0, 0}, {1, 1, 0}}}; }

TEST(DxfObjects, DictionaryEntriesPairPendingNames) {
    const Tags tags{s(350, "1"), s(3, "A"), s(3, "B"), s(360, " 1f "), s(330, "2"),
                    s(350, "3"), s(3, "C"), i(1, 5),   s(350, "a0")};
    const std::vector<obj::DictEntry> want{{"B", "1F"}, {"C", "A0"}};
    EXPECT_EQ(obj::dictionary_entries(tags), want);
}

TEST(DxfObjects, PlotStyleNames) {
    const std::string long_name(300, 'P');
    const Tags style_dict{s(0, "ACDBDICTIONARYWDFLT"),
                          s(5, " e "),
                          s(3, "Normal"),
                          s(350, "f"),
                          s(3, "   "),
                          s(350, "10"),
                          s(3, long_name),
                          s(350, "11"),
                          s(3, "Old"),
                          s(350, "12"),
                          s(3, "New"),
                          s(350, "12"),
                          s(3, std::string(254, 'x') + "\xC3\xA9\xC3\xA9"),
                          s(350, "13")};
    struct Case {
        const char* what;
        Tags objects;
        std::size_t size;
    };
    const std::vector<Case> cases{
        {"no plot style entry", join({dictionary("C", {{"ACAD_GROUP", "D"}}), style_dict}), 0},
        {"entry names no dictionary", join({dictionary("C", {{"ACAD_PLOTSTYLENAME", "99"}}), style_dict}), 0},
        {"no dictionary at all", style_dict, 0},
        {"found", join({dictionary("C", {{"acad_plotstylename", "E"}}), style_dict}), 4},
    };
    for (const auto& c : cases) {
        const std::vector<Section> sections{{"HEADER", {}}, {"OBJECTS", c.objects}};
        const auto names = obj::plot_style_names(plinwark_dxf::views(sections));
        EXPECT_EQ(names.size(), c.size) << c.what;
        if (c.size == 0) continue;
        EXPECT_EQ(names.at("F"), "Normal");
        EXPECT_FALSE(names.contains("10"));  // blank name passed over
        EXPECT_EQ(names.at("11"), std::string(255, 'P'));
        EXPECT_EQ(names.at("12"), "New");
        EXPECT_EQ(names.at("13"), std::string(254, 'x') + "\xC3\xA9");  // cut by characters, not bytes
    }

    // Only the first OBJECTS section is looked at.
    const std::vector<Section> two{{"OBJECTS", dictionary("C", {})},
                                   {"OBJECTS", join({dictionary("C", {{"ACAD_PLOTSTYLENAME", "E"}}), style_dict})}};
    EXPECT_TRUE(obj::plot_style_names(plinwark_dxf::views(two)).empty());
}

TEST(DxfObjects, PlotStyleEntriesAreCapped) {
    Tags tags = dictionary("C", {{"ACAD_PLOTSTYLENAME", "E"}});
    Tags dict{s(0, "DICTIONARY"), s(5, "E")};
    for (std::size_t n = 0; n <= obj::MAX_PLOT_STYLE_ENTRIES; ++n) {
        dict.push_back(s(3, "S" + std::to_string(n)));
        dict.push_back(s(350, std::to_string(n + 1)));
    }
    tags.insert(tags.end(), dict.begin(), dict.end());
    const std::vector<Section> sections{{"OBJECTS", tags}};
    const auto names = obj::plot_style_names(plinwark_dxf::views(sections));
    EXPECT_EQ(names.size(), obj::MAX_PLOT_STYLE_ENTRIES);
    EXPECT_FALSE(names.contains(std::to_string(obj::MAX_PLOT_STYLE_ENTRIES + 1)));
}

TEST(DxfObjects, ScalesAreCheckedAndDeduplicated) {
    const Tags tags = join({
        scale(" 1:50 ", 1, 50),
        scale("1:50", 2, 100),               // same name
        scale("1:1", 0, 1),                  // paper units 0
        scale("1:2", 1, -2),                 // negative drawing units
        scale(std::string(256, 'n'), 1, 1),  // name too long
        scale(std::string(255, 'n'), 1, 1),
        scale("   ", 1, 1),            // name empty once trimmed
        scale("huge", 1e-300, 1e300),  // ratio not finite
        {s(0, "SCALE"), s(300, "no140"), r(141, 1)},
        {s(0, "SCALE"), r(141, 4), s(300, "1:4"), s(140, " 1 ")},  // 141 before 140
    });
    const auto o = collected(tags);
    EXPECT_EQ(scale_names(o.scales), (std::vector<std::string>{"1:50", std::string(255, 'n'), "1:4"}));
    EXPECT_EQ(o.scales.front(), (AnnoScale{"1:50", 1, 50}));
    EXPECT_EQ(o.scales.back(), (AnnoScale{"1:4", 1, 4}));

    Tags many;
    for (std::size_t n = 0; n <= obj::MAX_SCALES; ++n) {
        const auto rec = scale("S" + std::to_string(n), 1, 2);
        many.insert(many.end(), rec.begin(), rec.end());
    }
    const auto full = collected(many);
    ASSERT_EQ(full.scales.size(), obj::MAX_SCALES);
    EXPECT_EQ(full.scales.back().name, "S999");
}

TEST(DxfObjects, KeyedRecordsDictionariesAndXrecords) {
    obj::Objects o;
    obj::collect(join({
                     dictionary("C", {{"G1", "a1"}, {"X", "B0"}}),
                     {s(0, "ACDBDICTIONARYWDFLT"), s(5, "D"), s(3, "Ignored"), s(350, "A1")},
                     {s(0, "GROUP"), s(5, " a1 "), s(300, "desc")},
                     {s(0, "TABLESTYLE"), s(5, "b2")},
                     {s(0, "MLEADERSTYLE")},
                     {s(0, "DIMASSOC"), s(5, "C3")},
                     {s(0, "XRECORD"), s(5, "b0"), s(1, "first")},
                     {s(0, "XRECORD"), s(5, "B0"), s(1, "second")},
                 }),
                 o);
    // A later OBJECTS section adds to the same collection.
    obj::collect(dictionary("E", {{"G2", "A1"}}), o);

    ASSERT_EQ(o.groups.size(), 1U);
    EXPECT_EQ(o.groups[0].key, "A1");
    EXPECT_EQ(o.groups[0].tags.size(), 2U);
    ASSERT_EQ(o.table_styles.size(), 1U);
    EXPECT_EQ(o.table_styles[0].key, "B2");
    ASSERT_EQ(o.mleader_styles.size(), 1U);
    EXPECT_EQ(o.mleader_styles[0].key, "");
    ASSERT_EQ(o.dim_assocs.size(), 1U);
    EXPECT_EQ(o.dim_assocs[0], (Tags{s(5, "C3")}));
    EXPECT_EQ(o.dict_entries.size(), 2U);
    ASSERT_NE(o.dict_entries.find("A1"), nullptr);
    EXPECT_EQ(*o.dict_entries.find("A1"), "G2");  // later entry wins, the default dictionary is not read
    EXPECT_EQ(o.xrecords.size(), 1U);
    EXPECT_EQ(o.xrecords.at("B0"), (Tags{s(5, "B0"), s(1, "second")}));
}

TEST(DxfObjects, SortTables) {
    auto table = [](Tags body) {
        Tags t{s(0, "SORTENTSTABLE"), s(5, "99"), s(330, "1"), s(100, "AcDbSortentsTable"), s(330, " 1f ")};
        t.insert(t.end(), body.begin(), body.end());
        return t;
    };
    const auto o = collected(join({
        table({s(331, "10"), s(5, "20"), s(331, "11"), s(5, "21")}),
        table({s(5, "20"), s(331, "10"), s(331, "12"), s(5, "22")}),
        table({s(331, "10"), s(5, "zz"), s(331, "zz"), s(5, "23"), s(5, "24")}),         // nothing usable
        {s(0, "SORTENTSTABLE"), s(330, "1"), s(331, "10"), s(5, "20")},                  // no marker
        {s(0, "SORTENTSTABLE"), s(100, "AcDbSortentsTable"), s(331, "10"), s(5, "20")},  // no owner
    }));
    ASSERT_EQ(o.sort_tables.size(), 2U);
    EXPECT_EQ(o.sort_tables[0].owner, "1F");
    const std::unordered_map<Handle, Handle> first{{Handle{0x10}, Handle{0x20}}, {Handle{0x11}, Handle{0x21}}};
    EXPECT_EQ(o.sort_tables[0].order, first);
    const std::unordered_map<Handle, Handle> second{{Handle{0x12}, Handle{0x22}}};
    EXPECT_EQ(o.sort_tables[1].order, second);
}

TEST(DxfObjects, LayoutViewsNeedTheProgramExtensionData) {
    const Tags with{s(0, "LAYOUT"),      s(5, "30"),        s(1, "setup"), s(100, "AcDbLayout"), s(1, "Sheet"),
                    s(1001, "OTHER"),    s(1000, "PSVIEW"), s(1002, "{"),  r(1010, 9),           s(1002, "}"),
                    s(1001, "plinwark"), s(1000, "PSVIEW"), s(1002, "{"),  r(1040, 7),           r(1020, 2),
                    r(1010, 1),          s(1002, "}")};
    const Tags without{s(0, "LAYOUT"), s(100, "AcDbLayout"), s(1, "Plain")};
    const Tags no_marker{s(0, "LAYOUT"), s(1, "Bare"), s(1001, "PLINWARK"), s(1000, "PSVIEW"),
                         s(1002, "{"),   r(1010, 3),   r(1020, 4),          r(1040, 5)};
    const Tags no_height{s(0, "LAYOUT"), s(1, "Short"), s(1001, "PLINWARK"), s(1000, "PSVIEW"),
                         s(1002, "{"),   r(1010, 3),    r(1020, 4),          s(1002, "}")};
    const auto o = collected(join({with, without, no_marker, no_height}));
    const std::vector<obj::LayoutView> want{{"Sheet", 1, 2, 7}, {"Bare", 3, 4, 5}};
    EXPECT_EQ(o.layout_views, want);
}

TEST(DxfObjects, XrecordText) {
    const auto o = collected(join({
        dictionary("C", {{"PLINWARK_A", "10"}, {"PLINWARK_MISSING", "11"}, {"PLINWARK_EMPTY", "12"}}),
        {s(0, "XRECORD"), s(5, "10"), s(100, "AcDbXrecord"), s(3, "a"), i(70, 5), s(3, "b"), s(1, "c")},
        {s(0, "XRECORD"), s(5, "12"), s(100, "AcDbXrecord"), i(70, 1)},
    }));
    EXPECT_EQ(o.xrecord_text("PLINWARK_A"), "abc");
    EXPECT_EQ(o.xrecord_text("plinwark_a"), std::nullopt);  // names are matched exactly
    EXPECT_EQ(o.xrecord_text("PLINWARK_MISSING"), std::nullopt);
    EXPECT_EQ(o.xrecord_text("PLINWARK_EMPTY"), "");
    EXPECT_EQ(o.xrecord_text("NONE"), std::nullopt);
}

TEST(DxfObjects, ApplyScales) {
    struct Case {
        const char* what;
        std::optional<HVal> measurement;
        Tags objects;
        std::vector<AnnoScale> want;
    };
    const std::vector<AnnoScale> before{{"keep", 1, 3}};
    const std::vector<Case> cases{
        {"collected scales win",
         HVal::integer(1),
         join({scale("1:5", 1, 5), scale("2:1", 2, 1)}),
         {{"1:5", 1, 5}, {"2:1", 2, 1}}},
        {"metric as text", HVal::str(" 1 "), {}, plinwark_doc::anno::metric_scales()},
        {"imperial", HVal::integer(0), {}, before},
        {"no variable", std::nullopt, {}, before},
    };
    for (const auto& c : cases) {
        Drawing d = Drawing::bare();
        d.scales = before;
        if (c.measurement) d.header.set("MEASUREMENT", *c.measurement);
        obj::apply(collected(c.objects), d);
        EXPECT_EQ(d.scales, c.want) << c.what;
    }
}

TEST(DxfObjects, ApplyLayoutViews) {
    Drawing d = Drawing::bare();
    d.layouts = {plinwark_doc::tables::Layout::make("Sheet", 1), plinwark_doc::tables::Layout::make("Other", 2)};
    obj::Objects o;
    o.layout_views = {{"sheet", 9, 9, 9}, {"Sheet", 1, 2, 3}, {"Sheet", 4, 5, 6}, {"Nowhere", 1, 1, 1}};
    obj::apply(std::move(o), d);
    ASSERT_TRUE(d.layouts[0].view.has_value());
    EXPECT_EQ(d.layouts[0].view->first, (plinwark_geom::Vec2{4, 5}));
    EXPECT_EQ(d.layouts[0].view->second, 6.0);
    EXPECT_FALSE(d.layouts[1].view.has_value());
}

TEST(DxfObjects, ApplyGroups) {
    Drawing d = Drawing::bare();
    const Handle a = *d.add(Space::model(), Common{}, a_line());
    const Handle b = *d.add(Space::model(), Common{}, a_line());
    auto block = plinwark_doc::tables::Block::make("B");
    block.entities.push(Entity{Handle{0x900}, Common{}, a_line()});
    d.blocks.emplace("B", plinwark_support::make_shared_value<plinwark_doc::tables::Block>(std::move(block)));
    d.groups.push_back({"Kept", "old", true, {}});

    auto group = [](std::string handle, Tags body) {
        Tags t{s(0, "GROUP"), s(5, std::move(handle)), s(100, "AcDbGroup")};
        t.insert(t.end(), body.begin(), body.end());
        return t;
    };
    const auto o = collected(join({
        dictionary("C", {{"DOORS", "A1"}, {"", "A2"}, {"INBLOCK", "A4"}, {"Doors", "A5"}, {"Old", "A6"}}),
        dictionary("D", {{"kept", "A6"}}),  // a later entry renames the group
        group("A1", {s(300, "first"), s(340, a.hex()), s(340, "zz"), s(340, "FFFF"), i(71, 0)}),
        group("A2", {s(340, a.hex())}),  // empty entry name
        group("A3", {s(340, a.hex())}),  // named by no dictionary
        group("A4", {s(340, "900")}),
        group("A5", {s(340, b.hex()), s(340, b.hex()), i(71, 0), i(71, 1), s(300, "second")}),
        group("A6", {s(300, "new"), s(340, a.hex())}),
    }));
    obj::apply(o, d);

    const std::vector<plinwark_doc::tables::Group> want{
        {"kept", "new", true, {a}},
        {"Doors", "second", false, {b, b}},
        {"INBLOCK", "", true, {}},
    };
    EXPECT_EQ(d.groups, want);

    // Without any dictionary entry no group is applied.
    Drawing untouched = Drawing::bare();
    obj::apply(collected(group("A1", {s(340, "1")})), untouched);
    EXPECT_TRUE(untouched.groups.empty());
}

// Counts obtained once from the OBJECTS sections of the files with ezdxf's
// low-level tag loader.
TEST(DxfObjects, ApplyTableStyles) {
    Drawing d = Drawing::bare();
    plinwark_doc::tables::TableStyle standard;
    plinwark_doc::tables::TableStyle other;
    other.name = "Other";
    d.table_styles = {standard, other};
    auto style = [](std::string handle, double margin) {
        return Tags{s(0, "TABLESTYLE"), s(5, std::move(handle)), s(100, "AcDbTableStyle"), r(40, margin)};
    };
    const auto o = collected(join({
        dictionary("C", {{"standard", "A1"}, {"", "A2"}, {"Plan", "A4"}}),
        style("A1", 0.5),
        style("A2", 0.6),  // empty entry name
        style("A3", 0.7),  // named by no dictionary
        style("A4", 0.8),
    }));
    obj::apply(o, d);
    ASSERT_EQ(d.table_styles.size(), 3u);
    EXPECT_EQ(d.table_styles[0].name, "standard");
    EXPECT_DOUBLE_EQ(d.table_styles[0].margin, 0.5);
    EXPECT_EQ(d.table_styles[1], other);
    EXPECT_EQ(d.table_styles[2].name, "Plan");
    EXPECT_DOUBLE_EQ(d.table_styles[2].margin, 0.8);

    // Without any dictionary entry no style is read.
    Drawing untouched = Drawing::bare();
    obj::apply(collected(style("A1", 0.5)), untouched);
    EXPECT_EQ(untouched.table_styles, Drawing::bare().table_styles);
}

TEST(DxfObjects, RealFiles) {
    SKIP_WITHOUT_CORPUS();
    struct Case {
        const char* file;
        std::size_t dict_entries;
        std::size_t xrecords;
        std::size_t dim_assocs;
    };
    const std::vector<Case> cases{{"example_2000.dxf", 177, 256, 8}, {"example_2018.dxf", 132, 34, 8}};
    for (const auto& c : cases) {
        const auto bytes = plinwark_support::fs::read_file(CORPUS_DIR + c.file, 64U << 20);
        ASSERT_TRUE(bytes.has_value()) << c.file;
        const auto tags = plinwark_dxf::parse_with_limit(*bytes, 50'000'000);
        ASSERT_TRUE(tags.has_value()) << c.file;
        const auto sections = plinwark_dxf::sections(*tags);

        const auto plot_styles = obj::plot_style_names(plinwark_dxf::views(sections));
        EXPECT_EQ(plot_styles, (plinwark_io::dxf_tables::HandleNames{{"F", "Normal"}})) << c.file;

        obj::Objects o;
        for (const auto& section : sections) {
            if (section.name == "OBJECTS") obj::collect(section.tags, o);
        }
        EXPECT_EQ(scale_names(o.scales), scale_names(plinwark_doc::anno::metric_scales())) << c.file;
        EXPECT_EQ(o.dict_entries.size(), c.dict_entries) << c.file;
        EXPECT_EQ(o.xrecords.size(), c.xrecords) << c.file;
        EXPECT_EQ(o.dim_assocs.size(), c.dim_assocs) << c.file;
        EXPECT_EQ(o.table_styles.size(), 1U) << c.file;
        EXPECT_EQ(o.mleader_styles.size(), 1U) << c.file;
        ASSERT_EQ(o.groups.size(), 1U) << c.file;
        EXPECT_EQ(o.groups[0].key, "257") << c.file;
        ASSERT_NE(o.dict_entries.find("257"), nullptr);
        EXPECT_EQ(*o.dict_entries.find("257"), "*A1") << c.file;
        EXPECT_TRUE(o.sort_tables.empty()) << c.file;
        EXPECT_TRUE(o.layout_views.empty()) << c.file;
    }
}

}  // namespace
