#pragma once

// Multiline text (MText) contents: the inline format codes, their parse into
// words, spaces and breaks with a table of character formats, and the plain
// text with every code removed.
//
// Contents are UTF-8. Positions are indices into the contents taken as a list
// of Unicode scalar values; bytes that are not valid UTF-8 read as U+FFFD.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plinwark_fonts/shaped.hpp"
#include "plinwark_geom/bounds.hpp"

namespace plinwark_fonts::mtext {

// Limits of a parse.
inline constexpr std::size_t MAX_ATOMS = 200'000;
inline constexpr std::size_t MAX_FORMATS = 100'000;
inline constexpr std::size_t MAX_BRACE_DEPTH = 256;

// A colour set by a format code: an index 1-255 of the indexed palette, or a
// true colour 0xRRGGBB. An absent colour means the entity's own.
struct MTextColor {
    struct Index {
        std::uint16_t value = 0;
        friend bool operator==(const Index&, const Index&) = default;
    };
    struct Rgb {
        std::uint32_t value = 0;
        friend bool operator==(const Rgb&, const Rgb&) = default;
    };
    std::variant<Index, Rgb> value;

    [[nodiscard]] static MTextColor index(std::uint16_t i) { return MTextColor{Index{i}}; }
    [[nodiscard]] static MTextColor rgb(std::uint32_t v) { return MTextColor{Rgb{v & 0xFFFFFF}}; }
    friend bool operator==(const MTextColor&, const MTextColor&) = default;
};

// The character format of a run.
struct Fmt {
    std::optional<MTextColor> color;
    TextFont font;
    double height = 1.0;  // cap height, drawing units
    double width_factor = 1.0;
    double oblique = 0.0;  // radians
    bool underline = false;
    bool overline = false;
    std::uint8_t align = 1;  // stacks of kind '^': 0 bottom, 1 middle, 2 top

    friend bool operator==(const Fmt&, const Fmt&) = default;
};

// A run of characters in one format.
struct TextSeg {
    std::string text;
    friend bool operator==(const TextSeg&, const TextSeg&) = default;
};

// A stacked fraction: '/' horizontal, '#' diagonal, '^' without a bar.
struct StackSeg {
    std::string top;
    std::string bottom;
    char32_t kind = U'/';
    friend bool operator==(const StackSeg&, const StackSeg&) = default;
};

using Seg = std::variant<TextSeg, StackSeg>;

// A segment with the index of its format in the format table.
struct FmtSeg {
    Seg seg;
    std::size_t fmt = 0;
    friend bool operator==(const FmtSeg&, const FmtSeg&) = default;
};

struct Word {
    std::vector<FmtSeg> segs;  // never empty
    friend bool operator==(const Word&, const Word&) = default;
};
struct Space {
    std::size_t fmt = 0;
    friend bool operator==(const Space&, const Space&) = default;
};
struct Break {
    std::size_t fmt = 0;
    friend bool operator==(const Break&, const Break&) = default;
};

using Atom = std::variant<Word, Space, Break>;

struct Parsed {
    std::vector<Atom> atoms;
    std::vector<Fmt> formats;  // entry 0 is the base format
};

// Reads MText contents into words, spaces and breaks with a table of
// character formats. Never fails: malformed codes are skipped.
[[nodiscard]] Parsed parse(std::string_view contents, const Fmt& base);

// What `arg` reads: the characters from the start up to the first ";" and the
// position after that ";".
struct Arg {
    std::u32string text;
    std::size_t next = 0;
    bool operator==(const Arg&) const = default;
};

// ---------------------------------------------------------------------------
// Layout

// The input of a multiline-text layout, built by the caller from the entity
// and its text style.
struct MTextParams {
    std::optional<std::vector<double>> columns;  // absent: no column settings
    std::uint16_t column_count = 1;
    double gutter = 0.0;
    double column_height = 0.0;
    bool dynamic_columns = false;
    bool flow_reversed = false;
    Vec2 insert;
    double height = 1.0;        // nominal text height
    double width = 0.0;         // reference width; 0 or less: no wrapping
    double rotation = 0.0;      // radians, counter-clockwise
    double line_spacing = 1.0;  // factor
    TextFont font;
    double width_factor = 1.0;
    double oblique = 0.0;  // radians
    bool exact_spacing = false;
    std::uint8_t attach = 1;  // 1 top left ... 9 bottom right
};

// One positioned element of a line: a segment, or a space when `seg` is absent.
struct Item {
    std::optional<Seg> seg;
    std::size_t fmt = 0;
    double x = 0.0;
    double width = 0.0;
    std::size_t start = 0;  // first character within the line's text
};

struct Line {
    std::vector<Item> items;  // display order
    std::string text;         // logical order
    double width = 0.0;
    double height = 0.0;
    std::size_t para = 0;
};

struct MTextPiece {
    Shaped shaped;  // drawing coordinates
    std::optional<MTextColor> color;
};

struct MTextLayout {
    std::vector<Polyline> polylines;  // every line and contour of every piece
    std::vector<MTextPiece> pieces;
    std::vector<std::string> lines;
    plinwark_geom::Bounds2 bounds;  // the rotated text frame
};

// Lays out MText contents: wrapping, right-to-left reordering, line spacing,
// attachment and shaping. Contents with columns, tabs or paragraph codes go
// to the paragraph layout. Never fails.
[[nodiscard]] MTextLayout layout_mtext_with(std::string_view contents, const MTextParams& params);

// The advance of a segment in its format.
[[nodiscard]] double seg_width(const Seg& seg, const Fmt& fmt);

// A segment shaped at pen position x in line coordinates (baseline y = 0).
[[nodiscard]] Shaped seg_shape(const Item& item, const Fmt& fmt, double x);

// Reads a code's argument from `start`: the characters up to, not including,
// the first ";" at or after `start`, and the position after it. Without a ";"
// the text runs to the end and `next` is the length. At or past the end the
// text is empty and `next` is `start`.
[[nodiscard]] Arg arg(std::u32string_view chars, std::size_t start);

// Reads a decimal floating-point number (optional sign, digits, optional
// fraction and exponent) after trimming Unicode white space from both ends.
// Answers only a finite value of a text that is wholly such a number.
[[nodiscard]] std::optional<double> num(std::u32string_view text);
[[nodiscard]] std::optional<double> num(std::string_view text);

// The contents with every format code removed: paragraph and line breaks
// (\P, \N) become line feeds, \~ a plain space, stacks "top/bottom". Never
// fails.
[[nodiscard]] std::string plain_mtext(std::string_view contents);

}  // namespace plinwark_fonts::mtext

namespace plinwark_fonts {
using mtext::plain_mtext;
}  // namespace plinwark_fonts
