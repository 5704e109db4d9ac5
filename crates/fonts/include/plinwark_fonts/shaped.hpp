#pragma once

// The currency of every shaper: which font a text draws with (TextFont), a
// shaped run in local text space (Shaped) and the glyph records kept for
// vector output (TextGlyph); the %% control codes of single-line text and the
// decorations and boxes all shapers share.
//
// Text space: the baseline is y = 0, the first character starts at x = 0 and
// the pen advances towards +x; the text height is the height of capitals. A
// line reaches from y = -height/3 to y = height.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_fonts/ttf/face.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_fonts {

using plinwark_geom::Vec2;
using Polyline = std::vector<Vec2>;

// A font of the database, or the built-in stroke font when `data` is absent.
struct TextFont {
    std::optional<ttf::FontData> data;
    std::uint32_t index = 0;

    friend bool operator==(const TextFont&, const TextFont&) = default;

    [[nodiscard]] bool has_face() const noexcept { return data.has_value(); }
    [[nodiscard]] std::optional<ttf::Face> face() const {
        if (!data) return std::nullopt;
        return ttf::Face{*data, index};
    }
    [[nodiscard]] static TextFont stroke() { return {}; }
    [[nodiscard]] static TextFont of(const ttf::Face& f) { return TextFont{f.data, f.index}; }

    // The font a style's font name stands for: a face of the database, else
    // the stroke font for an empty name or "Plinwark Stroke", else the
    // alternate font (FONTALT), else the stroke font.
    [[nodiscard]] static TextFont resolve(std::string_view name);
};

// One outline glyph as placed: a point (u, v) of the em square maps to
// origin + u * x_axis + v * y_axis.
struct TextGlyph {
    TextFont font;
    std::size_t outline = 0;
    Vec2 origin;
    Vec2 x_axis;
    Vec2 y_axis;
    char32_t ch = 0;
    std::uint16_t glyph_id = 0;

    friend bool operator==(const TextGlyph&, const TextGlyph&) = default;
};

struct Shaped {
    std::vector<Polyline> lines;                  // stroked
    std::vector<std::vector<Polyline>> outlines;  // one entry of closed contours per glyph, filled
    std::vector<TextGlyph> glyphs;
    double advance = 0.0;

    // Appends a glyph's contours, and its record pointing at them when given.
    void push_glyph(std::vector<Polyline> contours, std::optional<TextGlyph> glyph);
    // Maps every point through `f`; glyph axes follow the mapped origin.
    template <class F>
    void map(F&& f);
    // Appends another run (positioned by the caller); the advance is unchanged.
    void extend(Shaped&& other);
};

template <class F>
void Shaped::map(F&& f) {
    for (Polyline& line : lines) {
        for (Vec2& p : line) p = f(p);
    }
    for (auto& contours : outlines) {
        for (Polyline& c : contours) {
            for (Vec2& p : c) p = f(p);
        }
    }
    for (TextGlyph& g : glyphs) {
        const Vec2 o = g.origin;
        const Vec2 fo = f(o);
        g.x_axis = f(o + g.x_axis) - fo;
        g.y_axis = f(o + g.y_axis) - fo;
        g.origin = fo;
    }
}

struct DecodedChar {
    char32_t ch = 0;
    bool underline = false;
    bool overline = false;
    friend bool operator==(const DecodedChar&, const DecodedChar&) = default;
};

struct DecorSpan {
    double start = 0.0;
    double end = 0.0;
    bool underline = false;
    bool overline = false;
};

// Decodes the %% control codes of single-line text (%%c, %%d, %%p, %%%,
// %%nnn, and the %%u / %%o toggles).
[[nodiscard]] std::vector<DecodedChar> decode_controls(std::string_view text);

// Underline segments (y = -0.2 h) then overline segments (y = 1.2 h) over
// consecutive flagged spans.
[[nodiscard]] std::vector<Polyline> decorations(const std::vector<DecorSpan>& spans, double height);

// Appends the closed box (x, 0)-(x + 4 unit, height) drawn for a character
// that no font can draw.
void missing_glyph_box(std::vector<Polyline>& lines, double x, double height, double unit);

// U+061C, U+200B-U+200F, U+202A-U+202E, U+2060-U+2069 and U+FEFF: never drawn,
// never advance.
[[nodiscard]] constexpr bool is_invisible_format(char32_t c) noexcept {
    return c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

// The Unicode White_Space property.
[[nodiscard]] constexpr bool is_white_space(char32_t c) noexcept {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace plinwark_fonts
