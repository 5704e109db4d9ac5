// The multiline-text editing model: text edits keep formats and paragraph
// properties apart, tab stops, lists, and the contents with their codes.

#include "plinwark_engine/mtext_edit.hpp"

#include <gtest/gtest.h>

#include <string>

// The file's own helpers and tests, apart from the other test files built with it.
namespace mtext_edit_test {

namespace {

namespace me = plinwark_engine::mtext_edit;
using me::CharFmt;
using me::Formatted;

Formatted with(std::string_view text, const CharFmt& f = {}) {
    Formatted m;
    EXPECT_TRUE(m.set_text(text, f));
    return m;
}

TEST(MTextEdit, ContentsOfRuns) {
    EXPECT_EQ(Formatted().to_contents(), "");
    CharFmt bold;
    bold.bold = true;
    CharFmt h25;
    h25.height = 2.5;
    CharFmt h3;
    h3.height = 3.0;
    CharFmt tiny;
    tiny.height = 0.00001;
    CharFmt lined;
    lined.underline = true;
    lined.overline = true;
    lined.color = me::ColorIndex{1};
    CharFmt font;
    font.font = "A;B|C";
    CharFmt truecolor;
    truecolor.color = me::TrueColor{16711680};
    struct Case {
        std::string text;
        CharFmt fmt;
        std::string want;
    };
    const Case cases[] = {
        {"a{b\\c", {}, "a\\{b\\\\c"},
        {"x", bold, "{\\fArial|b1|i0;x}"},
        {"x", h25, "{\\H2.5;x}"},
        {"x", h3, "{\\H3;x}"},
        {"x", tiny, "{\\H0;x}"},
        {"x", lined, "{\\L\\O\\C1;x}"},
        {"x", font, "{\\fABC|b0|i0;x}"},
        {"x", truecolor, "{\\c16711680;x}"},
        {"first\nsecond", {}, "first\\Psecond"},
    };
    for (const Case& c : cases) EXPECT_EQ(with(c.text, c.fmt).to_contents(), c.want) << c.text;
}

TEST(MTextEdit, PlaceholdersStandForRawCodes) {
    Formatted m = with(
        "a\xEE\x80\x80"
        "b\xEE\x80\x81");
    m.raw_codes() = {"\\S1/2;"};
    EXPECT_EQ(m.to_contents(), "a\\S1/2;b");
}

TEST(MTextEdit, EditsKeepFormatsAndParagraphs) {
    CharFmt bold;
    bold.bold = true;
    Formatted m = with("abc", bold);
    CharFmt plain;
    ASSERT_TRUE(m.set_text("aXc", plain));
    EXPECT_EQ(m.formats()[0], bold);
    EXPECT_EQ(m.formats()[1], plain);
    EXPECT_EQ(m.formats()[2], bold);

    Formatted p = with("para");
    p.paragraphs_mut()[0].left_indent = 2.0;
    ASSERT_TRUE(p.set_text("pa\nra", {}));
    ASSERT_EQ(p.paragraphs().size(), 2u);
    EXPECT_EQ(p.paragraphs()[1].left_indent, 2.0);
    ASSERT_TRUE(p.set_text("para", {}));
    EXPECT_EQ(p.paragraphs().size(), 1u);
    // The second paragraph has the first's properties: one code only.
    ASSERT_TRUE(p.set_text("first\nsecond", {}));
    const std::string code = p.paragraphs()[0].code();
    EXPECT_EQ(p.to_contents(), code + "first\\Psecond");
}

TEST(MTextEdit, TextLimits) {
    Formatted m = with("keep");
    EXPECT_FALSE(m.set_text(std::string(100'001, 'x'), {}));
    EXPECT_FALSE(m.set_text(std::string(20'000, '\n'), {}));
    EXPECT_EQ(m.text(), "keep");
    EXPECT_TRUE(m.set_text(std::string(19'999, '\n'), {}));
    EXPECT_EQ(m.paragraphs().size(), 20'000u);
}

TEST(MTextEdit, TabStops) {
    Formatted m = with("a\nb");
    m.add_tab(0, 0, me::TabKind::Left, 10.0000005);
    m.add_tab(0, 0, me::TabKind::Right, 10);
    m.add_tab(0, 0, me::TabKind::Left, 1'000'001);
    m.add_tab(0, 0, me::TabKind::Left, 4);
    ASSERT_EQ(m.paragraphs()[0].tabs.size(), 2u);
    EXPECT_EQ(m.paragraphs()[0].tabs[0].position, 4.0);
    EXPECT_EQ(m.paragraphs()[0].tabs[1].kind, me::TabKind::Left);
    EXPECT_TRUE(m.paragraphs()[1].tabs.empty());
    for (int i = 0; i < 70; ++i) m.add_tab(2, 3, me::TabKind::Left, 20.0 + i);
    EXPECT_EQ(m.paragraphs()[1].tabs.size(), 64u);
    EXPECT_EQ(m.paras_of(0, 3), (std::pair<std::size_t, std::size_t>{0, 2}));
}

TEST(MTextEdit, NumberedList) {
    Formatted m = with("one\ntwo");
    m.make_list(0, 7, me::ListStyle::Number, 0.0);
    EXPECT_EQ(m.text(), "1.\tone\n2.\ttwo");
    EXPECT_EQ(m.formats().size(), m.chars().size());
    for (const auto& p : m.paragraphs()) {
        ASSERT_EQ(p.tabs.size(), 1u);
        EXPECT_EQ(p.tabs[0].position, 3.0);
        EXPECT_EQ(p.first_indent, -3.0);
        EXPECT_EQ(p.left_indent, 3.0);
    }
}

}  // namespace

}  // namespace mtext_edit_test
