#pragma once
// Feature control frames of geometric tolerance entities.
//
// A frame is stored only as markup text: rows of boxed cells holding
// geometric characteristic symbols, tolerance values with material-condition
// modifiers, and datum letters. Symbols are letters of the "gdt" symbol font
// switched on by a font code; cells are separated by "%%v" and rows by "^J".
//
//   "%%v"                       starts the next cell of the row
//   "^J", "\P", line feed       starts the next row
//   "{\Fgdt;" letter "}"        the symbol of that font letter (any font code
//                               whose name starts with "gdt" switches the
//                               symbol font on; braces bound its scope)
//   "%%c"                       the diameter symbol
//   "%%d", "%%p", "%%%"         the texts "°", "±" and "%"
//   "\\", "\{", "\}"            a literal backslash or brace
//
// parse_frame reads frame text into rows of cells of runs; compose_frame
// writes frame text from structured fields, with escape for user text.
// Lengths of texts are counted in characters (Unicode scalar values); a byte
// that is not part of valid UTF-8 counts as one character and is carried
// through unchanged.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace plinwark_doc::entity {

// A symbol of the GD&T symbol font. Values 0 to 13 are geometric
// characteristics, 14 the diameter sign, 15 to 17 the material conditions
// (maximum material, least material, regardless of feature size) and 18 the
// projected tolerance zone. Where a stored form needs an absent symbol it
// uses GDT_NO_SYMBOL.
enum class GdtSymbol : std::uint8_t {
    Position = 0,
    Concentricity = 1,
    Symmetry = 2,
    Parallelism = 3,
    Perpendicularity = 4,
    Angularity = 5,
    Cylindricity = 6,
    Flatness = 7,
    Circularity = 8,
    Straightness = 9,
    SurfaceProfile = 10,
    LineProfile = 11,
    CircularRunout = 12,
    TotalRunout = 13,
    Diameter = 14,
    Mmc = 15,
    Lmc = 16,
    Rfs = 17,
    Projected = 18,
};

inline constexpr std::size_t GDT_SYMBOL_COUNT = 19;
inline constexpr std::uint8_t GDT_NO_SYMBOL = 19;

// Characters of frame text that parse_frame reads; the rest is ignored.
inline constexpr std::size_t GDT_MAX_FRAME_CHARS = 4096;
// Rows of a parsed frame; a further row break ends parsing.
inline constexpr std::size_t GDT_MAX_ROWS = 8;
// Cells of a parsed row; a further "%%v" in the row is ignored.
inline constexpr std::size_t GDT_MAX_CELLS = 12;
// Symbol-font states saved by nested braces; a deeper "{" saves nothing.
inline constexpr std::size_t GDT_MAX_BRACE_DEPTH = 64;
// Characters of user text that escape keeps.
inline constexpr std::size_t GDT_MAX_ESCAPE_CHARS = 256;

// The symbol's name: "position", "concentricity", ..., "surfaceprofile",
// "lineprofile", "circularrunout", "totalrunout", "diameter", "mmc", "lmc",
// "rfs", "projected".
[[nodiscard]] std::string_view name(GdtSymbol symbol);

// The symbol's letter in the symbol font: j r i f b a g c e u d k h t n m l s
// p in value order.
[[nodiscard]] char font_letter(GdtSymbol symbol);

// The symbol a name stands for. Spaces, hyphens and underscores are removed
// and the rest lower-cased (full Unicode lower-casing); the result must then
// be one of the accepted forms exactly ("trueposition", "coaxiality",
// "roundness", "profile", "runout", "dia", "ø", "%%c", "m", ...). None for
// anything else.
[[nodiscard]] std::optional<GdtSymbol> parse_gdt_symbol(std::string_view name);

// The symbol whose font letter is `c`: lower-case a to u except o and q.
// None for every other character.
[[nodiscard]] std::optional<GdtSymbol> gdt_symbol_from_code(char32_t c);

// One run of a cell: a text or a symbol. A cell never holds two text runs in
// a row.
struct GdtRun {
    std::variant<std::string, GdtSymbol> value;

    [[nodiscard]] static GdtRun text(std::string s) { return GdtRun{std::move(s)}; }
    [[nodiscard]] static GdtRun symbol(GdtSymbol s) { return GdtRun{s}; }

    // The text of a text run, none for a symbol.
    [[nodiscard]] const std::string* as_text() const { return std::get_if<std::string>(&value); }
    // The symbol of a symbol run, none for a text.
    [[nodiscard]] std::optional<GdtSymbol> as_symbol() const {
        if (const GdtSymbol* s = std::get_if<GdtSymbol>(&value)) return *s;
        return std::nullopt;
    }

    friend bool operator==(const GdtRun&, const GdtRun&) = default;
};

using GdtCell = std::vector<GdtRun>;
using GdtRow = std::vector<GdtCell>;

// Reads frame text into its rows. Only the first GDT_MAX_FRAME_CHARS
// characters are read. The result always has at least one row of at least
// one (possibly empty) cell, at most GDT_MAX_ROWS rows and at most
// GDT_MAX_CELLS cells in a row. Formatting codes other than font changes are
// skipped; a code left unterminated by the end of the text ends parsing.
[[nodiscard]] std::vector<GdtRow> parse_frame(std::string_view text);

// User text made safe for the markup: at most GDT_MAX_ESCAPE_CHARS
// characters are taken; a backslash becomes "\\", braces "\{" and "\}", "%"
// becomes "%%%", and "^", line feed and carriage return become a space.
[[nodiscard]] std::string escape(std::string_view text);

// A tolerance value of a frame line.
struct GdtTol {
    std::string value;
    // Names a material condition; only mmc, lmc and rfs (as parse_gdt_symbol
    // reads them) are written.
    std::optional<std::string> material;
    // Prefix the diameter sign.
    bool diameter = false;

    friend bool operator==(const GdtTol&, const GdtTol&) = default;
};

// A datum reference of a frame line.
struct GdtDatum {
    std::string letter;
    // Names a material condition, as for tolerances.
    std::optional<std::string> material;

    friend bool operator==(const GdtDatum&, const GdtDatum&) = default;
};

// One row of a frame: the characteristic symbol, two tolerances and up to
// three datums (further datums are not written).
struct GdtLine {
    std::optional<GdtSymbol> symbol;
    std::optional<GdtTol> tol1;
    std::optional<GdtTol> tol2;
    std::vector<GdtDatum> datums;

    friend bool operator==(const GdtLine&, const GdtLine&) = default;
};

// The structured form of a frame.
struct GdtFrame {
    std::vector<GdtLine> lines;
    // Projected tolerance zone height.
    std::string height;
    // Show the projected-zone symbol.
    bool projected = false;
    // A datum identifier, shown as a row of its own.
    std::string datum_id;

    friend bool operator==(const GdtFrame&, const GdtFrame&) = default;
};

// Frame text of a structured frame: one row per line with the cells symbol,
// tolerance 1, tolerance 2 and datums 1 to 3 (empty cells at the end of a
// row dropped, a line of only empty cells left out), then a row of the
// projected zone height when there is one, then a row of the datum
// identifier when there is one. Cells are joined with "%%v", rows with "^J".
[[nodiscard]] std::string compose_frame(const GdtFrame& frame);

}  // namespace plinwark_doc::entity
