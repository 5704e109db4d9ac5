#include "plinwark_fonts/ttf.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "folders.hpp"
#include "font_files.hpp"

namespace pf = plinwark_fonts;
namespace ttf = plinwark_fonts::ttf;
using pf::Vec2;
using namespace plinwark_fonts::testing;

namespace {

ttf::Face dejavu() {
    auto f = ttf::find("DejaVuSans");
    EXPECT_TRUE(f.has_value());
    return *f;
}

// Without folders set, the scan reads the folders fontconfig keeps fonts in
// (not those of its configuration files), so the fonts of Debian's packages
// are found.
TEST(FontFolders, DefaultFoldersHoldTheInstalledFonts) {
    const std::string installed = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(installed)) GTEST_SKIP() << installed << " is not installed";
    const std::vector<std::string> folders = pf::detail::default_font_folders();
    EXPECT_TRUE(std::any_of(folders.begin(), folders.end(),
                            [&](const std::string& f) { return installed.starts_with(f + "/"); }));
    for (const std::string& f : folders) EXPECT_FALSE(f.starts_with("/etc/fonts")) << f;
}

TEST(FontFind, NamesTheDatabaseDeclines) {
    for (const char* name : {"", "   ", "simplex", "ROMANS", "txt", "isocp.shx", "ISOCP.SHX", "Plinwark Stroke",
                             "plinwark STROKE", "txt.ttf"}) {
        EXPECT_FALSE(ttf::find(name).has_value()) << name;
    }
}

TEST(FontFind, KeyNormalisation) {
    const ttf::Face face = dejavu();
    for (const char* name : {"DejaVuSans.TTF", "  dejavusans  ", "dejavusans.ttf.ttf", "DEJAVUSANS",
                             "dejavusans.otf.ttf", "DejaVu Sans", "DejaVu Sans Regular"}) {
        const auto found = ttf::find(name);
        ASSERT_TRUE(found.has_value()) << name;
        EXPECT_EQ(*found, face) << name;
    }
    // Suffixes go in the fixed order .ttf, .otf, .ttc, .otc: ".ttf" stays
    // before a later ".otf", and the name no longer matches the file directly;
    // the family search still finds the face by its names.
    EXPECT_EQ(ttf::find("DejaVu Sans.ttf.otf"), std::nullopt);
    // Short names match only directly.
    EXPECT_EQ(ttf::find("Sans"), std::nullopt);
}

TEST(FontFind, FamilySearchPrefersFewerStyleWords) {
    const auto bold = ttf::find("DejaVu Sans Bold");
    ASSERT_TRUE(bold.has_value());
    EXPECT_EQ(*bold, *ttf::find("DejaVuSans-Bold"));
    EXPECT_NE(*bold, dejavu());
    const auto cjk = ttf::find("Noto Sans CJK JP");
    ASSERT_TRUE(cjk.has_value());
    EXPECT_TRUE(cjk->has_glyph(U'\u4E2D'));
    EXPECT_FALSE(ttf::find("No Such Font Family").has_value());
}

TEST(FontNames, PenaltyAndPrefix) {
    EXPECT_EQ(ttf::normalize("Noto Sans-CJK_SC"), "notosanscjksc");
    EXPECT_EQ(ttf::weight_penalty("Noto Sans SemiBold", ""), 2u);
    EXPECT_EQ(ttf::weight_penalty("Noto Sans SemiBold", "notosanssemibold"), 0u);
    EXPECT_EQ(ttf::weight_penalty("DejaVuSansMono-BoldOblique", "dejavusansbold"), 2u);
    EXPECT_EQ(ttf::common_prefix("\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA0"), 2u);
    EXPECT_EQ(ttf::common_prefix("", "abc"), 0u);
    const auto names = dejavu().names();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "dejavusans");
}

TEST(FontFaces, FilesAndCollections) {
    const ttf::FontData sans(read_bytes(DEJAVU_SANS));
    EXPECT_EQ(ttf::faces(sans).size(), 1u);
    EXPECT_TRUE(ttf::faces(ttf::FontData(std::vector<std::uint8_t>(11, 0))).empty());
    EXPECT_TRUE(ttf::faces(ttf::FontData(std::vector<std::uint8_t>(64, 0))).empty());

    const ttf::FontData cjk(read_bytes(NOTO_CJK));
    const auto cjk_faces = ttf::faces(cjk);
    EXPECT_GT(cjk_faces.size(), 1u);
    EXPECT_LE(cjk_faces.size(), 32u);

    // A collection header claiming more faces than the file holds: no faces.
    std::vector<std::uint8_t> lying = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 100};
    lying.resize(200, 0);
    EXPECT_TRUE(ttf::faces(ttf::FontData(lying)).empty());

    // A collection of 40 faces (all the same font) yields 32.
    std::vector<std::uint8_t> font = read_bytes(DEJAVU_SANS);
    const std::size_t header = 12 + 4 * 40;
    std::vector<std::uint8_t> collection = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 40};
    collection.resize(header, 0);
    for (std::size_t i = 0; i < 40; ++i) put_be32(collection, 12 + 4 * i, static_cast<std::uint32_t>(header));
    const std::size_t count = (font[4] << 8) | font[5];
    for (std::size_t i = 0; i < count; ++i) {
        put_be32(font, 12 + i * 16 + 8, be32_at(font, 12 + i * 16 + 8) + static_cast<std::uint32_t>(header));
    }
    collection.insert(collection.end(), font.begin(), font.end());
    EXPECT_EQ(ttf::faces(ttf::FontData(collection)).size(), 32u);
}

TEST(FontFaces, GlyphsAndJoiningFeatures) {
    const ttf::Face face = dejavu();
    EXPECT_TRUE(face.has_glyph(U'A'));
    EXPECT_FALSE(face.has_glyph(U'\u4E2D'));
    const auto amiri = ttf::faces(ttf::FontData(read_bytes(AMIRI)));
    ASSERT_EQ(amiri.size(), 1u);
    EXPECT_TRUE(amiri[0].has_joining_features());

    std::vector<std::uint8_t> bytes = read_bytes(DEJAVU_SANS);
    rename_table(bytes, "GSUB", "XSUB");
    EXPECT_FALSE((ttf::Face{ttf::FontData(bytes), 0}.has_joining_features()));
    EXPECT_FALSE((ttf::Face{ttf::FontData(std::vector<std::uint8_t>(20, 0)), 0}.has_glyph(U'A')));
}

TEST(FontFallback, RefusedCharacters) {
    for (char32_t c :
         {U' ', U'\t', U'\u00A0', U'\uE000', U'\uFFFF', U'\U0001FFFE', U'\U000F0000', U'\u0085', char32_t{0x1F}}) {
        EXPECT_FALSE(ttf::fallback_for(c).has_value()) << static_cast<unsigned>(c);
    }
}

TEST(FontFallback, ScriptListsAndGeneralList) {
    const auto han = ttf::fallback_for(U'\u4E2D');
    ASSERT_TRUE(han.has_value());
    EXPECT_TRUE(han->has_glyph(U'\u4E2D'));
    EXPECT_EQ(ttf::faces(han->data).size() > 1, true);  // from the CJK collection

    // Arabic goes to the Arabic list first, where "amiri" ranks before
    // "dejavusans".
    const auto arabic = ttf::fallback_for(U'\u0628');
    ASSERT_TRUE(arabic.has_value());
    EXPECT_EQ(arabic->names().front(), "amiri");
    // Hebrew: DejaVu Sans is the only listed family present.
    const auto hebrew = ttf::fallback_for(U'\u05D0');
    ASSERT_TRUE(hebrew.has_value());
    EXPECT_EQ(hebrew->names().front(), "dejavusans");
    // Answers are cached: the same face again.
    EXPECT_EQ(ttf::fallback_for(U'\u4E2D'), han);
}

TEST(FontPrefs, FallbackListAndAlternateFont) {
    ttf::set_fallback_fonts("a, b; . ;c");
    EXPECT_EQ(ttf::fallback_fonts(), "a, b, c");
    ttf::set_fallback_fonts(" ; , ");
    EXPECT_EQ(ttf::fallback_fonts(), "");
    std::string many;
    for (int i = 0; i < 20; ++i) many += "f" + std::to_string(i) + ",";
    ttf::set_fallback_fonts(many);
    EXPECT_EQ(ttf::fallback_fonts().substr(0, 8), "f0, f1, ");
    EXPECT_EQ(ttf::fallback_fonts().find("f16"), std::string::npos);

    ttf::set_font_alt("  DejaVu Sans  ");
    EXPECT_EQ(ttf::font_alt(), "DejaVu Sans");
    ttf::set_font_alt(".");
    EXPECT_EQ(ttf::font_alt(), "");
    ttf::set_font_alt(std::string(300, 'x'));
    EXPECT_EQ(ttf::font_alt().size(), 255u);
    ttf::set_font_alt("");

    // A preferred font is asked first, on every call; names that do not
    // resolve are skipped.
    ttf::set_fallback_fonts("No Such Font, DejaVu Sans Mono");
    const auto mono = ttf::fallback_for(U'\u2200');
    ASSERT_TRUE(mono.has_value());
    EXPECT_EQ(*mono, *ttf::find("DejaVu Sans Mono"));
    ttf::set_fallback_fonts("");
    const auto general = ttf::fallback_for(U'\u2200');
    ASSERT_TRUE(general.has_value());
    EXPECT_NE(*general, *mono);
}

// ---------------------------------------------------------------------------

TEST(GlyphOutline, CharactersAndGlyphIndexes) {
    const ttf::Face face = dejavu();
    const ttf::OutlineRef h = ttf::outline(face, false, U'H');
    EXPECT_TRUE(h->found);
    EXPECT_NEAR(h->cap_height, 1493.0 / 2048.0 * 1000.0, 1.0);
    EXPECT_NEAR(h->advance, 1540.0 / 2048.0 * 1000.0, 1e-6);
    ASSERT_FALSE(h->contours.empty());
    for (const auto& c : h->contours) {
        ASSERT_GE(c.size(), 4u);
        EXPECT_EQ(c.front(), c.back());
        EXPECT_NE(c[c.size() - 2], c.back());  // closed once, not twice
    }
    // The same outline comes from the cache.
    EXPECT_EQ(ttf::outline(face, false, U'H').get(), h.get());

    const ttf::OutlineRef missing = ttf::outline(face, false, U'\u4E2D');
    EXPECT_FALSE(missing->found);
    EXPECT_EQ(missing->glyph_id, 0u);

    const ttf::OutlineRef beyond = ttf::outline(face, true, 60'000);
    EXPECT_TRUE(beyond->found);
    EXPECT_TRUE(beyond->contours.empty());
    EXPECT_EQ(beyond->advance, 500.0);

    const ttf::Face broken{ttf::FontData(std::vector<std::uint8_t>(100, 0)), 0};
    const ttf::OutlineRef none = ttf::outline(broken, false, U'A');
    EXPECT_FALSE(none->found);
    EXPECT_TRUE(none->contours.empty());
    EXPECT_EQ(none->advance, 0.0);
    EXPECT_EQ(none->cap_height, 1.0);
    EXPECT_FALSE(none->data.has_value());
}

TEST(GlyphOutline, PenFlattensAndCloses) {
    ttf::Pen pen;
    pen.move_to(0, 0);
    pen.quad_to(1, 2, 2, 0);
    pen.close();
    pen.move_to(5, 5);
    pen.line_to(6, 5);  // two points only: dropped
    pen.move_to(0, 0);
    pen.curve_to(0, 1, 1, 1, 1, 0);
    pen.line_to(0, 0);
    auto contours = std::move(pen).finish();
    ASSERT_EQ(contours.size(), 2u);
    ASSERT_EQ(contours[0].size(), 8u);  // start, 6 points, closing point
    EXPECT_EQ(contours[0][3], (Vec2{1.0, 1.0}));
    EXPECT_EQ(contours[0].back(), (Vec2{0, 0}));
    EXPECT_EQ(contours[1].size(), 10u);  // start, 8 points, explicit close: no extra
}

TEST(GlyphPlacement, RecordsAndShear) {
    const ttf::OutlineRef h = ttf::outline(dejavu(), false, U'H');
    const double k = 0.01;
    const auto g = ttf::text_glyph_at(*h, U'H', 3.0, 2.0, k, 2.0, 0.5);
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->origin, (Vec2{3.0, 2.0}));
    EXPECT_EQ(g->x_axis, (Vec2{20.0, 0.0}));
    EXPECT_EQ(g->y_axis, (Vec2{5.0, 10.0}));
    const auto placed = ttf::place_glyph_at(*h, 3.0, 2.0, k, 2.0, 0.5);
    const Vec2 p = h->contours[0][0];
    const double y = k * p.y + 2.0;
    EXPECT_DOUBLE_EQ(placed[0][0].x, 3.0 + k * 2.0 * p.x + 0.5 * y);
    EXPECT_DOUBLE_EQ(placed[0][0].y, y);
    EXPECT_FALSE(ttf::text_glyph_at(*h, U'H', 0, 0, 0.0, 1, 0).has_value());
    EXPECT_FALSE(ttf::text_glyph_at(*ttf::outline(dejavu(), true, 70'000), U'H', 0, 0, 1, 1, 0));
}

TEST(TrueTypeShaping, WidthsMatchShapes) {
    const ttf::Face face = dejavu();
    const ttf::OutlineRef a = ttf::outline(face, false, U'A');
    for (const char* text : {"AVA", "Hello, world", "%%c12 %%uab", "x\u200By", "\u4E2D\u6587 ok"}) {
        const auto run = ttf::shape(face, text, 2.5, 0.8, 0.2);
        const auto w = ttf::width(face, text, 2.5, 0.8);
        ASSERT_TRUE(run && w) << text;
        EXPECT_NEAR(run->advance, *w, 1e-9) << text;
    }
    // Height 0 shapes at 1; width at height 0 is 0; negative heights measure negative.
    EXPECT_NEAR(ttf::shape(face, "A", 0.0, 1, 0)->advance, a->advance / a->cap_height, 1e-12);
    EXPECT_EQ(*ttf::width(face, "A", 0.0, 1), 0.0);
    EXPECT_LT(*ttf::width(face, "A", -1.0, 1), 0.0);
    // A width factor of 0 or 1e-6 counts as 1; a negative one mirrors.
    EXPECT_EQ(*ttf::width(face, "A", 1, 0.0), *ttf::width(face, "A", 1, 1.0));
    EXPECT_EQ(*ttf::width(face, "A", 1, 0.000001), *ttf::width(face, "A", 1, 1.0));
    EXPECT_NEAR(*ttf::width(face, "A", 1, -2.0), -2.0 * *ttf::width(face, "A", 1, 1.0), 1e-12);
    const ttf::Face broken{ttf::FontData(std::vector<std::uint8_t>(100, 0)), 0};
    EXPECT_FALSE(ttf::shape(broken, "A", 1, 1, 0).has_value());
    EXPECT_FALSE(ttf::width(broken, "A", 1, 1).has_value());
}

TEST(TrueTypeShaping, GlyphsSpacesInvisiblesAndFallback) {
    const ttf::Face face = dejavu();
    const auto invisible = ttf::shape(face, "\u200B\u2060\uFEFF", 2, 1, 0);
    EXPECT_TRUE(invisible->outlines.empty());
    EXPECT_TRUE(invisible->lines.empty());
    EXPECT_EQ(invisible->advance, 0.0);

    const auto space = ttf::shape(face, " ", 2, 1, 0);
    EXPECT_TRUE(space->outlines.empty());
    EXPECT_TRUE(space->glyphs.empty());
    EXPECT_GT(space->advance, 0.0);

    // The ideograph comes from the CJK face, scaled by that face's cap height.
    const auto mixed = ttf::shape(face, "A\u4E2D", 2, 1, 0);
    ASSERT_EQ(mixed->glyphs.size(), 2u);
    EXPECT_EQ(mixed->glyphs[0].font, pf::TextFont::of(face));
    EXPECT_NE(mixed->glyphs[1].font, pf::TextFont::of(face));
    const ttf::OutlineRef han = *ttf::fallback_glyph(U'\u4E2D');
    EXPECT_NEAR(mixed->glyphs[1].x_axis.x, 2.0 / han->cap_height * 1000.0, 1e-9);
    EXPECT_EQ(mixed->glyphs[1].outline, 1u);

    // Slant: tan of the oblique angle, limited to 10.
    const auto leaning = ttf::shape(face, "H", 1, 1, 85.0 * std::numbers::pi / 180.0);
    EXPECT_NEAR(leaning->glyphs[0].y_axis.x / leaning->glyphs[0].y_axis.y, 10.0, 1e-12);
    const auto thirty = ttf::shape(face, "H", 1, 1, std::numbers::pi / 6.0);
    EXPECT_NEAR(thirty->glyphs[0].y_axis.x / thirty->glyphs[0].y_axis.y, std::tan(std::numbers::pi / 6.0), 1e-12);

    // Underline spans the underlined characters only.
    const auto under = ttf::shape(face, "%%uAB%%uC", 1, 1, 0);
    ASSERT_EQ(under->lines.size(), 1u);
    EXPECT_EQ(under->lines[0][0], (Vec2{0.0, -0.2}));
    EXPECT_NEAR(under->lines[0][1].x, *ttf::width(face, "AB", 1, 1), 1e-12);
}

}  // namespace
