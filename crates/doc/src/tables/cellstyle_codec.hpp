#pragma once
// The record descriptions of the cell styles, for the files that compile
// their codecs (cellstyle_json.cpp) or test them.

#include "plinwark_color/json.hpp"
#include "plinwark_doc/entity/json_values.hpp"
#include "plinwark_doc/tables/cellstyle.hpp"
#include "plinwark_doc/tables/cellstyle_json.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_doc::tables::cellstyle {

constexpr auto describe_enum(plinwark_support::json::Tag<CellFormat>) {
    return plinwark_support::json::enum_names<CellFormat>("CellFormat", "general", "decimal", "percent", "text");
}

constexpr auto describe(plinwark_support::json::Tag<CellBorder>) {
    namespace sj = plinwark_support::json;
    return sj::record<CellBorder>("CellBorder", sj::field("visible", &CellBorder::visible),
                                  sj::field("color", &CellBorder::color),
                                  sj::field("lineweight", &CellBorder::lineweight))
        .with_defaults();
}

constexpr auto describe(plinwark_support::json::Tag<CellBorders>) {
    namespace sj = plinwark_support::json;
    return sj::record<CellBorders>("CellBorders", sj::field("top", &CellBorders::top),
                                   sj::field("insideH", &CellBorders::insideH),
                                   sj::field("bottom", &CellBorders::bottom), sj::field("left", &CellBorders::left),
                                   sj::field("insideV", &CellBorders::insideV), sj::field("right", &CellBorders::right))
        .with_defaults();
}

// All twelve members are written, "fill" as null when there is none.
// Reading does not sanitise.
constexpr auto describe(plinwark_support::json::Tag<CellStyle>) {
    namespace sj = plinwark_support::json;
    return sj::record<CellStyle>(
               "CellStyle", sj::field("name", &CellStyle::name), sj::field("textStyle", &CellStyle::textStyle),
               sj::field("textHeight", &CellStyle::textHeight), sj::field("textColor", &CellStyle::textColor),
               sj::field("fill", &CellStyle::fill), sj::field("align", &CellStyle::align),
               sj::field("marginH", &CellStyle::marginH), sj::field("marginV", &CellStyle::marginV),
               sj::field("borders", &CellStyle::borders), sj::field("format", &CellStyle::format),
               sj::field("precision", &CellStyle::precision), sj::field("merge", &CellStyle::merge))
        .with_defaults();
}

}  // namespace plinwark_doc::tables::cellstyle
