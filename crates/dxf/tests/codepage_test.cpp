#include "plinwark_dxf/codepage.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plinwark_support/log.hpp"

namespace {

using namespace plinwark_dxf::codepage;

// The warnings of an action as the lines "[WARN <target>] <message>".
std::string warnings_of(const std::function<void()>& action) {
    namespace log = plinwark_support::log;
    class Lines : public log::Logger {
    public:
        explicit Lines(std::string& out) : out_(out) {}
        bool enabled(log::Level level, std::string_view) const override { return level == log::Level::Warn; }
        void log(const log::Record& r) override {
            out_ += "[WARN " + std::string(r.target) + "] " + std::string(r.message) + "\n";
        }

    private:
        std::string& out_;
    };
    std::string out;
    log::set_logger(std::make_shared<Lines>(out));
    log::set_max_level(log::LevelFilter::Warn);
    action();
    log::set_logger(nullptr);
    log::set_max_level(log::LevelFilter::Off);
    return out;
}

const std::string JOHAB_WARNING =
    "[WARN plinwark_dxf::codepage] DXF: unknown code page `JOHAB`; reading the text as ANSI_1252\n";

TEST(Decoder, Names) {
    struct Case {
        const char* name;
        std::optional<Decoder> expected;
    };
    const Case cases[] = {
        {"ANSI_1252", Standard{Encoding::Windows1252}},
        {"ansi-1252", Standard{Encoding::Windows1252}},
        {"Ansi 1252", Standard{Encoding::Windows1252}},
        {" \tANSI_1252\u00a0", Standard{Encoding::Windows1252}},
        {"ascii", Standard{Encoding::Windows1252}},
        {"ISO-8859-1", Standard{Encoding::Windows1252}},
        {"iso8859-9", Standard{Encoding::Windows1254}},
        {"utf-8", Utf8{}},
        {"UTF8", Utf8{}},
        {"Unicode", Utf8{}},
        {"ANSI_1251", Standard{Encoding::Windows1251}},
        {"ANSI_874", Standard{Encoding::Windows874}},
        {"dos932", Standard{Encoding::ShiftJis}},
        {"Shift-JIS", Standard{Encoding::ShiftJis}},
        {"GB2312", Standard{Encoding::Gbk}},
        {"KSC5601", Standard{Encoding::EucKr}},
        {"big5", Standard{Encoding::Big5}},
        {"ISO_8859_7", Standard{Encoding::Iso8859_7}},
        {"Mac-Roman", Standard{Encoding::Macintosh}},
        {"DOS866", Standard{Encoding::Ibm866}},
        {"DOS437", Dos{DosTable::Cp437}},
        {"dos850", Dos{DosTable::Cp850}},
        {"DOS852", Dos{DosTable::Cp852}},
        {"JOHAB", std::nullopt},
        {"DOS855", std::nullopt},
        {"ANSI1252", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(decoder(c.name), c.expected) << c.name;
}

TEST(Decode, Encodings) {
    struct Case {
        const char* code_page;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"ANSI_1252", "\xe9", "\u00e9"},
        {"ANSI_1252", "\x80\x81", "\u20ac\u0081"},
        {"DOS850", "\xe9", "\u00da"},
        {"DOS437", "\xe9\xe6", "\u0398\u00b5"},
        {"DOS852", "\xaa", "\u00ac"},
        {"ANSI_1251", "\xcf\xf0\xe8", "\u041f\u0440\u0438"},
        {"ANSI_1253", "\xd2", "\ufffd"},
        {"ANSI_874", "\xa1\xdb", "\u0e01\ufffd"},
        {"ISO8859_2", "\xb1", "\u0105"},
        {"MACINTOSH", "\x8e", "\u00e9"},
        {"DOS866", "\x80", "\u0410"},
        {"ANSI_932", "\x82\xa0x\\~", "\u3042x\\~"},
        {"ANSI_932", "x\x82", "x\ufffd"},
        {"ANSI_936", "\xc4\xe3", "\u4f60"},
        {"ANSI_949", "\xb0\xa1", "\uac00"},
        {"BIG5", "\xa4\x40", "\u4e00"},
        {"UTF-8", "\xc3\xa9", "\u00e9"},
        {"UTF-8", "\xe9t\xe9", "\u00e9t\u00e9"},  // not UTF-8: windows-1252
        // A DOS page reads even valid UTF-8 byte by byte once it is not ASCII.
        {"DOS850", "\xc3\xa9", "\u251c\u00ae"},
        // A byte-order mark is no different from other bytes.
        {"ANSI_1252", "\xef\xbb\xbf", "\u00ef\u00bb\u00bf"},
    };
    for (const auto& c : cases) {
        const auto d = decoder(c.code_page);
        ASSERT_TRUE(d.has_value()) << c.code_page;
        EXPECT_EQ(decode(c.bytes, *d).view(), c.text) << c.code_page << " " << c.bytes;
        EXPECT_EQ(decode_code_page(c.bytes, c.code_page), c.text) << c.code_page;
    }
    EXPECT_EQ(decode_code_page("abc", "JOHAB"), std::nullopt);
}

TEST(Decode, BorrowsWhenNothingChanges) {
    const std::string ascii = "LINE 10 0.5";
    for (const char* cp : {"UTF8", "ANSI_1252", "ANSI_932", "DOS850"}) {
        const auto text = decode(ascii, *decoder(cp));
        EXPECT_TRUE(text.is_borrowed()) << cp;
        EXPECT_EQ(text.view().data(), ascii.data()) << cp;
    }
    EXPECT_TRUE(decode("\u00e9", Utf8{}).is_borrowed());
    EXPECT_FALSE(decode("\xe9", Utf8{}).is_borrowed());
}

TEST(AsciiFile, CodePageOfTheHeader) {
    auto file = [](const std::string& declaration) {
        return "  0\nSECTION\n  2\nHEADER\n" + declaration + "  0\nENDSEC\n  0\nSECTION\n  1\n\xe9\n";
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* last_line;
    };
    const Case cases[] = {
        {"ANSI_1252", file("  9\n$DWGCODEPAGE\n  3\nANSI_1252\n"), "\u00e9"},
        {"DOS850", file("  9\r\n$DWGCODEPAGE\r\n  3\r\nDOS850\r\n"), "\u00da"},
        {"ANSI_1251", file("  9\n$DWGCODEPAGE\n  3\nANSI_1251\n"), "\u0439"},
        {"no declaration", file(""), "\u00e9"},
        {"ansi-1252", file("  9\n$DWGCODEPAGE\n  3\nansi-1252\n"), "\u00e9"},
        {"Ansi 1252", file("  9\n$DWGCODEPAGE\n  3\n Ansi 1252 \n"), "\u00e9"},
        {"the variable name in any case", file("  9\n$dwgcodepage\n  3\nANSI_1251\n"), "\u0439"},
        {"a group code other than 3", file("  9\n$DWGCODEPAGE\n  7\nANSI_1251\n"), "\u00e9"},
        {"only the first section is searched",
         "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  9\n$DWGCODEPAGE\n  3\nANSI_1251\n  1\n\xe9\n", "\u00e9"},
    };
    for (const auto& c : cases) {
        const auto text = decode_ascii_file(c.bytes);
        const auto view = text.view();
        const auto last = view.substr(view.rfind('\n', view.size() - 2) + 1);
        EXPECT_EQ(last, std::string(c.last_line) + "\n") << c.what;
    }
}

TEST(AsciiFile, ValidUtf8IgnoresTheDeclaration) {
    const std::string bytes = "  9\n$DWGCODEPAGE\n  3\nANSI_1251\n  1\n\u00e9\u0439\n";
    const auto text = decode_ascii_file(bytes);
    EXPECT_TRUE(text.is_borrowed());
    EXPECT_EQ(text.view(), bytes);
}

TEST(AsciiFile, UnknownCodePageWarnsOnceAndReadsWindows1252) {
    const std::string bytes = "  9\n$DWGCODEPAGE\n  3\n  JOHAB \n  1\n\xe9\n";
    std::string text;
    const auto logged = warnings_of([&] { text = std::string(decode_ascii_file(bytes).view()); });
    EXPECT_EQ(logged, JOHAB_WARNING);
    EXPECT_EQ(text, "  9\n$DWGCODEPAGE\n  3\n  JOHAB \n  1\n\u00e9\n");
}

TEST(BinaryTextState, FollowsVersionAndCodePage) {
    BinaryText state;
    // Before $ACADVER: no code page, so UTF-8 or else windows-1252.
    EXPECT_EQ(state.string(999, "\xe9"), "\u00e9");
    EXPECT_EQ(state.string(999, "\u00e9"), "\u00e9");

    EXPECT_EQ(state.string(9, "$ACADVER"), "$ACADVER");
    EXPECT_EQ(state.string(1, "AC1015"), "AC1015");
    EXPECT_FALSE(state.utf8());
    EXPECT_EQ(state.string(9, " $DWGCODEPAGE "), " $DWGCODEPAGE ");
    EXPECT_EQ(state.string(3, "ANSI_1251"), "ANSI_1251");
    EXPECT_EQ(state.code_page(), Decoder{Standard{Encoding::Windows1251}});
    EXPECT_EQ(state.string(1, "\xe9"), "\u0439");

    // A later version of 2007 or newer switches to UTF-8 whatever the code page.
    EXPECT_EQ(state.string(9, "$ACADVER"), "$ACADVER");
    EXPECT_EQ(state.string(1, " AC1021 "), " AC1021 ");
    EXPECT_TRUE(state.utf8());
    EXPECT_EQ(state.string(1, "\xd0\xb9"), "\u0439");
}

TEST(BinaryTextState, OnlyTheVeryNextGroupCounts) {
    struct Step {
        std::int32_t code;
        const char* text;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool utf8;
    };
    const Case cases[] = {
        {"AC1021", {{9, "$ACADVER"}, {1, "AC1021"}}, true},
        {"AC+1024", {{9, "$ACADVER"}, {1, "AC+1024"}}, true},
        {"AC1020", {{9, "$ACADVER"}, {1, "AC1020"}}, false},
        {"lower-case version", {{9, "$ACADVER"}, {1, "ac1021"}}, false},
        {"lower-case variable", {{9, "$acadver"}, {1, "AC1021"}}, false},
        {"a text group in between", {{9, "$ACADVER"}, {999, "x"}, {1, "AC1021"}}, false},
        {"group 1 without the variable", {{1, "AC1021"}}, false},
        {"a version that is not a number", {{9, "$ACADVER"}, {1, "AC10x5"}}, false},
    };
    for (const auto& c : cases) {
        BinaryText state;
        for (const auto& s : c.steps) (void)state.string(s.code, s.text);
        EXPECT_EQ(state.utf8(), c.utf8) << c.what;
    }

    // The version can also switch UTF-8 off again.
    BinaryText state;
    (void)state.string(9, "$ACADVER");
    (void)state.string(1, "AC1032");
    (void)state.string(9, "$ACADVER");
    (void)state.string(1, "AC1015");
    EXPECT_FALSE(state.utf8());
}

TEST(BinaryTextState, UnknownCodePageIsLoggedAndLeavesNone) {
    BinaryText state;
    (void)state.string(9, "$DWGCODEPAGE");
    (void)state.string(3, "ANSI_1251");
    ASSERT_TRUE(state.code_page().has_value());
    const auto logged = warnings_of([&] {
        (void)state.string(9, "$DWGCODEPAGE");
        (void)state.string(3, " JOHAB");
    });
    EXPECT_EQ(logged, JOHAB_WARNING);
    EXPECT_FALSE(state.code_page().has_value());
    EXPECT_EQ(state.string(1, "\xe9"), "\u00e9");
}

}  // namespace
