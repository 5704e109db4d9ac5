#include "plinwark_fonts/subset.hpp"

#include <gtest/gtest.h>

#include "font_files.hpp"
#include "plinwark_fonts/ttf.hpp"

namespace pf = plinwark_fonts;
namespace ttf = plinwark_fonts::ttf;
namespace sub = plinwark_fonts::subset;
using namespace plinwark_fonts::testing;

namespace {

pf::TextFont font_of(std::vector<std::uint8_t> bytes) { return pf::TextFont{ttf::FontData(std::move(bytes)), 0}; }

std::vector<std::uint8_t> with_fs_type(std::uint16_t fs_type) {
    std::vector<std::uint8_t> b = read_bytes(DEJAVU_SANS);
    const std::size_t os2 = table_offset(b, "OS/2");
    b[os2 + 8] = static_cast<std::uint8_t>(fs_type >> 8);
    b[os2 + 9] = static_cast<std::uint8_t>(fs_type);
    return b;
}

std::uint32_t file_checksum(const std::vector<std::uint8_t>& b) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < b.size(); i += 4) sum += be32_at(b, i);
    return sum;
}

TEST(Subset, EmbeddingPermissions) {
    struct Case {
        std::uint16_t fs_type;
        std::uint8_t code;
    };
    const Case cases[] = {{0x0000, 0}, {0x0002, 1}, {0x0100, 2}, {0x0200, 3},
                          {0x0202, 3}, {0x0004, 0}, {0x0008, 0}, {0x0102, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(sub::embedding(font_of(with_fs_type(c.fs_type))), c.code) << c.fs_type;
    }
    const auto refused = sub::subset(font_of(with_fs_type(0x0002)), {});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), (sub::SubsetError{sub::SubsetError::Kind::Embedding, 1, {}}));

    // CFF outlines, unreadable bytes and the stroke font are not TrueType.
    const auto cjk = ttf::faces(ttf::FontData(read_bytes(NOTO_CJK)));
    EXPECT_EQ(sub::embedding(pf::TextFont::of(cjk.at(0))), sub::EMBED_NOT_TRUETYPE);
    EXPECT_EQ(sub::embedding(font_of(std::vector<std::uint8_t>(64, 0))), sub::EMBED_NOT_TRUETYPE);
    EXPECT_EQ(sub::embedding(pf::TextFont{}), sub::EMBED_NOT_TRUETYPE);
}

TEST(Subset, KeepsUsedGlyphsAndTheirComponents) {
    const pf::TextFont font = font_of(read_bytes(DEJAVU_SANS));
    const auto face = font.face();
    const std::uint16_t a = static_cast<std::uint16_t>(ttf::outline(*face, false, U'a')->glyph_id);
    const std::uint16_t e_acute = static_cast<std::uint16_t>(ttf::outline(*face, false, U'\u00E9')->glyph_id);
    // Glyph 267 of this font is a composite whose second component is itself
    // a composite.
    const std::uint16_t nested = 267;
    const auto result = sub::subset(font, {a, e_acute, nested, 65'000});
    ASSERT_TRUE(result.has_value());
    const std::vector<std::uint8_t>& file = *result;
    EXPECT_EQ(file_checksum(file), 0xB1B0AFBAu);

    // The subset opens, keeps every glyph identifier and draws the used glyphs.
    const ttf::Face out{ttf::FontData(file), 0};
    ASSERT_EQ(ttf::faces(out.data).size(), 1u);
    EXPECT_EQ(sub::advance(pf::TextFont::of(out), a), sub::advance(font, a));
    EXPECT_EQ(ttf::outline(out, true, a)->contours, ttf::outline(*face, true, a)->contours);
    EXPECT_EQ(ttf::outline(out, true, e_acute)->contours, ttf::outline(*face, true, e_acute)->contours);
    EXPECT_EQ(ttf::outline(out, true, nested)->contours, ttf::outline(*face, true, nested)->contours);
    EXPECT_FALSE(ttf::outline(out, true, nested)->contours.empty());
    EXPECT_FALSE(ttf::outline(out, true, 0)->contours.empty());  // .notdef is kept
    // A glyph nobody asked for is empty.
    const std::uint16_t z = static_cast<std::uint16_t>(ttf::outline(*face, false, U'z')->glyph_id);
    EXPECT_TRUE(ttf::outline(out, true, z)->contours.empty());

    // Long loca, indexToLocFormat 1, and the tables in tag order.
    std::vector<std::string> tags;
    const std::size_t count = (file[4] << 8) | file[5];
    for (std::size_t i = 0; i < count; ++i) tags.emplace_back(reinterpret_cast<const char*>(&file[12 + 16 * i]), 4);
    EXPECT_EQ(tags, (std::vector<std::string>{"cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"}));
    const std::size_t head = table_offset(file, "head");
    EXPECT_EQ(file[head + 51], 1);
}

TEST(Subset, EmptySetAndMissingTables) {
    std::vector<std::uint8_t> bytes = read_bytes(DEJAVU_SANS);
    for (const char* hidden : {"cvt ", "fpgm", "prep"}) rename_table(bytes, hidden, "zzzz");
    const auto six = sub::subset(font_of(bytes), {});
    ASSERT_TRUE(six.has_value());
    const std::vector<std::uint8_t>& file = *six;
    EXPECT_EQ((file[4] << 8) | file[5], 6);
    EXPECT_EQ((file[6] << 8) | file[7], 64);    // searchRange
    EXPECT_EQ((file[8] << 8) | file[9], 2);     // entrySelector
    EXPECT_EQ((file[10] << 8) | file[11], 32);  // rangeShift
    EXPECT_EQ(file_checksum(file), 0xB1B0AFBAu);

    std::vector<std::uint8_t> no_hmtx = read_bytes(DEJAVU_SANS);
    rename_table(no_hmtx, "hmtx", "zzzz");
    const auto r = sub::subset(font_of(no_hmtx), {});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), (sub::SubsetError{sub::SubsetError::Kind::MissingTable, 0, "hhea/hmtx"}));

    std::vector<std::uint8_t> short_head = read_bytes(DEJAVU_SANS);
    std::size_t head_len = 0;
    table_offset(short_head, "head", &head_len);
    const std::size_t count = (short_head[4] << 8) | short_head[5];
    for (std::size_t i = 0; i < count; ++i) {
        if (std::string_view(reinterpret_cast<const char*>(&short_head[12 + 16 * i]), 4) == "head") {
            put_be32(short_head, 12 + 16 * i + 12, 40);
        }
    }
    const auto h = sub::subset(font_of(short_head), {});
    ASSERT_FALSE(h.has_value());
    EXPECT_EQ(h.error(), (sub::SubsetError{sub::SubsetError::Kind::MissingTable, 0, "head"}));
}

TEST(Subset, LocaOffsetsAndInfo) {
    const std::vector<std::uint8_t> short_loca = {0, 0, 0, 5, 0, 200};
    EXPECT_EQ(sub::loca_offsets(short_loca, false, 2, 1000), (std::vector<std::uint32_t>{0, 10, 400}));
    EXPECT_EQ(sub::loca_offsets(short_loca, false, 2, 100), (std::vector<std::uint32_t>{0, 10, 100}));
    EXPECT_EQ(sub::loca_offsets(short_loca, false, 3, 1000), std::nullopt);
    const std::vector<std::uint8_t> long_loca = {0, 0, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(sub::loca_offsets(long_loca, true, 1, 1000), (std::vector<std::uint32_t>{0, 256}));

    const auto info = sub::info(font_of(read_bytes(DEJAVU_SANS)));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->name, "DejaVuSans");
    EXPECT_GT(info->ascent, 700);
    EXPECT_LT(info->descent, 0);
    // This font's OS/2 table states no cap height.
    EXPECT_NEAR(info->cap_height, 0.72 * info->ascent, 1e-9);
    EXPECT_EQ(info->italic_angle, 0.0);
    const auto oblique = sub::info(font_of(read_bytes("/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf")));
    ASSERT_TRUE(oblique.has_value());
    EXPECT_LT(oblique->italic_angle, -5.0);
    EXPECT_FALSE(sub::info(pf::TextFont{}).has_value());
    EXPECT_EQ(sub::advance(font_of(read_bytes(DEJAVU_SANS)), 65'000), 0.0);
}

TEST(Subset, SfntWriter) {
    const std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> tables = {
        {0x61616161, {1, 2, 3}}, {0x62626262, {0, 0, 0, 1, 0, 0, 0, 2}}};
    const std::vector<std::uint8_t> file = sub::sfnt(tables);
    ASSERT_EQ(file.size(), 12u + 32u + 4u + 8u);
    EXPECT_EQ(be32_at(file, 0), 0x00010000u);
    EXPECT_EQ(be32_at(file, 12 + 4), 0x01020300u);  // checksum of a padded table
    EXPECT_EQ(be32_at(file, 12 + 8), 44u);
    EXPECT_EQ(be32_at(file, 12 + 12), 3u);
    EXPECT_EQ(be32_at(file, 28 + 4), 3u);
    EXPECT_EQ(be32_at(file, 28 + 8), 48u);
}

}  // namespace
