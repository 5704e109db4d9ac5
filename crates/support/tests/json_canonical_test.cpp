// The canonical writer against its peer: the lines of data/jcs_expected.txt
// are what Node's JSON.stringify (members sorted) writes for the lines of
// data/jcs_cases.txt (tests/peer/jcs_expected.js makes them); when node is
// installed the script is run again here. The SHA-256 helper against
// sha256sum.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "plinwark_support/json.hpp"
#include "plinwark_support/json/canonical.hpp"
#include "plinwark_support/sha256.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace json_canonical_test {

namespace json = plinwark_support::json;

namespace {

std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::string canonical_of(const std::string& source) {
    auto v = json::parse(source);
    EXPECT_TRUE(v.has_value()) << source;
    if (!v) return {};
    auto text = json::canonical_text(*v, 1 << 20, "too long");
    EXPECT_TRUE(text.has_value());
    return text.value_or("");
}

const std::string DATA = SUPPORT_TEST_DATA;

}  // namespace

TEST(JsonCanonical, EqualsTheCheckedInPeerBytes) {
    const auto cases = lines_of(DATA + "/jcs_cases.txt");
    const auto expected = lines_of(DATA + "/jcs_expected.txt");
    ASSERT_EQ(cases.size(), expected.size());
    ASSERT_FALSE(cases.empty());
    for (std::size_t k = 0; k < cases.size(); ++k) EXPECT_EQ(canonical_of(cases[k]), expected[k]) << cases[k];
}

TEST(JsonCanonical, EqualsNodeWhenInstalled) {
    if (std::system("command -v node >/dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
    const std::string out =
        run("node " + std::string(SUPPORT_TEST_PEER) + "/jcs_expected.js " + DATA + "/jcs_cases.txt");
    std::string ours;
    for (const auto& c : lines_of(DATA + "/jcs_cases.txt")) ours += canonical_of(c) + "\n";
    EXPECT_EQ(ours, out);
}

TEST(JsonCanonical, EcmaNumberForms) {
    struct Case {
        double v;
        const char* text;
    };
    const Case cases[] = {
        {1e-7, "1e-7"},
        {1e21, "1e+21"},
        {333333333.3333333, "333333333.3333333"},
        {-0.0, "0"},
        {1.0, "1"},
        {2.5, "2.5"},
        {1e20, "100000000000000000000"},
        {1e-6, "0.000001"},
        {std::numeric_limits<double>::infinity(), "null"},
        {std::nan(""), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(json::format_f64_ecma(c.v), c.text) << c.text;
}

TEST(JsonCanonical, BoundRefusesTheWholeText) {
    json::Value v = json::Value::array();
    for (int k = 0; k < 10; ++k) v.push(json::Value(k));
    EXPECT_EQ(*json::canonical_text(v, 21, "bound"), "[0,1,2,3,4,5,6,7,8,9]");
    const auto refused = json::canonical_text(v, 20, "bound");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().text(), "bound");
}

TEST(JsonCanonical, Utf16KeyOrder) {
    // U+E000 (three bytes) sorts after U+1F600 (four bytes) in byte order
    // but before it in UTF-16 code units.
    EXPECT_TRUE(json::utf16_less("\xF0\x9F\x98\x80", "\xEE\x80\x80"));
    EXPECT_FALSE(json::utf16_less("\xEE\x80\x80", "\xF0\x9F\x98\x80"));
    EXPECT_TRUE(json::utf16_less("a", "aa"));
    EXPECT_TRUE(json::utf16_less("B", "a"));
    EXPECT_FALSE(json::utf16_less("a", "a"));
}

TEST(Sha256, EqualsSha256sumOfTheSameBytes) {
    const std::string domain = "tarko.exact-cut.stock-source.v1";
    const std::string body = "{\"a\":1}";
    const std::string ours = plinwark_support::sha256_hex({domain, std::string_view("\0", 1), body});
    EXPECT_TRUE(plinwark_support::is_sha256_hex(ours));
    // The empty message's digest, as every implementation gives it.
    EXPECT_EQ(plinwark_support::sha256_hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    if (std::system("command -v sha256sum >/dev/null 2>&1") != 0) GTEST_SKIP() << "sha256sum is not installed";
    const std::string out = run("printf '%s\\0%s' '" + domain + "' '" + body + "' | sha256sum");
    EXPECT_EQ(out.substr(0, 64), ours);
}

}  // namespace json_canonical_test
