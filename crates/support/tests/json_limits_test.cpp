// Bad input costs no more than its limit: messages quote only a prefix of
// what they name, and a text read under bounds stops at the first byte past
// one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plinwark_support/json.hpp"
#include "plinwark_support/unicode.hpp"

namespace json = plinwark_support::json;
namespace unicode = plinwark_support::unicode;

namespace lim {

struct Strict {
    std::string a;
    std::vector<std::string> list;
};
constexpr auto describe(json::Tag<Strict>) {
    return json::record<Strict>("Strict", json::field("a", &Strict::a), json::field("list", &Strict::list))
        .deny_unknown_fields();
}

}  // namespace lim

namespace {

TEST(Shorten, CutsOnCharacterBoundaries) {
    struct Case {
        std::string text;
        std::size_t max;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"abc", 3, "abc"},
        {"abcd", 3, "abc\u2026"},
        {"", 0, ""},
        {"x", 0, "\u2026"},
        // Three two-byte characters: the cut never splits one.
        {"\u00e9\u00e9\u00e9", 2, "\u00e9\u00e9\u2026"},
        // A four-byte character counts as one.
        {"\U0001F600\U0001F600", 1, "\U0001F600\u2026"},
    };
    for (const auto& c : cases) EXPECT_EQ(unicode::shorten(c.text, c.max), c.want) << c.text;
}

TEST(BoundedMessages, HugeKeysAndStringsAreQuotedByPrefix) {
    const std::string huge(1 << 20, 'k');
    // An unknown key as long as the input.
    const auto unknown = json::from_text<lim::Strict>("{\"" + huge + "\":1}");
    ASSERT_FALSE(unknown);
    EXPECT_LT(unknown.error().message().size(), 300u);
    EXPECT_NE(unknown.error().text().find(std::string(100, 'k') + "\u2026`"), std::string::npos);
    // A string met where a number was expected.
    const auto wrong = json::from_text<std::uint64_t>("\"" + huge + "\"");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().text(), "invalid type: string \"" + std::string(100, 'k') + "\u2026\", expected u64");
    // A short one is quoted whole.
    const auto small = json::from_text<std::uint64_t>("\"abc\"");
    ASSERT_FALSE(small);
    EXPECT_EQ(small.error().text(), "invalid type: string \"abc\", expected u64");
}

TEST(ReadLimits, RefusedAtTheFirstBytePastABound) {
    json::Limits limits;
    limits.max_string_bytes = 8;
    struct Case {
        std::string text;
        std::string error;  // empty: read
        std::uint64_t column = 0;
    };
    const std::vector<Case> cases = {
        {R"({"a":"12345678","list":[]})", ""},
        {R"({"a":"123456789","list":[]})", "string exceeds the limit of 8 bytes", 15},
        // Escapes count decoded: eight characters from twelve bytes.
        {R"({"a":"\n\n\n\n12345678","list":[]})", "string exceeds the limit of 8 bytes"},
        {R"({"a":"\n\n\n\n1234","list":[]})", ""},
        // Keys are bounded too, known or not.
        {R"({"abcdefghi":1})", "string exceeds the limit of 8 bytes", 11},
        {R"({"a":"","list":["x","123456789"]})", "string exceeds the limit of 8 bytes"},
    };
    for (const auto& c : cases) {
        const auto got = json::from_text<lim::Strict>(c.text, limits);
        if (c.error.empty()) {
            EXPECT_TRUE(got) << c.text << ": " << got.error().message();
            continue;
        }
        ASSERT_FALSE(got) << c.text;
        EXPECT_EQ(got.error().text(), c.error) << c.text;
        if (c.column != 0) {
            EXPECT_EQ(got.error().column(), c.column) << c.text;
        }
    }
    // Without bounds the same texts read (or fail for their own reasons).
    EXPECT_TRUE(json::from_text<lim::Strict>(R"({"a":"123456789","list":[]})"));
}

TEST(ReadLimits, TotalSizeAndValueCount) {
    json::Limits total;
    total.max_total_bytes = 16;
    const auto big = json::from_text<lim::Strict>(R"({"a":"","list":["x"]})", total);
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error().text(), "the JSON text of 21 bytes exceeds the limit of 16 bytes");
    EXPECT_EQ(big.error().line(), 1u);

    json::Limits values;
    values.max_values = 4;  // the object, "a", "list" and one element
    EXPECT_TRUE(json::from_text<lim::Strict>(R"({"a":"","list":["x"]})", values));
    const auto many = json::from_text<lim::Strict>(R"({"a":"","list":["x","y"]})", values);
    ASSERT_FALSE(many);
    EXPECT_EQ(many.error().text(), "the JSON text holds more than 4 values, the limit");
    // Values skipped or read whole count the same way.
    json::TextReader r(R"([1,[2,3],{"k":4}])", values);
    EXPECT_FALSE(r.skip_value());
    EXPECT_EQ(r.error().text(), "the JSON text holds more than 4 values, the limit");
}

TEST(ReadLimits, ProjectBoundsNameTheirSize) {
    const json::Limits project = json::Limits::project();
    EXPECT_EQ(project.max_string_bytes, 4u << 20);
    EXPECT_EQ(project.max_total_bytes, 64u << 20);
    const std::string five_mib = "\"" + std::string(5u << 20, 'x') + "\"";
    const auto got = json::from_text<std::string>(five_mib, project);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text(), "string exceeds the limit of 4 MiB");
    EXPECT_EQ(got.error().column(), (4u << 20) + 2);
}

}  // namespace
