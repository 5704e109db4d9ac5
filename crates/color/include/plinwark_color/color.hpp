#pragma once
// Entity colours and the 256-entry indexed palette.
//
// A Color is by layer, by block, an index into the palette, or a true colour.
// The palette is the only process-wide state: built once on first use, then
// read without locks from any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plinwark_color {

// A true colour: red, green, blue.
struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;

    // "#rrggbb" in lower-case hexadecimal.
    [[nodiscard]] std::string hex() const;

    // Reads "#rrggbb" (any number of leading '#', digits in either case,
    // surrounding Unicode white space ignored). None unless exactly six hex
    // digits remain.
    [[nodiscard]] static std::optional<Rgb> parse_hex(std::string_view text);
};

class Color {
public:
    // The variants, in their fixed order.
    enum class Kind : std::uint8_t { ByLayer = 0, ByBlock = 1, Index = 2, True = 3 };

    // By layer.
    constexpr Color() = default;

    [[nodiscard]] static constexpr Color by_layer() { return Color(Kind::ByLayer, 0, {}); }
    [[nodiscard]] static constexpr Color by_block() { return Color(Kind::ByBlock, 0, {}); }
    [[nodiscard]] static constexpr Color index(std::uint8_t n) { return Color(Kind::Index, n, {}); }
    [[nodiscard]] static constexpr Color true_color(Rgb rgb) { return Color(Kind::True, 0, rgb); }

    [[nodiscard]] constexpr Kind kind() const { return kind_; }
    // The palette index of an Index colour, none for the other variants.
    [[nodiscard]] constexpr std::optional<std::uint8_t> as_index() const {
        if (kind_ == Kind::Index) return index_;
        return std::nullopt;
    }
    // The components of a True colour, none for the other variants.
    [[nodiscard]] constexpr std::optional<Rgb> as_true() const {
        if (kind_ == Kind::True) return rgb_;
        return std::nullopt;
    }

    // Display text: "ByLayer", "ByBlock", "Red" ... "White" for indices 1 to
    // 7, "Color 42" for any other index, "255,128,0" for a true colour.
    [[nodiscard]] std::string name() const;

    // Reads user text: colour names, "Color n", a bare number (0 by block,
    // 256 by layer, 1-255 an index), "#rrggbb", or "r, g, b". None for
    // anything else.
    [[nodiscard]] static std::optional<Color> parse(std::string_view text);

    // The RGB to draw. By layer takes the layer's colour and by block the
    // block reference's; when that is itself by layer or by block, palette
    // entry 7 is drawn.
    [[nodiscard]] Rgb resolve(const Color& layer, const Color& block) const;

    // Same variant and equal payload.
    friend constexpr bool operator==(const Color& a, const Color& b) {
        if (a.kind_ != b.kind_) return false;
        switch (a.kind_) {
            case Kind::Index:
                return a.index_ == b.index_;
            case Kind::True:
                return a.rgb_ == b.rgb_;
            default:
                return true;
        }
    }

private:
    constexpr Color(Kind kind, std::uint8_t index, Rgb rgb) : kind_(kind), index_(index), rgb_(rgb) {}

    Kind kind_ = Kind::ByLayer;
    std::uint8_t index_ = 0;
    Rgb rgb_{};
};

// The colour a colour number stands for. A negative number is by layer;
// otherwise only its low 16 bits count: 0 is by block, 1 to 255 that palette
// index, anything else (256 and above) by layer. A caller whose number is an
// unsigned 16-bit value by definition wraps it before the call.
[[nodiscard]] Color color_from_number(std::int64_t n);

using Palette = std::array<Rgb, 256>;

// Computes the indexed palette: the fixed entries 0-9, a wheel of 24 hues at
// five levels with a paler twin for each (10-249), and six greys (250-255).
[[nodiscard]] Palette build_palette();

// The process-wide palette, built on first access under a one-time
// initialiser and shared read-only afterwards.
[[nodiscard]] const Palette& palette();

// Debug forms: "Rgb(255, 128, 0)", "ByLayer", "ByBlock", "Index(5)",
// "True(Rgb(255, 128, 0))".
[[nodiscard]] std::string debug_string(const Rgb& rgb);
[[nodiscard]] std::string debug_string(const Color& color);

}  // namespace plinwark_color
