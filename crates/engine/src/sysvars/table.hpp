#pragma once
// The tables behind the system variables: the names the session answers
// itself, the drafting variables that live in the drawing header with a
// default and a rule, the dimension variables that read the current
// dimension style, and the names that can never be written.
//
// Every name here is in upper case; callers trim and upper-case what the
// user typed before looking it up.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "plinwark_doc/dimstyle.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::sysvars::table {

// The variables the session answers from its settings, its documents and
// its environment's preferences, in the order the listing reads them.
inline constexpr std::array<std::string_view, 57> SESSION_VARS{
    "OSMODE",
    "OSNAPHATCH",
    "ANNOAUTOSCALE",
    "ORTHOMODE",
    "POLARMODE",
    "POLARANG",
    "POLARADDANG",
    "POLARDIST",
    "SNAPTYPE",
    "AUTOSNAP",
    "QNEWTEMPLATE",
    "GRIDMODE",
    "SNAPMODE",
    "SNAPSTYL",
    "SNAPISOPAIR",
    "SNAPUNIT",
    "GRIDUNIT",
    "UNDOCTL",
    "UNDOMARKS",
    "GRIDMAJOR",
    "DYNDIGRIP",
    "DYNDIVIS",
    "DYNMODE",
    "DYNPIFORMAT",
    "DYNPICOORDS",
    "DYNPROMPT",
    "LWDISPLAY",
    "PLOTTRANSPARENCYOVERRIDE",
    "SELECTSIMILARMODE",
    "OBJECTISOLATIONMODE",
    "QPMODE",
    "HIGHLIGHT",
    "SELECTIONEFFECT",
    "SELECTIONPREVIEW",
    "PREVIEWEFFECT",
    "PREVIEWFILTER",
    "GRIPS",
    "GRIPOBJLIMIT",
    "SELECTIONAREA",
    "WINDOWAREACOLOR",
    "CROSSINGAREACOLOR",
    "SELECTIONAREAOPACITY",
    "PICKBOX",
    "APERTURE",
    "PICKFIRST",
    "ACADLSPASDOC",
    "PICKADD",
    "PICKSTYLE",
    "GRIPSIZE",
    "CURSORSIZE",
    "MAXARRAY",
    "ZOOMFACTOR",
    "LASTPOINT",
    "FONTALT",
    "FONTFALLBACK",
    "SAVETIME",
    "SAVEFILEPATH",
};

// Variables computed on reading that the listing does not walk (it adds
// TRANSPARENCYDISPLAY on its own).
inline constexpr std::array<std::string_view, 13> COMPUTED_VARS{
    "CTAB",
    "DBMOD",
    "EXTMIN",
    "EXTMAX",
    "ANGBASE",
    "DWGNAME",
    "VIEWCTR",
    "VIEWSIZE",
    "CMDNAMES",
    "BLOCKEDITOR",
    "CANNOSCALEVALUE",
    "CONSTRAINTINFER",
    "TRANSPARENCYDISPLAY",
};

// Names that are never written, whatever the value.
inline constexpr std::array<std::string_view, 12> READ_ONLY_VARS{
    "CMDNAMES", "DWGNAME",  "DBMOD",  "BLOCKEDITOR", "CTAB",    "LASTPOINT",
    "VIEWCTR",  "VIEWSIZE", "EXTMIN", "EXTMAX",      "UNDOCTL", "UNDOMARKS",
};

// The kinds of drafting variable, in their code order.
enum class Kind : std::uint8_t {
    Choice,        // one of a list of integers
    IntRange,      // an integer between two bounds
    Distance,      // a non-negative real (above zero when `positive`)
    Real,          // any finite real
    Angle,         // radians in the header, degrees to the user
    HatchName,     // a library hatch pattern, stored in upper case
    BlockName,     // a block name of at most 255 characters; need not exist
    ReadOnlyText,  // never written
};

// A default: an integer, a real, a real that differs between imperial and
// metric drawings, or a text.
struct Default {
    enum class Tag : std::uint8_t { Int, Real, Pair, Text };
    Tag tag = Tag::Int;
    std::int64_t integer = 0;
    // The real, or the imperial value of a pair.
    double real = 0.0;
    // The metric value of a pair.
    double metric = 0.0;
    std::string_view text;

    static constexpr Default of_int(std::int64_t v) { return {Tag::Int, v, 0.0, 0.0, {}}; }
    static constexpr Default of_real(double v) { return {Tag::Real, 0, v, 0.0, {}}; }
    static constexpr Default pair(double imperial, double metric) { return {Tag::Pair, 0, imperial, metric, {}}; }
    static constexpr Default of_text(std::string_view v) { return {Tag::Text, 0, 0.0, 0.0, v}; }

    // The real default of a distance, real or angle: the metric value of a
    // pair when `metric`.
    [[nodiscard]] constexpr double number(bool metric_drawing) const {
        if (tag == Tag::Pair) return metric_drawing ? metric : real;
        if (tag == Tag::Int) return static_cast<double>(integer);
        return real;
    }
};

// One drafting variable. `choices` holds the list of a choice; `min` and
// `max` the bounds of an integer range; `positive` marks the distances that
// must be above zero.
struct DraftVar {
    Kind kind = Kind::Choice;
    bool positive = false;
    std::span<const std::int64_t> choices;
    std::int64_t min = 0;
    std::int64_t max = 0;
    std::string_view name;
    Default fallback;
};

// The 32 drafting variables, in table order.
extern const std::array<DraftVar, 32> DRAFTING_VARS;

// The dimension variables and the key of the dimension style's JSON record
// each one reads, in table order.
inline constexpr const auto& DIM_VARS = plinwark_doc::tables::DIM_VAR_FIELDS;

// Lookups of an upper-case name; nullptr or none when the table lacks it.
[[nodiscard]] const DraftVar* drafting(std::string_view name);
[[nodiscard]] std::optional<std::string_view> dim_key(std::string_view name);
[[nodiscard]] bool is_session_var(std::string_view name);

// The text in brackets of the refusal of a drafting variable: the choices
// joined by ", ", "min to max", or the kind's description.
[[nodiscard]] std::string rule_text(const DraftVar& var);

// An integer as the drafting rules read it: what `as_i` accepts, and also a
// JSON real with no fractional part whose magnitude is below 10^15 (its
// integer part).
[[nodiscard]] std::optional<std::int64_t> int_value(const plinwark_support::json::Value& value);

}  // namespace plinwark_engine::sysvars::table
