#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "plinwark_support/json.hpp"

namespace json = plinwark_support::json;

namespace rec {

struct P2 {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const P2&, const P2&) = default;
};
constexpr auto describe(json::Tag<P2>) {
    return json::record<P2>("P2", json::field("x", &P2::x), json::field("y", &P2::y));
}

struct Item {
    std::string name;
    std::uint8_t idx = 0;
    std::optional<P2> at;
    std::vector<P2> pts;
    std::int32_t count = 5;
    friend bool operator==(const Item&, const Item&) = default;
};
constexpr auto describe(json::Tag<Item>) {
    return json::record<Item>("Item", json::field("name", &Item::name), json::field("idx", &Item::idx),
                              json::field("at", &Item::at), json::field("pts", &Item::pts).omit_if_empty(),
                              json::field("count", &Item::count).defaulted());
}

struct Strict {
    std::string a;
    bool b = false;
};
constexpr auto describe(json::Tag<Strict>) {
    return json::record<Strict>("Strict", json::field("a", &Strict::a), json::field("b", &Strict::b))
        .deny_unknown_fields();
}

struct Styled {
    std::string name = "0";
    bool on = true;
    double width = 1.5;
};
constexpr auto describe(json::Tag<Styled>) {
    return json::record<Styled>("Styled", json::field("name", &Styled::name), json::field("on", &Styled::on),
                                json::field("width", &Styled::width))
        .with_defaults();
}

}  // namespace rec

using rec::Item;
using rec::P2;

TEST(JsonRecord, WritesMembersInDeclarationOrder) {
    EXPECT_EQ(json::to_text(P2{1.0, 2.5}), R"({"x":1.0,"y":2.5})");
    Item it{"a\"b\n", 7, std::nullopt, {}, 5};
    EXPECT_EQ(json::to_text(it), R"({"name":"a\"b\n","idx":7,"at":null,"count":5})");
    it.pts = {{0, 0}};
    it.at = P2{-0.0, 1e16};
    EXPECT_EQ(json::to_text(it),
              R"({"name":"a\"b\n","idx":7,"at":{"x":-0.0,"y":1e+16},"pts":[{"x":0.0,"y":0.0}],"count":5})");
}

TEST(JsonRecord, ReadsObjectsInAnyOrderAndSkipsUnknownKeys) {
    auto p = json::from_text<P2>(R"({"y":2,"z":{"deep":[1,{"a":null}]},"x":1})");
    ASSERT_TRUE(p) << p.error().message();
    EXPECT_EQ(*p, (P2{1, 2}));
    auto it = json::from_text<Item>(R"({"idx":3,"name":"n"})");
    ASSERT_TRUE(it) << it.error().message();
    EXPECT_EQ(*it, (Item{"n", 3, std::nullopt, {}, 5}));
}

TEST(JsonRecord, ReadErrorsOnTheTextPath) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"x":1})", "missing field `y` at line 1 column 7"},
        {R"({"x":1,"x":2,"y":0})", "duplicate field `x` at line 1 column 10"},
        {"{\"x\":1,\n\"y\":null}", "invalid type: null, expected f64 at line 2 column 8"},
        {R"("p")", "invalid type: string \"p\", expected struct P2 at line 1 column 3"},
        {R"([1])", "invalid length 1, expected struct P2 with 2 elements at line 1 column 2"},
        {R"([1,2,3])", "trailing characters at line 1 column 5"},
        {R"({"x":1,"y":2)", "EOF while parsing an object at line 1 column 12"},
        {R"({"x":1,"y":2,})", "trailing comma at line 1 column 14"},
        {R"({"x":1,"y":2} x)", "trailing characters at line 1 column 15"},
        {R"({"x":1 "y":2})", "expected `,` or `}` at line 1 column 8"},
        {R"({x:1})", "key must be a string at line 1 column 2"},
        {R"({"x" 1})", "expected `:` at line 1 column 6"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {R"({"x":tru})", "expected ident at line 1 column 9"},
        {"{\"x\":1,\"y\":2,\"s\":\"\xff\"}", "invalid unicode code point at line 1 column 19"},
        {"{\"x\":1,\"y\":2,\"s\":\"a\nb\"}",
         "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
        {R"({"x":1,"y":2,"s":"\q"})", "invalid escape at line 1 column 20"},
        {R"({"x":1,"y":2,"s":"\ud800"})", "unexpected end of hex escape at line 1 column 25"},
    };
    for (const auto& c : cases) {
        auto r = json::from_text<P2>(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error().message(), c.message) << c.text;
    }
}

TEST(JsonRecord, IntegerAndRealMembers) {
    EXPECT_EQ(json::from_text<Item>(R"({"name":"n","idx":1.0})").error().text(),
              "invalid type: floating point `1.0`, expected u8");
    EXPECT_EQ(json::from_text<Item>(R"({"name":"n","idx":256})").error().text(),
              "invalid value: integer `256`, expected u8");
    EXPECT_EQ(json::from_text<Item>(R"({"name":"n","idx":1,"count":true})").error().text(),
              "invalid type: boolean `true`, expected i32");
    EXPECT_EQ(json::from_text<Item>(R"({"name":1,"idx":1})").error().text(),
              "invalid type: integer `1`, expected a string");
    EXPECT_EQ(json::from_text<Item>(R"({"name":"n","idx":1,"pts":{}})").error().text(),
              "invalid type: map, expected a sequence");
}

TEST(JsonRecord, UnknownKeysRefusedWhereTheRecordSaysSo) {
    auto r = json::from_text<rec::Strict>(R"({"a":"x","c":{"n":1}})");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "unknown field `c`, expected `a` or `b`");
}

TEST(JsonRecord, RecordsWithDefaults) {
    auto s = json::from_text<rec::Styled>("{}");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, "0");
    EXPECT_TRUE(s->on);
    EXPECT_EQ(s->width, 1.5);
    auto a = json::from_text<rec::Styled>(R"(["L"])");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, "L");
    EXPECT_EQ(a->width, 1.5);
    // null is not a missing key, even in a record with defaults.
    EXPECT_EQ(json::from_text<rec::Styled>(R"({"width":null})").error().text(), "invalid type: null, expected f64");
}

TEST(JsonRecord, ArrayFormOnBufferedAndTreePaths) {
    auto three = *json::parse("[1,2,3]");
    EXPECT_EQ(json::from_buffered<P2>(three).error().message(), "invalid length 3, expected fewer elements in array");
    EXPECT_EQ(json::from_value<P2>(three).error().message(), "invalid length 3, expected fewer elements in array");
    EXPECT_EQ(*json::from_value<P2>(*json::parse("[1,2]")), (P2{1, 2}));
}

TEST(JsonRecord, DuplicatesSeenOnlyWhereTheyArePresented) {
    const char* text = R"({"x":1,"x":2,"y":0})";
    EXPECT_EQ(json::from_buffered<P2>(*json::parse_buffered(text)).error().text(), "duplicate field `x`");
    auto tree = json::from_value<P2>(*json::parse(text));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->x, 2.0);
}

TEST(JsonRecord, EqualityFromTheDescription) {
    EXPECT_TRUE(json::record_equal(P2{1, 2}, P2{1, 2}));
    EXPECT_FALSE(json::record_equal(P2{1, 2}, P2{1, 3}));
    EXPECT_FALSE(json::record_equal(P2{std::nan(""), 2}, P2{std::nan(""), 2}));
}

TEST(JsonRecord, ValueTreeKeepsKeysInByteOrder) {
    Item it{"n", 1, P2{1, 2}, {}, 5};
    json::Value v = json::to_value(it);
    EXPECT_EQ(json::print(v), R"({"at":{"x":1.0,"y":2.0},"count":5,"idx":1,"name":"n"})");
    EXPECT_EQ(*json::from_value<Item>(v), it);
    json::Value nan = json::to_value(P2{std::nan(""), 1});
    EXPECT_TRUE(nan.find("x")->is_null());
}

TEST(JsonRecord, PrettyPrintOfSettingsFiles) {
    auto v = json::parse(R"({"b":[1,{}],"a":{"z":[],"Y":true}})");
    ASSERT_TRUE(v);
    EXPECT_EQ(json::print(*v, json::Layout::Pretty),
              "{\n  \"a\": {\n    \"Y\": true,\n    \"z\": []\n  },\n  \"b\": [\n    1,\n    {}\n  ]\n}");
}

TEST(JsonRecord, TextKeyedMapsKeepTheLaterValue) {
    auto m = json::from_text<std::map<std::string, int>>(R"({"b":1,"a":2,"b":3})");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->at("b"), 3);
    EXPECT_EQ(json::to_text(*m), R"({"a":2,"b":3})");
}

TEST(JsonRecord, HandleKeyedMaps) {
    using M = std::map<std::uint64_t, int>;
    M big{{18446744073709551615ull, 1}, {9007199254740993ull, 2}, {42, 3}};
    const std::string text = json::to_text(big);
    EXPECT_EQ(text, R"({"42":3,"9007199254740993":2,"18446744073709551615":1})");
    EXPECT_EQ(*json::from_text<M>(text), big);
    EXPECT_EQ(*json::from_value<M>(*json::parse(text)), big);
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"0042":1})", "invalid number"},
        {R"({"ab":1})", "invalid value: expected key to be a number in quotes"},
        {R"({"-1":1})", "invalid value: integer `-1`, expected u64"},
        {R"({"1.5":1})", "invalid type: floating point `1.5`, expected u64"},
        {R"({"12x":1})", "expected `\"`"},
    };
    for (const auto& c : cases) {
        auto r = json::from_text<M>(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error().text(), c.message) << c.text;
    }
}

TEST(JsonReader, NestingLimit) {
    auto nested = [](int n) {
        return std::string(static_cast<std::size_t>(n), '[') + std::string(static_cast<std::size_t>(n), ']');
    };
    EXPECT_TRUE(json::parse(nested(127)));
    auto deep = json::parse(nested(128));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().text(), "recursion limit exceeded");
    // The value of an unknown key is skipped without the limit, and without
    // recursion.
    const std::string skipped = R"({"x":1,"y":2,"z":)" + nested(200000) + "}";
    EXPECT_TRUE(json::from_text<P2>(skipped));
    EXPECT_FALSE(json::from_text<P2>(R"({"x":1,"y":2,"z":)" + std::string(200000, '[') + "}"));
}

TEST(JsonReader, MalformedInputNeverCrashes) {
    const std::string good =
        R"({"name":"n\u00e9\ud83d\ude00","idx":3,"at":{"x":1.5e3,"y":-2},"pts":[{"x":1,"y":2},[3,4]],"count":-7,"u":[true,false,null,"s",{"k":[]}]})";
    auto ok = json::from_text<Item>(good);
    ASSERT_TRUE(ok) << ok.error().message();
    EXPECT_EQ(ok->name, "n\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_EQ(ok->pts.size(), 2u);
    // Every truncation and a spread of byte substitutions must fail cleanly
    // or succeed, never crash.
    for (std::size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(json::from_text<Item>(good.substr(0, n)));
    const char subs[] = {'\0', '"', '\\', '{', '}', '[', ']', ',', ':', '-', '9', 'e', '\xff', '\x80', ' '};
    for (std::size_t n = 0; n < good.size(); ++n)
        for (char c : subs) {
            std::string bad = good;
            bad[n] = c;
            (void)json::from_text<Item>(bad);
            (void)json::parse(bad);
        }
}

namespace rec {

struct Line {
    P2 a, b;
};
constexpr auto describe(json::Tag<Line>) {
    return json::record<Line>("Line", json::field("a", &Line::a), json::field("b", &Line::b));
}
struct Circle {
    P2 c;
    double r = 0;
};
constexpr auto describe(json::Tag<Circle>) {
    return json::record<Circle>("Circle", json::field("c", &Circle::c), json::field("r", &Circle::r));
}
using Shape = std::variant<Line, Circle>;

constexpr std::string_view SHAPES[] = {"line", "circle"};

template <class R>
bool read_shape(R& r, Shape& out) {
    return json::read_internally_tagged(r, "type", "Shape", SHAPES, [&](std::size_t index, json::NodeReader& nr) {
        if (index == 0) {
            Line l;
            if (!json::Codec<Line>::read(nr, l)) return false;
            out = l;
            return true;
        }
        Circle c;
        if (!json::Codec<Circle>::read(nr, c)) return false;
        out = c;
        return true;
    });
}

}  // namespace rec

using rec::Line;
using rec::read_shape;
using rec::Shape;

TEST(JsonReader, InternallyTaggedValues) {
    Shape s;
    json::TextReader r(R"({"a":{"x":1,"y":2},"type":"line","b":[3,4]})");
    ASSERT_TRUE(read_shape(r, s)) << r.error().message();
    EXPECT_EQ(std::get<Line>(s).b, (P2{3, 4}));
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"a":1})", "missing field `type` at line 1 column 7"},
        {R"({"type":"arc"})", "unknown variant `arc`, expected `line` or `circle` at line 1 column 14"},
        {R"({"type":"line","type":"line"})", "duplicate field `type` at line 1 column 29"},
        {R"({"type":"line","a":{"x":1}})", "missing field `y` at line 1 column 27"},
        {R"({"type":"circle","c":[1,2]})", "missing field `r` at line 1 column 27"},
        {R"([1])", "invalid type: sequence, expected internally tagged enum Shape at line 1 column 1"},
    };
    for (const auto& c : cases) {
        json::TextReader e(c.text);
        EXPECT_FALSE(read_shape(e, s));
        EXPECT_EQ(e.error().message(), c.message) << c.text;
    }
}

TEST(JsonReader, UntaggedValues) {
    auto read = [](std::string_view text) -> std::string {
        json::TextReader r(text);
        std::string kind;
        const bool ok = json::read_untagged(
            r, "HVal",
            [&](json::NodeReader& n) {
                std::int64_t v;
                return json::Codec<std::int64_t>::read(n, v) && (kind = "int", true);
            },
            [&](json::NodeReader& n) {
                double v;
                return json::Codec<double>::read(n, v) && (kind = "real", true);
            },
            [&](json::NodeReader& n) {
                std::string v;
                return json::Codec<std::string>::read(n, v) && (kind = "str", true);
            },
            [&](json::NodeReader& n) {
                P2 v;
                return json::Codec<P2>::read(n, v) && (kind = "point", true);
            });
        return ok ? kind : r.error().text();
    };
    EXPECT_EQ(read("7"), "int");
    EXPECT_EQ(read("-7"), "int");
    EXPECT_EQ(read("9223372036854775808"), "real");
    EXPECT_EQ(read("7.5"), "real");
    EXPECT_EQ(read("\"s\""), "str");
    EXPECT_EQ(read("[1,2]"), "point");
    EXPECT_EQ(read("null"), "data did not match any variant of untagged enum HVal");
    EXPECT_EQ(read("[1,2,3]"), "data did not match any variant of untagged enum HVal");
}
