#pragma once
// Plot styles and plot style tables.
//
// A plot style says how the objects that use it print: it can replace the
// colour, print it as a grey, screen the ink, replace linetype and
// lineweight, and choose line ends, joins and area fills. A member left at
// its "object" value keeps the object's own property. Styles live in
// tables: a colour-dependent table holds exactly one style per colour
// number 1-255 ("Color_1" ... "Color_255"); a named table holds 1 to 1024
// styles selected by name, the first always "Normal".
//
// Tables come from the five built-in tables, the drawing's own tables and
// table files (JSON text written and read here; the JSON form is declared in
// plotstyle_json.hpp). Sanitising repairs a table
// instead of refusing it: texts are trimmed and cut, numbers clamped,
// styles deduplicated, padded and renamed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_color/color.hpp"

namespace plinwark_doc::plotstyle {

using plinwark_color::Rgb;

// Longest name, description or linetype name kept, in characters.
inline constexpr std::size_t MAX_TEXT_CHARS = 255;
// Full ink; also the largest screening kept.
inline constexpr std::uint8_t FULL_SCREENING = 100;
// The widest lineweight kept, in hundredths of a millimetre (2.11 mm).
inline constexpr std::uint16_t MAX_LINEWEIGHT = 211;
// The number of styles of a colour-dependent table: one per colour number.
inline constexpr std::size_t COLOR_STYLES = 255;
// The most styles a named table holds.
inline constexpr std::size_t MAX_NAMED_STYLES = 1024;
// The largest table file read, in bytes.
inline constexpr std::size_t MAX_FILE_BYTES = 4'194'304;
// The member of a table file that marks it and gives its format version.
inline constexpr std::string_view FORMAT_KEY = "plinwarkPlotStyleTable";
inline constexpr std::uint64_t FORMAT_VERSION = 1;

// How open line ends are drawn; Object keeps the object's own.
enum class EndStyle : std::uint8_t { Object = 0, Butt, Square, Round, Diamond };
// How line segments are joined; Object keeps the object's own.
enum class JoinStyle : std::uint8_t { Object = 0, Miter, Bevel, Round, Diamond };
// How filled areas are drawn; Object keeps the object's own.
enum class FillStyle : std::uint8_t {
    Object = 0,
    Solid,
    Checkerboard,
    Crosshatch,
    Diamonds,
    HorizontalBars,
    SlantLeft,
    SlantRight,
    SquareDots,
    VerticalBars,
};

struct PlotStyle {
    // In a named table the name objects select the style by; in a
    // colour-dependent table "Color_" and the colour number.
    std::string name;
    std::string description;
    // Printed instead of the object's colour.
    std::optional<Rgb> color;
    // Print the colour as the grey of its luminance.
    bool grayscale = false;
    // Ink intensity in percent; 100 is full ink.
    std::uint8_t screening = FULL_SCREENING;
    // Printed instead of the object's linetype.
    std::optional<std::string> linetype;
    // Printed instead of the object's lineweight, in hundredths of a mm.
    std::optional<std::uint16_t> lineweight;
    EndStyle end = EndStyle::Object;
    JoinStyle join = JoinStyle::Object;
    FillStyle fill = FillStyle::Object;

    friend bool operator==(const PlotStyle&, const PlotStyle&) = default;

    // A style of that name (kept as given) that keeps every object property.
    [[nodiscard]] static PlotStyle object(std::string name);
};

// The style of every colour number in the built-in "monochrome.ctb":
// named "Color_" and the number, printing black.
[[nodiscard]] PlotStyle monochrome_color_style(std::uint8_t number);

enum class PlotStyleKind : std::uint8_t { ColorDependent = 0, Named = 1 };

struct PlotStyleTable {
    std::string name;
    std::string description;
    PlotStyleKind kind = PlotStyleKind::ColorDependent;
    std::vector<PlotStyle> styles;

    friend bool operator==(const PlotStyleTable&, const PlotStyleTable&) = default;

    // The table repaired: texts trimmed and cut to 255 characters,
    // screening and lineweight clamped, empty linetypes removed; a named
    // table keeps its first 1024 styles with distinct non-empty names (full
    // Unicode lower case) and "Normal" first; a colour-dependent table holds
    // exactly 255 styles named "Color_1" to "Color_255".
    [[nodiscard]] PlotStyleTable sanitized() const&;
    [[nodiscard]] PlotStyleTable sanitized() &&;

    // The named table whose styles are a plain "Normal" followed by the
    // given styles, sanitised (so a given "Normal" is dropped as a
    // duplicate).
    [[nodiscard]] static PlotStyleTable named(std::string name, std::string description, std::vector<PlotStyle> styles);

    // The built-in table of that name: trimmed, ASCII lower-cased and given
    // ".ctb" unless it ends in ".ctb" or ".stb"; one of "default.ctb",
    // "monochrome.ctb", "grayscale.ctb", "default.stb", "monochrome.stb".
    [[nodiscard]] static std::optional<PlotStyleTable> builtin(std::string_view name);

    // The text of the table's file: the JSON form with the format version
    // added, indented by two spaces, members of every object in byte order
    // of their keys, no final newline.
    [[nodiscard]] std::string to_file_text() const;

    // Reads a table file and returns the sanitised table, or the message
    // saying why the text is refused.
    [[nodiscard]] static std::expected<PlotStyleTable, std::string> from_file_text(std::string_view text);
};

// The names of the built-in tables, in their fixed order.
inline constexpr std::string_view BUILTIN_TABLE_NAMES[] = {"default.ctb", "monochrome.ctb", "grayscale.ctb",
                                                           "default.stb", "monochrome.stb"};

// A copy of the table a name denotes among a drawing's own tables (in
// their stored order, ASCII case ignored, no extension added) and then the
// built-ins; none for an empty name, "none" and unknown names. The name is
// trimmed first.
[[nodiscard]] std::optional<PlotStyleTable> plot_style_table(std::span<const PlotStyleTable> own,
                                                             std::string_view name);

// The names of the drawing's own tables as stored, then the built-in names
// not already listed (ASCII case ignored).
[[nodiscard]] std::vector<std::string> plot_style_table_names(std::span<const PlotStyleTable> own);

// The text codec of a style's colour: "#rrggbb" with lower-case digits.
namespace rgb_hex {

inline constexpr std::string_view BAD_TEXT = "colour must be \"#rrggbb\"";
inline constexpr std::string_view NO_VARIANT = "data did not match any variant of untagged enum Any";

// Reads the colour text: white space around it and leading "#" characters
// removed, twice, then exactly six hexadecimal digits of either case.
[[nodiscard]] std::optional<Rgb> parse(std::string_view text);

}  // namespace rgb_hex

}  // namespace plinwark_doc::plotstyle
