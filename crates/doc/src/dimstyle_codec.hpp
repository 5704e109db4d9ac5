#pragma once
// The record description of the dimension style, for the files that
// compile its codec (dimstyle_json.cpp) or test it.

#include "plinwark_color/json.hpp"
#include "plinwark_doc/dimstyle.hpp"
#include "plinwark_doc/dimstyle_json.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_doc::tables {

constexpr auto describe(plinwark_support::json::Tag<DimStyle>) {
    namespace json = plinwark_support::json;
    using D = DimStyle;
    return json::record<D>(
               "DimStyle", json::field("name", &D::name), json::field("scale", &D::scale),
               json::field("arrowSize", &D::arrowSize), json::field("extOffset", &D::extOffset),
               json::field("extExtend", &D::extExtend), json::field("textHeight", &D::textHeight),
               json::field("textGap", &D::textGap), json::field("decimals", &D::decimals),
               json::field("angularDecimals", &D::angularDecimals), json::field("linearFactor", &D::linearFactor),
               json::field("textAbove", &D::textAbove), json::field("textInsideHorizontal", &D::textInsideHorizontal),
               json::field("textOutsideHorizontal", &D::textOutsideHorizontal),
               json::field("arrowBlock", &D::arrowBlock), json::field("tickSize", &D::tickSize),
               json::field("dimLineColor", &D::dimLineColor), json::field("extLineColor", &D::extLineColor),
               json::field("textColor", &D::textColor), json::field("textStyle", &D::textStyle),
               json::field("post", &D::post), json::field("centerMark", &D::centerMark),
               json::field("zeroSuppression", &D::zeroSuppression), json::field("linearUnit", &D::linearUnit),
               json::field("tolerance", &D::tolerance), json::field("tolPlus", &D::tolPlus),
               json::field("tolMinus", &D::tolMinus), json::field("baselineSpacing", &D::baselineSpacing),
               json::field("annotative", &D::annotative), json::field("arrowBlock1", &D::arrowBlock1),
               json::field("arrowBlock2", &D::arrowBlock2), json::field("dimLineExtend", &D::dimLineExtend),
               json::field("textJust", &D::textJust), json::field("round", &D::round),
               json::field("decimalSeparator", &D::decimalSeparator), json::field("fractionFormat", &D::fractionFormat),
               json::field("limits", &D::limits), json::field("tolDecimals", &D::tolDecimals),
               json::field("tolScale", &D::tolScale), json::field("tolZeroSuppression", &D::tolZeroSuppression),
               json::field("alt", &D::alt), json::field("altFactor", &D::altFactor),
               json::field("altDecimals", &D::altDecimals), json::field("altPost", &D::altPost),
               json::field("altRound", &D::altRound), json::field("altUnit", &D::altUnit),
               json::field("altZeroSuppression", &D::altZeroSuppression), json::field("angularUnit", &D::angularUnit),
               json::field("suppressExt1", &D::suppressExt1), json::field("suppressExt2", &D::suppressExt2),
               json::field("suppressDim1", &D::suppressDim1), json::field("suppressDim2", &D::suppressDim2),
               json::field("fit", &D::fit), json::field("textInside", &D::textInside),
               json::field("suppressOutsideArrows", &D::suppressOutsideArrows),
               json::field("forceLineInside", &D::forceLineInside), json::field("textMove", &D::textMove),
               json::field("textVerticalPos", &D::textVerticalPos), json::field("tolJust", &D::tolJust),
               json::field("angularZeroSuppression", &D::angularZeroSuppression),
               json::field("arcSymbol", &D::arcSymbol), json::field("leaderArrowBlock", &D::leaderArrowBlock),
               json::field("dimLinetype", &D::dimLinetype), json::field("extLinetype1", &D::extLinetype1),
               json::field("extLinetype2", &D::extLinetype2), json::field("dimLineweight", &D::dimLineweight),
               json::field("extLineweight", &D::extLineweight), json::field("fixedExt", &D::fixedExt),
               json::field("fixedExtLength", &D::fixedExtLength), json::field("jogAngle", &D::jogAngle))
        .with_defaults();
}

}  // namespace plinwark_doc::tables
