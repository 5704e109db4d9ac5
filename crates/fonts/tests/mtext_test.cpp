#include "plinwark_fonts/mtext.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>

#include "plinwark_fonts/ttf.hpp"

namespace mt = plinwark_fonts::mtext;

namespace {

TEST(PlainMText, StripsCodesAndKeepsText) {
    struct Case {
        const char* contents;
        const char* plain;
    };
    const Case cases[] = {
        {"", ""},
        {"{\\fArial|b1;Hello}\\PWorld", "Hello\nWorld"},
        {"3\\S1/2;", "3 1/2"},
        {"\\S1#2;", "1/2"},
        {"\\S10^;", "10"},
        {"x\\S^2;", "x/2"},
        {"A\\H2.5x;B", "AB"},
        {"a\\Nb\r\nc", "a\nb\nc"},
        {"a\\~b", "a b"},
        {"\\\\\\{\\}", "\\{}"},
        {"\\La\\lb\\Oc\\od\\Ke\\kf", "abcdef"},
        {"a\\Xb c", "a"},             // unknown code swallows to the end
        {"a\\T1.2;b\\pi2;c", "abc"},  // unknown codes swallow up to ";"
        {"end\\", "end"},             // trailing backslash dropped
        {"\\S1\\/2;", "1\\/2"},       // no escapes inside a stack here
        {"\\S;x", "x"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mt::plain_mtext(c.contents), c.plain) << "contents: " << c.contents;
    }
    EXPECT_EQ(plinwark_fonts::plain_mtext("\\Pa"), "\na");
}

TEST(MTextArg, ReadsUpToSemicolon) {
    const std::u32string chars = U"\\H2.5;abc";
    EXPECT_EQ(mt::arg(chars, 2), (mt::Arg{U"2.5", 6}));
    EXPECT_EQ(mt::arg(chars, 6), (mt::Arg{U"abc", chars.size()}));
    EXPECT_EQ(mt::arg(chars, chars.size()), (mt::Arg{U"", chars.size()}));
    EXPECT_EQ(mt::arg(chars, 100), (mt::Arg{U"", 100}));
    EXPECT_EQ(mt::arg(U";", 0), (mt::Arg{U"", 1}));
}

TEST(MTextNum, ReadsFiniteDecimals) {
    EXPECT_EQ(mt::num(" 2.5 "), 2.5);
    EXPECT_EQ(mt::num("+1e2"), 100.0);
    EXPECT_EQ(mt::num("-.5"), -0.5);
    EXPECT_EQ(mt::num("3."), 3.0);
    EXPECT_EQ(mt::num(U"\u00A07\u3000"), 7.0);
    for (const char* bad : {"", " ", "+", "-", ".", "1e", "1x", "inf", "nan", "1e400", "0x10", "1 2"}) {
        EXPECT_FALSE(mt::num(bad).has_value()) << bad;
    }
}

}  // namespace

namespace {

using mt::Atom;
using mt::Fmt;

mt::Fmt base_fmt() {
    Fmt f;
    f.height = 2.5;
    return f;
}

const mt::Word& word_at(const mt::Parsed& p, std::size_t i) { return std::get<mt::Word>(p.atoms.at(i)); }

std::string text_of(const mt::FmtSeg& s) { return std::get<mt::TextSeg>(s.seg).text; }

TEST(MTextParse, AtomsOfSpacesBreaksAndWords) {
    const mt::Parsed empty = mt::parse("", base_fmt());
    EXPECT_TRUE(empty.atoms.empty());
    ASSERT_EQ(empty.formats.size(), 1u);
    EXPECT_EQ(empty.formats[0], base_fmt());

    const mt::Parsed p = mt::parse(" a  b\\Pc\r\nd", base_fmt());
    ASSERT_EQ(p.atoms.size(), 9u);
    EXPECT_TRUE(std::holds_alternative<mt::Space>(p.atoms[0]));
    EXPECT_EQ(text_of(word_at(p, 1).segs.at(0)), "a");
    EXPECT_TRUE(std::holds_alternative<mt::Space>(p.atoms[2]));
    EXPECT_TRUE(std::holds_alternative<mt::Space>(p.atoms[3]));
    EXPECT_EQ(text_of(word_at(p, 4).segs.at(0)), "b");
    EXPECT_TRUE(std::holds_alternative<mt::Break>(p.atoms[5]));
    EXPECT_EQ(text_of(word_at(p, 6).segs.at(0)), "c");
    EXPECT_TRUE(std::holds_alternative<mt::Break>(p.atoms[7]));
    EXPECT_EQ(text_of(word_at(p, 8).segs.at(0)), "d");

    // Tabs and no-break spaces are part of words.
    const mt::Parsed nb = mt::parse("a\\~b\tc", base_fmt());
    ASSERT_EQ(nb.atoms.size(), 1u);
    EXPECT_EQ(text_of(word_at(nb, 0).segs.at(0)),
              "a\xC2\xA0"
              "b\tc");
}

TEST(MTextParse, UnknownCodesSwallowTheirArgument) {
    const mt::Parsed p = mt::parse("a\\Xb c", base_fmt());
    ASSERT_EQ(p.atoms.size(), 1u);
    EXPECT_EQ(text_of(word_at(p, 0).segs.at(0)), "a");

    const mt::Parsed q = mt::parse("a\\T1.5;b\\pxi2;c\\", base_fmt());
    ASSERT_EQ(q.atoms.size(), 1u);
    EXPECT_EQ(text_of(word_at(q, 0).segs.at(0)), "abc");
    EXPECT_EQ(q.formats.size(), 1u);
}

TEST(MTextParse, FormatCodesAcceptOrRejectTheirArguments) {
    struct Case {
        const char* code;
        bool adds;
        double height = 2.5;
        double width = 1.0;
        double oblique_deg = 0.0;
        std::uint8_t align = 1;
    };
    const Case cases[] = {
        {"\\H2x;", true, 5.0},
        {"\\H 2X ;", true, 5.0},
        {"\\H2;", true, 2.0},
        {"\\H0;", false},
        {"\\H-1;", false},
        {"\\H1e6;", false},
        {"\\Habc;", false},
        {"\\H999999.5;", true, 999999.5},
        {"\\W0.5x;", true, 2.5, 0.5},
        {"\\W2xX;", true, 2.5, 2.0},
        {"\\W0.01;", false},
        {"\\W100;", false},
        {"\\W2x ;", false},
        {"\\Q85;", false},
        {"\\Q-30;", true, 2.5, 1.0, -30.0},
        {"\\A3;", false},
        {"\\A+2;", true, 2.5, 1.0, 0.0, 2},
        {"\\A-0;", false},
        {"\\A+;", false},
    };
    for (const Case& c : cases) {
        const mt::Parsed p = mt::parse(std::string(c.code) + "a", base_fmt());
        ASSERT_EQ(p.formats.size(), c.adds ? 2u : 1u) << c.code;
        const Fmt& f = p.formats.back();
        EXPECT_DOUBLE_EQ(f.height, c.height) << c.code;
        EXPECT_DOUBLE_EQ(f.width_factor, c.width) << c.code;
        EXPECT_NEAR(f.oblique, c.oblique_deg * M_PI / 180.0, 1e-12) << c.code;
        EXPECT_EQ(f.align, c.align) << c.code;
        ASSERT_EQ(p.atoms.size(), 1u) << c.code;
        EXPECT_EQ(word_at(p, 0).segs.at(0).fmt, p.formats.size() - 1) << c.code;
    }
}

TEST(MTextParse, Colours) {
    struct Case {
        const char* code;
        bool adds;
        std::optional<mt::MTextColor> color;
    };
    const Case cases[] = {
        {"\\C1;", true, mt::MTextColor::index(1)},
        {"\\C+255;", true, mt::MTextColor::index(255)},
        {"\\C256;", true, std::nullopt},
        {"\\C0;", true, std::nullopt},
        {"\\C70000;", false, mt::MTextColor::index(5)},
        {"\\C-1;", false, mt::MTextColor::index(5)},
        {"\\c16711680;", true, mt::MTextColor::rgb(0xFF0000)},
        {"\\c33554431;", true, mt::MTextColor::rgb(0xFFFFFF)},
        {"\\c4294967296;", false, mt::MTextColor::index(5)},
    };
    for (const Case& c : cases) {
        Fmt base = base_fmt();
        base.color = mt::MTextColor::index(5);
        const mt::Parsed p = mt::parse(std::string(c.code) + "x", base);
        ASSERT_EQ(p.formats.size(), c.adds ? 2u : 1u) << c.code;
        EXPECT_EQ(p.formats.back().color, c.color) << c.code;
    }
    // A code always adds an entry, even for the value in force.
    EXPECT_EQ(mt::parse("\\C1;\\C1;\\L\\L", base_fmt()).formats.size(), 5u);
}

TEST(MTextParse, BracesUndoFormatsUpToTheDepthLimit) {
    const mt::Parsed p = mt::parse("{\\H2;a}b}c", base_fmt());
    ASSERT_EQ(p.atoms.size(), 1u);
    const mt::Word& w = word_at(p, 0);
    ASSERT_EQ(w.segs.size(), 2u);
    EXPECT_EQ(text_of(w.segs[0]), "a");
    EXPECT_DOUBLE_EQ(p.formats[w.segs[0].fmt].height, 2.0);
    EXPECT_EQ(text_of(w.segs[1]), "bc");  // the stray "}" is ignored
    EXPECT_EQ(w.segs[1].fmt, 0u);

    // Of 257 nested braces only the first 256 are kept: the 257th height code
    // is in force inside, and the 257 closings restore the base format, the
    // last one finding the brace stack empty.
    std::string deep;
    for (int i = 0; i < 257; ++i) deep += "{\\H" + std::to_string(i + 1) + ";";
    deep += "x";
    for (int i = 0; i < 257; ++i) deep += "}";
    deep += "y";
    const mt::Parsed q = mt::parse(deep, base_fmt());
    const mt::Word& qw = word_at(q, 0);
    ASSERT_EQ(qw.segs.size(), 2u);
    EXPECT_DOUBLE_EQ(q.formats[qw.segs[0].fmt].height, 257.0);
    EXPECT_EQ(qw.segs[1].fmt, 0u);

    // With 258 levels the ignored 257th and 258th braces leave one closing
    // brace unmatched; the first 256 closings already restore format 0.
    std::string deeper = "{\\H1;";
    for (int i = 0; i < 257; ++i) deeper += "{\\H" + std::to_string(i + 2) + ";";
    deeper += "x";
    for (int i = 0; i < 256; ++i) deeper += "}";
    deeper += "y";
    const mt::Parsed r = mt::parse(deeper, base_fmt());
    EXPECT_EQ(word_at(r, 0).segs.back().fmt, 0u);
}

TEST(MTextParse, Stacks) {
    struct Case {
        const char* contents;
        const char* top;
        const char* bottom;
        char32_t kind;
    };
    const Case cases[] = {
        {"\\S1\\/2/3;", "1/2", "3", U'/'}, {"\\S1/2/3;", "1", "2/3", U'/'},
        {"\\S12;", "12", "", U'/'},        {"\\S;", "", "", U'/'},
        {"\\S1#2;", "1", "2", U'#'},       {"\\S10^;", "10", "", U'^'},
        {"\\S a^b", " a", "b", U'^'},      {"\\S1\\;2/3;", "1;2", "3", U'/'},
    };
    for (const Case& c : cases) {
        const mt::Parsed p = mt::parse(c.contents, base_fmt());
        ASSERT_EQ(p.atoms.size(), 1u) << c.contents;
        const auto& st = std::get<mt::StackSeg>(word_at(p, 0).segs.at(0).seg);
        EXPECT_EQ(st.top, c.top) << c.contents;
        EXPECT_EQ(st.bottom, c.bottom) << c.contents;
        EXPECT_EQ(st.kind, c.kind) << c.contents;
    }
    // A stack stays inside its word and never merges with text.
    const mt::Parsed p = mt::parse("1\\S1/2;x", base_fmt());
    ASSERT_EQ(p.atoms.size(), 1u);
    ASSERT_EQ(word_at(p, 0).segs.size(), 3u);
    EXPECT_EQ(text_of(word_at(p, 0).segs[0]), "1");
    EXPECT_EQ(text_of(word_at(p, 0).segs[2]), "x");
}

TEST(MTextParse, Limits) {
    const mt::Parsed spaces = mt::parse(std::string(300'000, ' '), base_fmt());
    EXPECT_EQ(spaces.atoms.size(), 200'001u);

    std::string codes;
    for (int i = 0; i < 100'005; ++i) codes += "\\L";
    codes += "a";
    const mt::Parsed many = mt::parse(codes, base_fmt());
    EXPECT_EQ(many.formats.size(), mt::MAX_FORMATS);
    EXPECT_EQ(word_at(many, 0).segs.at(0).fmt, mt::MAX_FORMATS - 1);
}

TEST(MTextParse, FontCodes) {
    namespace ttf = plinwark_fonts::ttf;
    using plinwark_fonts::TextFont;
    const auto bold = ttf::find("DejaVuSans-Bold");
    ASSERT_TRUE(bold.has_value());
    const auto regular = ttf::find("DejaVu Sans");
    ASSERT_TRUE(regular.has_value());

    const mt::Parsed p = mt::parse("\\fDejaVu Sans|b1|c0|p34;a\\FDejaVu Sans|b0;b", base_fmt());
    ASSERT_EQ(p.formats.size(), 3u);
    EXPECT_EQ(p.formats[1].font, TextFont::of(*bold));
    EXPECT_EQ(p.formats[2].font, TextFont::of(*regular));

    // "B1" is not the bold mark, and an unknown family resolves like a style
    // font (here to the stroke font).
    const mt::Parsed q = mt::parse("\\fNo Such Family|B1;a", base_fmt());
    ASSERT_EQ(q.formats.size(), 2u);
    EXPECT_FALSE(q.formats[1].font.has_face());

    for (const char* none : {"\\f|b1;a", "\\f ;a", "\\F;a"}) {
        EXPECT_EQ(mt::parse(none, base_fmt()).formats.size(), 1u) << none;
    }
}

}  // namespace
