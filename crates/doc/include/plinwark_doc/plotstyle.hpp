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
// table files (JSON text written and read here). Sanitising repairs a table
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
#include "plinwark_support/json.hpp"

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

// An absent colour is null (style writers leave the member out instead).
template <class S>
void serialize(S& s, const std::optional<Rgb>& v) {
    if (v)
        s.string(v->hex());
    else
        s.null();
}

// Null is no colour; a string is read by parse(); an array of exactly three
// integers 0-255 gives red, green and blue. Anything else is refused.
template <class R>
bool deserialize(R& r, std::optional<Rgb>& out) {
    namespace sj = plinwark_support::json;
    sj::Kind k{};
    if (!r.peek(k)) return false;
    if (k == sj::Kind::Null) {
        out.reset();
        return r.read_null("null");
    }
    if (k == sj::Kind::String) {
        std::string_view text;
        if (!r.read_string(text, "a string")) return false;
        auto rgb = parse(text);
        if (!rgb) return r.fail(std::string(BAD_TEXT));
        out = *rgb;
        return true;
    }
    // Anything but a string is tried as the component array.
    Rgb rgb;
    auto components = [&](sj::NodeReader& nr) {
        std::array<std::uint8_t, 3> c{};
        if (!sj::Codec<std::array<std::uint8_t, 3>>::read(nr, c)) return false;
        rgb = Rgb{c[0], c[1], c[2]};
        return true;
    };
    if (!sj::read_untagged(r, "Any", components)) return false;
    out = rgb;
    return true;
}

}  // namespace rgb_hex

// ------------------------------------------------------------ JSON forms

constexpr auto describe_enum(plinwark_support::json::Tag<EndStyle>) {
    return plinwark_support::json::enum_names<EndStyle>("EndStyle", "object", "butt", "square", "round", "diamond");
}

constexpr auto describe_enum(plinwark_support::json::Tag<JoinStyle>) {
    return plinwark_support::json::enum_names<JoinStyle>("JoinStyle", "object", "miter", "bevel", "round", "diamond");
}

constexpr auto describe_enum(plinwark_support::json::Tag<FillStyle>) {
    return plinwark_support::json::enum_names<FillStyle>("FillStyle", "object", "solid", "checkerboard", "crosshatch",
                                                         "diamonds", "horizontalBars", "slantLeft", "slantRight",
                                                         "squareDots", "verticalBars");
}

constexpr auto describe_enum(plinwark_support::json::Tag<PlotStyleKind>) {
    return plinwark_support::json::enum_names<PlotStyleKind>("PlotStyleKind", "colorDependent", "named");
}

namespace json_detail {

// The colour member as it is read: the record reader hands it to the
// colour codec.
struct HexColor {
    Rgb rgb;
};

// A style's members as they are read: every one may be left out and then
// holds its "object" value (empty text for the name and description).
struct StyleFields {
    std::string name;
    std::string description;
    std::optional<HexColor> color;
    bool grayscale = false;
    std::uint8_t screening = FULL_SCREENING;
    std::optional<std::string> linetype;
    std::optional<std::uint16_t> lineweight;
    EndStyle end = EndStyle::Object;
    JoinStyle join = JoinStyle::Object;
    FillStyle fill = FillStyle::Object;
};

constexpr auto describe(plinwark_support::json::Tag<StyleFields>) {
    namespace sj = plinwark_support::json;
    return sj::record<StyleFields>(
               "PlotStyle", sj::field("name", &StyleFields::name), sj::field("description", &StyleFields::description),
               sj::field("color", &StyleFields::color), sj::field("grayscale", &StyleFields::grayscale),
               sj::field("screening", &StyleFields::screening), sj::field("linetype", &StyleFields::linetype),
               sj::field("lineweight", &StyleFields::lineweight), sj::field("end", &StyleFields::end),
               sj::field("join", &StyleFields::join), sj::field("fill", &StyleFields::fill))
        .with_defaults();
}

}  // namespace json_detail

// All four members are always written.
constexpr auto describe(plinwark_support::json::Tag<PlotStyleTable>) {
    namespace sj = plinwark_support::json;
    return sj::record<PlotStyleTable>("PlotStyleTable", sj::field("name", &PlotStyleTable::name),
                                      sj::field("description", &PlotStyleTable::description),
                                      sj::field("kind", &PlotStyleTable::kind),
                                      sj::field("styles", &PlotStyleTable::styles))
        .with_defaults();
}

}  // namespace plinwark_doc::plotstyle

namespace plinwark_support::json {

template <>
struct Codec<plinwark_doc::plotstyle::json_detail::HexColor> {
    using T = plinwark_doc::plotstyle::json_detail::HexColor;
    template <class S>
    static void write(S& s, const T& v) {
        plinwark_doc::plotstyle::rgb_hex::serialize(s, std::optional(v.rgb));
    }
    template <class R>
    static bool read(R& r, T& out) {
        std::optional<plinwark_color::Rgb> rgb;
        if (!plinwark_doc::plotstyle::rgb_hex::deserialize(r, rgb)) return false;
        out.rgb = rgb.value_or(plinwark_color::Rgb{});
        return true;
    }
};

// A style leaves out every member that holds its "object" value; the name
// is always written. Reading takes the "object" value for every member
// left out.
template <>
struct Codec<plinwark_doc::plotstyle::PlotStyle> {
    using T = plinwark_doc::plotstyle::PlotStyle;

    template <class S>
    static void write(S& s, const T& v) {
        namespace ps = plinwark_doc::plotstyle;
        s.begin_object();
        s.field("name");
        s.string(v.name);
        if (!v.description.empty()) {
            s.field("description");
            s.string(v.description);
        }
        if (v.color) {
            s.field("color");
            ps::rgb_hex::serialize(s, v.color);
        }
        if (v.grayscale) {
            s.field("grayscale");
            s.boolean(true);
        }
        if (v.screening < ps::FULL_SCREENING) {
            s.field("screening");
            s.u64(v.screening);
        }
        if (v.linetype) {
            s.field("linetype");
            s.string(*v.linetype);
        }
        if (v.lineweight) {
            s.field("lineweight");
            s.u64(*v.lineweight);
        }
        if (v.end != ps::EndStyle::Object) {
            s.field("end");
            Codec<ps::EndStyle>::write(s, v.end);
        }
        if (v.join != ps::JoinStyle::Object) {
            s.field("join");
            Codec<ps::JoinStyle>::write(s, v.join);
        }
        if (v.fill != ps::FillStyle::Object) {
            s.field("fill");
            Codec<ps::FillStyle>::write(s, v.fill);
        }
        s.end_object();
    }

    template <class R>
    static bool read(R& r, T& out) {
        plinwark_doc::plotstyle::json_detail::StyleFields f;
        if (!read_record(r, f)) return false;
        out.name = std::move(f.name);
        out.description = std::move(f.description);
        out.color.reset();
        if (f.color) out.color = f.color->rgb;
        out.grayscale = f.grayscale;
        out.screening = f.screening;
        out.linetype = std::move(f.linetype);
        out.lineweight = f.lineweight;
        out.end = f.end;
        out.join = f.join;
        out.fill = f.fill;
        return true;
    }
};

}  // namespace plinwark_support::json
