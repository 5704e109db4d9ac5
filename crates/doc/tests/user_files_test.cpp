// The users' linetype (.lin) and hatch pattern (.pat) files: accepted
// definitions, the warnings about the rest, the limits, and agreement with
// the reference library on files both read (peer/user_files_peer.py wrote
// data/user_files_peer.json).

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "plinwark_doc/library/files.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace user_files_test {

namespace {

namespace json = plinwark_support::json;
using namespace plinwark_doc::library::files;
using plinwark_doc::tables::DashElement;

std::vector<double> lengths_of(const Linetype& lt) {
    std::vector<double> out;
    for (const DashElement& e : lt.pattern) out.push_back(e.length);
    return out;
}

std::vector<std::string> names_of(const auto& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.name);
    return out;
}

std::string read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LinFiles, AcceptedLinetypesAndWarnings) {
    const struct {
        const char* text;
        std::vector<std::string> names;
        std::vector<std::string> warnings;
    } cases[] = {
        {"*DASH1,My dash\nA,.5,-.25\n", {"DASH1"}, {}},
        {"*DASH1,My dash\n.5,-.25\n", {"DASH1"}, {}},
        {"\xEF\xBB\xBF\xEF\xBB\xBF*DASH1,My dash\r\nA,.5,-.25\r\n", {"DASH1"}, {}},
        {"*DASH1\n*DASH2\nA,.5\n", {"DASH2"}, {"line 1: linetype DASH1 has no pattern line; skipped"}},
        {"*A1\nA,.5,-.25\nA,.5,-.5\n", {"A1"}, {"line 3: pattern line without a *NAME line before it; skipped"}},
        {"; comment\n\n*Dash\nA,1,-1\n*DASH,again\nA,2,-2\n",
         {"Dash"},
         {"line 6: linetype DASH is defined twice; the first definition is kept"}},
        {"*DOTS\nA,0,0\n", {}, {"line 2: linetype DOTS: every element has zero length; skipped"}},
        {"*NONE\nA\n", {}, {"line 2: linetype NONE: no dashes; skipped"}},
        {"*B\nB,.5\n", {}, {"line 2: linetype B: unknown alignment `B` (expected A); skipped"}},
        {"*B\nA,.5,x\n", {}, {"line 2: linetype B: `x` is not a dash length; skipped"}},
        {"*B\nA,.5,1e7\n", {}, {"line 2: linetype B: `1e7` is not a dash length; skipped"}},
        {"*B\nA,.5,inf\n", {}, {"line 2: linetype B: `inf` is not a dash length; skipped"}},
        {"*B\nA,.5],1\n", {}, {"line 2: linetype B: a ] without its [; skipped"}},
        {"*B\nA,.5,[\"X\",S\n", {}, {"line 2: linetype B: an unclosed [ or \"; skipped"}},
        {"*B\nA,.5,[\n", {}, {"line 2: linetype B: an unclosed [ or \"; skipped"}},
        {"*B\nA,.5,[]x\n", {}, {"line 2: linetype B: `[]x` is not a complete [ ] element; skipped"}},
        {"*B\nA,.5,[\"X,S\n", {}, {"line 2: linetype B: an unclosed [ or \"; skipped"}},
        {"*B\nA,.5,[\"X\"S,T]\n", {}, {"line 2: linetype B: text element: expected a comma after the text; skipped"}},
        {"*B\nA,.5,[\"X\"]\n", {}, {"line 2: linetype B: text element: the text style is missing; skipped"}},
        {"*B\nA,.5,[\"X\",S=1]\n", {}, {"line 2: linetype B: text element: the text style is missing; skipped"}},
        {"*B\nA,.5,[\"X\",ST,Q=1]\n", {}, {"line 2: linetype B: text element: unknown option `Q`; skipped"}},
        {"*B\nA,.5,[\"X\",ST,xy=1]\n", {}, {"line 2: linetype B: text element: unknown option `XY`; skipped"}},
        {"*B\nA,.5,[\"X\",ST,S]\n", {}, {"line 2: linetype B: text element: `S` is not key=value; skipped"}},
        {"*B\nA,.5,[\"X\",ST,S=0]\n", {}, {"line 2: linetype B: text element: bad scale `0`; skipped"}},
        {"*B\nA,.5,[\"X\",ST,R=200000]\n", {}, {"line 2: linetype B: text element: bad rotation `200000`; skipped"}},
        {"*B\nA,.5,[\"X\",ST,X=a]\n", {}, {"line 2: linetype B: text element: bad X offset `a`; skipped"}},
        {"*B\nA,.5,[\"X\",ST,Y=nan]\n", {}, {"line 2: linetype B: text element: bad Y offset `nan`; skipped"}},
        {"*B\nA,.5,[\"a\x01\",ST]\n",
         {},
         {"line 2: linetype B: embedded text that is too long or has control characters; skipped"}},
        {"*SH\nA,.5,[ZIG,ltypeshp.shx,x=-.2,s=.2],-.25\n",
         {"SH"},
         {"line 2: linetype SH: shape ZIG needs an SHX shape file, which TARKO Brenk can't read; left out"}},
        {"A,.5\n", {}, {"line 1: pattern line without a *NAME line before it; skipped"}},
        {"*,x\nA,1\n",
         {},
         {"line 1: a definition without a name; skipped",
          "line 2: pattern line without a *NAME line before it; skipped"}},
        {"*LAST,no pattern", {}, {"line 1: linetype LAST has no pattern line; skipped"}},
    };
    for (const auto& c : cases) {
        const Parsed<Linetype> parsed = parse_lin(c.text);
        EXPECT_EQ(names_of(parsed.items), c.names) << c.text;
        EXPECT_EQ(parsed.warnings, c.warnings) << c.text;
    }

    const Parsed<Linetype> dash = parse_lin("*DASH1,My dash\nA,.5,-.25\n");
    ASSERT_EQ(dash.items.size(), 1U);
    EXPECT_EQ(dash.items[0].description, "My dash");
    EXPECT_EQ(lengths_of(dash.items[0]), (std::vector<double>{0.5, -0.25}));
    DashElement plain;
    plain.length = 0.5;
    EXPECT_EQ(dash.items[0].pattern[0], plain);
    EXPECT_EQ(lengths_of(parse_lin("*SH\nA,.5,[ZIG,ltypeshp.shx],-.25\n").items.at(0)),
              (std::vector<double>{0.5, -0.25}));
}

TEST(LinFiles, TextElementsSitInTheElementBeforeThem) {
    const Parsed<Linetype> gas =
        parse_lin("*GAS_LINE,Gas line\nA,.5,-.2,[\"GAS\",STANDARD,S=.1,R=0.0,X=-0.1,Y=-.05],-.25\n");
    ASSERT_EQ(gas.items.size(), 1U) << fmt::format("{}", fmt::join(gas.warnings, "\n"));
    EXPECT_EQ(lengths_of(gas.items[0]), (std::vector<double>{0.5, -0.2, -0.25}));
    const DashElement& text = gas.items[0].pattern[1];
    EXPECT_EQ(text.text, "GAS");
    EXPECT_EQ(text.style, "STANDARD");
    EXPECT_EQ(text.scale, 0.1);
    EXPECT_EQ(text.offset.x, -0.1);
    EXPECT_EQ(text.offset.y, -0.05);
    EXPECT_FALSE(text.absolute);
    EXPECT_FALSE(text.shape);

    const Parsed<Linetype> first = parse_lin("*T\n[\"GAS\",STANDARD,s=2,A=45],-.25\n");
    ASSERT_EQ(first.items.size(), 1U);
    EXPECT_EQ(lengths_of(first.items[0]), (std::vector<double>{0.0, -0.25}));
    EXPECT_EQ(first.items[0].pattern[0].scale, 2.0);
    EXPECT_TRUE(first.items[0].pattern[0].absolute);
    EXPECT_NEAR(first.items[0].pattern[0].rotation, std::numbers::pi / 4, 1e-15);

    // A second text after a text gets its own zero-length element; a later
    // option overrides an earlier one.
    const Parsed<Linetype> two = parse_lin("*T\nA,.5,[\"A\",S1],[\"B\",S2,S=3,S=4]\n");
    ASSERT_EQ(two.items.size(), 1U);
    EXPECT_EQ(lengths_of(two.items[0]), (std::vector<double>{0.5, 0.0}));
    EXPECT_EQ(two.items[0].pattern[1].text, "B");
    EXPECT_EQ(two.items[0].pattern[1].scale, 4.0);

    // Only zero-length elements, but one carries text: accepted.
    EXPECT_EQ(parse_lin("*T\nA,0,[\"X\",S]\n").items.size(), 1U);
}

TEST(LinFiles, Angles) {
    const struct {
        const char* text;
        std::optional<double> want;
    } cases[] = {
        {"90", std::numbers::pi / 2},
        {" 90d ", std::numbers::pi / 2},
        {"100g", std::numbers::pi / 2},
        {"100G", std::numbers::pi / 2},
        {"1.5r", 1.5},
        {"-45", -std::numbers::pi / 4},
        {"100000", 100000 * 0.017453292519943295},
        {"200000", std::nullopt},
        {"1e6r", std::nullopt},
        {"r", std::nullopt},
        {"", std::nullopt},
        {"0x10", std::nullopt},
        {"1,5", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = angle(c.text);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
        if (got) {
            EXPECT_NEAR(*got, *c.want, 1e-12) << c.text;
        }
    }
}

TEST(LinFiles, Numbers) {
    const struct {
        const char* text;
        std::optional<double> want;
    } cases[] = {
        {".5", 0.5}, {"5.", 5.0}, {" -1e3 ", -1000.0}, {"+2", 2.0},   {"1000000", 1e6}, {"1000001", {}},
        {"inf", {}}, {"NaN", {}}, {"Infinity", {}},    {"0x1p3", {}}, {"1,000", {}},    {"1.5.2", {}},
        {".", {}},   {"e5", {}},  {"1e", {}},          {"", {}},      {"--1", {}},      {"1e400", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(number(c.text), c.want) << c.text;
}

TEST(LinFiles, NameAndDescriptionLimits) {
    const std::string name255(255, 'N');
    const std::string name256(256, 'N');
    EXPECT_EQ(names_of(parse_lin("*" + name255 + "\nA,1\n").items), std::vector<std::string>{name255});
    const Parsed<Linetype> refused = parse_lin("*" + name256 + "\nA,1\n");
    EXPECT_TRUE(refused.items.empty());
    EXPECT_EQ(refused.warnings.at(0), "line 1: a definition name that is too long or has control characters; skipped");

    auto h = header(
        " name ,  a\x01"
        "b\xC2\x85" +
        std::string(300, 'd') + "  ");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->first, "name");
    EXPECT_EQ(h->second, "ab" + std::string(253, 'd'));
    EXPECT_EQ(header("x"), (std::pair<std::string, std::string>{"x", ""}));
    EXPECT_EQ(header("  ,d").error(), "a definition without a name");
}

TEST(LinFiles, WarningsStopAtOneHundredAndLongLinesAreSkipped) {
    std::string text;
    for (int k = 0; k < 150; ++k) text += "A,1\n";
    const Parsed<Linetype> parsed = parse_lin(text);
    ASSERT_EQ(parsed.warnings.size(), 101U);
    EXPECT_EQ(parsed.warnings[99], "line 100: pattern line without a *NAME line before it; skipped");
    EXPECT_EQ(parsed.warnings[100], "more problems not listed");

    // The pending header stays pending across a skipped long line.
    const Parsed<Linetype> long_line = parse_lin("*L\nA,1" + std::string(4094, ' ') + ",-1x\nA,1,-1\n");
    EXPECT_EQ(names_of(long_line.items), std::vector<std::string>{"L"});
    EXPECT_EQ(long_line.warnings, std::vector<std::string>{"line 2: line too long; skipped"});
}

TEST(LinFiles, TheLinetypeAfterTheLimitStopsReading) {
    std::string text;
    for (std::size_t k = 0; k <= MAX_ITEMS; ++k) text += fmt::format("*L{}\nA,1\n", k);
    text += "A,1\n*AFTER\n";
    const Parsed<Linetype> parsed = parse_lin(text);
    EXPECT_EQ(parsed.items.size(), MAX_ITEMS);
    EXPECT_EQ(parsed.warnings, std::vector<std::string>{"line 8194: more than 4096 linetypes; the rest are skipped"});
}

TEST(PatFiles, AcceptedPatternsAndWarnings) {
    const struct {
        const char* text;
        std::vector<std::string> names;
        std::vector<std::string> warnings;
    } cases[] = {
        {"*brick, my bricks ; comment\n0, 0,0, 0,.25,,,\n", {"BRICK"}, {}},
        {"*Z\n0, 0,0, 0,0\n*Y\n0,0,0,0,1\n",
         {"Y"},
         {"line 2: pattern Z: a line family with zero spacing (delta-y); skipped"}},
        {"*Z\n0, 0,0, 0\n", {}, {"line 2: pattern Z: a line family needs angle, x, y, delta-x and delta-y; skipped"}},
        {"*Z\n0, 0,, 0,1\n", {}, {"line 2: pattern Z: `` is not a number; skipped"}},
        {"*Z\n0,0,0,0,1,x\n0,0,0,0,1\n", {}, {"line 2: pattern Z: `x` is not a number; skipped"}},
        {"*E,empty\n*F\n0,0,0,0,1\n", {"F"}, {"line 1: pattern E has no line families; skipped"}},
        {"0,0,0,0,1\n", {}, {"line 1: line family without a *NAME line before it; skipped"}},
        {"*a\n0,0,0,0,1\n*A\n0,0,0,0,2\n", {"A"}, {"line 3: pattern A is defined twice; the first definition is kept"}},
        {"; only a comment\n  ;\n", {}, {}},
        {"*,x\n0,0,0,0,1\n",
         {},
         {"line 1: a definition without a name; skipped",
          "line 2: line family without a *NAME line before it; skipped"}},
    };
    for (const auto& c : cases) {
        const Parsed<UserPattern> parsed = parse_pat(c.text);
        EXPECT_EQ(names_of(parsed.items), c.names) << c.text;
        EXPECT_EQ(parsed.warnings, c.warnings) << c.text;
    }

    const Parsed<UserPattern> brick =
        parse_pat("*brick, my bricks ; comment\n0, 0,0, 0,.25,,,\n90, 1,2, .5,.25, .25,-.25\n");
    ASSERT_EQ(brick.items.size(), 1U);
    EXPECT_EQ(brick.items[0].description, "my bricks");
    ASSERT_EQ(brick.items[0].lines.size(), 2U);
    EXPECT_TRUE(brick.items[0].lines[0].dashes.empty());
    PatternLine second;
    second.angle = 90;
    second.origin = {1, 2};
    second.delta = {0.5, 0.25};
    second.dashes = {0.25, -0.25};
    EXPECT_EQ(brick.items[0].lines[1], second);
}

TEST(PatFiles, FamilyAndDashLimits) {
    std::string many = "*M\n0,0,0,0,1";
    for (std::size_t k = 0; k < MAX_DASHES; ++k) many += ",1";
    EXPECT_EQ(parse_pat(many + "\n").items.size(), 1U);
    const Parsed<UserPattern> over = parse_pat(many + ",1\n");
    EXPECT_EQ(over.warnings,
              std::vector<std::string>{"line 2: pattern M: more than 256 dashes in a line family; skipped"});

    std::string families = "*F\n";
    for (std::size_t k = 0; k <= MAX_FAMILIES; ++k) families += "0,0,0,0,1\n";
    const Parsed<UserPattern> too_many = parse_pat(families + "0,0,0,0,1\n");
    EXPECT_TRUE(too_many.items.empty());
    EXPECT_EQ(too_many.warnings,
              std::vector<std::string>{"line 1026: pattern F: more than 1024 line families; skipped"});
}

TEST(PatFiles, PatternsPastTheLimitWarnEach) {
    std::string text;
    for (std::size_t k = 0; k < MAX_ITEMS + 2; ++k) text += fmt::format("*P{}\n0,0,0,0,1\n", k);
    const Parsed<UserPattern> parsed = parse_pat(text);
    EXPECT_EQ(parsed.items.size(), MAX_ITEMS);
    EXPECT_EQ(parsed.warnings, (std::vector<std::string>{"line 8193: more than 4096 patterns; P4096 skipped",
                                                         "line 8195: more than 4096 patterns; P4097 skipped"}));
}

// Files both this reader and the reference library read give the same
// definitions. The library turns a family's delta by the family's angle and
// rounds to ten decimals.
TEST(UserFilesPeer, AgreeWithTheReferenceLibrary) {
    auto expected = json::parse(read_file("data/user_files_peer.json"));
    ASSERT_TRUE(expected) << expected.error().message();

    const Parsed<Linetype> lin = parse_lin(read_file("data/user_files/peer.lin"));
    EXPECT_TRUE(lin.warnings.empty()) << fmt::format("{}", fmt::join(lin.warnings, "\n"));
    const json::Value::Array& want_lin = expected->find("linetypes")->as_array();
    ASSERT_EQ(lin.items.size(), want_lin.size());
    for (std::size_t k = 0; k < lin.items.size(); ++k) {
        const Linetype& got = lin.items[k];
        EXPECT_EQ(got.name, want_lin[k].find("name")->as_string());
        const json::Value::Array& elements = want_lin[k].find("elements")->as_array();
        ASSERT_EQ(got.pattern.size(), elements.size()) << got.name;
        for (std::size_t e = 0; e < elements.size(); ++e) {
            const DashElement& g = got.pattern[e];
            const json::Value& w = elements[e];
            EXPECT_EQ(g.length, w.find("length")->as_double()) << got.name << " " << e;
            const json::Value* text = w.find("text");
            ASSERT_EQ(g.text.has_value(), text != nullptr) << got.name << " " << e;
            if (text == nullptr) continue;
            EXPECT_EQ(*g.text, text->as_string());
            EXPECT_EQ(g.style, w.find("style")->as_string());
            EXPECT_EQ(g.scale, w.find("scale")->as_double());
            EXPECT_NEAR(g.rotation, w.find("rotationDeg")->as_double() * std::numbers::pi / 180, 1e-12);
            EXPECT_EQ(g.offset.x, w.find("x")->as_double());
            EXPECT_EQ(g.offset.y, w.find("y")->as_double());
        }
    }

    const Parsed<UserPattern> pat = parse_pat(read_file("data/user_files/peer.pat"));
    EXPECT_TRUE(pat.warnings.empty()) << fmt::format("{}", fmt::join(pat.warnings, "\n"));
    const json::Value::Array& want_pat = expected->find("patterns")->as_array();
    ASSERT_EQ(pat.items.size(), want_pat.size());
    for (std::size_t k = 0; k < pat.items.size(); ++k) {
        const UserPattern& got = pat.items[k];
        EXPECT_EQ(got.name, want_pat[k].find("name")->as_string());
        const json::Value::Array& lines = want_pat[k].find("lines")->as_array();
        ASSERT_EQ(got.lines.size(), lines.size()) << got.name;
        for (std::size_t f = 0; f < lines.size(); ++f) {
            const PatternLine& g = got.lines[f];
            const json::Value& w = lines[f];
            EXPECT_EQ(g.angle, w.find("angle")->as_double());
            EXPECT_EQ(g.origin[0], w.find("origin")->as_array()[0].as_double());
            EXPECT_EQ(g.origin[1], w.find("origin")->as_array()[1].as_double());
            const double a = g.angle * std::numbers::pi / 180;
            const double dx = g.delta[0] * std::cos(a) - g.delta[1] * std::sin(a);
            const double dy = g.delta[0] * std::sin(a) + g.delta[1] * std::cos(a);
            EXPECT_NEAR(dx, w.find("delta")->as_array()[0].as_double(), 1e-9) << got.name << " " << f;
            EXPECT_NEAR(dy, w.find("delta")->as_array()[1].as_double(), 1e-9) << got.name << " " << f;
            std::vector<double> dashes;
            for (const json::Value& d : w.find("dashes")->as_array()) dashes.push_back(d.as_double());
            EXPECT_EQ(g.dashes, dashes) << got.name << " " << f;
        }
    }
}

}  // namespace

}  // namespace user_files_test
