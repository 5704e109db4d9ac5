#include "dxf_xdata.hpp"
#include "tag_builders.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "plinwark_doc/array_json.hpp"
#include "plinwark_dxf/reader.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace dxf_xdata_test {

namespace {

using io_test::i;
using io_test::r;
using io_test::s;

namespace ext = plinwark_io::dxf_ext;
namespace json = plinwark_support::json;
using plinwark_color::Color;
using plinwark_doc::array::ArrayParams;
using plinwark_doc::entity::AssocSnap;
using plinwark_doc::entity::DimAssoc;
using plinwark_doc::entity::DimBreak;
using plinwark_doc::entity::Dimension;
using plinwark_doc::entity::DimKind;
using plinwark_doc::entity::DimMarks;
using plinwark_doc::entity::Handle;
using plinwark_doc::entity::Inspection;
using plinwark_doc::entity::JoggedRadius;
using plinwark_doc::entity::Viewport;
using plinwark_dxf::Tag;
using plinwark_dxf::Value;
using plinwark_geom::Vec3;

std::vector<Tag> vec(std::span<const Tag> tags) { return {tags.begin(), tags.end()}; }

// Number of Unicode scalar values of a UTF-8 text.
std::size_t chars(const std::string& t) {
    std::size_t n = 0;
    for (unsigned char c : t) n += (c & 0xC0) != 0x80;
    return n;
}

// ------------------------------------------------------------- lookups

TEST(DxfXdata, XdataFindsTheApplicationGroupAmongOthers) {
    const std::vector<Tag> tags = {
        s(0, "LINE"),          s(8, "0"),    s(1001, "ACAD"), s(1000, "DSTYLE"), s(1000, "ACADITEM"),
        s(1001, " plinwark "), s(1000, "A"), i(1070, 3),      s(1001, "OTHER"),  s(1000, "B"),
    };
    EXPECT_EQ(vec(ext::xdata(tags, "PLINWARK")), (std::vector<Tag>{s(1000, "A"), i(1070, 3)}));
    EXPECT_EQ(vec(ext::xdata(tags, "acad")), (std::vector<Tag>{s(1000, "DSTYLE"), s(1000, "ACADITEM")}));
    // The last group runs to the end of the record.
    EXPECT_EQ(vec(ext::xdata(tags, "OTHER")), (std::vector<Tag>{s(1000, "B")}));
    EXPECT_TRUE(ext::xdata(tags, "MISSING").empty());
    EXPECT_TRUE(ext::xdata({}, "PLINWARK").empty());
}

TEST(DxfXdata, XdataListShapes) {
    struct Case {
        const char* what;
        std::vector<Tag> group;
        std::vector<Tag> want;
    };
    const std::vector<Case> cases = {
        {"name matched trimmed, case ignored",
         {s(1000, " assoc "), s(1002, "{"), s(1000, "x"), s(1002, "}"), s(1000, "after")},
         {s(1000, "x")}},
        {"name not followed by a brace; the later proper list is not looked at",
         {s(1000, "ASSOC"), s(1000, "x"), s(1000, "ASSOC"), s(1002, "{"), s(1000, "y"), s(1002, "}")},
         {}},
        {"nested braces are items",
         {s(1000, "ASSOC"), s(1002, "{"), s(1002, "{"), s(1000, "p13"), s(1002, "}"), s(1002, "}"), s(1000, "z")},
         {s(1002, "{"), s(1000, "p13"), s(1002, "}")}},
        {"four inner tags of a doubly nested list",
         {s(1000, "ASSOC"), s(1002, "{"), s(1002, "{"), s(1002, "{"), s(1000, "p13"), s(1002, "}"), s(1002, "}"),
          s(1002, "}")},
         {s(1002, "{"), s(1002, "{"), s(1000, "p13"), s(1002, "}"), s(1002, "}")}},
        {"unclosed list runs to the end",
         {s(1000, "ASSOC"), s(1002, " { "), s(1000, "a"), i(1070, 1)},
         {s(1000, "a"), i(1070, 1)}},
        {"1002 with another text is an item",
         {s(1000, "ASSOC"), s(1002, "{"), s(1002, "x"), s(1002, "}")},
         {s(1002, "x")}},
        {"name at the very end", {s(1000, "ASSOC")}, {}},
        {"missing name", {s(1000, "OTHER"), s(1002, "{"), s(1002, "}")}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(vec(ext::xdata_list(c.group, "ASSOC")), c.want) << c.what;
}

TEST(DxfXdata, XdataListOfTheExampleNestedGroup) {
    // 1000 ASSOC, {, {, p13, }, }: the items are the three inner tags.
    const std::vector<Tag> group = {s(1000, "ASSOC"), s(1002, "{"), s(1002, "{"),
                                    s(1000, "p13"),   s(1002, "}"), s(1002, "}")};
    EXPECT_EQ(ext::xdata_list(group, "ASSOC").size(), 3U);
}

// ------------------------------------------------------ JSON chunk scheme

TEST(DxfXdata, JsonChunksCutByCharacters) {
    struct Case {
        std::string text;
        std::vector<std::size_t> sizes;
    };
    const std::vector<Case> cases = {
        {std::string(600, 'a'), {250, 250, 100}},
        {std::string(250, 'a'), {250}},
        {std::string(251, 'a'), {250, 1}},
        {"", {}},
        // Character 250 is two bytes: the cut still falls after it.
        {std::string(249, 'a') + "\xC3\xA9" + "b", {250, 1}},
    };
    for (const Case& c : cases) {
        const auto pieces = ext::json_chunks(c.text);
        ASSERT_EQ(pieces.size(), c.sizes.size()) << c.text.size();
        std::string joined;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            EXPECT_EQ(chars(pieces[k]), c.sizes[k]);
            joined += pieces[k];
        }
        EXPECT_EQ(joined, c.text);
    }
    const auto cut = ext::json_chunks(std::string(249, 'a') + "\xC3\xA9" + "b");
    EXPECT_EQ(cut[0].substr(249), "\xC3\xA9");
    EXPECT_EQ(cut[1], "b");
}

TEST(DxfXdata, JsonChunksRewriteEscapedBackslashes) {
    const std::string text = json::to_text(std::string("C:\\dir\\\"x\""));
    ASSERT_EQ(text, R"("C:\\dir\\\"x\"")");
    const auto pieces = ext::json_chunks(text);
    ASSERT_EQ(pieces.size(), 1U);
    EXPECT_EQ(pieces[0], R"("C:\u005cdir\u005c\"x\"")");
    EXPECT_EQ(pieces[0].find("\\\\"), std::string::npos);
    EXPECT_EQ(json::from_text<std::string>(pieces[0]).value(), "C:\\dir\\\"x\"");

    // Other escapes and a lone backslash at the end are copied.
    EXPECT_EQ(ext::json_chunks(R"(\n\u0041\)")[0], R"(\n\u0041\)");
}

TEST(DxfXdata, XrecordTextJoinsGroupsOneAndThree) {
    const std::vector<Tag> split = {s(100, "AcDbXrecord"), i(280, 1), s(3, "{\"version\":"), s(1, "1}")};
    const std::vector<Tag> ones = {s(100, "AcDbXrecord"), i(280, 1), s(1, "{\"version\":"), s(1, "1}")};
    EXPECT_EQ(ext::xrecord_text(split), "{\"version\":1}");
    EXPECT_EQ(ext::xrecord_text(split), ext::xrecord_text(ones));
    EXPECT_EQ(ext::xrecord_json_text(split), "{\"version\":1}");
}

TEST(DxfXdata, XrecordTextStopsPastTheLimit) {
    const std::string big(ext::MAX_RECORD_TEXT_BYTES, 'a');
    // Exactly the limit is kept, and gathering goes on.
    EXPECT_EQ(ext::xrecord_json_text(std::vector<Tag>{s(1, big)})->size(), ext::MAX_RECORD_TEXT_BYTES);
    // One byte over: the next piece is not gathered, and JSON is dropped.
    const std::vector<Tag> over = {s(1, big), s(1, "b"), s(1, "c")};
    EXPECT_EQ(ext::xrecord_text(over).size(), ext::MAX_RECORD_TEXT_BYTES + 1);
    EXPECT_FALSE(ext::xrecord_json_text(over).has_value());
}

// --------------------------------------------------------- associations

TEST(DxfXdata, AssocWrittenTagByTagAndReadBack) {
    const std::vector<DimAssoc> assoc = {
        {"p13", Handle(0x2A), AssocSnap::plain(AssocSnap::Kind::End)},
        {"p14", Handle(0x2B), AssocSnap::intersection(0x2C)},
    };
    const auto tags = ext::assoc_xdata(assoc);
    const std::vector<Tag> want = {s(1000, "ASSOC"), s(1002, "{"),  s(1002, "{"), s(1000, "p13"), s(1005, "2A"),
                                   i(1070, 1),       s(1002, "}"),  s(1002, "{"), s(1000, "p14"), s(1005, "2B"),
                                   i(1070, 5),       s(1005, "2C"), s(1002, "}"), s(1002, "}")};
    EXPECT_EQ(tags, want);
    EXPECT_EQ(ext::read_assoc(ext::xdata_list(tags, "ASSOC")), assoc);
}

TEST(DxfXdata, AssocRoundTripOfEverySnap) {
    const std::vector<DimAssoc> assoc = {
        {"defpt", Handle(1), AssocSnap::plain(AssocSnap::Kind::Start)},
        {"p13", Handle(2), AssocSnap::plain(AssocSnap::Kind::Mid)},
        {"p14", Handle(3), AssocSnap::plain(AssocSnap::Kind::Center)},
        {"p15", Handle(4), AssocSnap::on_circle(1.25)},
        {"p16", Handle(0xABCDEF), AssocSnap::vertex(7)},
    };
    EXPECT_EQ(ext::read_assoc(ext::xdata_list(ext::assoc_xdata(assoc), "ASSOC")), assoc);
}

TEST(DxfXdata, AssocVertexIndexIsClamped) {
    const std::vector<DimAssoc> assoc = {{"p13", Handle(1), AssocSnap::vertex(3'000'000'000ULL)}};
    const auto tags = ext::assoc_xdata(assoc);
    ASSERT_EQ(tags.size(), 9U);
    EXPECT_EQ(tags[6], i(1071, 2'147'483'647));
}

TEST(DxfXdata, AssocNotFiniteAngleWrittenAsZero) {
    const std::vector<DimAssoc> assoc = {
        {"p13", Handle(1), AssocSnap::on_circle(std::numeric_limits<double>::quiet_NaN())}};
    EXPECT_EQ(ext::assoc_xdata(assoc)[6], r(1040, 0.0));
}

TEST(DxfXdata, AssocAcceptanceRules) {
    struct Case {
        const char* what;
        std::vector<Tag> group;  // tags between the braces of one association
        bool kept;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"point trimmed", {s(1000, " defpt"), s(1005, "1"), i(1070, 0)}, true},
        {"point is case-sensitive", {s(1000, "P13"), s(1005, "1"), i(1070, 0)}, false},
        {"unknown point", {s(1000, "p12"), s(1005, "1"), i(1070, 0)}, false},
        {"no point", {s(1005, "1"), i(1070, 0)}, false},
        {"no handle", {s(1000, "p13"), i(1070, 0)}, false},
        {"bad handle skipped, next used", {s(1000, "p13"), s(1005, "xyz"), s(1005, "1F"), i(1070, 0)}, true},
        {"no snap", {s(1000, "p13"), s(1005, "1")}, false},
        {"snap above 6", {s(1000, "p13"), s(1005, "1"), i(1070, 7)}, false},
        {"negative snap", {s(1000, "p13"), s(1005, "1"), i(1070, -1)}, false},
        {"onCircle without angle", {s(1000, "p13"), s(1005, "1"), i(1070, 4)}, false},
        {"onCircle with NaN angle", {s(1000, "p13"), s(1005, "1"), i(1070, 4), r(1040, nan)}, false},
        {"intersection with one handle", {s(1000, "p13"), s(1005, "1"), i(1070, 5)}, false},
        {"vertex without index", {s(1000, "p13"), s(1005, "1"), i(1070, 6)}, false},
        {"vertex with negative index", {s(1000, "p13"), s(1005, "1"), i(1070, 6), i(1071, -2)}, false},
        {"vertex with index 0", {s(1000, "p13"), s(1005, "1"), i(1070, 6), i(1071, 0)}, true},
    };
    for (const Case& c : cases) {
        std::vector<Tag> list = {s(1002, "{")};
        list.insert(list.end(), c.group.begin(), c.group.end());
        list.push_back(s(1002, "}"));
        const auto got = ext::read_assoc(list);
        EXPECT_EQ(got.size(), c.kept ? 1U : 0U) << c.what;
    }
    const auto trimmed = ext::read_assoc(
        std::vector<Tag>{s(1002, "{"), s(1000, " defpt"), s(1005, "xyz"), s(1005, "1F"), i(1070, 0), s(1002, "}")});
    ASSERT_EQ(trimmed.size(), 1U);
    EXPECT_EQ(trimmed[0].point, "defpt");
    EXPECT_EQ(trimmed[0].handle, Handle(0x1F));
}

TEST(DxfXdata, AssocGroupEndsAtAnyBraceTag) {
    // The first group is closed by a 1002 of another text; items outside
    // groups are passed over; a dropped association does not stop the rest.
    const std::vector<Tag> list = {
        s(1000, "stray"), s(1002, "{"),   s(1000, "p13"), s(1005, "A"), i(1070, 0),   s(1002, "x"),
        s(1002, "{"),     s(1000, "P13"), s(1005, "B"),   i(1070, 0),   s(1002, "}"), s(1002, "{"),
        s(1000, "p14"),   s(1005, "C"),   i(1070, 2),     s(1002, "}"),
    };
    const auto got = ext::read_assoc(list);
    ASSERT_EQ(got.size(), 2U);
    EXPECT_EQ(got[0].handle, Handle(0xA));
    EXPECT_EQ(got[1].handle, Handle(0xC));
}

TEST(DxfXdata, AssocReadsAtMostTheCap) {
    std::vector<DimAssoc> many(ext::MAX_ASSOCIATIONS + 10,
                               DimAssoc{"p13", Handle(5), AssocSnap::plain(AssocSnap::Kind::Start)});
    EXPECT_EQ(ext::read_assoc(ext::xdata_list(ext::assoc_xdata(many), "ASSOC")).size(), ext::MAX_ASSOCIATIONS);
}

// ---------------------------------------------------------------- marks

TEST(DxfXdata, MarksRoundTrip) {
    DimMarks marks;
    marks.jogLine = Vec3{1, 2, 3};
    marks.jogged = JoggedRadius{Vec3{4, 5, 6}, Vec3{7, 8, 9}};
    marks.breaks = {DimBreak{Vec3{1, 1, 0}, 0.5, true}, DimBreak{Vec3{2, 2, 0}, 0.25, false}};
    marks.inspect = Inspection{2, "A-1", "100%"};
    const auto tags = ext::marks_xdata(marks);
    EXPECT_EQ(tags.front(), s(1000, "MARKS"));
    EXPECT_EQ(tags[2], s(1000, "JOGLINE"));
    EXPECT_EQ(ext::read_marks(ext::xdata_list(tags, "MARKS")), marks);

    // Oblique is carried elsewhere: marks with only an oblique write nothing.
    DimMarks oblique_only;
    oblique_only.oblique = 0.3;
    EXPECT_TRUE(ext::marks_xdata(oblique_only).empty());
    EXPECT_TRUE(ext::marks_xdata(DimMarks{}).empty());
}

TEST(DxfXdata, MarksWritesAtMost512Breaks) {
    DimMarks marks;
    for (int k = 0; k < 600; ++k) marks.breaks.push_back(DimBreak{Vec3{double(k), 0, 0}, 1.0, false});
    const auto read = ext::read_marks(ext::xdata_list(ext::marks_xdata(marks), "MARKS"));
    ASSERT_EQ(read.breaks.size(), ext::MAX_BREAKS_WRITTEN);
    EXPECT_EQ(read.breaks.back().at.x, 511.0);
}

TEST(DxfXdata, MarksBreakRules) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Tag> list = {
        // size 0: dropped
        s(1000, "BREAK"),
        r(1010, 1),
        r(1020, 1),
        r(1030, 0),
        r(1040, 0),
        i(1070, 1),
        // no 1070: auto false
        s(1000, "BREAK"),
        r(1010, 2),
        r(1020, 2),
        r(1030, 0),
        r(1040, 0.5),
        // infinite coordinate: dropped
        s(1000, "BREAK"),
        r(1010, inf),
        r(1020, 3),
        r(1030, 0),
        r(1040, 0.5),
        i(1070, 1),
        // point out of order: dropped
        s(1000, "BREAK"),
        r(1020, 4),
        r(1010, 4),
        r(1030, 0),
        r(1040, 0.5),
        i(1070, 1),
        // name is compared exactly
        s(1000, "break"),
        r(1010, 5),
        r(1020, 5),
        r(1030, 0),
        r(1040, 0.5),
        i(1070, 1),
        s(1000, " BREAK"),
        r(1010, 5),
        r(1020, 5),
        r(1030, 0),
        r(1040, 0.5),
        i(1070, 1),
        // accepted with auto
        s(1000, "BREAK"),
        r(1010, 6),
        r(1020, 6),
        r(1030, 0),
        r(1040, 0.75),
        i(1070, 3),
        // truncated at the end
        s(1000, "BREAK"),
        r(1010, 7),
        r(1020, 7),
    };
    const auto marks = ext::read_marks(list);
    const std::vector<DimBreak> want = {DimBreak{Vec3{2, 2, 0}, 0.5, false}, DimBreak{Vec3{6, 6, 0}, 0.75, true}};
    EXPECT_EQ(marks.breaks, want);
    EXPECT_FALSE(marks.jogLine || marks.jogged || marks.inspect || marks.oblique);
}

TEST(DxfXdata, MarksLaterEntriesReplaceEarlierOnes) {
    const std::vector<Tag> list = {
        s(1000, "JOGLINE"),
        r(1010, 1),
        r(1020, 1),
        r(1030, 1),
        s(1000, "JOGLINE"),
        r(1010, 2),
        r(1020, 2),
        r(1030, 2),
        // a bad later one does not replace
        s(1000, "JOGLINE"),
        r(1010, 3),
        r(1020, 3),
        s(1000, "JOGGED"),
        r(1010, 1),
        r(1020, 1),
        r(1030, 1),
        r(1010, 2),
        r(1020, 2),
        r(1030, 2),
        s(1000, "JOGGED"),
        r(1010, 3),
        r(1020, 3),
        r(1030, 3),
        s(1000, "INSPECT"),
        i(1070, 1),
        s(1000, "L"),
        s(1000, "R"),
        s(1000, "INSPECT"),
        i(1070, 3),
        s(1000, "L2"),
        s(1000, "R2"),
        s(1000, "INSPECT"),
        i(1070, 0),
        s(1000, "L3"),
        r(1040, 1),
    };
    const auto marks = ext::read_marks(list);
    EXPECT_EQ(marks.jogLine, (Vec3{2, 2, 2}));
    EXPECT_EQ(marks.jogged, (JoggedRadius{Vec3{1, 1, 1}, Vec3{2, 2, 2}}));
    EXPECT_EQ(marks.inspect, (Inspection{1, "L", "R"}));
}

TEST(DxfXdata, MarksExamineOnlyTheFirstTags) {
    std::vector<Tag> list(ext::MAX_MARKS_TAGS - 4, s(1000, "pad"));
    // Fits exactly in the window.
    list.insert(list.end(), {s(1000, "JOGLINE"), r(1010, 1), r(1020, 1), r(1030, 1)});
    // Beyond it.
    list.insert(list.end(), {s(1000, "INSPECT"), i(1070, 1), s(1000, "L"), s(1000, "R")});
    const auto marks = ext::read_marks(list);
    EXPECT_TRUE(marks.jogLine.has_value());
    EXPECT_FALSE(marks.inspect.has_value());
}

// ------------------------------------------------------------ arc length

TEST(DxfXdata, ArclenRoundTripAndRules) {
    const auto tags = ext::arclen_xdata(Vec3{1.5, -2, 3});
    EXPECT_EQ(tags,
              (std::vector<Tag>{s(1000, "ARCLEN"), s(1002, "{"), r(1010, 1.5), r(1020, -2), r(1030, 3), s(1002, "}")}));
    EXPECT_EQ(ext::read_arclen(ext::xdata_list(tags, "ARCLEN")), (Vec3{1.5, -2, 3}));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(ext::read_arclen(std::vector<Tag>{r(1010, 1), r(1020, 2)}), (Vec3{1, 2, 0}));
    EXPECT_EQ(ext::read_arclen(std::vector<Tag>{r(1010, 1), r(1020, 2), r(1030, nan)}), (Vec3{1, 2, 0}));
    EXPECT_FALSE(ext::read_arclen(std::vector<Tag>{r(1010, 1)}).has_value());
    EXPECT_FALSE(ext::read_arclen(std::vector<Tag>{r(1010, nan), r(1020, 2)}).has_value());
    // Not finite coordinates are written as 0.
    EXPECT_EQ(ext::arclen_xdata(Vec3{nan, 1, 1})[2], r(1010, 0.0));
}

TEST(DxfXdata, DimensionItemsInTheirOrder) {
    Dimension dim;
    EXPECT_TRUE(ext::dimension_items(dim).empty());

    dim.kind = DimKind::plain(DimKind::Kind::ArcLength);
    dim.p15 = Vec3{1, 2, 0};
    EXPECT_EQ(ext::dimension_items(dim), ext::arclen_xdata(dim.p15));

    dim.assoc = {{"p13", Handle(0x10), AssocSnap::plain(AssocSnap::Kind::Start)}};
    dim.marks.jogLine = Vec3{0, 0, 0};
    const auto items = ext::dimension_items(dim);
    EXPECT_EQ(items[0], s(1000, "ARCLEN"));
    EXPECT_EQ(items[6], s(1000, "ASSOC"));
    EXPECT_EQ(ext::xdata_list(items, "MARKS").size(), 4U);

    // Only an arc-length dimension writes ARCLEN.
    dim.kind = DimKind::plain(DimKind::Kind::Aligned);
    EXPECT_EQ(ext::dimension_items(dim)[0], s(1000, "ASSOC"));
}

// ------------------------------------------------------------- viewports

TEST(DxfXdata, ViewportListsRoundTrip) {
    Viewport vp;
    EXPECT_TRUE(ext::viewport_items(vp).empty());
    vp.frozenLayers = {"Walls", "Doors"};
    vp.layerColors = {{"A", Color::index(1)}, {"B", Color::by_block()}, {"C", Color::true_color({10, 20, 30})}};
    const auto items = ext::viewport_items(vp);
    EXPECT_EQ(items[0], s(1000, "VPFROZEN"));
    EXPECT_EQ(ext::read_frozen(ext::xdata_list(items, "VPFROZEN")), vp.frozenLayers);
    EXPECT_EQ(ext::read_layer_colors(ext::xdata_list(items, "VPCOLORS")), vp.layerColors);

    Viewport colors_only;
    colors_only.layerColors = vp.layerColors;
    EXPECT_EQ(ext::viewport_items(colors_only)[0], s(1000, "VPCOLORS"));
}

TEST(DxfXdata, VpcolorsDropsPairsWhoseColourDoesNotParse) {
    const std::vector<Tag> list = {s(1000, "A"),      s(1000, "red"), s(1000, "B"),
                                   s(1000, "sunset"), i(1070, 1),     s(1000, "C")};
    const auto got = ext::read_layer_colors(list);
    ASSERT_EQ(got.size(), 1U);
    EXPECT_EQ(got[0].first, "A");
    EXPECT_EQ(got[0].second, Color::index(1));
}

TEST(DxfXdata, ViewportReadersKeepToTheirWindows) {
    std::vector<Tag> names;
    for (int k = 0; k < 5000; ++k) names.push_back(s(1000, "L" + std::to_string(k)));
    const auto frozen = ext::read_frozen(names);
    ASSERT_EQ(frozen.size(), ext::MAX_FROZEN_TAGS);
    EXPECT_EQ(frozen.back(), "L4095");

    std::vector<Tag> pairs;
    for (int k = 0; k < 5000; ++k) {
        pairs.push_back(s(1000, "L"));
        pairs.push_back(s(1000, "1"));
    }
    EXPECT_EQ(ext::read_layer_colors(pairs).size(), ext::MAX_COLOR_TAGS / 2);
}

// ---------------------------------------------------------------- arrays

ArrayParams array_with_text(std::string text) {
    ArrayParams a;
    a.source = std::move(text);
    return a;
}

TEST(DxfXdata, ArrayCutByWeight) {
    // {"source":"...",...} of 500 ASCII characters: 240, 240 and 20.
    const std::size_t frame = json::to_text(array_with_text("")).size();
    const auto ascii = ext::array_xdata(array_with_text(std::string(500 - frame, 'x')));
    const auto list = ext::xdata_list(ascii, "ARRAY");
    ASSERT_EQ(list.size(), 3U);
    EXPECT_EQ(list[0].str().size(), 240U);
    EXPECT_EQ(list[1].str().size(), 240U);
    EXPECT_EQ(list[2].str().size(), 20U);

    // é weighs 7: the first item holds 11 + 1 + 222 characters.
    const auto accented_tags = ext::array_xdata(array_with_text("\xC3\xA9" + std::string(300, 'x')));
    const auto accented = ext::xdata_list(accented_tags, "ARRAY");
    ASSERT_GE(accented.size(), 2U);
    EXPECT_EQ(chars(accented[0].str()), 234U);
    // A character beyond the Basic Multilingual Plane weighs 14.
    const auto astral_tags = ext::array_xdata(array_with_text("\xF0\x9F\x98\x80" + std::string(300, 'x')));
    const auto astral = ext::xdata_list(astral_tags, "ARRAY");
    ASSERT_GE(astral.size(), 2U);
    EXPECT_EQ(chars(astral[0].str()), 11U + 1 + 215);
}

TEST(DxfXdata, ArrayRoundTripAndRefusals) {
    const ArrayParams params = array_with_text("a\\b" + std::string(600, 'y'));
    const auto tags = ext::array_xdata(params);
    for (const Tag& t : ext::xdata_list(tags, "ARRAY")) EXPECT_EQ(t.str().find("\\\\"), std::string::npos);
    EXPECT_EQ(ext::read_array(ext::xdata_list(tags, "ARRAY")), params);

    EXPECT_FALSE(ext::read_array(std::vector<Tag>{s(1000, "[1,2]")}).has_value());
    EXPECT_FALSE(ext::read_array(std::vector<Tag>{s(1000, "{\"s\":")}).has_value());
    EXPECT_FALSE(ext::read_array({}).has_value());

    // Texts past the window are not joined.
    std::vector<Tag> padded(ext::MAX_ARRAY_TAGS - 1, i(1070, 0));
    padded.push_back(s(1000, R"({"source":"A","kind":["rect",1,1,0,0]})"));
    EXPECT_TRUE(ext::read_array(padded).has_value());
    padded.insert(padded.begin(), i(1070, 0));
    EXPECT_FALSE(ext::read_array(padded).has_value());
}

// ------------------------------------------------- file written by others

// A drawing whose PLINWARK data was written by another DXF library (see
// data/make_xdata_fixture.py): the tags reach us as any reader gives them.
TEST(DxfXdata, ReadsListsFromAnOutsideFile) {
    std::ifstream in("data/xdata_lists.dxf", std::ios::binary);
    ASSERT_TRUE(in) << "fixture missing";
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto tags = plinwark_dxf::parse_with_limit(bytes, 1'000'000);
    ASSERT_TRUE(tags.has_value());

    bool saw_dimension = false;
    bool saw_viewport = false;
    for (const auto& sec : plinwark_dxf::sections(*tags)) {
        if (sec.name != "ENTITIES") continue;
        for (const auto& rec : plinwark_dxf::records(sec.tags)) {
            const auto group = ext::xdata(rec.tags, "PLINWARK");
            if (rec.name == "LINE") {
                saw_dimension = true;
                const auto assoc = ext::read_assoc(ext::xdata_list(group, "ASSOC"));
                ASSERT_EQ(assoc.size(), 2U);
                EXPECT_EQ(assoc[0], (DimAssoc{"p13", Handle(0x2A), AssocSnap::plain(AssocSnap::Kind::End)}));
                EXPECT_EQ(assoc[1], (DimAssoc{"p14", Handle(0x2B), AssocSnap::intersection(0x2C)}));
                const auto marks = ext::read_marks(ext::xdata_list(group, "MARKS"));
                ASSERT_EQ(marks.breaks.size(), 1U);
                EXPECT_EQ(marks.breaks[0], (DimBreak{Vec3{1, 2, 0}, 0.5, true}));
                EXPECT_EQ(ext::read_arclen(ext::xdata_list(group, "ARCLEN")), (Vec3{3, 4, 0}));
            } else if (rec.name == "CIRCLE") {
                saw_viewport = true;
                EXPECT_EQ(ext::read_frozen(ext::xdata_list(group, "VPFROZEN")),
                          (std::vector<std::string>{"Walls", "Doors"}));
                const auto colors = ext::read_layer_colors(ext::xdata_list(group, "VPCOLORS"));
                ASSERT_EQ(colors.size(), 1U);
                EXPECT_EQ(colors[0].first, "Walls");
                EXPECT_EQ(colors[0].second, Color::index(1));
                // The other application's group stays apart.
                EXPECT_EQ(ext::xdata(rec.tags, "OTHERAPP").size(), 1U);
            }
        }
    }
    EXPECT_TRUE(saw_dimension);
    EXPECT_TRUE(saw_viewport);
}

}  // namespace

}  // namespace dxf_xdata_test
