#include "plinwark_support/unicode.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plinwark_support::unicode {
namespace {

using namespace std::string_view_literals;

struct TrimCase {
    std::string_view name;
    std::string_view input;
    std::string_view start;  // expected trim_start
    std::string_view end;    // expected trim_end
    std::string_view both;   // expected trim
};

TEST(Unicode, TrimRemovesWhiteSpaceOnly) {
    const TrimCase cases[] = {
        {"empty", "", "", "", ""},
        {"all space", " \t\n ", "", "", ""},
        {"ascii controls", "\t\n\v\f\r x \r\n", "x \r\n", "\t\n\v\f\r x", "x"},
        {"inner space kept", "  a  b  ", "a  b  ", "  a  b", "a  b"},
        {"no-break space", "\u00A0x\u00A0", "x\u00A0", "\u00A0x", "x"},
        {"next line", "\u0085x\u0085", "x\u0085", "\u0085x", "x"},
        {"ogham space", "\u1680x", "x", "\u1680x", "x"},
        {"em space", "\u2003x\u2003", "x\u2003", "\u2003x", "x"},
        {"line and paragraph separators", "\u2028x\u2029", "x\u2029", "\u2028x", "x"},
        {"ideographic space", "\u3000x\u3000", "x\u3000", "\u3000x", "x"},
        // Invisible but not White_Space: must survive.
        {"zero width space", "\u200Bx\u200B", "\u200Bx\u200B", "\u200Bx\u200B", "\u200Bx\u200B"},
        {"byte order mark", "\uFEFFx", "\uFEFFx", "\uFEFFx", "\uFEFFx"},
        {"mongolian vowel separator", "\u180Ex", "\u180Ex", "\u180Ex", "\u180Ex"},
        // Invalid UTF-8 is never white space, even when it resembles it.
        {"lone latin-1 no-break byte", " \xA0 ", "\xA0 ", " \xA0", "\xA0"},
        {"overlong space", " \xC0\xA0 ", "\xC0\xA0 ", " \xC0\xA0", "\xC0\xA0"},
        {"truncated no-break space", "\xC2 ", "\xC2 ", "\xC2", "\xC2"},
        {"truncated em space before space", " \xE2\x80 ", "\xE2\x80 ", " \xE2\x80", "\xE2\x80"},
        {"truncated sequence at end", "x \xE3\x80", "x \xE3\x80", "x \xE3\x80", "x \xE3\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trim_start(c.input), c.start);
        EXPECT_EQ(trim_end(c.input), c.end);
        EXPECT_EQ(trim(c.input), c.both);
    }
}

TEST(Unicode, TrimReturnsViewIntoInput) {
    const std::string text = "\u3000 core \u00A0";
    const std::string_view trimmed = trim(text);
    EXPECT_EQ(trimmed, "core");
    EXPECT_EQ(trimmed.data(), text.data() + 4);
}

TEST(Unicode, ToLowerUsesFullLocaleIndependentMapping) {
    const struct {
        std::string_view input;
        std::string_view expected;
    } cases[] = {
        {"", ""},
        {"LAYER 0 - Walls_2", "layer 0 - walls_2"},
        {"ÀÉÎÕÜ", "àéîõü"},
        // Dotted capital I maps to two characters; plain I never to dotless i.
        {"İ", "i\u0307"},
        {"I", "i"},
        {"ẞ", "ß"},
        // Final sigma depends on the position in the word.
        {"ΟΔΥΣΣΕΥΣ", "οδυσσευς"},
        {"ΣΑΣ ΣΑΣ", "σας σας"},
        {"ДОМ", "дом"},
        {"already lower ß ς", "already lower ß ς"},
        // Invalid bytes are carried through, the text around them still mapped.
        {"A\xFF"
         "B",
         "a\xFF"
         "b"},
        {"\xC3"
         "A",
         "\xC3"
         "a"},
        {"X\xED\xA0\x80Y", "x\xED\xA0\x80y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(to_lower(c.input), c.expected);
    }
}

TEST(Unicode, AsciiLowerTouchesOnlyAsciiLetters) {
    EXPECT_EQ(ascii_lower("AZaz@[`{09"), "azaz@[`{09");
    EXPECT_EQ(ascii_lower("ÀBÇ"), "ÀbÇ");
    EXPECT_EQ(ascii_lower("\xFFQ\0R"sv), "\xFFq\0r"sv);
}

TEST(Unicode, AsciiUpperTouchesOnlyAsciiLetters) {
    EXPECT_EQ(ascii_upper("AZaz@[`{09"), "AZAZ@[`{09");
    EXPECT_EQ(ascii_upper("àbç"), "àBç");
    EXPECT_EQ(ascii_upper("\xFFq\0r"sv), "\xFFQ\0R"sv);
}

TEST(Unicode, EqIgnoreAsciiCase) {
    const struct {
        std::string_view a;
        std::string_view b;
        bool equal;
    } cases[] = {
        {"", "", true},
        {"Layer", "LAYER", true},
        {"a\0B"sv, "A\0b"sv, true},
        {"abc", "ab", false},
        {"a", "b", false},
        // Neighbours of the letter ranges differ by the case bit but are not letters.
        {"@", "`", false},
        {"[", "{", false},
        {"É", "é", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
        EXPECT_EQ(eq_ignore_ascii_case(c.a, c.b), c.equal);
        EXPECT_EQ(eq_ignore_ascii_case(c.b, c.a), c.equal);
    }
}

TEST(Unicode, IsValidUtf8) {
    const struct {
        std::string_view name;
        std::string_view text;
        bool valid;
    } cases[] = {
        {"empty", "", true},
        {"ascii with nul", "a\0b"sv, true},
        {"two bytes", "\xC3\xA9", true},
        {"three bytes", "\xE2\x82\xAC", true},
        {"four bytes", "\xF0\x9D\x84\x9E", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"noncharacter", "\xEF\xBF\xBF", true},
        {"lone continuation", "\x80", false},
        {"overlong nul", "\xC0\x80", false},
        {"overlong two bytes", "\xC1\xBF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above highest code point", "\xF4\x90\x80\x80", false},
        {"invalid lead", "\xF5\x80\x80\x80", false},
        {"ff byte", "\xFF", false},
        {"truncated three bytes", "\xE2\x82", false},
        {"truncated four bytes at end", "ok\xF0\x9D\x84", false},
        {"missing continuation",
         "\xC3"
         "A",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_valid_utf8(c.text), c.valid);
    }
}

// Each ill-formed sequence, taken as its maximal invalid prefix, becomes one
// U+FFFD: the decoding Python's bytes.decode("utf-8", "replace") gives.
TEST(Unicode, FromUtf8LossyReplacesMaximalInvalidPrefixes) {
    const struct {
        std::string_view bytes;
        std::string_view want;
    } cases[] = {
        {"", ""},
        {"plain \xE2\x82\xAC", "plain \xE2\x82\xAC"},
        {"caf\xE9", "caf\xEF\xBF\xBD"},
        {"\xE2\x82"
         "A",
         "\xEF\xBF\xBD"
         "A"},
        {"\xF0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a\xF0\x9D\x84", "a\xEF\xBF\xBD"},
        {"\xE2\x82\xAC\xFF", "\xE2\x82\xAC\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(from_utf8_lossy(c.bytes), c.want);
}

TEST(Unicode, CodePointsAndTheirProperties) {
    const std::string_view text = "a\xC3\xA9\xE2\x85\xA0\xE2\x80\x83\xFF/";
    std::size_t i = 0;
    std::vector<std::optional<char32_t>> got;
    while (i < text.size()) got.push_back(next_code_point(text, i));
    EXPECT_EQ(got, (std::vector<std::optional<char32_t>>{U'a', U'\u00E9', U'\u2160', U'\u2003', std::nullopt, U'/'}));

    const struct {
        char32_t c;
        bool white;
        bool alnum;
    } cases[] = {
        {U' ', true, false},      {U'\t', true, false},     {U'\u2003', true, false}, {U'\u0085', true, false},
        {U'a', false, true},      {U'7', false, true},      {U'\u00E9', false, true}, {U'\u65E5', false, true},
        {U'\u2160', false, true}, {U'\u00BD', false, true}, {U'.', false, false},     {U'_', false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_white_space(c.c), c.white) << static_cast<std::uint32_t>(c.c);
        EXPECT_EQ(is_alphanumeric(c.c), c.alnum) << static_cast<std::uint32_t>(c.c);
    }
}

}  // namespace
}  // namespace plinwark_support::unicode
