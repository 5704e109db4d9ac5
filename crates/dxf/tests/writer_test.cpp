#include "plinwark_dxf/writer.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "plinwark_dxf/reader.hpp"
#include "plinwark_support/fs.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace writer_test {

namespace {

using plinwark_dxf::BINARY_SENTINEL;
using plinwark_dxf::parse_with_limit;
using plinwark_dxf::Tag;
using plinwark_dxf::Value;
using plinwark_dxf::write_ascii_as;
using plinwark_dxf::write_binary;

constexpr std::uint64_t DRAWING_LIMIT = 50'000'000;
constexpr double INF = std::numeric_limits<double>::infinity();

Tag text(std::int32_t code, std::string s) { return Tag{code, Value::Str{std::move(s)}}; }

std::vector<Tag> read_tags(const std::string& path) {
    const auto bytes = plinwark_support::fs::read_file(path, 64u << 20);
    EXPECT_TRUE(bytes.has_value()) << path;
    if (!bytes) return {};
    auto tags = parse_with_limit(*bytes, DRAWING_LIMIT);
    EXPECT_TRUE(tags.has_value()) << path << ": " << tags.error().message();
    return tags ? *tags : std::vector<Tag>{};
}

std::string le(std::uint64_t v, int n) {
    std::string out;
    for (int k = 0; k < n; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
    return out;
}

std::string le_real(double d) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, 8);
    return le(bits, 8);
}

// The ASCII writer lays reals out as format_real does, short decimals such
// as coordinates of a few decimals included.
TEST(DxfWriter, RealsAreWrittenAsFormatRealGivesThem) {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.1,
                                  0.3,
                                  2.5,
                                  100.0,
                                  1e-9,
                                  1.5e-9,
                                  1e-10,
                                  1.25e-10,
                                  999999999999999.0,
                                  1e15,
                                  1e15 + 2,
                                  123456789.123456,
                                  0.41421356237309503,
                                  1.0 / 3.0,
                                  7e22,
                                  5e-324,
                                  -1234.5678,
                                  4.35,
                                  1.005,
                                  0.000123456789012345};
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<std::int64_t> digits(-99'999'999'999, 99'999'999'999);
    std::uniform_int_distribution<int> places(0, 12);
    for (int k = 0; k < 20000; ++k) {
        values.push_back(static_cast<double>(digits(rng)) / std::pow(10.0, places(rng)));
        values.push_back(std::bit_cast<double>(rng()));
    }
    for (const double v : values) {
        if (!std::isfinite(v)) continue;
        const std::string out = write_ascii_as(std::vector<Tag>{Tag{10, Value::Real{v}}}, true);
        ASSERT_EQ(out, " 10\r\n" + plinwark_dxf::format_real(v) + "\r\n") << v;
    }
}

TEST(AsciiWriter, Layout) {
    const std::vector<Tag> tags = {
        text(0, "SECTION"),
        Tag{10, Value::Real{3.0}},
        Tag{100, Value::Int{-7}},
        Tag{1001, Value::Bool{true}},
        Tag{-1, Value::Bool{false}},
        Tag{40, Value::Real{INF}},
        Tag{310, Value::Binary{"00ab"}},
        Tag{40000, Value::Real{0.1}},
    };
    EXPECT_EQ(write_ascii_as(tags, true),
              "  0\r\nSECTION\r\n"
              " 10\r\n3.0\r\n"
              "100\r\n-7\r\n"
              "1001\r\n1\r\n"
              " -1\r\n0\r\n"
              " 40\r\n0.0\r\n"
              "310\r\n00ab\r\n"
              "40000\r\n0.1\r\n");
    EXPECT_EQ(write_ascii_as({}, true), "");
    // The value's own variant decides, not the code: a text under a real code
    // stays text.
    EXPECT_EQ(write_ascii_as(std::vector<Tag>{text(40, "abc")}, false), " 40\r\nabc\r\n");
}

TEST(AsciiWriter, TextFilters) {
    struct Case {
        std::string in;
        std::string legacy;  // utf8 false
        std::string utf8;    // utf8 true
    };
    const Case cases[] = {
        {"\u00e9", "\\U+00E9", "\u00e9"},
        {"two\r\nlines\nhere\r", "two  lines here ", "two  lines here "},
        {"\U0001F600", "\\U+D83D\\U+DE00", "\U0001F600"},
        {"\u6f22x\u00ff", "\\U+6F22x\\U+00FF", "\u6f22x\u00ff"},
        {std::string("a\0b", 3), std::string("a\0b", 3), std::string("a\0b", 3)},
        {"\\U+00E9 stays", "\\U+00E9 stays", "\\U+00E9 stays"},
        {"bad \xff byte", "bad \\U+FFFD byte", "bad \xff byte"},
    };
    for (const auto& c : cases) {
        const std::vector<Tag> tags = {text(1, c.in)};
        EXPECT_EQ(write_ascii_as(tags, false), "  1\r\n" + c.legacy + "\r\n") << c.in;
        EXPECT_EQ(write_ascii_as(tags, true), "  1\r\n" + c.utf8 + "\r\n") << c.in;
    }
}

TEST(BinaryWriter, WidthsComeFromTheCode) {
    struct Case {
        const char* what;
        Tag tag;
        std::string bytes;  // after the sentinel
    };
    const Case cases[] = {
        {"int16 clamped", Tag{70, Value::Int{100000}}, le(70, 2) + le(32767, 2)},
        {"int16 from a real", Tag{70, Value::Real{-3.9}}, le(70, 2) + le(0xFFFD, 2)},
        {"int32 clamped", Tag{90, Value::Int{-5'000'000'000}}, le(90, 2) + le(0x80000000, 4)},
        {"int64", Tag{160, Value::Int{-2}}, le(160, 2) + le(0xFFFFFFFFFFFFFFFE, 8)},
        {"real from text", Tag{40, text(1, " 2.5 ").value}, le(40, 2) + le_real(2.5)},
        {"real from bad text", Tag{40, text(1, "x").value}, le(40, 2) + le_real(0.0)},
        {"infinite real", Tag{40, Value::Real{INF}}, le(40, 2) + le_real(0.0)},
        {"real from an integer", Tag{1040, Value::Int{7}}, le(1040, 2) + le_real(7.0)},
        {"bool from an integer", Tag{290, Value::Int{7}}, le(290, 2) + le(1, 1)},
        {"bool from text 0", Tag{290, text(1, "0").value}, le(290, 2) + le(0, 1)},
        {"text of a real", Tag{1, Value::Real{0.5}}, le(1, 2) + std::string("0.5\0", 4)},
        {"text loses NUL", text(1, std::string("a\0b", 3)), le(1, 2) + std::string("ab\0", 3)},
        {"negative code", text(-1, "x"), le(0xFFFF, 2) + std::string("x\0", 2)},
        {"code beyond 16 bits is left out", text(40000, "x"), ""},
        {"code below 16 bits is left out", text(-40000, "x"), ""},
        {"chunk ABC", Tag{310, Value::Binary{"ABC"}}, le(310, 2) + le(1, 1) + "\xab"},
        {"chunk of mixed case with junk", Tag{1004, Value::Binary{"0f-A0 z1"}}, le(1004, 2) + le(2, 1) + "\x0f\xa0"},
        {"empty chunk", Tag{310, Value::Binary{""}}, le(310, 2) + le(0, 1)},
        {"code 255 is escaped", text(255, "x"), le(255, 2) + le(255, 2) + std::string("x\0", 2)},
    };
    for (const auto& c : cases) {
        const std::vector<Tag> tags = {c.tag};
        EXPECT_EQ(write_binary(tags, true), std::string(BINARY_SENTINEL) + c.bytes) << c.what;
    }
    EXPECT_EQ(write_binary({}, true), std::string(BINARY_SENTINEL));
}

TEST(BinaryWriter, LongChunksAreSplit) {
    std::string hex;
    std::string bytes;
    for (int i = 0; i < 300; ++i) {
        const int b = (i * 37) & 0xFF;
        static constexpr char DIGITS[] = "0123456789ABCDEF";
        hex += DIGITS[b >> 4];
        hex += DIGITS[b & 15];
        bytes += static_cast<char>(b);
    }
    const std::vector<Tag> tags = {Tag{310, Value::Binary{hex}}};
    EXPECT_EQ(write_binary(tags, true), std::string(BINARY_SENTINEL) + le(310, 2) + le(255, 1) + bytes.substr(0, 255) +
                                            le(310, 2) + le(45, 1) + bytes.substr(255));
}

TEST(BinaryWriter, TextFilters) {
    const std::vector<Tag> tags = {text(1, "\u00e9\r\n")};
    EXPECT_EQ(write_binary(tags, false), std::string(BINARY_SENTINEL) + le(1, 2) + std::string("\\U+00E9  \0", 10));
    EXPECT_EQ(write_binary(tags, true), std::string(BINARY_SENTINEL) + le(1, 2) + std::string("\u00e9  \0", 5));
}

// What the writers write, the reader reads back to the same tags.
TEST(RoundTrip, FixturesThroughBothWriters) {
    // UTF-8 is for the versions that declare it (2007 and later); older files
    // carry escapes, which any version reads.
    struct Case {
        const char* name;
        std::vector<bool> utf8;
    };
    const Case cases[] = {
        {"data/r12.dxf", {false}},
        {"data/r2000_cp1251.dxf", {false}},
        {"data/r2018.dxf", {false, true}},
    };
    for (const auto& [name, flags] : cases) {
        const auto tags = read_tags(name);
        ASSERT_FALSE(tags.empty()) << name;
        for (bool utf8 : flags) {
            const auto ascii = parse_with_limit(write_ascii_as(tags, utf8), DRAWING_LIMIT);
            ASSERT_TRUE(ascii.has_value()) << name;
            EXPECT_EQ(*ascii, tags) << name << " ascii utf8=" << utf8;
            const auto binary = parse_with_limit(write_binary(tags, utf8), DRAWING_LIMIT);
            ASSERT_TRUE(binary.has_value()) << name;
            EXPECT_EQ(*binary, tags) << name << " binary utf8=" << utf8;
        }
    }
}

TEST(RoundTrip, OddCodesAndValues) {
    const std::vector<Tag> tags = {
        text(0, "SECTION"),
        text(255, "a code equal to the escape word"),
        text(-1, "negative code"),
        text(999, " blanks kept "),
        Tag{10, Value::Real{-0.0}},
        Tag{20, Value::Real{1e300}},
        Tag{30, Value::Real{5e-324}},
        Tag{60, Value::Int{-32768}},
        Tag{90, Value::Int{2147483647}},
        Tag{160, Value::Int{std::numeric_limits<std::int64_t>::min()}},
        Tag{290, Value::Bool{true}},
        Tag{310, Value::Binary{"00FF"}},
        Tag{1071, Value::Int{-1}},
        text(1000, "\u00e9 \U0001F600 \u3000"),
        text(0, "EOF"),
    };
    for (bool utf8 : {false, true}) {
        const auto ascii = parse_with_limit(write_ascii_as(tags, utf8), DRAWING_LIMIT);
        ASSERT_TRUE(ascii.has_value());
        EXPECT_EQ(*ascii, tags) << "ascii utf8=" << utf8;
        const auto binary = parse_with_limit(write_binary(tags, utf8), DRAWING_LIMIT);
        ASSERT_TRUE(binary.has_value());
        EXPECT_EQ(*binary, tags) << "binary utf8=" << utf8;
    }
}

// Another DXF reader accepts what we write: ezdxf reads the written files and
// lists the text of their TEXT entities.
TEST(RoundTrip, EzdxfReadsWhatWeWrite) {
    const auto dir = std::filesystem::temp_directory_path() / ("plinwark_dxf_writer_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* fixture;
        bool utf8;
        const char* texts;
    };
    const Case cases[] = {
        {"data/r2018.dxf", true, "Caf\u00e9|\u6f22\u5b57 \U0001F600"},
        {"data/r2000_cp1251.dxf", false, "\u041f\u0440\u0438\u0432\u0435\u0442"},
    };
    for (const auto& c : cases) {
        const auto tags = read_tags(c.fixture);
        ASSERT_FALSE(tags.empty());
        const auto ascii_path = dir / "ascii.dxf";
        const auto binary_path = dir / "binary.dxf";
        ASSERT_TRUE(plinwark_support::fs::write_file_atomic(ascii_path, write_ascii_as(tags, c.utf8)).has_value());
        ASSERT_TRUE(plinwark_support::fs::write_file_atomic(binary_path, write_binary(tags, c.utf8)).has_value());
        const std::string command =
            "/usr/bin/python3 data/ezdxf_texts.py " + ascii_path.string() + " " + binary_path.string() + " 2>&1";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
        ASSERT_TRUE(pipe);
        std::string output;
        std::array<char, 4096> buf{};
        while (const std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe.get())) output.append(buf.data(), n);
        const std::string line = std::string(c.texts) + "\n";
        EXPECT_EQ(output, line + line) << c.fixture;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

}  // namespace writer_test
