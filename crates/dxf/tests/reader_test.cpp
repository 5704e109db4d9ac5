#include "plinwark_dxf/reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "plinwark_dxf/tag.hpp"
#include "plinwark_support/fs.hpp"

namespace {

using plinwark_dxf::BINARY_SENTINEL;
using plinwark_dxf::DxfError;
using plinwark_dxf::parse_with_limit;
using plinwark_dxf::Tag;
using plinwark_dxf::Value;

constexpr std::uint64_t DRAWING_LIMIT = 50'000'000;

Tag text(std::int32_t code, std::string s) { return Tag{code, Value::Str{std::move(s)}}; }

std::string read_fixture(const std::filesystem::path& path) {
    auto bytes = plinwark_support::fs::read_file(path, 64u << 20);
    EXPECT_TRUE(bytes.has_value()) << path;
    return bytes ? *bytes : std::string();
}

// Builds the bytes of a binary DXF file with 16-bit group codes.
class Binary {
public:
    explicit Binary(bool sentinel = true) {
        if (sentinel) bytes_.append(BINARY_SENTINEL);
    }
    Binary& code(std::uint16_t word) { return le(word, 2); }
    Binary& str(std::string_view s) {
        bytes_.append(s);
        bytes_.push_back('\0');
        return *this;
    }
    Binary& real(double d) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, 8);
        return le(bits, 8);
    }
    Binary& le(std::uint64_t v, int n) {
        for (int k = 0; k < n; ++k) bytes_.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
        return *this;
    }
    Binary& raw(std::string_view s) {
        bytes_.append(s);
        return *this;
    }
    Binary& text_tag(std::uint16_t c, std::string_view s) { return code(c).str(s); }
    [[nodiscard]] const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// --- ASCII -------------------------------------------------------------------

TEST(AsciiReader, ValuesByKind) {
    const std::string file =
        "  0\r\nSECTION\r\n"
        "  1\r\n  two blanks each side  \r\n"
        "  1\nends in two CRs\r\r\n"
        " 10\n 1.5e1 \n"
        " 20\nnot a number\n"
        " 30\n1e400\n"
        " 70\n3.7\n"
        " 71\nletters\n"
        " 72\n-9223372036854775809\n"
        " 90\n 123 \n"
        "160\n1e30\n"
        "290\n1.0\n"
        "291\n2\n"
        "292\n\n"
        "310\n 00ABzz \n"
        "1071\n-5\n"
        " 80\n  unknown code, read as text \n"
        "  0\nEOF\n"
        "these lines after EOF are ignored\nnot a code\n";
    const auto tags = parse_with_limit(file, DRAWING_LIMIT);
    ASSERT_TRUE(tags.has_value()) << tags.error().message();
    const std::vector<Tag> expected = {
        text(0, "SECTION"),
        text(1, "  two blanks each side  "),
        text(1, "ends in two CRs"),
        Tag{10, Value::Real{15.0}},
        Tag{20, Value::Real{0.0}},
        Tag{30, Value::Real{0.0}},
        Tag{70, Value::Int{3}},
        Tag{71, Value::Int{0}},
        Tag{72, Value::Int{std::numeric_limits<std::int64_t>::min()}},
        Tag{90, Value::Int{123}},
        Tag{160, Value::Int{std::numeric_limits<std::int64_t>::max()}},
        Tag{290, Value::Bool{false}},
        Tag{291, Value::Bool{true}},
        Tag{292, Value::Bool{false}},
        Tag{310, Value::Binary{"00ABzz"}},
        Tag{1071, Value::Int{-5}},
        text(80, "  unknown code, read as text "),
        text(0, "EOF"),
    };
    EXPECT_EQ(*tags, expected);
}

// Reals read to the very bit the general number parser gives, whatever the
// number of digits, the place of the point, zeros in front or behind, sign
// and exponent.
TEST(AsciiReader, RealsMatchTheGeneralParseExactly) {
    std::vector<std::string> texts = {"0",
                                      "-0.0",
                                      ".5",
                                      "5.",
                                      "007.250",
                                      "0.1",
                                      "0.3",
                                      "1e2",
                                      "2.5E-3",
                                      "-.0",
                                      "123456789012345",
                                      "1234567890123456",
                                      "0.000000000000001",
                                      "0.0000000000000001",
                                      "9007199254740993",
                                      "4.35"};
    std::mt19937_64 random(20241217);
    for (int n = 0; n < 3000; ++n) {
        const auto digits = 1 + static_cast<int>(random() % 19);
        std::string d;
        for (int k = 0; k < digits; ++k) d.push_back(static_cast<char>('0' + random() % 10));
        const auto point = static_cast<std::size_t>(random() % (d.size() + 1));
        std::string t = (random() % 2 == 0 ? "-" : "") + d.substr(0, point) + "." + d.substr(point);
        if (t == "." || t == "-.") t += "0";
        texts.push_back(t);
    }
    std::string file;
    for (const std::string& t : texts) file += " 10\n" + t + "\n";
    file += "  0\nEOF\n";
    const auto tags = parse_with_limit(file, DRAWING_LIMIT);
    ASSERT_TRUE(tags.has_value()) << tags.error().message();
    ASSERT_EQ(tags->size(), texts.size() + 1);
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const std::string& t = texts[k];
        const bool negative = t.front() == '-';
        double want = 0.0;
        std::from_chars(t.data() + (negative ? 1 : 0), t.data() + t.size(), want);
        if (negative) want = -want;
        const auto* got = (*tags)[k].value.get_if<Value::Real>();
        ASSERT_NE(got, nullptr) << t;
        EXPECT_EQ(std::memcmp(&got->value, &want, sizeof want), 0) << t << " read as " << got->value;
    }
}

TEST(AsciiReader, Endings) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<Tag> expected;  // empty when an error is expected
        const char* error;
    };
    const Case cases[] = {
        {"ends after a value line without EOF",
         "  0\nSECTION\n  2\nHEADER",
         {text(0, "SECTION"), text(2, "HEADER")},
         nullptr},
        {"ends after a value line and its line feed",
         "  0\nSECTION\n  2\nHEADER\n",
         {text(0, "SECTION"), text(2, "HEADER")},
         nullptr},
        {"blank lines between groups", "\n  \n  0\nA\n\r\n\t\n  8\nB\n\n", {text(0, "A"), text(8, "B")}, nullptr},
        {"a code line with blanks around it", "  \t 8 \t \r\nlayer\r\n", {text(8, "layer")}, nullptr},
        {"a group code with a plus sign", "+8\nx\n", {text(8, "x")}, nullptr},
        {"group codes of ten and more digits, and negative ones",
         "0000000000008\nx\n1000000000\ny\n  -5\nz\n",
         {text(8, "x"), text(1000000000, "y"), text(-5, "z")},
         nullptr},
        {"a text value that is empty at the end", "  1\n", {}, "unexpected end of file"},
        {"last group code without its value", "  0\nSECTION\n  2\n", {}, "unexpected end of file"},
        {"last group code without line feed", "  0\nSECTION\n  2", {}, "unexpected end of file"},
        {"an empty file", "", {}, "not a DXF file"},
        {"blank lines only", "\n\r\n   \n\t\n", {}, "not a DXF file"},
        {"an EOF tag that is not code 0", "  1\nEOF\n  0\nEOF\n", {text(1, "EOF"), text(0, "EOF")}, nullptr},
        {"EOF is case-sensitive", "  0\neof\n  0\nEOF\n", {text(0, "eof"), text(0, "EOF")}, nullptr},
    };
    for (const auto& c : cases) {
        const auto tags = parse_with_limit(c.file, DRAWING_LIMIT);
        if (c.error != nullptr) {
            ASSERT_FALSE(tags.has_value()) << c.what;
            EXPECT_EQ(tags.error().message(), c.error) << c.what;
        } else {
            ASSERT_TRUE(tags.has_value()) << c.what << ": " << tags.error().message();
            EXPECT_EQ(*tags, c.expected) << c.what;
        }
    }
}

TEST(AsciiReader, BadGroupCodes) {
    struct Case {
        std::string file;
        const char* message;
    };
    const Case cases[] = {
        {"  0\nA\n  8\nB\n  5\nC\nabc\nD\n", "line 7: bad group code `abc`"},
        {"  0\nA\n\n\n  xyz  \nB\n", "line 5: bad group code `xyz`"},
        {"12345678901\nx\n", "line 1: bad group code `12345678901`"},
        {"2147483648\nx\n", "line 1: bad group code `2147483648`"},
        {"1.5\nx\n", "line 1: bad group code `1.5`"},
        {"1 0\nx\n", "line 1: bad group code `1 0`"},
        {"--1\nx\n", "line 1: bad group code `--1`"},
        {std::string(50, 'x') + "\nvalue\n", "line 1: bad group code `xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx`"},
        // Cut at 40 characters, not bytes.
        {std::string(45, 'e') + "\u00e9\u00e9\u00e9\nv\n",
         "line 1: bad group code `eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee`"},
        {std::string(38, 'e') + "\u00e9\u00e9\u00e9\nv\n",
         "line 1: bad group code `eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee\u00e9\u00e9`"},
    };
    for (const auto& c : cases) {
        const auto tags = parse_with_limit(c.file, DRAWING_LIMIT);
        ASSERT_FALSE(tags.has_value()) << c.file;
        EXPECT_EQ(tags.error().message(), c.message);
    }
    // Extreme 32-bit codes are fine.
    const auto ok = parse_with_limit("-2147483648\na\n2147483647\nb\n", DRAWING_LIMIT);
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ((*ok)[0].code, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ((*ok)[1].code, std::numeric_limits<std::int32_t>::max());
}

TEST(AsciiReader, TagLimit) {
    // Two groups and EOF: six lines, five line feeds, an estimate of three.
    const std::string file = "  0\nSECTION\n  2\nHEADER\n  0\nEOF";
    auto tags = parse_with_limit(file, 2);
    ASSERT_FALSE(tags.has_value());
    EXPECT_EQ(tags.error(), DxfError(DxfError::TooLarge{3, 2}));
    EXPECT_TRUE(parse_with_limit(file, 3).has_value());

    // The estimate comes first, even for bytes that are no DXF at all.
    const std::string junk(1'000'001, '\n');
    tags = parse_with_limit(junk, 1000);
    ASSERT_FALSE(tags.has_value());
    EXPECT_EQ(tags.error(), DxfError(DxfError::TooLarge{500'001, 1000}));

    // Decoded text is counted tag by tag.
    const std::string padded = "  8\na\n  8\nb\n  8\nc";
    tags = plinwark_dxf::parse_ascii_with_limit(padded, 2);
    ASSERT_FALSE(tags.has_value());
    EXPECT_EQ(tags.error(), DxfError(DxfError::TooLarge{3, 2}));
    tags = plinwark_dxf::parse_ascii_with_limit(padded, 0);
    ASSERT_FALSE(tags.has_value());
    EXPECT_EQ(tags.error(), DxfError(DxfError::TooLarge{1, 0}));
}

TEST(AsciiReader, UndoesEscapes) {
    const auto tags = parse_with_limit("  1\n\\U+00E9t\\U+00e9\n", DRAWING_LIMIT);
    ASSERT_TRUE(tags.has_value());
    EXPECT_EQ(tags->front(), text(1, "\u00e9t\u00e9"));
}

// --- Binary ------------------------------------------------------------------

std::vector<Tag> three_groups() { return {text(0, "SECTION"), text(2, "HEADER"), text(0, "EOF")}; }

Binary three_groups_binary() {
    Binary b;
    b.text_tag(0, "SECTION").text_tag(2, "HEADER").text_tag(0, "EOF");
    return b;
}

TEST(BinaryReader, ValuesByKind) {
    Binary b;
    b.text_tag(0, "SECTION");
    b.code(10).real(1.5);
    b.code(40).real(std::numeric_limits<double>::infinity());  // taken as it is
    b.code(70).le(0xFFFE, 2);
    b.code(90).le(0x80000000, 4);
    b.code(160).le(0xFFFFFFFFFFFFFFFF, 8);
    b.code(290).le(2, 1);
    b.code(291).le(0, 1);
    b.code(310).le(3, 1).raw(std::string("\x00\xab\x0f", 3));
    b.code(1004).le(0, 1);
    b.code(255).code(1001).str("APP");  // escaped code
    b.code(0xFFFF).str("code -1 is text");
    b.text_tag(1, "\\U+D83D\\U+DE00");
    b.text_tag(0, "EOF");
    b.raw("trailing bytes after EOF are ignored");
    const auto tags = parse_with_limit(b.bytes(), DRAWING_LIMIT);
    ASSERT_TRUE(tags.has_value()) << tags.error().message();
    const std::vector<Tag> expected = {
        text(0, "SECTION"),
        Tag{10, Value::Real{1.5}},
        Tag{40, Value::Real{std::numeric_limits<double>::infinity()}},
        Tag{70, Value::Int{-2}},
        Tag{90, Value::Int{std::numeric_limits<std::int32_t>::min()}},
        Tag{160, Value::Int{-1}},
        Tag{290, Value::Bool{true}},
        Tag{291, Value::Bool{false}},
        Tag{310, Value::Binary{"00AB0F"}},
        Tag{1004, Value::Binary{""}},
        text(1001, "APP"),
        text(-1, "code -1 is text"),
        text(1, "\U0001F600"),
        text(0, "EOF"),
    };
    EXPECT_EQ(*tags, expected);
}

TEST(BinaryReader, EndsAndTruncation) {
    const std::string whole = three_groups_binary().bytes();
    const auto tags = parse_with_limit(whole, DRAWING_LIMIT);
    ASSERT_TRUE(tags.has_value());
    EXPECT_EQ(*tags, three_groups());

    struct Case {
        const char* what;
        std::string bytes;
        const char* error;  // null when the read succeeds
    };
    const std::string real_file = Binary().text_tag(0, "SECTION").code(10).real(2.0).text_tag(0, "EOF").bytes();
    const std::size_t inside_real = BINARY_SENTINEL.size() + 2 + 8 + 2 + 4;
    const Case cases[] = {
        {"the sentinel alone", std::string(BINARY_SENTINEL), "not a DXF file"},
        {"one byte after the sentinel", std::string(BINARY_SENTINEL) + "\x01", "unexpected end of file"},
        {"cut inside a real", real_file.substr(0, inside_real), "unexpected end of file"},
        {"cut inside a text", whole.substr(0, whole.size() - 2), "unexpected end of file"},
        {"one byte where a code starts", Binary().text_tag(0, "A").raw("\x01").bytes(), "unexpected end of file"},
        {"cut after the escape word", Binary().text_tag(0, "A").code(255).bytes(), "unexpected end of file"},
        {"cut inside a chunk", Binary().code(310).le(5, 1).raw("ab").bytes(), "unexpected end of file"},
        {"input used up exactly, no EOF", Binary().text_tag(0, "SECTION").code(70).le(1, 2).bytes(), nullptr},
        {"a short sentinel is ASCII", std::string(BINARY_SENTINEL.substr(0, 21)),
         "line 1: bad group code `AutoCAD Binary DXF`"},
    };
    for (const auto& c : cases) {
        const auto r = parse_with_limit(c.bytes, DRAWING_LIMIT);
        if (c.error == nullptr) {
            EXPECT_TRUE(r.has_value()) << c.what << ": " << r.error().message();
        } else {
            ASSERT_FALSE(r.has_value()) << c.what;
            EXPECT_EQ(r.error().message(), c.error) << c.what;
        }
    }
}

TEST(BinaryReader, TagLimitCountsTagsRead) {
    const auto r = parse_with_limit(three_groups_binary().bytes(), 2);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), DxfError(DxfError::TooLarge{3, 2}));
    EXPECT_TRUE(parse_with_limit(three_groups_binary().bytes(), 3).has_value());
}

TEST(BinaryReader, FollowsTheHeaderCodePage) {
    // Before $ACADVER there is no code page: bytes that are not UTF-8 read as
    // windows-1252. After AC1015 and ANSI_1251 they read as windows-1251.
    Binary b;
    b.text_tag(999, "\xe9")
        .text_tag(0, "SECTION")
        .text_tag(2, "HEADER")
        .text_tag(9, "$ACADVER")
        .text_tag(1, "AC1015")
        .text_tag(9, "$DWGCODEPAGE")
        .text_tag(3, "ANSI_1251")
        .text_tag(9, "$X")
        .text_tag(1, "\xe9")
        .text_tag(0, "EOF");
    const auto tags = parse_with_limit(b.bytes(), DRAWING_LIMIT);
    ASSERT_TRUE(tags.has_value());
    EXPECT_EQ(tags->front(), text(999, "\u00e9"));
    EXPECT_EQ((*tags)[8], text(1, "\u0439"));
}

TEST(BinaryReader, OneByteGroupCodes) {
    // The form of R12 binary files: one byte per code, 255 escapes a 16-bit one.
    std::string bytes(BINARY_SENTINEL);
    bytes += std::string("\0SECTION\0", 9);
    bytes += std::string(
        "\x02"
        "ENTITIES\0",
        10);
    bytes += std::string("\x0a", 1) + Binary(false).real(-0.5).bytes();
    bytes += std::string("\x46\x07\x00", 3);
    bytes += std::string(
        "\xff\xe9\x03"
        "APP\0",
        7);
    bytes += std::string("\xff\xec\x03\x02\x12\x34", 6);  // 1004 binary chunk
    bytes += std::string("\0EOF\0", 5);
    const auto tags = parse_with_limit(bytes, DRAWING_LIMIT);
    ASSERT_TRUE(tags.has_value()) << tags.error().message();
    const std::vector<Tag> expected = {
        text(0, "SECTION"),     text(2, "ENTITIES"), Tag{10, Value::Real{-0.5}},
        Tag{70, Value::Int{7}}, text(1001, "APP"),   Tag{1004, Value::Binary{"1234"}},
        text(0, "EOF"),
    };
    EXPECT_EQ(*tags, expected);

    const auto cut = parse_with_limit(bytes.substr(0, bytes.size() - 12), DRAWING_LIMIT);
    ASSERT_FALSE(cut.has_value());
    EXPECT_EQ(cut.error().message(), "unexpected end of file");
}

// --- Escapes -----------------------------------------------------------------

TEST(Escapes, Unescape) {
    struct Case {
        const char* in;
        std::string out;
    };
    const Case cases[] = {
        {"plain text", "plain text"},
        {"back\\slash \\P \\U+", "back\\slash \\P \\U+"},
        {"\\U+00E9t\\U+00e9", "\u00e9t\u00e9"},
        {"\\U+D83D\\U+DE00", "\U0001F600"},
        {"\\U+d83d\\u+de00", "\\U+d83d\\u+de00"},  // the second escape needs a capital U
        {"\\U+D83D", "\\U+D83D"},                  // high surrogate alone
        {"\\U+D83Dx", "\\U+D83Dx"},
        {"\\U+DE00\\U+D83D", "\\U+DE00\\U+D83D"},  // wrong order
        {"\\U+D83D\\U+0041", "\\U+D83DA"},         // the partner is no low surrogate
        {"\\U+12", "\\U+12"},
        {"\\U+12G4", "\\U+12G4"},
        {"a\\U+0000b", std::string("a\0b", 3)},
        {"\\\\U+0041", "\\A"},
        {"\\U+0041\\U+0042", "AB"},
        {"\\M+18140", "\u3000"},     // Shift_JIS ideographic space
        {"\\M+182A0", "\u3042"},     // Shift_JIS hiragana a
        {"\\M+2A440", "\u4e00"},     // Big5
        {"\\M+3B0A1", "\uac00"},     // EUC-KR
        {"\\M+5C4E3", "\u4f60"},     // GBK
        {"\\M+48140", "\\M+48140"},  // character set 4 is not known
        {"\\M+18", "\\M+18"},        // digits missing
        {"\\M+10041", "\\M+10041"},  // two characters, not one
        {"\\M+1FFFF", "\\M+1FFFF"},  // does not decode
        {"x\\M+18140\\U+00E9", "x\u3000\u00e9"},
    };
    for (const auto& c : cases) EXPECT_EQ(plinwark_dxf::unescape_unicode(c.in), c.out) << c.in;
}

TEST(Escapes, EscapeAt) {
    const std::string s = "ab\\U+00fFx\\U+12";
    EXPECT_EQ(plinwark_dxf::escape_at(s, 2), 0x00FF);
    EXPECT_EQ(plinwark_dxf::escape_at(s, 0), std::nullopt);
    EXPECT_EQ(plinwark_dxf::escape_at(s, 10), std::nullopt);  // too short
    EXPECT_EQ(plinwark_dxf::escape_at(s, 100), std::nullopt);
}

// --- Files written by other programs -----------------------------------------

TEST(Fixtures, BinaryReadsLikeItsAsciiTwin) {
    struct Case {
        const char* name;
        std::vector<std::string> texts;  // text values that must be among the tags
    };
    const Case cases[] = {
        {"r12", {"Caf\u00e9"}},
        {"r2000_cp1251", {"\u041f\u0440\u0438\u0432\u0435\u0442"}},
        {"r2018", {"Caf\u00e9", "\u6f22\u5b57 \U0001F600"}},
    };
    for (const auto& c : cases) {
        const std::string base = std::string("data/") + c.name;
        const auto ascii = parse_with_limit(read_fixture(base + ".dxf"), DRAWING_LIMIT);
        const auto binary = parse_with_limit(read_fixture(base + "_bin.dxf"), DRAWING_LIMIT);
        ASSERT_TRUE(ascii.has_value()) << c.name << ": " << ascii.error().message();
        ASSERT_TRUE(binary.has_value()) << c.name << ": " << binary.error().message();
        ASSERT_EQ(ascii->size(), binary->size()) << c.name;
        for (std::size_t i = 0; i < ascii->size(); ++i) {
            ASSERT_EQ((*ascii)[i], (*binary)[i])
                << c.name << " tag " << i << ": " << (*ascii)[i].str() << " / " << (*binary)[i].str();
        }
        EXPECT_EQ(ascii->back(), text(0, "EOF")) << c.name;
        for (const auto& t : c.texts) {
            EXPECT_NE(std::find(ascii->begin(), ascii->end(), text(1, t)), ascii->end()) << c.name << ": " << t;
        }
        // Extension data: a binary chunk, a real and two integers.
        const auto marker = std::find(ascii->begin(), ascii->end(), text(1000, "marker"));
        ASSERT_LE(marker + 5, ascii->end()) << c.name;
        EXPECT_EQ(marker[1], (Tag{1004, Value::Binary{"0001ABFF"}})) << c.name;
        EXPECT_EQ(marker[2], (Tag{1040, Value::Real{0.1}})) << c.name;
        EXPECT_EQ(marker[3], (Tag{1070, Value::Int{-7}})) << c.name;
        EXPECT_EQ(marker[4], (Tag{1071, Value::Int{123456789}})) << c.name;
    }
}

// The reader of one group at a time, with values passed over, read again
// from places it marked: every mark gives the tags of the whole list from
// there on, in ASCII and binary files alike (a binary file's text state
// included).
TEST(TagReader, ReadsAgainFromItsMarks) {
    for (const char* name : {"r12", "r12_bin", "r2000_cp1251", "r2000_cp1251_bin", "r2018_bin"}) {
        const std::string bytes = read_fixture(std::string("data/") + name + ".dxf");
        const auto whole = parse_with_limit(bytes, DRAWING_LIMIT);
        ASSERT_TRUE(whole.has_value()) << name;
        plinwark_dxf::TagReader reader(bytes, DRAWING_LIMIT);
        std::vector<std::pair<std::size_t, plinwark_dxf::TagReader::Mark>> marks;
        for (std::size_t i = 0;; ++i) {
            if (i % 7 == 0) marks.emplace_back(i, reader.mark());
            const auto code = reader.next_code();
            ASSERT_TRUE(code.has_value()) << name;
            if (!*code) {
                EXPECT_EQ(i, whole->size()) << name;
                break;
            }
            ASSERT_LT(i, whole->size()) << name;
            EXPECT_EQ(**code, (*whole)[i].code) << name << " tag " << i;
            EXPECT_EQ(reader.count(), i + 1) << name;
        }
        for (const auto& [at, mark] : marks) {
            reader.seek(mark);
            for (std::size_t i = at; i < std::min(at + 20, whole->size() + 1); ++i) {
                const auto tag = reader.next();
                ASSERT_TRUE(tag.has_value()) << name;
                if (i == whole->size()) {
                    EXPECT_FALSE(tag->has_value()) << name << " after the end";
                } else {
                    ASSERT_TRUE(tag->has_value()) << name << " tag " << i;
                    ASSERT_EQ(**tag, (*whole)[i]) << name << " tag " << i << " from the mark at " << at;
                }
            }
        }
    }
}

TEST(Corpus, EveryDxfFileReads) {
    const std::filesystem::path dir = "../../../../shared/corpus/dwg-dxf";
    // The sample corpus lives beside the repository, not in it.
    if (!std::filesystem::is_directory(dir))
        GTEST_SKIP() << "sample corpus not found: " << std::filesystem::absolute(dir).lexically_normal().string();
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".dxf") continue;
        ++files;
        const auto tags = parse_with_limit(read_fixture(entry.path()), DRAWING_LIMIT);
        ASSERT_TRUE(tags.has_value()) << entry.path() << ": " << tags.error().message();
        EXPECT_EQ(tags->back(), text(0, "EOF")) << entry.path();
        const auto sections = plinwark_dxf::sections(*tags);
        EXPECT_TRUE(std::any_of(sections.begin(), sections.end(), [](const auto& s) { return s.name == "ENTITIES"; }))
            << entry.path();
    }
    EXPECT_GT(files, 0);
}

// --- Damaged input -----------------------------------------------------------

// Every prefix of a file reads to tags or to a clean error.
TEST(Damaged, TruncatedFilesFailCleanly) {
    for (const char* name : {"data/r12_bin.dxf", "data/r2018_bin.dxf", "data/r12.dxf"}) {
        const std::string whole = read_fixture(name);
        for (std::size_t n = 0; n < whole.size(); n += (n < 512 || whole.size() - n < 512) ? 1 : 61) {
            const auto r = parse_with_limit(std::string_view(whole).substr(0, n), DRAWING_LIMIT);
            if (!r.has_value()) {
                EXPECT_TRUE(r.error().is<DxfError::UnexpectedEof>() || r.error().is<DxfError::NotDxf>() ||
                            r.error().is<DxfError::BadGroupCode>())
                    << name << " cut at " << n << ": " << r.error().message();
            }
        }
    }
}

// Random damage never crashes the reader, and whatever it reads is bounded by
// the limit.
TEST(Damaged, GarbledBytesAreReadOrRefused) {
    std::mt19937 rng(7);
    // Damaged code-page names are reported; keep them out of the test log.
    testing::internal::CaptureStderr();
    for (const char* name : {"data/r12_bin.dxf", "data/r2000_cp1251_bin.dxf", "data/r2018.dxf"}) {
        const std::string whole = read_fixture(name);
        for (int round = 0; round < 200; ++round) {
            std::string bytes = whole;
            const int flips = 1 + static_cast<int>(rng() % 16);
            for (int k = 0; k < flips; ++k) {
                const std::size_t at = BINARY_SENTINEL.size() + rng() % (bytes.size() - BINARY_SENTINEL.size());
                bytes[at] = static_cast<char>(rng() & 0xFF);
            }
            const auto r = parse_with_limit(bytes, 1000);
            if (r.has_value()) {
                EXPECT_LE(r->size(), 1000u);
            }
        }
    }
    (void)testing::internal::GetCapturedStderr();
}

TEST(Damaged, LongValuesAndRunsOfTags) {
    // A text value of 8 MiB without its terminating zero byte.
    const std::string unterminated = Binary().code(1).raw(std::string(8u << 20, 'x')).bytes();
    auto r = parse_with_limit(unterminated, DRAWING_LIMIT);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "unexpected end of file");

    // A million tiny binary tags stop at the limit.
    Binary many;
    for (int i = 0; i < 1'000'000; ++i) many.code(290).le(1, 1);
    r = parse_with_limit(many.bytes(), 100'000);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), DxfError(DxfError::TooLarge{100'001, 100'000}));
}

}  // namespace
