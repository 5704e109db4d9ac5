#include "mtext_dxf.hpp"
#include "tag_builders.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "corpus.hpp"
#include "plinwark_dxf/reader.hpp"
#include "plinwark_support/fs.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace mtext_dxf_test {

namespace {

using io_test::i;
using io_test::r;
using io_test::s;

using namespace plinwark_io::mtext_dxf;
using plinwark_doc::entity::MText;
using plinwark_doc::entity::MTextColumns;
using plinwark_doc::entity::MTextColumnType;
using plinwark_dxf::Tag;
using plinwark_dxf::Value;

constexpr double PI = std::numbers::pi;

TEST(MTextFrom, ContentsJoinPiecesAndDecodeCarets) {
    const struct {
        std::vector<Tag> tags;
        std::string want;
    } cases[] = {
        {{s(3, "abc"), s(3, "def"), s(1, "gh")}, "abcdefgh"},
        {{s(3, "abc"), s(3, "def")}, "abcdef"},
        {{s(1, "gh"), s(3, "abc"), s(1, "ignored")}, "abcgh"},
        {{s(1, "a^Jb^Ic^ d^")}, "a\nb\tc^d^"},
        {{s(1, "x^jy")}, "x^jy"},
        // A caret that does not start a code stays and the next one may.
        {{s(1, "^^J")}, "^\n"},
        // Codes may span the cut between pieces.
        {{s(3, "a^"), s(1, "Jb")}, "a\nb"},
        {{}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(mtext_from(c.tags, 1.0).contents, c.want) << c.want;
}

TEST(MTextFrom, Defaults) {
    const MText m = mtext_from(std::vector<Tag>{}, 1.0);
    EXPECT_EQ(m.height, 0.2);
    EXPECT_EQ(m.width, 0.0);
    EXPECT_EQ(m.attach, 1);
    EXPECT_EQ(m.rotation, 0.0);
    EXPECT_EQ(m.style, "Standard");
    EXPECT_EQ(m.lineSpacing, 1.0);
    EXPECT_FALSE(m.lineSpacingExact);
    EXPECT_FALSE(m.columns.has_value());

    const MText v = mtext_from(std::vector<Tag>{r(40, 0.0), i(73, 2), r(44, 1.5), s(7, "Romans"), r(41, -3.0),
                                                r(10, 1.0), r(20, 2.0), r(30, 3.0)},
                               1.0);
    EXPECT_EQ(v.height, 0.000000001);
    EXPECT_TRUE(v.lineSpacingExact);
    EXPECT_EQ(v.lineSpacing, 1.5);
    EXPECT_EQ(v.style, "Romans");
    EXPECT_EQ(v.width, 0.0);
    EXPECT_EQ(v.insert.x, 1.0);
    EXPECT_EQ(v.insert.y, 2.0);
    EXPECT_EQ(v.insert.z, 3.0);
}

TEST(MTextFrom, RotationAndAttachment) {
    const struct {
        const char* what;
        std::vector<Tag> tags;
        double z;
        double rotation;
        int attach;
    } cases[] = {
        {"direction", {r(11, 0.0), r(21, 1.0)}, 1.0, PI / 2, 1},
        {"direction wraps", {r(11, 0.0), r(21, -1.0)}, 1.0, 3 * PI / 2, 1},
        {"zero direction falls back to 50", {r(11, 0.0), r(21, 0.0), r(50, 90.0)}, 1.0, PI / 2, 1},
        {"direction wins over 50", {r(50, 90.0), r(11, -1.0), r(21, 0.0)}, 1.0, PI, 1},
        {"a 50 after the column type is a height", {i(75, 1), r(50, 90.0)}, 1.0, 0.0, 1},
        {"attachment below range", {i(71, 0)}, 1.0, 0.0, 1},
        {"attachment above range", {i(71, 12)}, 1.0, 0.0, 9},
        {"mirrored top left", {i(71, 1)}, -1.0, PI, 3},
        {"mirrored middle right", {i(71, 6), r(50, 90.0)}, -1.0, 3 * PI / 2, 4},
        {"mirrored bottom centre stays", {i(71, 8), r(50, 270.0)}, -1.0, PI / 2, 8},
        {"mirrored bottom right", {i(71, 9)}, -0.5, PI, 7},
    };
    for (const auto& c : cases) {
        const MText m = mtext_from(c.tags, c.z);
        EXPECT_NEAR(m.rotation, c.rotation, 1e-12) << c.what;
        EXPECT_EQ(m.attach, c.attach) << c.what;
    }
}

TEST(MTextFrom, Columns) {
    const auto dyn = [](std::int64_t auto_height) {
        return std::vector<Tag>{r(41, 20.0), r(46, 7.0), i(75, 2),   i(79, auto_height),
                                r(49, 1.5),  r(50, 3.0), r(50, 5.0), i(78, 1)};
    };
    const MText fixed = mtext_from(dyn(0), 1.0);
    ASSERT_TRUE(fixed.columns.has_value());
    EXPECT_EQ(fixed.columns->type, MTextColumnType::Dynamic);
    EXPECT_EQ(fixed.columns->height, 5.0);
    EXPECT_EQ(fixed.columns->heights, (std::vector<double>{3.0, 5.0}));
    EXPECT_EQ(fixed.columns->count, 2);
    EXPECT_EQ(fixed.columns->gutter, 1.5);
    EXPECT_TRUE(fixed.columns->flowReversed);
    EXPECT_FALSE(fixed.columns->autoHeight);
    EXPECT_EQ(fixed.width, 20.0);

    const MText automatic = mtext_from(dyn(1), 1.0);
    ASSERT_TRUE(automatic.columns.has_value());
    EXPECT_EQ(automatic.columns->height, 3.0);
    EXPECT_TRUE(automatic.columns->heights.empty());

    // Static columns without a height take the defined height 46; the column
    // width stands in for a missing box width; bad heights read as 0.
    const MText st = mtext_from(std::vector<Tag>{r(46, 7.0), i(75, 1), r(48, 4.0), r(50, -1.0), s(50, "x")}, 1.0);
    ASSERT_TRUE(st.columns.has_value());
    EXPECT_EQ(st.columns->type, MTextColumnType::Static);
    EXPECT_EQ(st.columns->height, 7.0);
    EXPECT_EQ(st.columns->count, 2);
    EXPECT_EQ(st.width, 4.0);

    const struct {
        std::vector<Tag> tags;
        std::optional<std::uint16_t> count;
    } counts[] = {
        {{i(75, 1), i(76, 0)}, 1},
        {{i(75, 1), i(76, 5000)}, 1000},
        {{i(75, 2), i(76, -3)}, 1},
        {{i(75, 1)}, 1},
        {{i(75, 3), i(76, 2)}, std::nullopt},
        {{i(75, 0)}, std::nullopt},
        // The column type is read only ahead of the embedded object data.
        {{s(101, "Embedded Object"), i(75, 1), i(76, 2)}, std::nullopt},
        // Only the first 75 decides.
        {{i(75, 4), i(75, 1)}, std::nullopt},
    };
    for (const auto& c : counts) {
        const MText m = mtext_from(c.tags, 1.0);
        ASSERT_EQ(m.columns.has_value(), c.count.has_value());
        if (c.count) {
            EXPECT_EQ(m.columns->count, *c.count);
        }
    }
}

TEST(MTextFrom, ColumnHeightsAreBounded) {
    std::vector<Tag> tags{i(75, 2)};
    for (int k = 0; k < 1200; ++k) tags.push_back(r(50, 1.0 + k));
    const MText m = mtext_from(tags, 1.0);
    ASSERT_TRUE(m.columns.has_value());
    EXPECT_EQ(m.columns->heights.size(), MAX_COLUMNS);
    EXPECT_EQ(m.columns->count, MAX_COLUMNS);
    EXPECT_EQ(m.columns->height, 1000.0);
}

TEST(MultilineAttrib, EmptyGivesNoneOtherwisePlainText) {
    EXPECT_FALSE(multiline_attrib(std::vector<Tag>{}, 1.0).has_value());
    const auto m = multiline_attrib(std::vector<Tag>{s(1, "{\\fArial|b1;Bold}\\Pnext"), r(40, 2.5)}, 1.0);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->mtext.height, 2.5);
    EXPECT_EQ(m->readAs, "Bold\nnext");
}

TEST(EncodeContents, CaretCodes) {
    const struct {
        std::string in;
        std::string want;
    } cases[] = {
        {"plain text \xC3\xA9", "plain text \xC3\xA9"},
        {"a\tb\nc^d", "a^Ib^Jc^ d"},
        {"line\r\nnext", "line^Jnext"},
        {"bell\x07"
         "del\x7F"
         "c1\xC2\x85"
         "nbsp\xC2\xA0",
         "belldelc1nbsp\xC2\xA0"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(encode_contents(c.in), c.want) << c.in;
}

TEST(EncodeContents, RoundTripsThroughTheReader) {
    const std::string text = "tab\there ^ caret\nnew line ^J literal";
    const auto tags = contents_tags(encode_contents(text));
    EXPECT_EQ(mtext_from(tags, 1.0).contents, text);
}

TEST(ContentsTags, PiecesOf250Characters) {
    const auto sizes = [](const std::vector<Tag>& tags) {
        std::vector<std::pair<std::int32_t, std::size_t>> out;
        for (const Tag& t : tags) out.emplace_back(t.code, t.str().size());
        return out;
    };
    using V = std::vector<std::pair<std::int32_t, std::size_t>>;
    EXPECT_EQ(sizes(contents_tags(std::string(600, 'x'))), (V{{3, 250}, {3, 250}, {1, 100}}));
    EXPECT_EQ(sizes(contents_tags(std::string(250, 'x'))), (V{{1, 250}}));
    EXPECT_EQ(sizes(contents_tags(std::string(251, 'x'))), (V{{3, 250}, {1, 1}}));
    EXPECT_EQ(sizes(contents_tags("")), (V{{1, 0}}));
    // Pieces count characters, not bytes: 251 two-byte letters.
    std::string wide;
    for (int k = 0; k < 251; ++k) wide += "\xC3\xA9";
    EXPECT_EQ(sizes(contents_tags(wide)), (V{{3, 500}, {1, 2}}));
}

TEST(ColumnTags, Layout) {
    MText m;
    EXPECT_TRUE(column_tags(m).empty());

    m.width = 12.0;
    m.columns = MTextColumns{MTextColumnType::Static, 3, 0.5, 4.0, false, {9.0}, true};
    const std::vector<Tag> st{i(75, 1),   i(76, 3),   i(78, 1),   i(79, 0),  r(48, 12.0),
                              r(49, 0.5), r(50, 4.0), r(50, 4.0), r(50, 4.0)};
    EXPECT_EQ(column_tags(m), st);

    m.columns = MTextColumns{MTextColumnType::Dynamic, 5, std::nan(""), 9.0, false, {3.0, 5.0}, false};
    const std::vector<Tag> dyn{i(75, 2), i(76, 2), i(78, 0), i(79, 0), r(48, 12.0), r(49, 0.0), r(50, 3.0), r(50, 5.0)};
    EXPECT_EQ(column_tags(m), dyn);

    m.columns = MTextColumns{MTextColumnType::Dynamic, 5, 0.0, 9.0, false, {}, false};
    const std::vector<Tag> none{i(75, 2), i(76, 1), i(78, 0), i(79, 0), r(48, 12.0), r(49, 0.0)};
    EXPECT_EQ(column_tags(m), none);

    m.columns = MTextColumns{MTextColumnType::Static, 0, 0.0, 2.0, true, {}, false};
    const std::vector<Tag> zero{i(75, 1), i(76, 1), i(78, 0), i(79, 1), r(48, 12.0), r(49, 0.0), r(50, 2.0)};
    EXPECT_EQ(column_tags(m), zero);
}

TEST(ColumnTags, ReadBackGivesTheSameColumns) {
    MText m;
    m.width = 30.0;
    m.columns = MTextColumns{MTextColumnType::Dynamic, 2, 1.25, 6.0, false, {6.0, 2.0}, true};
    std::vector<Tag> tags{r(41, 30.0)};
    const auto cols = column_tags(m);
    tags.insert(tags.end(), cols.begin(), cols.end());
    const MText back = mtext_from(tags, 1.0);
    EXPECT_EQ(back.columns, m.columns);
    EXPECT_EQ(back.width, 30.0);
}

std::vector<std::vector<Tag>> mtexts_of(const std::string& path) {
    const auto bytes = plinwark_support::fs::read_file(path, 64u << 20);
    EXPECT_TRUE(bytes.has_value()) << path;
    if (!bytes) return {};
    const auto tags = plinwark_dxf::parse_with_limit(*bytes, 50'000'000);
    EXPECT_TRUE(tags.has_value()) << path;
    if (!tags) return {};
    std::vector<std::vector<Tag>> out;
    for (const auto& sec : plinwark_dxf::sections(*tags)) {
        if (sec.name != "ENTITIES") continue;
        for (auto& rec : plinwark_dxf::records(sec.tags)) {
            if (rec.name == "MTEXT") out.push_back(std::move(rec.tags));
        }
    }
    return out;
}

TEST(MTextFrom, RealFiles) {
    SKIP_WITHOUT_CORPUS();
    // Values as an independent reader reports them for these files.
    const auto a = mtexts_of(CORPUS_DIR + "example_2000.dxf");
    ASSERT_FALSE(a.empty());
    const MText first = mtext_from(a.front(), 1.0);
    EXPECT_EQ(first.contents, "Teksto granda nur por testi.\\PAlia linio.\\PAlia pli.");
    EXPECT_NEAR(first.insert.x, 6909.323543582498, 1e-9);
    EXPECT_NEAR(first.insert.y, 4954.117753698214, 1e-9);
    EXPECT_EQ(first.height, 50.0);
    EXPECT_NEAR(first.width, 1465.765284540372, 1e-9);
    EXPECT_EQ(first.attach, 1);
    EXPECT_EQ(first.lineSpacing, 1.0);

    // Column information kept in extension data is not a column group.
    const auto b = mtexts_of(CORPUS_DIR + "2007_Text.dxf");
    ASSERT_EQ(b.size(), 1u);
    const MText only = mtext_from(b.front(), 1.0);
    EXPECT_EQ(only.contents,
              "This a multiline text to check if libredwg is able to read this in the current file format version");
    EXPECT_FALSE(only.columns.has_value());
    EXPECT_NEAR(only.width, 13.03188524183636, 1e-12);
    EXPECT_EQ(only.rotation, 0.0);
}

}  // namespace

}  // namespace mtext_dxf_test
