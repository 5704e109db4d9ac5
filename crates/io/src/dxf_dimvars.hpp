#pragma once
// Dimension variables in DXF: one table linking a DXF group code to a
// dimension-style member and its value kind, and the conversions between a
// DXF tag value and the member's JSON value.
//
// The same table and conversions serve the three places a dimension variable
// travels: the groups of a DIMSTYLE record, the per-dimension overrides in the
// "ACAD" extension list "DSTYLE" of a DIMENSION, and the program's own
// "DIMVARS" list on a DIMSTYLE record for the variables a written DIMSTYLE
// cannot hold. The code/value lists of the last two are pairs of tags: 1070
// holding the variable's group code, then one value tag (1040 real, 1070
// integer, 1000 text, 1005 handle).
//
// Nothing here fails: a value a conversion cannot handle gives none, and the
// caller leaves that variable out.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plinwark_doc/arrowhead.hpp"
#include "plinwark_doc/dimstyle.hpp"
#include "plinwark_dxf/tag.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_io::dxf_dimvars {

namespace json = plinwark_support::json;
using plinwark_dxf::Tag;

// How a member's value is held in DXF and in JSON.
enum class DimKind : std::uint8_t {
    Real,       // JSON number
    Integer,    // JSON integer
    Flag,       // JSON true or false
    Text,       // JSON text
    Colour,     // the JSON form of a colour
    Character,  // JSON text of one character
    TextStyle,  // the style's name; a handle in DXF
    Block,      // the block's name (empty: the default arrowhead); a handle in DXF
    Linetype,   // the linetype's name; a handle in DXF
    Angle,      // JSON number in degrees; radians in DXF
};

struct DimVar {
    std::int32_t code;
    std::string_view member;
    DimKind kind;
};

// Every dimension variable, in the order the DIMSTYLE writer walks them.
inline constexpr std::array<DimVar, 67> DIM_VARS{{
    {3, "post", DimKind::Text},
    {4, "altPost", DimKind::Text},
    {40, "scale", DimKind::Real},
    {41, "arrowSize", DimKind::Real},
    {42, "extOffset", DimKind::Real},
    {43, "baselineSpacing", DimKind::Real},
    {44, "extExtend", DimKind::Real},
    {45, "round", DimKind::Real},
    {46, "dimLineExtend", DimKind::Real},
    {47, "tolPlus", DimKind::Real},
    {48, "tolMinus", DimKind::Real},
    {140, "textHeight", DimKind::Real},
    {141, "centerMark", DimKind::Real},
    {142, "tickSize", DimKind::Real},
    {143, "altFactor", DimKind::Real},
    {144, "linearFactor", DimKind::Real},
    {146, "tolScale", DimKind::Real},
    {147, "textGap", DimKind::Real},
    {148, "altRound", DimKind::Real},
    {71, "tolerance", DimKind::Flag},
    {72, "limits", DimKind::Flag},
    {73, "textInsideHorizontal", DimKind::Flag},
    {74, "textOutsideHorizontal", DimKind::Flag},
    {75, "suppressExt1", DimKind::Flag},
    {76, "suppressExt2", DimKind::Flag},
    {77, "textAbove", DimKind::Integer},
    {78, "zeroSuppression", DimKind::Integer},
    {170, "alt", DimKind::Flag},
    {171, "altDecimals", DimKind::Integer},
    {176, "dimLineColor", DimKind::Colour},
    {177, "extLineColor", DimKind::Colour},
    {178, "textColor", DimKind::Colour},
    {179, "angularDecimals", DimKind::Integer},
    {271, "decimals", DimKind::Integer},
    {272, "tolDecimals", DimKind::Integer},
    {273, "altUnit", DimKind::Integer},
    {275, "angularUnit", DimKind::Integer},
    {276, "fractionFormat", DimKind::Integer},
    {277, "linearUnit", DimKind::Integer},
    {278, "decimalSeparator", DimKind::Character},
    {280, "textJust", DimKind::Integer},
    {284, "tolZeroSuppression", DimKind::Integer},
    {285, "altZeroSuppression", DimKind::Integer},
    {340, "textStyle", DimKind::TextStyle},
    {342, "arrowBlock", DimKind::Block},
    {343, "arrowBlock1", DimKind::Block},
    {344, "arrowBlock2", DimKind::Block},
    {49, "fixedExtLength", DimKind::Real},
    {50, "jogAngle", DimKind::Angle},
    {79, "angularZeroSuppression", DimKind::Integer},
    {90, "arcSymbol", DimKind::Integer},
    {145, "textVerticalPos", DimKind::Real},
    {172, "forceLineInside", DimKind::Flag},
    {174, "textInside", DimKind::Flag},
    {175, "suppressOutsideArrows", DimKind::Flag},
    {279, "textMove", DimKind::Integer},
    {281, "suppressDim1", DimKind::Flag},
    {282, "suppressDim2", DimKind::Flag},
    {283, "tolJust", DimKind::Integer},
    {289, "fit", DimKind::Integer},
    {290, "fixedExt", DimKind::Flag},
    {341, "leaderArrowBlock", DimKind::Block},
    {345, "dimLinetype", DimKind::Linetype},
    {346, "extLinetype1", DimKind::Linetype},
    {347, "extLinetype2", DimKind::Linetype},
    {371, "dimLineweight", DimKind::Integer},
    {372, "extLineweight", DimKind::Integer},
}};

// The only variables the DIMSTYLE writer may put in the "DIMVARS" list
// instead of DIMSTYLE groups.
inline constexpr std::array<std::int32_t, 7> DIMVARS_CODES{49, 50, 90, 290, 345, 346, 347};

// The most tags read_dimvar_list walks, whatever the list holds.
inline constexpr std::size_t DIMVAR_LIST_BUDGET = 8192;

// The table row of a group code; none for a code not in the table.
[[nodiscard]] std::optional<DimVar> dim_field(std::int32_t code);

// The table row of a member name (exact, as the table spells it).
[[nodiscard]] std::optional<DimVar> dim_field_of(std::string_view member);

// Handle (upper-case hexadecimal) to record name, as the readers build them
// from the TABLES section.
using HandleNames = std::map<std::string, std::string, std::less<>>;

struct NameMaps {
    const HandleNames& text_styles;
    const HandleNames& blocks;
    const HandleNames& linetypes;
};

// Record name to its handle text, as the writer provides it.
using HandleLookup = std::function<std::optional<std::string>(std::string_view)>;

struct HandleLookups {
    HandleLookup text_style;
    HandleLookup block;
    HandleLookup linetype;
};

// A handle text, told apart from plain text because it is written as 1005.
struct HandleText {
    std::string text;
    friend bool operator==(const HandleText&, const HandleText&) = default;
};

// An encoded value: real, integer, text or handle text.
using Encoded = std::variant<double, std::int64_t, std::string, HandleText>;

// The JSON value of a tag read as the given kind, or none.
[[nodiscard]] std::optional<json::Value> decode(DimKind kind, const Tag& tag, const NameMaps& maps);

// The DXF value of a member's JSON value, or none.
[[nodiscard]] std::optional<Encoded> encode(DimKind kind, const json::Value& value, const HandleLookups& lookups);

// The value brought to the exact form and range a dimension style stores, or
// none when the name is no member or the style refuses the value.
[[nodiscard]] std::optional<json::Value> canonical(std::string_view member, const json::Value& value);

// Reads a code/value list into member name -> JSON value; a later entry of a
// member replaces an earlier one.
[[nodiscard]] std::map<std::string, json::Value> read_dimvar_list(std::span<const Tag> tags, const NameMaps& maps);

// Appends one code/value pair of a list (1070 code, then the value tag).
// An integer outside the 16-bit range is left out together with its code.
void push_pair(std::vector<Tag>& out, std::int32_t code, const Encoded& value);

// The DIMSTYLE group of a variable, under the variable's own code; none for an
// empty text or the handle text "0".
[[nodiscard]] std::optional<Tag> dimstyle_group(std::int32_t code, const Encoded& value);

// The "ACAD" extension group of a dimension's overrides: 1001 ACAD, 1000
// DSTYLE, 1002 {, the pairs in ascending member-name order, 1002 }. Empty
// when no override encodes.
[[nodiscard]] std::vector<Tag> dstyle_xdata(const std::map<std::string, json::Value>& overrides,
                                            const HandleLookups& lookups);

// The "DIMVARS" list of a dimension style, for the variables of DIMVARS_CODES
// whose values differ from the reference style, in table order: 1000
// DIMVARS, 1002 {, the pairs, 1002 }. Empty when nothing differs.
[[nodiscard]] std::vector<Tag> dimvars_list(const plinwark_doc::tables::DimStyle& style,
                                            const plinwark_doc::tables::DimStyle& reference,
                                            const HandleLookups& lookups);

// The built-in dimension arrowhead kinds and their block names.
using Arrowhead = plinwark_doc::Arrowhead;

// The DXF block name to write for an arrowhead name, with its kind; none for
// a blank name or one no arrowhead kind knows.
[[nodiscard]] std::optional<std::pair<std::string, Arrowhead>> arrow_block_name(std::string_view name);

}  // namespace plinwark_io::dxf_dimvars
