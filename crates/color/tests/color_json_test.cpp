#include "plinwark_color/json.hpp"

#include <cstdint>
#include <cstring>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "plinwark_color/color.hpp"
#include "plinwark_support/json.hpp"

namespace json = plinwark_support::json;

namespace {

using plinwark_color::Color;
using plinwark_color::debug_string;
using plinwark_color::Rgb;

// The three ways a colour is read: JSON text, a value tree parsed from it,
// and buffered content (members in text order, repeated keys kept).
enum class Path { Text, Tree, Buffered };
constexpr Path ALL_PATHS[] = {Path::Text, Path::Tree, Path::Buffered};

const char* path_name(Path p) {
    switch (p) {
        case Path::Text:
            return "text";
        case Path::Tree:
            return "tree";
        case Path::Buffered:
            return "buffered";
    }
    return "?";
}

template <class T>
std::expected<T, json::Error> read_via(Path path, std::string_view text) {
    switch (path) {
        case Path::Text:
            return json::from_text<T>(text);
        case Path::Tree: {
            auto tree = json::parse(text);
            if (!tree) return std::unexpected(tree.error());
            return json::from_value<T>(*tree);
        }
        case Path::Buffered: {
            auto buffered = json::parse_buffered(text);
            if (!buffered) return std::unexpected(buffered.error());
            return json::from_buffered<T>(*buffered);
        }
    }
    return std::unexpected(json::Error("no such path"));
}

// What a read gave, as one comparable text: the colour's debug form, or
// "error: " and the message without its position.
std::string outcome(Path path, std::string_view text) {
    auto c = read_via<Color>(path, text);
    if (!c) return "error: " + c.error().text();
    return debug_string(*c);
}

std::string read_as(const Color& c) { return debug_string(c); }
std::string refused(std::string_view message) { return "error: " + std::string(message); }

constexpr const char* UNKNOWN_VARIANT_TAIL = "expected one of `byLayer`, `byBlock`, `index`, `true`";

struct Case {
    const char* text;
    std::string expected;
};

// -------------------------------------------------------------- writing

TEST(ColorJson, EveryWriterGivesTheSameBytesAndTheShapeCheckTheSameCost) {
    struct WriteCase {
        Color color;
        const char* bytes;
        std::uint64_t cost;
    } cases[] = {
        {Color::by_layer(), R"({"kind":"byLayer"})", 2},
        {Color::by_block(), R"({"kind":"byBlock"})", 2},
        {Color::index(7), R"({"kind":"index","value":7})", 3},
        {Color::index(0), R"({"kind":"index","value":0})", 3},
        {Color::index(255), R"({"kind":"index","value":255})", 3},
        {Color::true_color({255, 128, 0}), R"({"kind":"true","value":[255,128,0]})", 6},
        {Color::true_color({0, 0, 0}), R"({"kind":"true","value":[0,0,0]})", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(json::to_text(c.color), c.bytes);

        json::ByteCount counter;
        ASSERT_TRUE(json::write_text(c.color, counter));
        EXPECT_EQ(counter.count(), std::strlen(c.bytes));

        json::BoundedBytes buffer;
        ASSERT_TRUE(json::write_text(c.color, buffer));
        EXPECT_EQ(buffer.bytes(), c.bytes);

        // The tree keeps keys sorted, which also puts "kind" first.
        EXPECT_EQ(json::print(json::to_value(c.color)), c.bytes);

        json::shape::State state(1000);
        ASSERT_TRUE(json::check_shape(c.color, state));
        EXPECT_EQ(1000 - state.work, c.cost);

        // What was written reads back as the same colour on every path.
        for (Path p : ALL_PATHS) EXPECT_EQ(outcome(p, c.bytes), read_as(c.color)) << path_name(p);
    }
}

TEST(ColorJson, ShapeCheckLimits) {
    const Color rgb = Color::true_color({1, 2, 3});
    const auto limit = std::string(json::shape::LIMIT_TEXT);

    // Work budget: a true colour needs six units.
    json::shape::State five(5);
    ASSERT_FALSE(json::check_shape(rgb, five));
    EXPECT_EQ(five.error().text(), limit);
    json::shape::State six(6);
    ASSERT_TRUE(json::check_shape(rgb, six));
    EXPECT_EQ(six.work, 0u);

    // Depth: the components stand two levels inside the colour, the index
    // only one.
    json::shape::State deep(100);
    deep.depth = 63;
    EXPECT_TRUE(json::check_shape(Color::index(1), deep));
    json::shape::State deeper(100);
    deeper.depth = 63;
    ASSERT_FALSE(json::check_shape(rgb, deeper));
    EXPECT_EQ(deeper.error().text(), limit);
    json::shape::State shallower(100);
    shallower.depth = 62;
    EXPECT_TRUE(json::check_shape(rgb, shallower));

    // Unmetered: nothing is charged.
    json::shape::State free(0, false);
    EXPECT_TRUE(json::check_shape(rgb, free));
    EXPECT_EQ(free.work, 0u);
}

// A destination that refuses the write that would take it past `cap` bytes.
struct CappedSink {
    std::size_t cap;
    std::string out;
    bool write(const char* p, std::size_t n) {
        if (out.size() + n > cap) return false;
        out.append(p, n);
        return true;
    }
    std::string_view error_text() const { return "destination full"; }
};

TEST(ColorJson, DestinationRefusalIsTheWritersErrorAndStopsWriting) {
    CappedSink sink{10, {}};
    auto r = json::write_text(Color::true_color({255, 128, 0}), sink);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "destination full");
    EXPECT_LE(sink.out.size(), 10u);
}

// -------------------------------------------------------------- reading

TEST(ColorJson, ReadsTheSameOnEveryPath) {
    const Case cases[] = {
        {R"({"kind":"byLayer"})", read_as(Color::by_layer())},
        {R"({"kind":"byLayer","value":null})", read_as(Color::by_layer())},
        {R"({"value":null,"kind":"byLayer"})", read_as(Color::by_layer())},
        {R"({"kind":"byBlock"})", read_as(Color::by_block())},
        {R"({"value":null,"kind":"byBlock"})", read_as(Color::by_block())},
        {R"({"kind":"index","value":0})", read_as(Color::index(0))},
        {R"({"kind":"index","value":255})", read_as(Color::index(255))},
        {R"({"value":7,"kind":"index"})", read_as(Color::index(7))},
        {R"({"value":[1,2,3],"kind":"true"})", read_as(Color::true_color({1, 2, 3}))},
        {R"({"kind":"true","value":[255,128,0]})", read_as(Color::true_color({255, 128, 0}))},
        // Unknown keys are skipped wherever they stand, whatever they hold.
        {R"({"kind":"index","note":"x","value":7})", read_as(Color::index(7))},
        {R"({"a":{"b":[1,{"c":null}]},"value":[4,5,6],"z":[],"kind":"true","zz":1.5})",
         read_as(Color::true_color({4, 5, 6}))},
        // The variant may be named by a one-member object.
        {R"({"kind":{"index":null},"value":9})", read_as(Color::index(9))},
        {R"({"value":[1,2,3],"kind":{"true":null}})", read_as(Color::true_color({1, 2, 3}))},
        {R"({"kind":{"byBlock":null}})", read_as(Color::by_block())},
        // Array form.
        {R"(["index",7])", read_as(Color::index(7))},
        {R"(["byBlock",null])", read_as(Color::by_block())},
        {R"(["byLayer",null])", read_as(Color::by_layer())},
        {R"(["true",[9,8,7]])", read_as(Color::true_color({9, 8, 7}))},
        {" { \"kind\" : \"index\" ,\n \"value\" : 3 } ", read_as(Color::index(3))},
    };
    for (const auto& c : cases)
        for (Path p : ALL_PATHS) EXPECT_EQ(outcome(p, c.text), c.expected) << path_name(p) << ": " << c.text;
}

TEST(ColorJson, RefusesTheSameOnEveryPath) {
    const std::string unknown_index = std::string("unknown variant `Index`, ") + UNKNOWN_VARIANT_TAIL;
    const Case cases[] = {
        // The variants without data take only null.
        {R"({"kind":"byLayer","value":0})", refused("invalid type: integer `0`, expected unit variant Color::ByLayer")},
        {R"({"value":"x","kind":"byBlock"})",
         refused("invalid type: string \"x\", expected unit variant Color::ByBlock")},
        {R"(["byLayer",[]])", refused("invalid type: sequence, expected unit variant Color::ByLayer")},
        // Index.
        {R"({"kind":"index","value":256})", refused("invalid value: integer `256`, expected u8")},
        {R"({"kind":"index","value":-1})", refused("invalid value: integer `-1`, expected u8")},
        {R"({"kind":"index","value":7.0})", refused("invalid type: floating point `7.0`, expected u8")},
        {R"({"kind":"index","value":"7"})", refused("invalid type: string \"7\", expected u8")},
        {R"({"kind":"index","value":null})", refused("invalid type: null, expected u8")},
        {R"({"value":true,"kind":"index"})", refused("invalid type: boolean `true`, expected u8")},
        {R"(["index",{}])", refused("invalid type: map, expected u8")},
        // Variant names are matched exactly.
        {R"({"kind":"Index","value":7})", refused(unknown_index)},
        {R"({"value":7,"kind":"Index"})", refused(unknown_index)},
        {R"({"kind":{"Index":null},"value":7})", refused(unknown_index)},
        {R"(["Index",7])", refused(unknown_index)},
        {R"({"kind":" index","value":7})", refused(std::string("unknown variant ` index`, ") + UNKNOWN_VARIANT_TAIL)},
        // Missing members.
        {R"({"kind":"index"})", refused("missing field `value`")},
        {R"({"kind":"true"})", refused("missing field `value`")},
        {R"({"value":7})", refused("missing field `kind`")},
        {R"({})", refused("missing field `kind`")},
        {R"({"note":1})", refused("missing field `kind`")},
        // Array form too short.
        {R"([])", refused("invalid length 0, expected adjacently tagged enum Color")},
        {R"(["byBlock"])", refused("invalid length 1, expected adjacently tagged enum Color")},
        // The one-member object naming a variant belongs to "kind" only.
        {R"([{"index":null},7])", refused("invalid type: map, expected variant identifier")},
        // True colour: only the array of exactly three components.
        {R"({"kind":"true","value":[1,2]})", refused("invalid length 2, expected tuple struct Rgb with 3 elements")},
        {R"({"kind":"true","value":[]})", refused("invalid length 0, expected tuple struct Rgb with 3 elements")},
        {R"({"value":[1],"kind":"true"})", refused("invalid length 1, expected tuple struct Rgb with 3 elements")},
        {R"({"kind":"true","value":{"r":1,"g":2,"b":3}})", refused("invalid type: map, expected tuple struct Rgb")},
        {R"({"kind":"true","value":"#010203"})",
         refused("invalid type: string \"#010203\", expected tuple struct Rgb")},
        {R"({"kind":"true","value":[1,2,256]})", refused("invalid value: integer `256`, expected u8")},
        {R"({"kind":"true","value":[1,2.5,3]})", refused("invalid type: floating point `2.5`, expected u8")},
        // Neither object nor array.
        {"null", refused("invalid type: null, expected adjacently tagged enum Color")},
        {R"("byLayer")", refused("invalid type: string \"byLayer\", expected adjacently tagged enum Color")},
        {"7", refused("invalid type: integer `7`, expected adjacently tagged enum Color")},
    };
    for (const auto& c : cases)
        for (Path p : ALL_PATHS) EXPECT_EQ(outcome(p, c.text), c.expected) << path_name(p) << ": " << c.text;
}

TEST(ColorJson, RefusedOnEveryPathWithTheReadersOwnText) {
    // Extra elements, and a variant named by neither a string nor a
    // one-member object holding null.
    const char* cases[] = {
        R"({"kind":"true","value":[1,2,3,4]})",
        R"({"value":[1,2,3,4],"kind":"true"})",
        R"(["index",7,null])",
        R"(["byLayer",null,null])",
        R"({"kind":7,"value":7})",
        R"({"kind":{},"value":7})",
        R"({"kind":{"index":null,"true":null},"value":7})",
        R"({"kind":{"index":7},"value":7})",
        R"({"kind":["index"],"value":7})",
    };
    for (const char* text : cases)
        for (Path p : ALL_PATHS) EXPECT_FALSE(read_via<Color>(p, text)) << path_name(p) << ": " << text;
}

TEST(ColorJson, VariantPositionIsReadFromBufferedContentOnly) {
    const Case buffered[] = {
        {"[0,null]", read_as(Color::by_layer())},
        {"[1,null]", read_as(Color::by_block())},
        {"[2,7]", read_as(Color::index(7))},
        {"[3,[1,2,3]]", read_as(Color::true_color({1, 2, 3}))},
        {"[4,7]", refused("invalid value: integer `4`, expected variant index 0 <= i < 4")},
        {"[-1,7]", refused("invalid type: integer `-1`, expected variant identifier")},
        {"[2.0,7]", refused("invalid type: floating point `2.0`, expected variant identifier")},
        // As the value of "kind" a position is not a variant name.
        {R"({"kind":2,"value":7})", refused("invalid type: integer `2`, expected variant identifier")},
    };
    for (const auto& c : buffered) EXPECT_EQ(outcome(Path::Buffered, c.text), c.expected) << c.text;

    for (Path p : {Path::Text, Path::Tree}) {
        EXPECT_EQ(outcome(p, "[2,7]"), refused("invalid type: integer `2`, expected variant identifier"))
            << path_name(p);
        EXPECT_EQ(outcome(p, "[4,7]"), refused("invalid type: integer `4`, expected variant identifier"))
            << path_name(p);
    }
}

TEST(ColorJson, RepeatedKeysAreRefusedWhereTheyCanBeSeen) {
    // A value tree keeps one entry per key (the last), so only text and
    // buffered content present the repetition.
    struct DupCase {
        const char* text;
        std::string refusal;
        std::string from_tree;
    } cases[] = {
        {R"({"kind":"index","value":7,"kind":"index"})", refused("duplicate field `kind`"), read_as(Color::index(7))},
        {R"({"kind":"byLayer","kind":"index","value":7})", refused("duplicate field `kind`"), read_as(Color::index(7))},
        {R"({"kind":"index","value":7,"value":8})", refused("duplicate field `value`"), read_as(Color::index(8))},
        {R"({"value":7,"value":8,"kind":"index"})", refused("duplicate field `value`"), read_as(Color::index(8))},
        {R"({"value":[1,2,3],"kind":"true","value":[4,5,6]})", refused("duplicate field `value`"),
         read_as(Color::true_color({4, 5, 6}))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(Path::Text, c.text), c.refusal) << c.text;
        EXPECT_EQ(outcome(Path::Buffered, c.text), c.refusal) << c.text;
        EXPECT_EQ(outcome(Path::Tree, c.text), c.from_tree) << c.text;
    }
}

TEST(ColorJson, TextPathErrorsCarryThePositionWhereReadingStopped) {
    // A payload held until "kind" is known is reported where the reader
    // stands when it is read: just after the variant name.
    auto held = json::from_text<Color>(R"({"value":300,"kind":"index"})");
    ASSERT_FALSE(held);
    EXPECT_EQ(held.error().message(), "invalid value: integer `300`, expected u8 at line 1 column 27");

    auto direct = json::from_text<Color>("{\"kind\":\"index\",\n\"value\":300}");
    ASSERT_FALSE(direct);
    EXPECT_EQ(direct.error().message(), "invalid value: integer `300`, expected u8 at line 2 column 11");

    // The other paths have no position.
    auto tree = json::from_value<Color>(*json::parse(R"({"value":300,"kind":"index"})"));
    ASSERT_FALSE(tree);
    EXPECT_EQ(tree.error().line(), 0u);
}

TEST(ColorJson, ReadingBackWritesTheCanonicalForm) {
    for (Path p : ALL_PATHS) {
        auto c = read_via<Color>(p, R"({"value":[1,2,3],"note":0,"kind":"true"})");
        ASSERT_TRUE(c) << path_name(p) << ": " << c.error().message();
        EXPECT_EQ(json::to_text(*c), R"({"kind":"true","value":[1,2,3]})") << path_name(p);
    }
}

// -------------------------------------------------------------- in records

struct Props {
    Color color;
    std::optional<Color> fill;
};
constexpr auto describe(json::Tag<Props>) {
    return json::record<Props>("Props", json::field("color", &Props::color), json::field("fill", &Props::fill));
}

TEST(ColorJson, ColourMembersOfRecords) {
    EXPECT_EQ(json::to_text(Props{Color::index(1), std::nullopt}),
              R"({"color":{"kind":"index","value":1},"fill":null})");
    EXPECT_EQ(json::to_text(Props{Color::by_block(), Color::true_color({1, 2, 3})}),
              R"({"color":{"kind":"byBlock"},"fill":{"kind":"true","value":[1,2,3]}})");

    for (Path p : ALL_PATHS) {
        SCOPED_TRACE(path_name(p));
        auto none = read_via<Props>(p, R"({"color":{"kind":"byBlock"},"fill":null})");
        ASSERT_TRUE(none) << none.error().message();
        EXPECT_EQ(none->color, Color::by_block());
        EXPECT_FALSE(none->fill.has_value());

        auto absent = read_via<Props>(p, R"({"color":["index",5]})");
        ASSERT_TRUE(absent) << absent.error().message();
        EXPECT_EQ(absent->color, Color::index(5));
        EXPECT_FALSE(absent->fill.has_value());

        auto given = read_via<Props>(p, R"({"fill":{"value":[1,2,3],"kind":"true"},"color":{"kind":"byLayer"}})");
        ASSERT_TRUE(given) << given.error().message();
        EXPECT_EQ(given->fill, Color::true_color({1, 2, 3}));

        auto null_colour = read_via<Props>(p, R"({"color":null})");
        ASSERT_FALSE(null_colour);
        EXPECT_EQ(null_colour.error().text(), "invalid type: null, expected adjacently tagged enum Color");

        auto bad_fill = read_via<Props>(p, R"({"color":{"kind":"byLayer"},"fill":{"kind":"index"}})");
        ASSERT_FALSE(bad_fill);
        EXPECT_EQ(bad_fill.error().text(), "missing field `value`");
    }
}

}  // namespace
