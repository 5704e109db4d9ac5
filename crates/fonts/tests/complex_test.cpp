#include "plinwark_fonts/complex.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "font_files.hpp"
#include "plinwark_fonts/bidi.hpp"
#include "plinwark_fonts/place.hpp"
#include "plinwark_fonts/stroke.hpp"
#include "plinwark_fonts/ttf.hpp"

namespace pf = plinwark_fonts;
namespace ttf = plinwark_fonts::ttf;
namespace bidi = plinwark_fonts::bidi;
using pf::Vec2;
using namespace plinwark_fonts::testing;

namespace {

bool near(Vec2 a, Vec2 b, double tol = 1e-6) { return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol; }

// The first point of an outline glyph placed at pen x with height h.
Vec2 first_point(const ttf::GlyphOutline& o, double x, double h) {
    const double k = h / o.cap_height;
    const Vec2 p = o.contours.at(0).at(0);
    return Vec2{x + k * p.x, k * p.y};
}

TEST(Bidi, LevelsAndVisualRuns) {
    // Hebrew then digits: the digits keep their order and stand left of the Hebrew.
    const std::u32string text = U"\u05E9\u05DC\u05D5\u05DD 123";
    const auto runs = bidi::visual_runs(text, bidi::DIR_AUTO);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], (bidi::VisualRun{5, 8, false}));
    EXPECT_EQ(runs[1], (bidi::VisualRun{0, 5, true}));
    EXPECT_EQ(bidi::char_levels("abc", bidi::DIR_RTL), (std::vector<std::uint8_t>{2, 2, 2}));
    EXPECT_EQ(bidi::char_levels("abc ", bidi::DIR_AUTO), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // Trailing white space returns to the paragraph level.
    EXPECT_EQ(bidi::char_levels("\u05D0 ab ", bidi::DIR_AUTO), (std::vector<std::uint8_t>{1, 1, 2, 2, 1}));
    EXPECT_TRUE(bidi::char_levels("", bidi::DIR_AUTO).empty());
    EXPECT_TRUE(bidi::visual_runs(U"", bidi::DIR_AUTO).empty());
    EXPECT_EQ(bidi::reorder_by_levels({0, 1, 1, 2, 2, 0}), (std::vector<std::size_t>{0, 3, 4, 2, 1, 5}));
}

TEST(Bidi, JoiningAndPresentationForms) {
    EXPECT_EQ(bidi::joining_type(U'\u0628'), bidi::JOIN_D);
    EXPECT_EQ(bidi::joining_type(U'\u0627'), bidi::JOIN_R);
    EXPECT_EQ(bidi::joining_type(U'\u0640'), bidi::JOIN_C);
    EXPECT_EQ(bidi::joining_type(U'\u064E'), bidi::JOIN_T);
    EXPECT_EQ(bidi::joining_type(U'a'), bidi::JOIN_U);
    // Three dual-joining letters; a mark between them is transparent; alef
    // joins only backwards.
    EXPECT_EQ(bidi::joining_forms(U"\u0628\u062A\u064E\u062B"),
              (std::vector<std::uint8_t>{bidi::FORM_INITIAL, bidi::FORM_MEDIAL, bidi::FORM_NONE, bidi::FORM_FINAL}));
    EXPECT_EQ(
        bidi::joining_forms(U"\u0627\u0628 \u0628"),
        (std::vector<std::uint8_t>{bidi::FORM_ISOLATED, bidi::FORM_ISOLATED, bidi::FORM_NONE, bidi::FORM_ISOLATED}));
    EXPECT_EQ(bidi::presentation_form(U'\u0627', bidi::FORM_MEDIAL), U'\uFE8E');
    EXPECT_EQ(bidi::presentation_form(U'\u0621', bidi::FORM_NONE), U'\uFE80');
    EXPECT_EQ(bidi::presentation_form(U'\u0621', bidi::FORM_FINAL), std::nullopt);
    EXPECT_EQ(bidi::presentation_form(U'\u0628', bidi::FORM_INITIAL), U'\uFE91');
    EXPECT_EQ(bidi::presentation_form(U'\u0633', bidi::FORM_MEDIAL), U'\uFEB4');
    EXPECT_EQ(bidi::presentation_form(U'a', bidi::FORM_ISOLATED), std::nullopt);
}

TEST(ComplexShaping, HebrewWithDigitsInVisualOrder) {
    const auto face = ttf::find("DejaVu Sans");
    ASSERT_TRUE(face.has_value());
    const std::string text = "\u05E9\u05DC\u05D5\u05DD 123";
    EXPECT_TRUE(pf::complex::is_complex(text));
    const auto run = ttf::shape(*face, text, 2.0, 1.0, 0.0);
    ASSERT_TRUE(run.has_value());
    EXPECT_TRUE(run->glyphs.empty());
    ASSERT_EQ(run->outlines.size(), 7u);  // the space has no contours
    // Left to right: 1, 2, 3, then the Hebrew word from its last letter.
    const ttf::OutlineRef one = ttf::outline(*face, false, U'1');
    EXPECT_TRUE(near(run->outlines[0][0][0], first_point(*one, 0.0, 2.0)));
    const ttf::OutlineRef shin = ttf::outline(*face, false, U'\u05E9');
    const double k = 2.0 / shin->cap_height;
    EXPECT_TRUE(near(run->outlines[6][0][0], first_point(*shin, run->advance - shin->advance * k, 2.0)));
    EXPECT_NEAR(*ttf::width(*face, text, 2.0, 1.0), run->advance, 1e-9);
}

TEST(ComplexShaping, ArabicPresentationFormsWithoutJoiningFeatures) {
    std::vector<std::uint8_t> bytes = read_bytes(DEJAVU_SANS);
    rename_table(bytes, "GSUB", "XSUB");
    const ttf::Face plain{ttf::FontData(bytes), 0};
    ASSERT_FALSE(plain.has_joining_features());
    const double h = 3.0;
    // beh, teh, theh: initial, medial, final; drawn right to left, so the
    // final form is leftmost.
    const auto word = ttf::shape(plain, "\u0628\u062A\u062B", h, 1.0, 0.0);
    ASSERT_TRUE(word.has_value());
    ASSERT_EQ(word->outlines.size(), 3u);
    const ttf::OutlineRef final_theh = ttf::outline(plain, false, 0xFE9A);
    const ttf::OutlineRef medial_teh = ttf::outline(plain, false, 0xFE98);
    const ttf::OutlineRef initial_beh = ttf::outline(plain, false, 0xFE91);
    ASSERT_TRUE(final_theh->found && medial_teh->found && initial_beh->found);
    const double k = h / final_theh->cap_height;
    EXPECT_TRUE(near(word->outlines[0][0][0], first_point(*final_theh, 0.0, h)));
    EXPECT_TRUE(near(word->outlines[1][0][0], first_point(*medial_teh, final_theh->advance * k, h)));
    EXPECT_TRUE(
        near(word->outlines[2][0][0], first_point(*initial_beh, (final_theh->advance + medial_teh->advance) * k, h)));

    // Lam and alef become one ligature glyph.
    const auto lam_alef = ttf::shape(plain, "\u0644\u0627", h, 1.0, 0.0);
    ASSERT_EQ(lam_alef->outlines.size(), 1u);
    const ttf::OutlineRef lig = ttf::outline(plain, false, 0xFEFB);
    EXPECT_TRUE(near(lam_alef->outlines[0][0][0], first_point(*lig, 0.0, h)));
    EXPECT_NEAR(lam_alef->advance, lig->advance * k, 1e-9);
}

TEST(ComplexShaping, StrokeFontRuns) {
    const double h = 6.0;
    // A bracket in a right-to-left run is drawn mirrored.
    const auto run = pf::complex::shape(std::nullopt, "\u05D0(", h, 1.0, 0.0);
    ASSERT_TRUE(run.has_value());
    std::vector<pf::Polyline> closing;
    pf::draw_stroke_glyph(closing, pf::stroke::glyph(U')')->strokes, 0.0, 1.0, 1.0, 0.0);
    ASSERT_FALSE(run->lines.empty());
    EXPECT_EQ(run->lines[0], closing[0]);
    ASSERT_EQ(run->outlines.size(), 1u);  // the alef from a fallback face

    // A right-to-left character that no font has: boxes 4 units wide, 5.6 apart.
    const auto boxes = pf::shape_stroke("\u05FF\u05FF", h, 1.0, 0.0);
    ASSERT_EQ(boxes.lines.size(), 2u);
    EXPECT_EQ(boxes.lines[0], (pf::Polyline{{0, 0}, {4, 0}, {4, 6}, {0, 6}, {0, 0}}));
    EXPECT_EQ(boxes.lines[1][0], (Vec2{5.6, 0}));
    EXPECT_DOUBLE_EQ(boxes.advance, 9.6);
    EXPECT_DOUBLE_EQ(pf::line_width("\u05FF\u05FF", h, 1.0), 9.6);
}

TEST(ComplexShaping, UnderlineFollowsTheCharacters) {
    const auto face = ttf::find("DejaVu Sans");
    const auto run = ttf::shape(*face, "%%u\u05E9\u05DC\u05D5\u05DD%%u \u05E2\u05D5\u05DC\u05DD", 1, 1, 0);
    ASSERT_TRUE(run.has_value());
    ASSERT_EQ(run->lines.size(), 1u);
    // The underlined first word stands at the right end of the line.
    EXPECT_GT(run->lines[0][0].x, 0.0);
    EXPECT_NEAR(run->lines[0][1].x, run->advance, 1e-9);
}

TEST(ComplexShaping, MarksStayWithTheirLetterAndLimits) {
    const auto amiri = ttf::faces(ttf::FontData(read_bytes(AMIRI)));
    ASSERT_EQ(amiri.size(), 1u);
    // A fatha after beh shapes with the letter in the same face: one shaped
    // segment, not a separate stroke or fallback glyph.
    const auto run = pf::complex::shape(pf::TextFont::of(amiri[0]), "\u0628\u064E", 2, 1, 0);
    ASSERT_TRUE(run.has_value());
    EXPECT_TRUE(run->lines.empty());
    EXPECT_FALSE(run->outlines.empty());

    std::string long_text;
    for (int i = 0; i < 10'001; ++i) long_text += "\u0628";
    EXPECT_FALSE(pf::complex::shape(std::nullopt, long_text, 1, 1, 0).has_value());
    EXPECT_FALSE(pf::complex::shape(std::nullopt, "", 1, 1, 0).has_value());
    EXPECT_FALSE(pf::complex::is_complex("abc \u00E9"));
    EXPECT_TRUE(pf::complex::is_complex("a\u202Eb"));
}

}  // namespace
