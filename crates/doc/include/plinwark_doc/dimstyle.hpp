#pragma once
// Dimension styles: every setting that shapes a dimension, the two built-in
// member sets ("Standard" and "ISO-25"), the JSON form, the overrides a
// dimension or the DIMxxx header variables lay over a style, and the shift
// of a dimension line that follows its moved text.
//
// Member names are the JSON keys. Every member except `name` and
// `annotative` stands for a DXF/DWG dimension variable (DIMASZ for
// `arrowSize`, ...); members holding codes take that variable's codes.
// Lengths are drawing units before `scale` is applied.
//
// JSON (dimstyle_json.hpp): one object with all 69 members in declaration order. Reading takes
// the members in any order, skips unknown keys with their values, refuses a
// repeated key, and gives every absent member (the name included) its value
// from "Standard": {} reads as "Standard".

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_color/color.hpp"
#include "plinwark_doc/entity/annotation.hpp"
#include "plinwark_support/json/value.hpp"

namespace plinwark_doc::tables {

using plinwark_color::Color;

// An override object: style member names or DIMxxx variable names (any ASCII
// case) to JSON values, in ascending byte order of the keys.
using Overrides = std::map<std::string, plinwark_support::json::Value>;

// Lineweight codes of `dimLineweight` and `extLineweight`; 0 to 211 are
// hundredths of a millimetre.
inline constexpr std::int16_t LW_BYLAYER = -1;
inline constexpr std::int16_t LW_BYBLOCK = -2;
inline constexpr std::int16_t LW_DEFAULT = -3;
inline constexpr std::int16_t LW_MAX = 211;

// Each dimension variable (DIMxxx) with the dimension style member it stands
// for, in the order names are tried and variables are synchronised.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 67> DIM_VAR_FIELDS{{
    {"DIMSCALE", "scale"},
    {"DIMASZ", "arrowSize"},
    {"DIMEXO", "extOffset"},
    {"DIMEXE", "extExtend"},
    {"DIMTXT", "textHeight"},
    {"DIMGAP", "textGap"},
    {"DIMDEC", "decimals"},
    {"DIMADEC", "angularDecimals"},
    {"DIMLFAC", "linearFactor"},
    {"DIMTAD", "textAbove"},
    {"DIMTIH", "textInsideHorizontal"},
    {"DIMTOH", "textOutsideHorizontal"},
    {"DIMBLK", "arrowBlock"},
    {"DIMBLK1", "arrowBlock1"},
    {"DIMBLK2", "arrowBlock2"},
    {"DIMTSZ", "tickSize"},
    {"DIMCLRD", "dimLineColor"},
    {"DIMCLRE", "extLineColor"},
    {"DIMCLRT", "textColor"},
    {"DIMTXSTY", "textStyle"},
    {"DIMPOST", "post"},
    {"DIMCEN", "centerMark"},
    {"DIMZIN", "zeroSuppression"},
    {"DIMLUNIT", "linearUnit"},
    {"DIMTOL", "tolerance"},
    {"DIMTP", "tolPlus"},
    {"DIMTM", "tolMinus"},
    {"DIMDLI", "baselineSpacing"},
    {"DIMDLE", "dimLineExtend"},
    {"DIMJUST", "textJust"},
    {"DIMRND", "round"},
    {"DIMDSEP", "decimalSeparator"},
    {"DIMFRAC", "fractionFormat"},
    {"DIMLIM", "limits"},
    {"DIMTDEC", "tolDecimals"},
    {"DIMTFAC", "tolScale"},
    {"DIMTZIN", "tolZeroSuppression"},
    {"DIMALT", "alt"},
    {"DIMALTF", "altFactor"},
    {"DIMALTD", "altDecimals"},
    {"DIMAPOST", "altPost"},
    {"DIMALTRND", "altRound"},
    {"DIMALTU", "altUnit"},
    {"DIMALTZ", "altZeroSuppression"},
    {"DIMAUNIT", "angularUnit"},
    {"DIMSE1", "suppressExt1"},
    {"DIMSE2", "suppressExt2"},
    {"DIMSD1", "suppressDim1"},
    {"DIMSD2", "suppressDim2"},
    {"DIMATFIT", "fit"},
    {"DIMTIX", "textInside"},
    {"DIMSOXD", "suppressOutsideArrows"},
    {"DIMTOFL", "forceLineInside"},
    {"DIMTMOVE", "textMove"},
    {"DIMTVP", "textVerticalPos"},
    {"DIMTOLJ", "tolJust"},
    {"DIMAZIN", "angularZeroSuppression"},
    {"DIMARCSYM", "arcSymbol"},
    {"DIMLDRBLK", "leaderArrowBlock"},
    {"DIMLTYPE", "dimLinetype"},
    {"DIMLTEX1", "extLinetype1"},
    {"DIMLTEX2", "extLinetype2"},
    {"DIMLWD", "dimLineweight"},
    {"DIMLWE", "extLineweight"},
    {"DIMFXLON", "fixedExt"},
    {"DIMFXL", "fixedExtLength"},
    {"DIMJOGANG", "jogAngle"},
}};

// A dimension style. A default-constructed style is "Standard".
struct DimStyle {
    std::string name = "Standard";
    double scale = 1.0;                // DIMSCALE
    double arrowSize = 0.18;           // DIMASZ
    double extOffset = 0.0625;         // DIMEXO
    double extExtend = 0.18;           // DIMEXE
    double textHeight = 0.18;          // DIMTXT
    double textGap = 0.09;             // DIMGAP
    std::uint8_t decimals = 4;         // DIMDEC
    std::uint8_t angularDecimals = 0;  // DIMADEC
    double linearFactor = 1.0;         // DIMLFAC
    // 0 centred on the dimension line, 1 above, 2 away from the measured
    // points, 3 above (JIS), 4 below.
    std::uint8_t textAbove = 0;              // DIMTAD
    bool textInsideHorizontal = true;        // DIMTIH
    bool textOutsideHorizontal = true;       // DIMTOH
    std::string arrowBlock;                  // DIMBLK, empty: the built-in arrow
    double tickSize = 0.0;                   // DIMTSZ, 0 draws arrows
    Color dimLineColor = Color::by_block();  // DIMCLRD
    Color extLineColor = Color::by_block();  // DIMCLRE
    Color textColor = Color::by_block();     // DIMCLRT
    std::string textStyle = "Standard";      // DIMTXSTY
    std::string post;                        // DIMPOST
    double centerMark = 0.09;                // DIMCEN
    std::uint8_t zeroSuppression = 0;        // DIMZIN
    std::uint8_t linearUnit = 2;             // DIMLUNIT
    bool tolerance = false;                  // DIMTOL
    double tolPlus = 0.0;                    // DIMTP
    double tolMinus = 0.0;                   // DIMTM
    double baselineSpacing = 0.38;           // DIMDLI
    bool annotative = false;
    std::string arrowBlock1;              // DIMBLK1
    std::string arrowBlock2;              // DIMBLK2
    double dimLineExtend = 0.0;           // DIMDLE
    std::uint8_t textJust = 0;            // DIMJUST
    double round = 0.0;                   // DIMRND, 0 for none
    std::string decimalSeparator = ".";   // DIMDSEP
    std::uint8_t fractionFormat = 0;      // DIMFRAC
    bool limits = false;                  // DIMLIM
    std::uint8_t tolDecimals = 4;         // DIMTDEC
    double tolScale = 1.0;                // DIMTFAC
    std::uint8_t tolZeroSuppression = 0;  // DIMTZIN
    bool alt = false;                     // DIMALT
    double altFactor = 25.4;              // DIMALTF
    std::uint8_t altDecimals = 2;         // DIMALTD
    std::string altPost;                  // DIMAPOST
    double altRound = 0.0;                // DIMALTRND
    std::uint8_t altUnit = 2;             // DIMALTU
    std::uint8_t altZeroSuppression = 0;  // DIMALTZ
    std::uint8_t angularUnit = 0;         // DIMAUNIT
    bool suppressExt1 = false;            // DIMSE1
    bool suppressExt2 = false;            // DIMSE2
    bool suppressDim1 = false;            // DIMSD1
    bool suppressDim2 = false;            // DIMSD2
    std::uint8_t fit = 3;                 // DIMATFIT, 0 to 3
    bool textInside = false;              // DIMTIX
    bool suppressOutsideArrows = false;   // DIMSOXD
    bool forceLineInside = false;         // DIMTOFL
    // 0 the dimension line follows the text (follow_text), 1 a leader is
    // added, 2 the text moves alone.
    std::uint8_t textMove = 0;                // DIMTMOVE
    double textVerticalPos = 0.0;             // DIMTVP, in text heights
    std::uint8_t tolJust = 1;                 // DIMTOLJ, 0 to 2
    std::uint8_t angularZeroSuppression = 0;  // DIMAZIN, 0 to 3
    std::uint8_t arcSymbol = 0;               // DIMARCSYM, 0 to 2
    std::string leaderArrowBlock;             // DIMLDRBLK
    std::string dimLinetype;                  // DIMLTYPE, empty when none is set
    std::string extLinetype1;                 // DIMLTEX1
    std::string extLinetype2;                 // DIMLTEX2
    std::int16_t dimLineweight = LW_BYBLOCK;  // DIMLWD
    std::int16_t extLineweight = LW_BYBLOCK;  // DIMLWE
    bool fixedExt = false;                    // DIMFXLON
    double fixedExtLength = 1.0;              // DIMFXL
    double jogAngle = 45.0;                   // DIMJOGANG, degrees

    // The metric style "ISO-25": "Standard" with ISO sizes, two decimals,
    // text above the line and aligned with it.
    [[nodiscard]] static DimStyle iso25();

    // The member name (JSON key) for a member or DIMxxx variable name, ASCII
    // case ignored; none for any other text.
    [[nodiscard]] static std::optional<std::string_view> field_name(std::string_view name);

    // Applies an override object to this style, key by key in key order,
    // converting each value to the member's type and checking its range.
    // Returns the keys (as given) that were not applied, in key order: an
    // unknown name, `name` (a style is never renamed here), or a value that
    // does not fit the member. The other keys stay applied.
    std::vector<std::string> apply_fields(const Overrides& overrides);

    // This style with the overrides applied; what cannot be applied is
    // dropped. The effective style of a dimension is its named style with
    // the dimension's own overrides.
    [[nodiscard]] DimStyle with_overrides(const Overrides& overrides) const;

    // Shifts the dimension line of a linear or aligned dimension, parallel
    // to itself, so that its moved text (`textMid`, placed by the user) sits
    // at this style's normal distance from it. Only `defpt` x and y change,
    // and only when `textMove` is 0. `dimscale` is the drawing's DIMSCALE,
    // used when this style's `scale` is not positive.
    void follow_text(entity::Dimension& dim, double dimscale) const;

    friend bool operator==(const DimStyle&, const DimStyle&) = default;
};

}  // namespace plinwark_doc::tables
