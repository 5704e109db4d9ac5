#include "plinwark_color/color.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace plinwark_color {
// Readable failure messages.
void PrintTo(const Rgb& rgb, std::ostream* os) { *os << debug_string(rgb); }
void PrintTo(const Color& c, std::ostream* os) { *os << debug_string(c); }
}  // namespace plinwark_color

namespace {

using plinwark_color::build_palette;
using plinwark_color::Color;
using plinwark_color::color_from_number;
using plinwark_color::debug_string;
using plinwark_color::palette;
using plinwark_color::Rgb;

// Colour numbers as drawings and files store them, at the edges: the
// negatives, 0, the indices, 256 and 257, and numbers past 16 bits (only the
// low 16 bits count). `wrapped` is the colour of the number first taken as an
// unsigned 16-bit value, as callers whose number is defined that way do.
TEST(ColorNumber, EdgeCases) {
    const struct {
        std::int64_t n;
        Color direct;
        Color wrapped;
    } cases[] = {
        {std::numeric_limits<std::int64_t>::min(), Color::by_layer(), Color::by_block()},
        {-65536, Color::by_layer(), Color::by_block()},
        {-65531, Color::by_layer(), Color::index(5)},
        {-256, Color::by_layer(), Color::by_layer()},
        {-5, Color::by_layer(), Color::by_layer()},
        {-1, Color::by_layer(), Color::by_layer()},
        {0, Color::by_block(), Color::by_block()},
        {1, Color::index(1), Color::index(1)},
        {7, Color::index(7), Color::index(7)},
        {254, Color::index(254), Color::index(254)},
        {255, Color::index(255), Color::index(255)},
        {256, Color::by_layer(), Color::by_layer()},
        {257, Color::by_layer(), Color::by_layer()},
        {300, Color::by_layer(), Color::by_layer()},
        {32767, Color::by_layer(), Color::by_layer()},
        {65535, Color::by_layer(), Color::by_layer()},
        {65536, Color::by_block(), Color::by_block()},
        {65536 + 7, Color::index(7), Color::index(7)},
        {65536 + 256, Color::by_layer(), Color::by_layer()},
        {(std::int64_t{1} << 32) + 255, Color::index(255), Color::index(255)},
        {std::numeric_limits<std::int64_t>::max(), Color::by_layer(), Color::by_layer()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(color_from_number(c.n), c.direct) << c.n;
        EXPECT_EQ(color_from_number(static_cast<std::uint16_t>(c.n)), c.wrapped) << c.n;
    }
}

TEST(Palette, FixedEntriesAndGreys) {
    const Rgb fixed[10] = {{0, 0, 0},   {255, 0, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},
                           {0, 0, 255}, {255, 0, 255}, {255, 255, 255}, {128, 128, 128}, {192, 192, 192}};
    for (unsigned k = 0; k < 10; ++k) EXPECT_EQ(palette()[k], fixed[k]) << k;
    const std::uint8_t greys[6] = {51, 91, 132, 173, 214, 255};
    for (unsigned k = 250; k < 256; ++k) {
        const std::uint8_t v = greys[k - 250];
        EXPECT_EQ(palette()[k], (Rgb{v, v, v})) << k;
    }
}

TEST(Palette, HueWheelRows) {
    struct Row {
        unsigned k;
        Rgb rgb;
    };
    const Row rows[] = {
        {10, {255, 0, 0}},     {11, {255, 127, 127}}, {12, {165, 0, 0}},    {13, {165, 82, 82}},   {15, {127, 63, 63}},
        {17, {76, 38, 38}},    {19, {38, 19, 19}},    {20, {255, 63, 0}},   {21, {255, 159, 127}}, {22, {165, 41, 0}},
        {30, {255, 127, 0}},   {40, {255, 191, 0}},   {50, {255, 255, 0}},  {60, {191, 255, 0}},   {90, {0, 255, 0}},
        {91, {127, 255, 127}}, {130, {0, 255, 255}},  {150, {0, 127, 255}}, {170, {0, 0, 255}},    {210, {255, 0, 255}},
        {240, {255, 0, 63}},   {248, {38, 0, 9}},     {249, {38, 19, 23}},
    };
    for (const auto& r : rows) EXPECT_EQ(palette()[r.k], r.rgb) << r.k;
}

TEST(Palette, SharedTableIsBuiltOnceAndMatchesBuild) {
    const auto* first = &palette();
    std::vector<const plinwark_color::Palette*> seen(8);
    {
        std::vector<std::jthread> threads;
        for (auto& s : seen) threads.emplace_back([&s] { s = &palette(); });
    }
    for (const auto* s : seen) EXPECT_EQ(s, first);
    EXPECT_EQ(*first, build_palette());
}

TEST(Rgb, Hex) {
    EXPECT_EQ((Rgb{255, 128, 0}).hex(), "#ff8000");
    EXPECT_EQ((Rgb{0, 10, 171}).hex(), "#000aab");
}

TEST(Rgb, ParseHex) {
    struct Case {
        std::string_view text;
        std::optional<Rgb> want;
    };
    const Case cases[] = {
        {"#FF8000", Rgb{255, 128, 0}},
        {"#ff8000", Rgb{255, 128, 0}},
        {"ff8000", Rgb{255, 128, 0}},
        {"##0a0B0c", Rgb{10, 11, 12}},
        {" \u00a0#123456\u2003", Rgb{0x12, 0x34, 0x56}},
        {"#fff", std::nullopt},
        {"#ff80001", std::nullopt},
        {"#ff 800", std::nullopt},
        {"#gg8000", std::nullopt},
        {"#+f8000", std::nullopt},
        {"#ff80\u00e9", std::nullopt},  // six bytes, not all ASCII
        {"", std::nullopt},
        {"#", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Rgb::parse_hex(c.text), c.want) << '"' << c.text << '"';
}

TEST(Color, ConstructorsAccessorsAndEquality) {
    EXPECT_EQ(Color{}, Color::by_layer());
    EXPECT_EQ(Color::by_layer().kind(), Color::Kind::ByLayer);
    EXPECT_EQ(Color::by_block().kind(), Color::Kind::ByBlock);
    EXPECT_EQ(Color::index(5).kind(), Color::Kind::Index);
    EXPECT_EQ(Color::index(5).as_index(), 5);
    EXPECT_EQ(Color::index(5).as_true(), std::nullopt);
    EXPECT_EQ(Color::true_color({1, 2, 3}).as_true(), (Rgb{1, 2, 3}));
    EXPECT_EQ(Color::by_block().as_index(), std::nullopt);

    EXPECT_NE(Color::by_layer(), Color::by_block());
    EXPECT_NE(Color::index(0), Color::by_layer());
    EXPECT_NE(Color::index(1), Color::index(2));
    EXPECT_NE(Color::index(1), Color::true_color({255, 0, 0}));
    EXPECT_EQ(Color::true_color({1, 2, 3}), Color::true_color({1, 2, 3}));
    EXPECT_NE(Color::true_color({1, 2, 3}), Color::true_color({1, 2, 4}));
    EXPECT_NE(Color::true_color({0, 2, 3}), Color::true_color({1, 2, 3}));
}

TEST(Color, Names) {
    struct Case {
        Color c;
        std::string_view name;
    };
    const Case cases[] = {
        {Color::by_layer(), "ByLayer"},
        {Color::by_block(), "ByBlock"},
        {Color::index(1), "Red"},
        {Color::index(2), "Yellow"},
        {Color::index(3), "Green"},
        {Color::index(4), "Cyan"},
        {Color::index(5), "Blue"},
        {Color::index(6), "Magenta"},
        {Color::index(7), "White"},
        {Color::index(0), "Color 0"},
        {Color::index(8), "Color 8"},
        {Color::index(42), "Color 42"},
        {Color::index(255), "Color 255"},
        {Color::true_color({255, 128, 0}), "255,128,0"},
        {Color::true_color({0, 0, 0}), "0,0,0"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.c.name(), c.name);
}

TEST(Color, Parse) {
    struct Case {
        std::string_view text;
        std::optional<Color> want;
    };
    const Case cases[] = {
        // Names.
        {"Red", Color::index(1)},
        {" BYLAYER ", Color::by_layer()},
        {"ByBlock", Color::by_block()},
        {"black", Color::index(7)},
        {"\u3000Magenta\t", Color::index(6)},
        // "color n".
        {"Color 42", Color::index(42)},
        {"COLOR  +7 ", Color::index(7)},
        {"color 255", Color::index(255)},
        {"color 0", std::nullopt},
        {"color 256", std::nullopt},
        {"color ", std::nullopt},
        {"color +", std::nullopt},
        {"color 1,2,3", std::nullopt},  // no later step is tried
        {"color #ff0000", std::nullopt},
        // Bare numbers.
        {"0", Color::by_block()},
        {"256", Color::by_layer()},
        {"1", Color::index(1)},
        {"+255", Color::index(255)},
        {"007", Color::index(7)},
        {"300", std::nullopt},
        {"65535", std::nullopt},
        {"-5", std::nullopt},
        {"+", std::nullopt},
        // Hexadecimal.
        {"#FF8000", Color::true_color({255, 128, 0})},
        {"##ff8000", Color::true_color({255, 128, 0})},
        {"ff8000", std::nullopt},
        {"#ff80", std::nullopt},
        // Components.
        {"255, 128, 0", Color::true_color({255, 128, 0})},
        {"1,2,3", Color::true_color({1, 2, 3})},
        {" +1 ,\u00a02 , 3", Color::true_color({1, 2, 3})},
        {"1,2", std::nullopt},
        {"1,2,3,4", std::nullopt},
        {"1,,3", std::nullopt},
        {"1,2,256", std::nullopt},
        {"1,-2,3", std::nullopt},
        {"1 2 3", std::nullopt},
        // Nothing.
        {"", std::nullopt},
        {"orange", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Color::parse(c.text), c.want) << '"' << c.text << '"';
}

TEST(Color, NameParsesBack) {
    for (unsigned k = 1; k < 256; ++k) {
        const Color c = Color::index(static_cast<std::uint8_t>(k));
        EXPECT_EQ(Color::parse(c.name()), c) << k;
    }
    for (const Color c : {Color::by_layer(), Color::by_block(), Color::true_color({9, 99, 199})})
        EXPECT_EQ(Color::parse(c.name()), c);
}

TEST(Color, Resolve) {
    const Rgb orange{255, 128, 0};
    const Rgb white{255, 255, 255};
    const Color layer_cols[] = {Color::index(3), Color::true_color(orange)};
    const Color none = Color::index(1);  // unused side

    struct Case {
        Color c;
        Color layer;
        Color block;
        Rgb want;
    };
    const Case cases[] = {
        {Color::index(5), Color::index(1), Color::index(2), {0, 0, 255}},
        {Color::index(0), none, none, {0, 0, 0}},
        {Color::index(130), none, none, {0, 255, 255}},
        {Color::true_color(orange), none, none, orange},
        {Color::by_layer(), layer_cols[0], Color::index(1), {0, 255, 0}},
        {Color::by_layer(), layer_cols[1], Color::index(1), orange},
        {Color::by_layer(), Color::by_layer(), Color::index(1), white},
        {Color::by_layer(), Color::by_block(), Color::index(1), white},
        {Color::by_block(), Color::index(1), Color::index(4), {0, 255, 255}},
        {Color::by_block(), Color::index(1), Color::true_color(orange), orange},
        {Color::by_block(), Color::index(1), Color::by_layer(), white},
        {Color::by_block(), Color::index(1), Color::by_block(), white},
    };
    for (const auto& c : cases) EXPECT_EQ(c.c.resolve(c.layer, c.block), c.want) << debug_string(c.c);
}

TEST(Color, DebugForm) {
    EXPECT_EQ(debug_string(Color::by_layer()), "ByLayer");
    EXPECT_EQ(debug_string(Color::by_block()), "ByBlock");
    EXPECT_EQ(debug_string(Color::index(5)), "Index(5)");
    EXPECT_EQ(debug_string(Color::true_color({255, 128, 0})), "True(Rgb(255, 128, 0))");
}

}  // namespace
